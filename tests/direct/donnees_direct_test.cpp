#include "direct/donnees_direct.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "competition_direct.h"
#include "support/dossier_temp.h"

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
