// The whole validation on real competition files: rows from the templates, the draw, the numbering,
// one transaction that lands whole or not at all, and the files made before pools existed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "bracket/gestion_tableaux.h"
#include "competition_dispatch.h"
#include "dispatch/tirage_categorie.h"
#include "dispatch/validation_dispatch.h"

namespace korvalis {
namespace {

using test::CompetitionDispatch;
using test::LigneCombat;

std::string nom_categorie(int n) { return "Cat " + std::to_string(n); }

// Every size from 2 to 48 in one event spread over the ten cages: the rows of each category are its
// template's, every fighter sits in exactly one corner, pools hold their share, club-mates never
// meet in a first fight, and each cage is numbered 1 .. k without a gap.
TEST(ValidationDispatch, ChaqueTailleDeDeuxAQuaranteHuit) {
  CompetitionDispatch c;
  std::vector<std::vector<std::string>> cages(10);
  std::map<std::string, std::vector<long long>> inscrits;
  for (int n = 2; n <= 48; ++n) {
    std::vector<std::string> clubs;
    for (int k = 0; k < n / 2 + 1; ++k) clubs.push_back("Club " + std::to_string(n) + "-" + std::to_string(k));
    inscrits[nom_categorie(n)] = c.inscrire(nom_categorie(n), n, clubs);
    cages[static_cast<std::size_t>(n % 10)].push_back(nom_categorie(n));
  }
  GenerateurAleatoire gen(7);
  const auto r = valider_dispatch(c.db(), cages, gen);
  ASSERT_TRUE(r.succes) << r.erreur;
  EXPECT_TRUE(r.avertissements.empty());
  const auto lignes = c.combats();
  const auto clubs = c.clubs();

  for (int n = 2; n <= 48; ++n) {
    SCOPED_TRACE(n);
    std::vector<LigneCombat> siennes;
    for (const auto& l : lignes) if (l.categorie == nom_categorie(n)) siennes.push_back(l);
    EXPECT_EQ(siennes.size(), static_cast<std::size_t>(n - 1));

    // The template's (bracket, pool, level) set.
    const auto tailles = _tailles_pools(n);
    std::multiset<std::tuple<std::string, int, std::string>> attendu, obtenu;
    for (std::size_t p = 0; p < tailles.size(); ++p) {
      for (const auto& f : obtenir_combats_logiques(tailles[p])) attendu.insert({"POOL", tailles.size() == 1 ? 1 : int(p) + 1, f.niveau});
    }
    if (tailles.size() > 1) {
      for (const auto& f : obtenir_combats_logiques(int(tailles.size()))) attendu.insert({"INTERPOOL", 0, f.niveau});
    }
    for (const auto& l : siennes) obtenu.insert({l.bracket, l.pool, l.niveau});
    EXPECT_EQ(obtenu, attendu);

    std::multiset<long long> places;
    std::map<int, int> par_pool;
    for (const auto& l : siennes) {
      EXPECT_EQ(l.cage, n % 10 + 1);
      if (l.bracket == "INTERPOOL") {
        EXPECT_FALSE(l.rouge || l.bleu) << l.niveau;
        continue;
      }
      for (const auto& coin : {l.rouge, l.bleu}) {
        if (!coin) continue;
        places.insert(*coin);
        ++par_pool[l.pool];
      }
    }
    EXPECT_EQ(places, std::multiset<long long>(inscrits[nom_categorie(n)].begin(), inscrits[nom_categorie(n)].end()));
    for (std::size_t p = 0; p < tailles.size(); ++p) EXPECT_EQ(par_pool[int(p) + 1], tailles[p]) << "pool " << p + 1;

    // Each club has two fighters: the placement can always keep them out of the same first fight.
    for (const auto& l : siennes) {
      if (l.rouge && l.bleu) EXPECT_NE(clubs.at(*l.rouge), clubs.at(*l.bleu)) << l.niveau << " pool " << l.pool;
    }
  }

  std::map<int, std::vector<long long>> par_cage;
  for (const auto& l : lignes) par_cage[l.cage].push_back(l.num);
  EXPECT_EQ(par_cage.size(), 10u);
  for (auto& [cage, nums] : par_cage) {
    std::sort(nums.begin(), nums.end());
    for (std::size_t i = 0; i < nums.size(); ++i) ASSERT_EQ(nums[i], static_cast<long long>(i) + 1) << "aire " << cage;
  }

  // A second validation draws again but numbers every fight the same.
  GenerateurAleatoire autre(8);
  ASSERT_TRUE(valider_dispatch(c.db(), cages, autre).succes);
  EXPECT_EQ(test::numeros(c.combats()), test::numeros(lignes));
}

struct CasNumerotation {
  const char* nom;
  std::vector<std::pair<std::string, int>> categories;  // in the cage's list order
  std::vector<std::tuple<std::string, std::string, int, std::string, long long>> attendus;
};

class Numerotation : public testing::TestWithParam<CasNumerotation> {};

TEST_P(Numerotation, DonneLesNumerosDeLExemple) {
  CompetitionDispatch c;
  std::vector<std::string> cage;
  for (const auto& [nom, n] : GetParam().categories) {
    c.inscrire(nom, n);
    cage.push_back(nom);
  }
  GenerateurAleatoire gen(3);
  ASSERT_TRUE(valider_dispatch(c.db(), {cage}, gen).succes);
  const auto nums = test::numeros(c.combats());
  EXPECT_EQ(nums.size(), GetParam().attendus.size());
  for (const auto& [cat, bracket, pool, niveau, num] : GetParam().attendus) {
    EXPECT_EQ(nums.at({cat, bracket, pool, niveau}), num) << cat << " " << bracket << pool << " " << niveau;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exemples, Numerotation,
    testing::Values(
        CasNumerotation{"deux_categories", {{"A", 5}, {"B", 3}},
                        {{"A", "POOL", 1, "Q1", 1}, {"A", "POOL", 1, "D1", 2}, {"A", "POOL", 1, "D2", 3},
                         {"B", "POOL", 1, "D1", 4}, {"A", "POOL", 1, "F", 5}, {"B", "POOL", 1, "F", 6}}},
        CasNumerotation{"vingt_en_deux_pools", {{"V", 20}},
                        {{"V", "POOL", 1, "H2", 1},  {"V", "POOL", 1, "H6", 2},  {"V", "POOL", 2, "H2", 3},
                         {"V", "POOL", 2, "H6", 4},  {"V", "POOL", 1, "Q1", 5},  {"V", "POOL", 1, "Q2", 6},
                         {"V", "POOL", 1, "Q3", 7},  {"V", "POOL", 1, "Q4", 8},  {"V", "POOL", 2, "Q1", 9},
                         {"V", "POOL", 2, "Q2", 10}, {"V", "POOL", 2, "Q3", 11}, {"V", "POOL", 2, "Q4", 12},
                         {"V", "POOL", 1, "D1", 13}, {"V", "POOL", 1, "D2", 14}, {"V", "POOL", 2, "D1", 15},
                         {"V", "POOL", 2, "D2", 16}, {"V", "POOL", 1, "F", 17},  {"V", "POOL", 2, "F", 18},
                         {"V", "INTERPOOL", 0, "F", 19}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A fault anywhere inside the draw or the numbering leaves the earlier dispatch exactly as it was.
struct CasPanne {
  const char* nom;
  const char* declencheur;
  const char* erreur;  // what the organiser is told: the row at fault when the cause is ours
};

class PanneValidation : public testing::TestWithParam<CasPanne> {};

TEST_P(PanneValidation, LaisseLesCombatsIntacts) {
  CompetitionDispatch c;
  c.inscrire("Juniors", 6);
  c.inscrire("Seniors", 20);
  const std::vector<std::vector<std::string>> cages{{"Juniors"}, {"Seniors"}};
  GenerateurAleatoire gen(11);
  ASSERT_TRUE(valider_dispatch(c.db(), cages, gen).succes);
  c.executer("UPDATE combats SET vainqueur = id_rouge WHERE niveau = 'Q1' AND categorie = 'Juniors'");
  const auto avant = c.combats();

  c.executer(GetParam().declencheur);
  const auto r = valider_dispatch(c.db(), {{"Seniors", "Juniors"}}, gen);
  EXPECT_FALSE(r.succes);
  EXPECT_EQ(r.titre_erreur, "Erreur");
  EXPECT_EQ(r.erreur, GetParam().erreur);
  EXPECT_EQ(c.combats(), avant);
}

INSTANTIATE_TEST_SUITE_P(
    Declencheurs, PanneValidation,
    testing::Values(
        CasPanne{"tirage_en_erreur", "CREATE TRIGGER panne BEFORE INSERT ON combats WHEN NEW.categorie = 'Seniors' "
                                     "AND NEW.pool = 2 AND NEW.id_rouge IS NOT NULL BEGIN SELECT RAISE(ABORT, 'panne du tirage'); END",
                 "Erreur de génération: Erreur de la base de données. (panne du tirage)"},
        CasPanne{"coin_sans_effet", "CREATE TRIGGER panne BEFORE INSERT ON combats "
                                    "WHEN NEW.niveau = 'F' AND NEW.categorie = 'Juniors' BEGIN SELECT RAISE(IGNORE); END",
                 "Erreur de génération: Tirage de 'Juniors' F : 0 ligne(s) modifiée(s) au lieu d'une"},
        CasPanne{"numerotation_en_erreur", "CREATE TRIGGER panne BEFORE INSERT ON combats "
                                           "WHEN NEW.num_combat = 7 BEGIN SELECT RAISE(ABORT, 'panne'); END",
                 "Erreur de génération: Erreur de la base de données. (panne)"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ValidationDispatch, QuaranteNeufCombattantsAvertitEtLesAutresSontGeneres) {
  CompetitionDispatch c;
  c.inscrire("Open", 49);
  c.inscrire("Cadets", 4);
  c.inscrire("Minimes", 3);
  GenerateurAleatoire gen(5);
  const auto r = valider_dispatch(c.db(), {{"Open", "Cadets"}, {"Minimes"}}, gen);
  ASSERT_TRUE(r.succes) << r.erreur;
  ASSERT_EQ(r.avertissements.size(), 1u);
  EXPECT_EQ(r.avertissements[0], (Message{Message::Genre::Avertissement, "Catégorie non gérée",
                                          "Catégorie 'Open': 49 combattants.\nNon géré (max 48 avec 3 pools)."}));
  const auto lignes = c.combats();
  ASSERT_EQ(lignes.size(), 3u + 2u);
  for (const auto& l : lignes) {
    EXPECT_NE(l.categorie, "Open");
    EXPECT_GT(l.num, 0);
  }
  EXPECT_EQ(r.combats_ecrits, 5);
}

// The categories are sized from the fighters validated now, not from a count taken earlier: a
// fighter validated after the window opened is drawn, and a category left with one fighter gets
// no fight.
TEST(ValidationDispatch, LesEffectifsSontCeuxDeLaBaseAuMomentDeValider) {
  CompetitionDispatch c;
  const auto ids = c.inscrire("Cadets", 4);
  const auto seul = c.inscrire("Minimes", 2);
  c.executer("UPDATE combattants SET poids_valide = 0 WHERE rowid = " + std::to_string(seul[0]));
  c.inscrire("Cadets", 1);
  c.inscrire("Benjamins", 1);
  GenerateurAleatoire gen(2);
  testing::internal::CaptureStdout();
  const auto r = valider_dispatch(c.db(), {{"Cadets", "Minimes"}, {"Benjamins"}}, gen);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(r.succes) << r.erreur;
  // Told in a box, naming them, and not only on the console.
  ASSERT_EQ(r.avertissements.size(), 1u);
  EXPECT_EQ(r.avertissements[0],
            (Message{Message::Genre::Avertissement, "Dispatch",
                     "Catégorie(s) sans tirage (moins de 2 combattants validés) : Minimes, Benjamins."}));
  const auto lignes = c.combats();
  EXPECT_EQ(lignes.size(), 4u);  // 5 fighters: Q1, D1, D2, F
  int coins = 0;
  for (const auto& l : lignes) {
    EXPECT_EQ(l.categorie, "Cadets");
    coins += l.rouge.has_value() + l.bleu.has_value();
  }
  EXPECT_EQ(coins, 5);
}

// Only a fighter whose file and weigh-in are both validated is drawn, at validation and when the
// board draws a category again; one check passed alone keeps the fighter out of the brackets.
TEST(ValidationDispatch, SeulsLesCombattantsAuDossierEtAuPoidsValidesSontTires) {
  struct Cas {
    int dossier;
    int poids;
    bool tire;
  };
  const Cas cas[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}, {1, 1, true}, {0, 1, false}};
  CompetitionDispatch c;
  std::set<long long> attendus;
  for (std::size_t n = 0; n < std::size(cas); ++n) {
    const Cas& k = cas[n];
    const long long id = c.inscrire("Seniors", 1, {"Club " + std::to_string(n)}).front();
    c.executer("UPDATE combattants SET dossier_valide = " + std::to_string(k.dossier) +
               ", poids_valide = " + std::to_string(k.poids) + " WHERE rowid = " + std::to_string(id));
    if (k.tire) attendus.insert(id);
  }
  {
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READONLY);
    std::set<long long> lus;
    for (const auto& i : lire_inscrits_categorie(d, "Seniors")) lus.insert(i.rowid);
    EXPECT_EQ(lus, attendus);
  }
  GenerateurAleatoire gen(4);
  const auto r = valider_dispatch(c.db(), {{"Seniors"}}, gen);
  ASSERT_TRUE(r.succes) << r.erreur;
  std::set<long long> dans_les_coins;
  const auto lignes = c.combats();
  for (const auto& l : lignes) {
    if (l.rouge) dans_les_coins.insert(*l.rouge);
    if (l.bleu) dans_les_coins.insert(*l.bleu);
  }
  EXPECT_EQ(lignes.size(), 1u);  // two fighters: the final alone
  EXPECT_EQ(dans_les_coins, attendus);
}

// A file made before pools: old column names, no pool columns. The columns are added at validation
// and the large category is split as usual; the corners go into the old names.
TEST(ValidationDispatch, AncienneBaseSansColonnesDePools) {
  CompetitionDispatch c;
  c.executer("DROP TABLE combats");
  c.executer("CREATE TABLE combats (id_combat INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, niveau TEXT, "
             "numcombat INTEGER DEFAULT 0, idrouge INTEGER, idbleu INTEGER, vainqueur INTEGER, methode TEXT, "
             "cage INTEGER DEFAULT 0, slot TEXT)");
  const auto ids = c.inscrire("Seniors", 17);
  c.inscrire("Juniors", 3);
  GenerateurAleatoire gen(4);
  const auto r = valider_dispatch(c.db(), {{"Seniors"}, {"Juniors"}}, gen);
  ASSERT_TRUE(r.succes) << r.erreur;
  const auto lignes = c.combats("idrouge", "idbleu", "numcombat");
  ASSERT_EQ(lignes.size(), 16u + 2u);
  std::multiset<long long> places;
  std::set<std::tuple<std::string, int, std::string>> seniors;
  for (const auto& l : lignes) {
    if (l.rouge) places.insert(*l.rouge);
    if (l.bleu) places.insert(*l.bleu);
    EXPECT_GT(l.num, 0);
    if (l.categorie == "Seniors") seniors.insert({l.bracket, l.pool, l.niveau});
  }
  EXPECT_EQ(places.size(), 17u + 3u);
  EXPECT_TRUE(seniors.contains({"POOL", 1, "H6"}));
  EXPECT_FALSE(seniors.contains({"POOL", 2, "H6"}));
  EXPECT_TRUE(seniors.contains({"INTERPOOL", 0, "F"}));
}

}  // namespace
}  // namespace korvalis

namespace korvalis {
namespace {

// A file whose pool columns cannot be added (its old "Pool" column clashes with the new name, so
// the migration fails): categories of up to 16 are written without pool columns, and a larger one
// stops the validation before anything is deleted.
class BaseSansPoolsPossibles : public testing::Test {
 protected:
  void SetUp() override {
    c.executer("DROP TABLE combats");
    c.executer("CREATE TABLE combats (id_combat INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, niveau TEXT, "
               "Pool INTEGER, num_combat INTEGER DEFAULT 0, id_rouge INTEGER, id_bleu INTEGER, vainqueur INTEGER, "
               "methode TEXT, cage INTEGER DEFAULT 0, slot TEXT)");
    c.inscrire("Juniors", 16);
  }
  test::CompetitionDispatch c;
};

TEST_F(BaseSansPoolsPossibles, JusquASeizeSansColonnesDePools) {
  GenerateurAleatoire gen(6);
  testing::internal::CaptureStderr();
  const auto r = valider_dispatch(c.db(), {{"Juniors"}}, gen);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("❌ Erreur migration pool/bracket: "), std::string::npos);
  ASSERT_TRUE(r.succes) << r.erreur;
  const auto lignes = c.combats("id_rouge", "id_bleu", "num_combat", false);
  ASSERT_EQ(lignes.size(), 15u);
  std::set<long long> places, nums;
  for (const auto& l : lignes) {
    if (l.rouge) places.insert(*l.rouge);
    if (l.bleu) places.insert(*l.bleu);
    nums.insert(l.num);
  }
  EXPECT_EQ(places.size(), 16u);
  EXPECT_EQ(*nums.begin(), 1);
  EXPECT_EQ(*nums.rbegin(), 15);
}

TEST_F(BaseSansPoolsPossibles, PlusDeSeizeArreteAvantDEffacer) {
  GenerateurAleatoire gen(6);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(valider_dispatch(c.db(), {{"Juniors"}}, gen).succes);
  const auto avant = c.combats("id_rouge", "id_bleu", "num_combat", false);
  c.inscrire("Seniors", 17);
  const auto r = valider_dispatch(c.db(), {{"Juniors"}, {"Seniors"}}, gen);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(r.succes);
  EXPECT_EQ(r.titre_erreur, "Schéma BDD incomplet");
  EXPECT_EQ(r.erreur,
            "Votre BDD 'combats' n'a pas les colonnes pool/bracket.\n"
            "Créez une nouvelle base avec le nouveau schéma (ou migrez la table combats),\n"
            "puis relancez le dispatch.");
  EXPECT_EQ(c.combats("id_rouge", "id_bleu", "num_combat", false), avant);
}

}  // namespace
}  // namespace korvalis

namespace korvalis {
namespace {

// Nothing to generate (the only category is too large): the earlier dispatch is kept, not wiped
// for an empty one, and the warning still says why.
TEST(ValidationDispatch, RienAGenererGardeLeDispatchPrecedent) {
  test::CompetitionDispatch c;
  c.inscrire("Cadets", 3);
  GenerateurAleatoire gen(2);
  ASSERT_TRUE(valider_dispatch(c.db(), {{"Cadets"}}, gen).succes);
  const auto avant = c.combats();
  c.inscrire("Open", 49);
  const auto r = valider_dispatch(c.db(), {{"Open"}}, gen);
  EXPECT_FALSE(r.succes);
  EXPECT_EQ(r.erreur, "Erreur de génération: aucune catégorie ne peut être générée.");
  ASSERT_EQ(r.avertissements.size(), 1u);
  EXPECT_EQ(r.avertissements[0].titre, "Catégorie non gérée");
  EXPECT_EQ(c.combats(), avant);
}

}  // namespace
}  // namespace korvalis
