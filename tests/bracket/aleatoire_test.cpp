#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "bracket/aleatoire.h"

namespace korvalis {
namespace {

TEST(Aleatoire, GenerateursNeufsDifferentsEtGraineReproductible) {
  // Two fresh generators coincide with probability 2^-64 per draw: a repeat means a fixed seed.
  auto a = nouveau_generateur();
  auto b = nouveau_generateur();
  EXPECT_NE(a(), b());
  EXPECT_NE(generateur_programme()(), nouveau_generateur()());
  EXPECT_EQ(&generateur_programme(), &generateur_programme());

  GenerateurAleatoire c(42), d(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(tirer_indice(c, 16), tirer_indice(d, 16));

  std::set<std::size_t> vus;
  for (int i = 0; i < 2000; ++i) {
    const auto k = tirer_indice(c, 7);
    ASSERT_LT(k, 7u);
    vus.insert(k);
  }
  EXPECT_EQ(vus.size(), 7u);
  EXPECT_EQ(tirer_indice(c, 1), 0u);
}

TEST(Aleatoire, MemesSortiesQueLeMersenneTwisterDeLaBibliotheque) {
  // Seeded alike, by a number or a sequence, the two draw the same outputs across several refills of
  // the state, skips of every length around the state's size included.
  std::seed_seq suite_a{1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}, suite_b{1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u};
  std::vector<std::pair<GenerateurAleatoire, std::mt19937_64>> paires;
  for (const std::uint64_t graine : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{5489}, UINT64_MAX}) {
    paires.emplace_back(GenerateurAleatoire(graine), std::mt19937_64(graine));
  }
  paires.emplace_back(GenerateurAleatoire(suite_a), std::mt19937_64(suite_b));
  paires.emplace_back(GenerateurAleatoire(), std::mt19937_64());
  for (auto& [a, b] : paires) {
    for (const unsigned long long saut : {0ULL, 1ULL, 311ULL, 312ULL, 313ULL, 1000ULL}) {
      a.discard(saut);
      b.discard(saut);
      for (int k = 0; k < 700; ++k) ASSERT_EQ(a(), b()) << "after a skip of " << saut << ", output " << k;
    }
  }
}

TEST(Aleatoire, PasserDesIndicesCommeLesTirer) {
  // The generator left as the same number of draws leaves it, for every bracket size and for ranges
  // so wide that about one output in two is turned down.
  const std::uint64_t etendues[] = {1, 2, 3, 5, 7, 9, 12, 15, 16, (std::uint64_t{1} << 63) + 1, 0xC000000000000001ULL};
  for (const std::uint64_t etendue : etendues) {
    for (const std::size_t nombre : {0, 1, 2, 311, 312, 313, 6000}) {
      GenerateurAleatoire a(77), b(77);
      for (int k = 0; k < 100; ++k) (void)a(), (void)b();  // a state already started
      a.passer_indices(etendue, nombre);
      for (std::size_t k = 0; k < nombre; ++k) tirer_indice(b, etendue);
      ASSERT_TRUE(a == b) << "range " << etendue << ", " << nombre << " draws";
      ASSERT_EQ(a(), b());
    }
  }
}

TEST(Aleatoire, PasserDesIndicesAvecDesSortiesRefusees) {
  // Outputs that tirer_indice turns down, planted in the state: 0 for every range that is no power
  // of two, 1/7 modulo 2^64 (7 times it is 1, under 2^64 mod 7 = 2), 2^62 for 12 (2^64 mod 12 = 4).
  std::uint64_t septieme = 7;
  for (int i = 0; i < 5; ++i) septieme *= 2 - 7 * septieme;
  const struct {
    std::uint64_t etendue;
    std::uint64_t sortie;
  } cas[] = {{3, 0}, {7, 0}, {7, septieme}, {12, 0}, {12, std::uint64_t{1} << 62}, {15, 0}, {6, 0}, {9, 0}};
  std::mt19937_64 alea(3);
  for (int k = 0; k < 50; ++k) {
    const std::uint64_t x = alea();
    ASSERT_EQ(GenerateurAleatoire::detemperer(GenerateurAleatoire::temperer(x)), x);
  }
  for (const auto& c : cas) {
    GenerateurAleatoire modele(11);
    modele.discard(40);
    std::stringstream etat;
    etat << modele;
    std::vector<std::uint64_t> mots(GenerateurAleatoire::TAILLE_ETAT);
    std::size_t position = 0;
    for (auto& m : mots) etat >> m;
    etat >> position;
    for (const std::size_t i : {std::size_t{45}, std::size_t{46}, std::size_t{200}, std::size_t{311}}) {
      mots[i] = GenerateurAleatoire::detemperer(c.sortie);
    }
    std::stringstream plante;
    for (const auto m : mots) plante << m << ' ';
    plante << position;
    GenerateurAleatoire a, b;
    plante >> a;
    ASSERT_TRUE(plante) << c.etendue;
    b = a;
    for (const std::size_t nombre : {std::size_t{1}, std::size_t{10}, std::size_t{300}, std::size_t{2000}}) {
      a.passer_indices(c.etendue, nombre);
      for (std::size_t k = 0; k < nombre; ++k) tirer_indice(b, c.etendue);
      ASSERT_TRUE(a == b) << "range " << c.etendue << ", output " << c.sortie << ", " << nombre << " draws";
    }
  }
}

#ifdef __GLIBCXX__
TEST(Aleatoire, MemeTirageQueLaDistributionDeLaBibliotheque) {
  // Files drawn before with a given seed draw the same again: the index is the one GCC's
  // std::uniform_int_distribution takes, from the same outputs, for every bracket size.
  GenerateurAleatoire a(7), b(7);
  for (int k = 0; k < 20000; ++k) {
    const std::size_t n = 1 + static_cast<std::size_t>(k % 16);
    ASSERT_EQ(tirer_indice(a, n), std::uniform_int_distribution<std::size_t>(0, n - 1)(b)) << "n = " << n;
  }
  EXPECT_TRUE(a == b);
}
#endif

}  // namespace
}  // namespace korvalis
