#pragma once
// The program's single source of randomness. Every shuffle and pick of the draw takes a generator of
// this type by reference, so that a test can hand in a seeded one; the program itself never seeds it
// and every draw differs.
#include <cstddef>
#include <random>

namespace korvalis {

using GenerateurAleatoire = std::mt19937_64;

// A fresh generator whose whole state is seeded from std::random_device.
GenerateurAleatoire nouveau_generateur();

// The generator the program shares (one thread: no locking). Seeded on first use.
GenerateurAleatoire& generateur_programme();

// A uniform whole number in [0, n); n must be positive.
inline std::size_t tirer_indice(GenerateurAleatoire& gen, std::size_t n) {
  return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen);
}

}  // namespace korvalis
