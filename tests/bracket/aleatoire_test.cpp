#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvalis
