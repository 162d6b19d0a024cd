// The podiums and the medal table read from a real competition database: checked against a
// recomputation straight from the fights table, the order of the medal table with its ties and
// its clubs typed several ways, and a file of an older layout.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/utils_paths.h"
#include "competition_resultats.h"
#include "stats/palmares.h"
#include "store/gestion_bdd.h"
#include "support/podiums_recalcules.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

struct LecturePalmares : ::testing::Test, test::CompetitionResultats {
  void SetUp() override { ASSERT_TRUE(initialiser_structure_competition(db, "Open", "12/04/2026", "Lyon")); }

  void combat_cible(const std::string& categorie, const std::string& bracket, int pool, long long numero,
                    const std::string& rouge, const std::string& bleu, const std::string& vainqueur) {
    inserer("INSERT INTO combats (categorie, niveau, bracket, pool, num_combat, id_rouge, id_bleu, vainqueur, methode) "
            "VALUES (?, 'F', ?, ?, ?, ?, ?, ?, 'KO')",
            {categorie, bracket, static_cast<long long>(pool), numero, ids.at(rouge), ids.at(bleu), ids.at(vainqueur)});
  }

  // The fixture's event (an undecided final, categories of 2 and 4), a category of 3 fighters, one
  // split into two pools with their final, and a club typed another way.
  void complet() {
    evenement();
    for (const auto& [code, club, cat] :
         {std::tuple{"M1", " alpha ", "Moyens"}, {"M2", "Delta", "Moyens"}, {"M3", "Omega", "Moyens"},
          {"L1", "Gamma", "Lourds"}, {"L2", "Epsilon", "Lourds"}, {"L3", "Delta", "Lourds"}, {"L4", "Zeta", "Lourds"}})
      inscrire(code, club, cat);
    combat("Moyens", "D2", 8, "M2", "M3", "M2", "KO");  // M1 goes straight to the final
    combat("Moyens", "F", 9, "M1", "M2", "M1", "Décision");
    combat_cible("Lourds", "POOL", 1, 10, "L1", "L2", "L1");
    combat_cible("Lourds", "POOL", 2, 11, "L3", "L4", "L3");
    combat_cible("Lourds", "INTERPOOL", 0, 12, "L1", "L3", "L3");
  }
};

using test::PodiumIds;

std::map<std::string, PodiumIds> recalcul(const fs::path& db) {
  SQLite::Database d(vers_utf8(db));
  return test::podiums_recalcules(d);
}

TEST_F(LecturePalmares, PodiumsCommeLesCombatsLesDonnent) {
  complet();
  const Palmares p = lire_palmares(db);
  const auto attendu = recalcul(db);
  std::vector<std::string> categories;
  for (const PodiumCategorie& c : p.podiums) {
    categories.push_back(c.categorie);
    PodiumIds lu;
    if (c.premier) lu.premier = c.premier->id;
    if (c.deuxieme) lu.deuxieme = c.deuxieme->id;
    for (const auto& t : c.troisiemes) lu.troisiemes.push_back(t.id);
    ASSERT_TRUE(attendu.count(c.categorie)) << c.categorie;
    EXPECT_EQ(lu, attendu.at(c.categorie)) << c.categorie;
    EXPECT_EQ(c.decide, lu.premier.has_value()) << c.categorie;
  }
  // By name without regard to case; a category without fights has no podium to show.
  EXPECT_EQ(categories, (std::vector<std::string>{"Cadet", "Espoir", "Junior -60", "Lourds", "Moyens", "Senior -70",
                                                  "Vétéran"}));
  EXPECT_EQ(p.nombre_decides(), 6u);

  // Names and clubs as the other tabs show them; the club typed " alpha " is shown as Alpha.
  const auto nomme = [](const std::string& code, const std::string& club) {
    return MedailleLue{0, "Jean " + code, club};
  };
  const auto sans_ids = [](PodiumCategorie c) {
    for (auto* m : {c.premier ? &*c.premier : nullptr, c.deuxieme ? &*c.deuxieme : nullptr}) if (m) m->id = 0;
    for (auto& t : c.troisiemes) t.id = 0;
    return c;
  };
  const std::pair<std::size_t, PodiumCategorie> cas[] = {
      {0, {"Cadet", false, std::nullopt, std::nullopt, {}}},
      {2, {"Junior -60", true, nomme("G2", "Gamma"), nomme("B2", "Beta"), {}}},
      {3, {"Lourds", true, nomme("L3", "Delta"), nomme("L1", "Gamma"), {nomme("L2", "Epsilon"), nomme("L4", "Zeta")}}},
      {4, {"Moyens", true, nomme("M1", "Alpha"), nomme("M2", "Delta"), {nomme("M3", "Omega")}}},
      {5, {"Senior -70", true, nomme("A1", "Alpha"), nomme("B1", "Beta"), {nomme("A2", "Alpha"), nomme("G1", "Gamma")}}},
  };
  for (const auto& [i, c] : cas) EXPECT_EQ(sans_ids(p.podiums.at(i)), c) << c.categorie;
}

TEST_F(LecturePalmares, TableauDesMedaillesOrdonneEtClubsRegroupes) {
  complet();
  const Palmares p = lire_palmares(db);
  const std::vector<LigneMedaillesRang> attendu = {
      {1, {"Beta", 2, 2, 0}},  {2, {"Alpha", 2, 1, 1}},   {3, {"Gamma", 1, 2, 1}}, {4, {"Delta", 1, 1, 0}},
      {5, {"Epsilon", 0, 0, 1}}, {5, {"Omega", 0, 0, 1}}, {5, {"Zeta", 0, 0, 1}},
  };
  EXPECT_EQ(p.medailles, attendu);
  EXPECT_EQ(classer_medailles({{"A", 1, 0, 0}, {"B", 1, 0, 0}, {"C", 0, 3, 0}}),
            (std::vector<LigneMedaillesRang>{{1, {"A", 1, 0, 0}}, {1, {"B", 1, 0, 0}}, {3, {"C", 0, 3, 0}}}));
}

// A file of another layout: a full-name column, old corner names, the winner as text, no pools.
TEST_F(LecturePalmares, AutreDispositionDesColonnes) {
  const fs::path ancienne = tmp / "ancienne.db";
  {
    SQLite::Database d(vers_utf8(ancienne), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    d.exec("CREATE TABLE combattants (name TEXT, club TEXT);"
           "INSERT INTO combattants (rowid, name, club) VALUES (1, 'Ana Lima', 'Nord'), (2, 'Bo Chen', 'nord '),"
           " (3, 'Cy Diaz', 'Sud');"
           "CREATE TABLE combats (categorie TEXT, phase TEXT, idrouge INTEGER, idbleu INTEGER, gagnant TEXT);"
           "INSERT INTO combats VALUES ('Open', 'D2', 2, 3, ' 2 '), ('Open', 'f', 1, 2, '1');");
  }
  const Palmares p = lire_palmares(ancienne);
  ASSERT_EQ(p.podiums.size(), 1u);
  EXPECT_EQ(p.podiums[0], (PodiumCategorie{"Open", true, MedailleLue{1, "Ana Lima", "Nord"},
                                            MedailleLue{2, "Bo Chen", "Nord"}, {MedailleLue{3, "Cy Diaz", "Sud"}}}));
  EXPECT_EQ(p.medailles, (std::vector<LigneMedaillesRang>{{1, {"Nord", 1, 1, 0}}, {2, {"Sud", 0, 0, 1}}}));
  EXPECT_THROW(lire_palmares(tmp / "absente.db"), std::exception);
}

}  // namespace
}  // namespace korvalis
