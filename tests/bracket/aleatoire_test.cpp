#include <gtest/gtest.h>

#include <random>
#include <set>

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
