#include "direct/donnees_direct.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>

#include "competition_direct.h"
#include "support/dossier_temp.h"
#include "base/texte.h"
#include "bracket/slots.h"
#include "direct/json_direct.h"

namespace korvalis {
namespace {

using test::CompetitionDirect;

class DonneesDirect : public ::testing::Test {
 protected:
  void SetUp() override {
    test::definir_env("TZ", std::string("UTC"));
    tzset();
  }
  void TearDown() override {
    test::definir_env("TZ", std::nullopt);
    tzset();
  }

  PublicationDirect publier(long long maintenant) {
    auto i = lire_instantane_direct(c.db(), c.config());
    EXPECT_TRUE(i.lisible) << i.erreur;
    observer(suivi, i, maintenant);
    return PublicationDirect(std::move(i), suivi.heures(), maintenant);
  }

  // Every answer the pages can get from this publication.
  static std::vector<std::string> toutes_les_reponses(const PublicationDirect& p) {
    std::vector<std::string> r = {p.accueil()};
    for (int cage : p.instantane().cages) r.push_back(p.cage(cage).value_or(""));
    for (const auto& cat : p.instantane().categories) r.push_back(p.categorie(cat.nom).value_or(""));
    for (const char* q : {"script", "helene", "léa", "durand paul", "ou"}) r.push_back(p.recherche(q));
    return r;
  }

  CompetitionDirect c;
  SuiviResultats suivi;
};

constexpr long long T0 = 1776000000;  // 13:20 UTC

TEST_F(DonneesDirect, AccueilCagesCategoriesEtProgression) {
  const auto p = publier(T0);
  EXPECT_EQ(p.instantane().cages, (std::vector<int>{1, 2}));
  ASSERT_EQ(p.instantane().categories.size(), 2u);
  EXPECT_EQ(p.instantane().categories[0].nom, test::CAT_REGLEE);
  const std::string& a = p.accueil();
  EXPECT_NE(a.find(R"("competition":{"nom":"Open test","date":"12/04/2026","lieu":"Lyon"})"), std::string::npos) << a;
  EXPECT_NE(a.find(R"("progression":{"termines":0,"total":5})"), std::string::npos) << a;
  EXPECT_NE(a.find(R"("nom":"Open \u003cb\u003e\u0026\u003c/b\u003e","combattants":3,"combats":2,"termines":0,"cage":2)"),
            std::string::npos)
      << a;
  EXPECT_FALSE(p.cage(3).has_value());
  EXPECT_FALSE(p.categorie("Inconnue").has_value());
}

TEST_F(DonneesDirect, CageEnCoursEtSuivantsAvecHeuresSelonReglesEtAllure) {
  publier(T0);  // the first look: nothing decided yet
  const long long v1 = c.gagner(1, 1, true, "Soumission");
  auto p = publier(T0 + 900);
  // Fight 1 seen decided at T0 + 900: fight 2 runs since then, the final follows 840 s later.
  std::string cage = *p.cage(1);
  EXPECT_NE(cage.find(R"("termines":1,"restants":2,"allure":1.000,"mesures":0,"en_cours":{"numero":2,"cage":1)"),
            std::string::npos)
      << cage;
  EXPECT_EQ(p.debut_estime(c.combat(1, 2).id), T0 + 900);
  EXPECT_EQ(p.debut_estime(c.combat(1, 3).id), T0 + 900 + 840);
  EXPECT_NE(cage.find(R"("heure":"13:35")"), std::string::npos) << cage;
  EXPECT_NE(cage.find(R"("a_suivre":[{"numero":3)"), std::string::npos) << cage;
  EXPECT_NE(cage.find(R"("attente_bleu":"Vainqueur du combat 2")"), std::string::npos) << cage;
  (void)v1;

  // Fight 2 comes in 1260 s later (1.5 × 840): the final is expected at that pace, from now on.
  c.gagner(1, 2, false, "Décision unanime");
  p = publier(T0 + 900 + 1260);
  cage = *p.cage(1);
  EXPECT_NE(cage.find(R"("allure":1.500,"mesures":1)"), std::string::npos) << cage;
  EXPECT_EQ(p.debut_estime(c.combat(1, 3).id), T0 + 2160);
  EXPECT_EQ(*p.cage(2), *p.cage(2));
  // Cage 2 has seen nothing: its first fight starts now, the next one 600 s later (default rules).
  EXPECT_EQ(p.debut_estime(c.combat(2, 1).id), T0 + 2160);
  EXPECT_EQ(p.debut_estime(c.combat(2, 2).id), T0 + 2160 + 600);
}

TEST_F(DonneesDirect, TableauAvecVainqueursEtMethodes) {
  const long long v = c.gagner(1, 1, true, "Soumission");
  const auto p = publier(T0);
  const std::string cat = *p.categorie(test::CAT_REGLEE);
  // The board's geometry at its base size: 4 fighters, 7 boxes, 3 circles.
  EXPECT_NE(cat.find(R"("brackets":[{"titre":"","n":4,"vue":[)"), std::string::npos) << cat;
  EXPECT_NE(cat.find(R"("methode":"Soumission")"), std::string::npos) << cat;
  EXPECT_NE(cat.find(R"("vaincu":true)"), std::string::npos) << cat;
  EXPECT_NE(cat.find(R"("vainqueur":"rouge")"), std::string::npos) << cat;
  std::size_t boites = 0;
  for (auto pos = cat.find(R"({"slot":)"); pos != std::string::npos; pos = cat.find(R"({"slot":)", pos + 1)) ++boites;
  EXPECT_EQ(boites, 7u);
  (void)v;
}

// A seeded fighter carries "tds" in every answer that names them (box, corner, search); the others
// have none, so that their answers stay as they were.
TEST_F(DonneesDirect, TeteDeSerieDansChaqueReponse) {
  c.executer("UPDATE combattants SET tete_de_serie = 1 WHERE nom = 'Durand'");
  const auto p = publier(T0);
  const std::string cat = *p.categorie(test::CAT_REGLEE);
  EXPECT_NE(cat.find(R"("nom":"DURAND Paul","club":"Club 0","tds":1,"vaincu")"), std::string::npos) << cat;
  EXPECT_NE(cat.find(R"("prenom":"Paul","club":"Club 0","tds":1})"), std::string::npos) << cat;
  const std::string cage = *p.cage(1);
  EXPECT_NE(cage.find(R"("prenom":"Paul","club":"Club 0","tds":1})"), std::string::npos) << cage;
  EXPECT_NE(p.recherche("durand").find(R"("nom":"DURAND","prenom":"Paul","club":"Club 0","tds":1,)"), std::string::npos);
  for (const auto& r : toutes_les_reponses(p)) {
    EXPECT_EQ(r.find(R"("tds":0)"), std::string::npos);
    EXPECT_EQ(r.find(R"("tds":2)"), std::string::npos);
  }
  EXPECT_EQ(p.recherche("helene").find("tds"), std::string::npos);
}

TEST_F(DonneesDirect, RechercheParNomSansAccentNiCasse) {
  c.gagner(1, 1, true, "Soumission");
  const auto p = publier(T0);
  const std::string r = p.recherche("helene");
  EXPECT_NE(r.find(R"("nom":"HÉLÈNE","prenom":"Marie")"), std::string::npos) << r;
  EXPECT_NE(r.find(R"("statut":"Prochain combat")"), std::string::npos) << r;
  EXPECT_NE(p.recherche("LEA").find(R"("prenom":"Léa","club":"Team \"X\"")"), std::string::npos);
  // Too short, or too long, finds nobody.
  EXPECT_NE(p.recherche("a").find(R"("resultats":[])"), std::string::npos);
  EXPECT_NE(p.recherche(std::string(100, 'e')).find(R"("resultats":[])"), std::string::npos);
}

TEST_F(DonneesDirect, NomHtmlEchappeEtChampsPrivesJamaisPublies) {
  c.gagner(1, 1, true, "Soumission");
  c.gagner(2, 1, false, "<img src=x onerror=alert(1)>");
  const auto p = publier(T0);
  bool script_trouve = false;
  for (const auto& r : toutes_les_reponses(p)) {
    EXPECT_EQ(r.find('<'), std::string::npos) << r;
    EXPECT_EQ(r.find('>'), std::string::npos) << r;
    for (const auto& prive : test::TEXTES_PRIVES) EXPECT_EQ(r.find(prive), std::string::npos) << prive << " dans " << r;
    script_trouve = script_trouve || r.find(R"(\u003cSCRIPT\u003eALERT(1)\u003c/SCRIPT\u003e)") != std::string::npos;
  }
  EXPECT_TRUE(script_trouve);
}

TEST_F(DonneesDirect, HeuresDesResultatsVusArriver) {
  auto i = lire_instantane_direct(c.db(), c.config());
  c.gagner(1, 1, true, "Soumission");
  SuiviResultats s;
  observer(s, lire_instantane_direct(c.db(), c.config()), 100);  // already there: no time
  EXPECT_TRUE(s.heures().empty());
  const long long id2 = c.combat(1, 2).id;
  c.gagner(1, 2, true, "Soumission");
  observer(s, lire_instantane_direct(c.db(), c.config()), 200);
  EXPECT_EQ(s.heures(), (std::map<long long, long long>{{id2, 200}}));
  observer(s, lire_instantane_direct(c.db(), c.config()), 300);  // unchanged: keeps its time
  EXPECT_EQ(s.heures(), (std::map<long long, long long>{{id2, 200}}));
  c.executer("UPDATE combats SET vainqueur = " + std::to_string(*c.combat(1, 2).bleu) +
             " WHERE rowid = " + std::to_string(id2));
  observer(s, lire_instantane_direct(c.db(), c.config()), 400);  // another winner: a new result
  EXPECT_EQ(s.heures(), (std::map<long long, long long>{{id2, 400}}));
  c.executer("UPDATE combats SET vainqueur = NULL WHERE rowid = " + std::to_string(id2));
  observer(s, lire_instantane_direct(c.db(), c.config()), 500);  // undone
  EXPECT_TRUE(s.heures().empty());
  (void)i;
}

TEST_F(DonneesDirect, BaseIllisible) {
  const auto i = lire_instantane_direct(c.dossier() / "absente.db", c.config());
  EXPECT_FALSE(i.lisible);
  EXPECT_FALSE(i.erreur.empty());
  test::ecrire_fichier(c.dossier() / "abime.db", "pas une base");
  EXPECT_FALSE(lire_instantane_direct(c.dossier() / "abime.db", c.config()).lisible);
}

}  // namespace
}  // namespace korvalis

namespace korvalis {
namespace {

TEST(DonneesDirectPools, DeuxPoolsEtLeurFinale) {
  test::CompetitionTableau c;
  c.inscrire("Open 20", 20);
  c.dispatcher({{"Open 20"}});
  const PublicationDirect p(lire_instantane_direct(c.db(), c.config()), {}, 1776000000);
  const std::string cat = *p.categorie("Open 20");
  std::vector<std::string> titres;
  for (auto pos = cat.find(R"("titre":")"); pos != std::string::npos; pos = cat.find(R"("titre":")", pos + 1)) {
    const auto debut = pos + 9;
    titres.push_back(cat.substr(debut, cat.find('"', debut) - debut));
  }
  EXPECT_EQ(titres, (std::vector<std::string>{"(Pool 1/2)", "(Pool 2/2)", "(Finale Pool 1 et 2)"}));
  EXPECT_NE(p.cage(1)->find(R"j("bracket":"(Pool 1/2)")j"), std::string::npos) << *p.cage(1);
  EXPECT_NE(p.accueil().find(R"("progression":{"termines":0,"total":19})"), std::string::npos) << p.accueil();
}

}  // namespace
}  // namespace korvalis

namespace korvalis {
namespace {

// The texts caught by the first group of `motif` in `json`, in order.
std::vector<std::string> captures(const std::string& json, const std::string& motif) {
  std::vector<std::string> r;
  const std::regex re(motif);
  for (auto it = std::sregex_iterator(json.begin(), json.end(), re); it != std::sregex_iterator(); ++it) {
    r.push_back((*it)[1].str());
  }
  return r;
}

std::size_t occurrences(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (auto pos = texte.find(motif); pos != std::string::npos; pos = texte.find(motif, pos + 1)) ++n;
  return n;
}

TEST_F(DonneesDirect, CombattantNonTireJamaisPublie) {
  // Registered but never validated: not drawn, so neither their name nor their club may go public.
  c.ajouter({"Fantome", "Cache", test::CAT_REGLEE, "Club Discret", "", "", 0LL, 0LL});
  c.gagner(1, 1, true, "Soumission");
  const auto p = publier(T0);
  EXPECT_EQ(p.instantane().combattants.size(), 7u);
  std::vector<std::string> reponses = toutes_les_reponses(p);
  reponses.push_back(p.recherche("fantome"));
  reponses.push_back(p.recherche("cache"));
  for (const auto& r : reponses) {
    for (const char* cache : {"FANTOME", "Fantome", "Cache", "Discret"}) {
      EXPECT_EQ(r.find(cache), std::string::npos) << cache << " dans " << r;
    }
  }
  EXPECT_NE(p.recherche("fantome").find(R"re("resultats":[])re"), std::string::npos);
}

TEST_F(DonneesDirect, AccueilCombatEnCoursEtFinEstimeeDesCages) {
  publier(T0);
  c.gagner(1, 1, true, "Soumission");
  auto p = publier(T0 + 900);
  std::string a = p.accueil();
  // Cage 1: fight 1 decided, fight 2 runs since T0 + 900, the final follows: 2 × 840 s, ends at 14:03.
  EXPECT_NE(a.find(R"re({"numero":1,"restants":2,"en_cours":{"numero":2,"cage":1,)re"), std::string::npos) << a;
  // Cage 2 starts now: 2 × 600 s, ends at 13:55.
  EXPECT_NE(a.find(R"re({"numero":2,"restants":2,"en_cours":{"numero":1,"cage":2,)re"), std::string::npos) << a;
  EXPECT_EQ(captures(a, R"re("fin_estimee":"([^"]*)")re"), (std::vector<std::string>{"14:03", "13:55"})) << a;

  // Cage 2 done: nothing on, no end time.
  c.gagner(2, 1, true, "KO");
  c.gagner(2, 2, true, "KO");
  p = publier(T0 + 1000);
  a = p.accueil();
  EXPECT_NE(a.find(R"re({"numero":2,"restants":0,"en_cours":null})re"), std::string::npos) << a;
  EXPECT_EQ(captures(a, R"re("fin_estimee":"([^"]*)")re").size(), 1u) << a;
}

TEST_F(DonneesDirect, CasesVaincuesDuTableau) {
  c.gagner(1, 1, true, "Soumission");
  c.gagner(1, 2, false, "KO");
  const auto p = publier(T0);
  const std::string cat = *p.categorie(test::CAT_REGLEE);
  // Only the boxes of the two losers are marked; the winners, in their fight and in the final, are not.
  const auto vaincus = captures(cat, R"re(\{"slot":"([^"]*)","x":[^{}]*"vaincu":true\})re");
  const auto tous = captures(cat, R"re(\{"slot":"([^"]*)","x":[^{}]*"vaincu":(?:true|false)\})re");
  EXPECT_EQ(tous.size(), 7u) << cat;
  EXPECT_EQ(std::set<std::string>(vaincus.begin(), vaincus.end()),
            (std::set<std::string>{slot_bleu_du_niveau(c.combat(1, 1).niveau), slot_rouge_du_niveau(c.combat(1, 2).niveau)}))
      << cat;
  EXPECT_EQ(vaincus.size(), 2u) << cat;
}

// The fights of each bracket of a category page, and the fights their waiting corners name.
struct FichesBracket {
  std::string titre;
  std::set<std::string> numeros;
  std::set<std::string> attendus;
};

std::vector<FichesBracket> fiches(const std::string& cat) {
  std::vector<FichesBracket> r;
  for (auto pos = cat.find(R"re({"titre":")re"); pos != std::string::npos;) {
    const auto suivant = cat.find(R"re({"titre":")re", pos + 1);
    const std::string part = cat.substr(pos, suivant == std::string::npos ? std::string::npos : suivant - pos);
    const auto numeros = captures(part, R"re(\{"numero":(\d+),"cage")re");
    const auto attendus = captures(part, R"re("Vainqueur du combat (\d+)")re");
    r.push_back({captures(part, R"re("titre":"([^"]*)")re").front(), {numeros.begin(), numeros.end()},
                 {attendus.begin(), attendus.end()}});
    pos = suivant;
  }
  return r;
}

// A category of 21 drawn as two pools and their final, then a small one, in the same cage.
class DonneesDirectCage1 : public ::testing::Test {
 protected:
  void SetUp() override {
    test::definir_env("TZ", std::string("UTC"));
    tzset();
    c.inscrire("Open 21", 21);
    for (const char* nom : {"Zola", "Ravel", "Satie", "Bizet"}) {
      c.ajouter({nom, "Ali", "Open 4", "Club Z", "", "", 1LL, 1LL});
    }
    c.dispatcher({{"Open 21", "Open 4"}});
  }
  void TearDown() override {
    test::definir_env("TZ", std::nullopt);
    tzset();
  }
  PublicationDirect publier() const { return PublicationDirect(lire_instantane_direct(c.db(), c.config()), {}, T0); }

  test::CompetitionTableau c;
};

TEST_F(DonneesDirectCage1, TaillesDesPoolsEtCombatsAttendusDuMemeTableau) {
  const auto p = publier();
  const std::string cat = *p.categorie("Open 21");
  EXPECT_EQ(captures(cat, R"re("titre":"[^"]*","n":(\d+))re"), (std::vector<std::string>{"11", "10", "2"})) << cat;
  const auto f = fiches(cat);
  ASSERT_EQ(f.size(), 3u);
  for (std::size_t k = 0; k < 2; ++k) {  // each pool's later fights wait for fights of that pool
    EXPECT_FALSE(f[k].attendus.empty()) << f[k].titre;
    for (const auto& n : f[k].attendus) EXPECT_TRUE(f[k].numeros.contains(n)) << f[k].titre << " attend " << n;
  }
  const auto petite = fiches(*p.categorie("Open 4"));
  ASSERT_EQ(petite.size(), 1u);
  EXPECT_EQ(petite[0].attendus.size(), 2u);
  for (const auto& n : petite[0].attendus) EXPECT_TRUE(petite[0].numeros.contains(n)) << "Open 4 attend " << n;
}

TEST_F(DonneesDirectCage1, CinqCombatsASuivre) {
  const auto p = publier();
  const std::string cage = *p.cage(1);
  const auto pos = cage.find(R"re("a_suivre":[)re");
  ASSERT_NE(pos, std::string::npos) << cage;
  const std::string a_suivre = cage.substr(pos);
  EXPECT_EQ(captures(a_suivre, R"re(\{"numero":(\d+),"cage")re"), (std::vector<std::string>{"2", "3", "4", "5", "6"}))
      << cage;
}

TEST_F(DonneesDirectCage1, RechercheTropDeResultats) {
  // 21 fighters match "nom": 20 shown, more found.
  auto r = publier().recherche("nom");
  EXPECT_NE(r.find(R"re("trop":true)re"), std::string::npos) << r;
  EXPECT_EQ(occurrences(r, R"re("statut":)re"), 20u);
  // 20 exactly: all shown, nothing more.
  c.executer("UPDATE combattants SET nom = 'Autre', prenom = 'Autre' WHERE nom = 'Nom1'");
  r = publier().recherche("nom");
  EXPECT_NE(r.find(R"re("trop":false)re"), std::string::npos) << r;
  EXPECT_EQ(occurrences(r, R"re("statut":)re"), 20u);
}

TEST_F(DonneesDirectCage1, VainqueurDeLaCategorieSeulementParLaFinaleDesPools) {
  // Every fight of the category played, red winning.
  for (bool joue = true; joue;) {
    joue = false;
    for (const auto& l : c.combats()) {
      if (l.categorie == "Open 21" && !l.vainqueur && l.rouge && l.bleu) {
        test::gagner_combat(c, l, true, "KO");
        joue = true;
      }
    }
  }
  // The pools' winners go into the final of the pools, as the board puts them; red wins it.
  std::map<int, long long> gagnants;
  std::optional<test::LigneCombat> finale;
  for (const auto& l : c.combats()) {
    if (l.categorie != "Open 21") continue;
    if (l.bracket != "POOL") finale = l;
    else if (est_niveau_finale(l.niveau) && l.vainqueur) gagnants[l.pool] = *l.vainqueur;
  }
  ASSERT_TRUE(finale);
  ASSERT_EQ(gagnants.size(), 2u);
  c.executer("UPDATE combats SET id_rouge = " + std::to_string(gagnants[1]) + ", id_bleu = " +
             std::to_string(gagnants[2]) + " WHERE rowid = " + std::to_string(finale->id));
  finale->rouge = gagnants[1];
  finale->bleu = gagnants[2];
  test::gagner_combat(c, *finale, true, "KO");
  for (const auto& l : c.combats()) {
    if (l.categorie == "Open 21") EXPECT_TRUE(l.vainqueur) << l.niveau << " pool " << l.pool;
  }
  const auto p = publier();
  const auto statut = [&](long long id) {
    const auto& f = p.instantane().combattants.at(id);
    const std::string r = p.recherche(f.nom);
    const auto s = captures(r, "\\{\"nom\":\"" + majuscules(f.nom) + "\",[^{}]*\"prochain\":null,\"statut\":\"([^\"]*)\"");
    EXPECT_EQ(s.size(), 1u) << r;
    return s.empty() ? std::string() : s.front();
  };
  EXPECT_EQ(statut(*finale->rouge), "Vainqueur de la catégorie");
  // The other pool's winner lost the final: a pool final won is not the category.
  EXPECT_EQ(statut(*finale->bleu), "Aucun combat à venir");
  // Its podium: the final of the pools, and a 3rd beaten in each pool's final.
  const Podium podium = p.podium("Open 21");
  EXPECT_EQ(podium.premier, finale->rouge);
  EXPECT_EQ(podium.deuxieme, finale->bleu);
  std::vector<long long> battus_en_finale_de_pool;
  for (const auto& l : c.combats()) {
    if (l.categorie == "Open 21" && l.bracket == "POOL" && est_niveau_finale(l.niveau)) {
      battus_en_finale_de_pool.push_back(*l.vainqueur == *l.rouge ? *l.bleu : *l.rouge);
    }
  }
  std::sort(battus_en_finale_de_pool.begin(), battus_en_finale_de_pool.end());
  auto troisiemes = podium.troisiemes;
  std::sort(troisiemes.begin(), troisiemes.end());
  EXPECT_EQ(troisiemes, battus_en_finale_de_pool);
  EXPECT_NE(p.categorie("Open 21")->find(R"("podium":{"premier":{"nom":")"), std::string::npos);
}

// Both categories played to their end: each category's podium, the medal table of the home page and
// each cage's last results, the latest first.
TEST_F(DonneesDirect, PodiumsTableauDesMedaillesEtDerniersResultats) {
  EXPECT_NE(publier(T0).cage(1)->find(R"("derniers":[])"), std::string::npos);
  EXPECT_NE(publier(T0).categorie(test::CAT_REGLEE)->find(R"("podium":null)"), std::string::npos);
  const long long d1 = c.gagner(1, 1, true, "Soumission");
  const long long d2 = c.gagner(1, 2, false, "KO");
  const auto perdant = [&](int cage, long long numero, long long gagnant) {
    const auto l = c.combat(cage, numero);
    return *l.rouge == gagnant ? *l.bleu : *l.rouge;
  };
  const long long premier = c.gagner(1, 3, false, "Décision");
  EXPECT_EQ(premier, d2);
  const long long p2 = c.gagner(2, 1, false, "KO");
  const bool sans_combat_rouge = c.combat(2, 2).rouge != p2;  // the third fighter, straight into the final
  const long long premier2 = c.gagner(2, 2, sans_combat_rouge, "Arbitre");
  const auto p = publier(T0 + 3600);
  const auto json = [&](long long id) {
    const auto& f = p.instantane().combattants.at(id);
    EcrivainJson j;
    j.objet().champ("nom", majuscules(f.nom)).champ("prenom", f.prenom).champ("club", f.club).fin_objet();
    return j.resultat();
  };
  struct Cas {
    const char* categorie;
    long long premier, deuxieme;
    std::vector<long long> troisiemes;
  };
  const long long deuxieme2 = p2;  // beaten in the final by the fighter who had no semi-final
  const Cas cas[] = {
      {test::CAT_REGLEE, premier, d1, {perdant(1, 1, d1), perdant(1, 2, d2)}},
      {test::CAT_LIBRE, premier2, deuxieme2, {perdant(2, 1, p2)}},
  };
  std::map<std::string, std::array<int, 3>> medailles;
  for (const auto& k : cas) {
    std::string attendu = R"("podium":{"premier":)" + json(k.premier) + R"(,"deuxieme":)" + json(k.deuxieme) + R"(,"troisiemes":[)";
    for (std::size_t t = 0; t < k.troisiemes.size(); ++t) attendu += (t ? "," : "") + json(k.troisiemes[t]);
    attendu += "]}";
    const std::string cat = *p.categorie(k.categorie);
    EXPECT_NE(cat.find(attendu), std::string::npos) << attendu << "\n" << cat;
    ++medailles[p.instantane().combattants.at(k.premier).club][0];
    ++medailles[p.instantane().combattants.at(k.deuxieme).club][1];
    for (long long t : k.troisiemes) ++medailles[p.instantane().combattants.at(t).club][2];
  }
  std::vector<std::pair<std::string, std::array<int, 3>>> lignes(medailles.begin(), medailles.end());
  std::stable_sort(lignes.begin(), lignes.end(), [](const auto& a, const auto& b) {
    return std::tuple(-a.second[0], -a.second[1], -a.second[2]) < std::tuple(-b.second[0], -b.second[1], -b.second[2]);
  });
  EcrivainJson m;
  m.objet().cle("medailles").tableau();
  for (const auto& [club, n] : lignes) m.objet().champ("club", club).champ("or", n[0]).champ("argent", n[1]).champ("bronze", n[2]).fin_objet();
  m.fin_tableau().fin_objet();
  const std::string tableau = m.resultat().substr(1, m.resultat().size() - 2);
  EXPECT_NE(p.accueil().find(tableau), std::string::npos) << tableau << "\n" << p.accueil();
  // Only name, first name and club of a medallist are published.
  for (const auto& r : toutes_les_reponses(p)) {
    for (const auto& prive : test::TEXTES_PRIVES) EXPECT_EQ(r.find(prive), std::string::npos) << prive;
  }
  const std::string cage = *p.cage(1);
  const auto pos = cage.find(R"("derniers":[)");
  ASSERT_NE(pos, std::string::npos) << cage;
  EXPECT_EQ(captures(cage.substr(pos), R"re(\{"numero":(\d+),"cage")re"), (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_NE(cage.find(R"("vainqueur":"bleu","methode":"Décision")", pos), std::string::npos) << cage;
}

// The server as it runs: its follower's first reading is where a cage without any result seen
// counts from.
PublicationDirect publier_comme_le_serveur(const CompetitionDirect& c, SuiviResultats& suivi, long long maintenant) {
  auto i = lire_instantane_direct(c.db(), c.config());
  EXPECT_TRUE(i.lisible) << i.erreur;
  observer(suivi, i, maintenant);
  return PublicationDirect(std::move(i), suivi.heures(), maintenant, suivi.premiere_lecture());
}

// The times the file keeps outlive the server: started again, it shows the same "depuis" and the
// same pace. A result of an older version, without a time, leaves its cage's fight on without a
// start, and the cage's later times stay where they were as the clock goes on.
TEST_F(DonneesDirect, ApresUnRedemarrageDepuisEtAllureRestent) {
  const auto noter = [&](int cage, long long numero, long long vainqueur, long long heure) {
    c.executer("INSERT INTO heures_resultats (id_combat, vainqueur, heure) VALUES (" +
               std::to_string(c.combat(cage, numero).id) + ", " + std::to_string(vainqueur) + ", " +
               std::to_string(heure) + ")");
  };
  // Cage 1: fight 1 entered at T0, fight 2 1260 s later (1.5 × 840), as the board keeps them.
  noter(1, 1, c.gagner(1, 1, true, "Soumission"), T0);
  noter(1, 2, c.gagner(1, 2, false, "KO"), T0 + 1260);
  c.gagner(2, 1, true, "KO");

  SuiviResultats premier;
  std::vector<PublicationDirect> publications = {publier_comme_le_serveur(c, premier, T0 + 1300)};
  SuiviResultats redemarre;
  publications.push_back(publier_comme_le_serveur(c, redemarre, T0 + 1500));
  publications.push_back(publier_comme_le_serveur(c, redemarre, T0 + 1800));
  for (const auto& p : publications) {
    const std::string cage1 = *p.cage(1);
    EXPECT_NE(cage1.find(R"("allure":1.500,"mesures":1)"), std::string::npos) << cage1;
    EXPECT_NE(cage1.find(R"("numero":3,"cage":1,)"), std::string::npos) << cage1;
    EXPECT_NE(cage1.find(R"("debut":)" + std::to_string(T0 + 1260) + R"(,"heure":"13:41")"), std::string::npos) << cage1;
    // Cage 2: its fight on has no start to show.
    const std::string cage2 = *p.cage(2);
    EXPECT_NE(cage2.find(R"("en_cours":{"numero":2,"cage":2,)"), std::string::npos) << cage2;
    EXPECT_EQ(cage2.find(R"("heure")"), std::string::npos) << cage2;
    EXPECT_FALSE(p.debut_estime(c.combat(1, 1).id));
  }
  // Cage 1 ends 1260 s after its last result's start; cage 2 600 s after the restarted server's
  // first reading, and still then five minutes later.
  for (std::size_t k = 1; k < publications.size(); ++k) {
    EXPECT_EQ(captures(publications[k].accueil(), R"re("fin_estimee":"([^"]*)")re"),
              (std::vector<std::string>{"14:02", "13:55"}))
        << publications[k].accueil();
  }
}

}  // namespace
}  // namespace korvalis
