#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bracket/gestion_tableaux.h"
#include "bracket/gestion_tirage.h"
#include "inscrits_test.h"

namespace korvalis {
namespace {

using test::inscrits_de_clubs;
using test::rowids;

std::vector<InscritTirage> equilibrer_silencieux(const std::vector<InscritTirage>& v, GenerateurAleatoire& gen,
                                                 std::string* console = nullptr) {
  testing::internal::CaptureStdout();
  auto r = preparer_liste_equilibree(v, gen);
  const std::string sortie = testing::internal::GetCapturedStdout();
  if (console) *console = sortie;
  return r;
}

std::vector<std::string> lignes(const std::string& s) {
  std::vector<std::string> v;
  std::size_t debut = 0;
  for (std::size_t fin; (fin = s.find('\n', debut)) != std::string::npos; debut = fin + 1) {
    v.push_back(s.substr(debut, fin - debut));
  }
  if (debut < s.size()) v.push_back(s.substr(debut));
  return v;
}

TEST(ListeEquilibree, PermutationEtTeteDeClubsDifferents) {
  std::mt19937 alea(3);
  GenerateurAleatoire gen(8);
  const std::vector<std::string> clubs = {"Alpha", "Alpha", "Alpha", "Bravo", "Charlie", "", "alpha"};
  for (int essai = 0; essai < 300; ++essai) {
    const int n = 2 + essai % 40;
    std::vector<std::string> c;
    // Often almost everybody in one club, to reach the fallback too.
    const bool presque_un_club = essai % 3 == 0;
    for (int i = 0; i < n; ++i) {
      c.push_back(presque_un_club && i > 0 ? "Alpha" : clubs[std::uniform_int_distribution<std::size_t>(0, clubs.size() - 1)(alea)]);
    }
    const auto inscrits = inscrits_de_clubs(c);
    const auto ordre = equilibrer_silencieux(inscrits, gen);
    ASSERT_EQ(rowids(ordre), rowids(inscrits));
    const bool deux_clubs = std::set<std::string>(c.begin(), c.end()).size() > 1;
    EXPECT_EQ(ordre[0].club != ordre[1].club, deux_clubs) << "n = " << n;
  }
}

TEST(ListeEquilibree, ClubsRepartisSurLesQuatreZones) {
  // 16 fighters: every zone holds four and position i comes from zone i mod 4, so the members of a
  // club of at most four sit at different positions modulo 4.
  std::vector<std::string> c;
  for (const auto& [club, nb] : std::vector<std::pair<std::string, int>>{
           {"Dojo", 4}, {"Arena", 4}, {"Zen", 3}, {"Kime", 3}, {"Budo", 2}}) {
    for (int k = 0; k < nb; ++k) c.push_back(club);
  }
  const auto inscrits = inscrits_de_clubs(c);
  GenerateurAleatoire gen(21);
  for (int k = 0; k < 100; ++k) {
    std::string console;
    const auto ordre = equilibrer_silencieux(inscrits, gen, &console);
    ASSERT_EQ(console.find("FALLBACK"), std::string::npos);
    std::map<std::string, std::set<std::size_t>> residus;
    std::map<std::string, int> membres;
    for (std::size_t i = 0; i < ordre.size(); ++i) {
      residus[ordre[i].club].insert(i % 4);
      ++membres[ordre[i].club];
    }
    for (const auto& [club, r] : residus) EXPECT_EQ(static_cast<int>(r.size()), membres[club]) << club;
  }
}

TEST(ListeEquilibree, ClubsDeDeuxPartagesEntreLesDeuxPools) {
  // 32 fighters in 16 clubs of two: after the round robin into two pools, every club has one
  // fighter in each pool.
  std::vector<std::string> c;
  for (int k = 0; k < 16; ++k) c.insert(c.end(), 2, "Club " + std::to_string(k));
  const auto inscrits = inscrits_de_clubs(c);
  GenerateurAleatoire gen(4);
  for (int k = 0; k < 50; ++k) {
    const auto pools = _distribuer_en_pools(equilibrer_silencieux(inscrits, gen), _tailles_pools(32));
    ASSERT_EQ(pools.size(), 2u);
    std::set<std::string> clubs_pool1;
    for (const auto& i : pools[0]) EXPECT_TRUE(clubs_pool1.insert(i.club).second) << i.club;
    EXPECT_EQ(clubs_pool1.size(), 16u);
  }
}

TEST(ListeEquilibree, LePoolDUnCombattantNeTientPasASonRangDInscription) {
  // 20 fighters, two pools of 10. Clubs of several members, registered interleaved with fighters of
  // one-member clubs: over many draws, each club-mate must land in each pool, whatever their rank.
  const auto inscrits = inscrits_de_clubs({"Dojo", "Arena", "Solo 1", "Dojo", "Zen", "Arena", "Dojo", "Solo 2",
                                           "Zen", "Kime", "Arena", "Dojo", "Solo 3", "Kime", "Zen", "Solo 4",
                                           "Budo", "Budo", "Solo 5", "Dojo"});
  std::map<std::string, int> membres;
  for (const auto& i : inscrits) ++membres[i.club];
  std::map<std::int64_t, std::set<std::size_t>> pools_vus;
  for (unsigned graine = 0; graine < 300; ++graine) {
    GenerateurAleatoire gen(graine);
    const auto pools = _distribuer_en_pools(equilibrer_silencieux(inscrits, gen), _tailles_pools(20));
    ASSERT_EQ(pools.size(), 2u);
    for (std::size_t p = 0; p < pools.size(); ++p)
      for (const auto& i : pools[p]) pools_vus[i.rowid].insert(p);
  }
  for (const auto& i : inscrits) {
    if (membres[i.club] > 1) EXPECT_EQ(pools_vus[i.rowid].size(), 2u) << i.nom << " [" << i.club << "]";
  }
}

TEST(ListeEquilibree, RepliMelangeUnClubUnique) {
  // Everybody in one club ends in the fallback, which shuffles too: each fighter leads some time.
  const auto inscrits = inscrits_de_clubs(std::vector<std::string>(5, "Club Unique"));
  std::set<std::int64_t> en_tete;
  for (unsigned graine = 0; graine < 60; ++graine) {
    GenerateurAleatoire gen(graine);
    const auto ordre = equilibrer_silencieux(inscrits, gen);
    ASSERT_EQ(rowids(ordre), rowids(inscrits));
    en_tete.insert(ordre[0].rowid);
  }
  EXPECT_EQ(en_tete.size(), inscrits.size());
}

TEST(ListeEquilibree, LignesDeConsole) {
  GenerateurAleatoire gen(1);
  // Two clubs: Alpha comes first in text order, so its fighter leads.
  std::string console;
  auto ordre = equilibrer_silencieux({{"Martin", "Léa", "Beta", 2}, {"Dupont", "Jean", "Alpha", 1}}, gen, &console);
  EXPECT_EQ(console, "✅ Quadrants OK: DUPONT [Alpha] vs MARTIN [Beta]\n");
  EXPECT_EQ(ordre[0].rowid, 1);

  // Everybody in one club: 200 failures, then the fallback and the verdict.
  std::vector<InscritTirage> un_club;
  for (int i = 0; i < 5; ++i) un_club.push_back({"Durand", "X", "Club Unique", i});
  ordre = equilibrer_silencieux(un_club, gen, &console);
  EXPECT_EQ(lignes(console), (std::vector<std::string>{"⚠️  FALLBACK utilisé après 200 tentatives",
                                                       "❌ MÊME CLUB: DURAND vs DURAND [Club Unique]"}));
  EXPECT_EQ(rowids(ordre), rowids(un_club));

  // Upper case beyond ASCII.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(verifier_quadrants({{"Éléonore", "", "X", 1}, {"Strauß", "", "X", 2}}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "❌ MÊME CLUB: ÉLÉONORE vs STRAUSS [X]\n");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(verifier_quadrants({{"a", "", "X", 1}}));
  EXPECT_TRUE(verifier_quadrants({}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ListeEquilibree, ClubsComparesAuTexteExact) {
  // «Team A» and « team a » are two clubs here (the placement counts them as one): a success at the
  // first attempt, no fallback.
  GenerateurAleatoire gen(6);
  for (int k = 0; k < 20; ++k) {
    std::string console;
    equilibrer_silencieux({{"A", "", "Team A", 1}, {"B", "", " team a ", 2}}, gen, &console);
    EXPECT_EQ(console.rfind("✅ Quadrants OK: ", 0), 0u) << console;
  }

  // Clubs are dealt in character-code order: with two fighters the first club in that order leads.
  const struct {
    const char* premier;
    const char* second;
  } cas[] = {{"B", "b"}, {"", "A"}, {"zz", "Éclair"}, {"Team", "Team A"}, {"Club 10", "Club 9"},
             {"Z", "a"}};
  for (const auto& c : cas) {
    for (bool inverse : {false, true}) {
      std::vector<InscritTirage> v = {{"Un", "", c.premier, 1}, {"Deux", "", c.second, 2}};
      if (inverse) std::swap(v[0], v[1]);
      const auto ordre = equilibrer_silencieux(v, gen);
      EXPECT_EQ(ordre[0].club, c.premier) << c.premier << " / " << c.second;
    }
  }
}

TEST(ListeEquilibree, MoinsDeDeux) {
  GenerateurAleatoire gen(2);
  std::string console;
  EXPECT_TRUE(equilibrer_silencieux({}, gen, &console).empty());
  const std::vector<InscritTirage> un = {{"Seul", "Solo", "Club", 9}};
  EXPECT_EQ(equilibrer_silencieux(un, gen, &console), un);
  EXPECT_EQ(console, "");
}

TEST(ListeEquilibree, EntreeDeTirageNettoyee) {
  const auto i = inscrit_tirage("  Dupont\u00a0", "\tJean ", " Team A ", 42);
  EXPECT_EQ(i, (InscritTirage{"Dupont", "Jean", "Team A", 42}));
}

}  // namespace
}  // namespace korvalis
