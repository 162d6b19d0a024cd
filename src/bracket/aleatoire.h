#pragma once
// The program's single source of randomness. Every shuffle and pick of the draw takes a generator of
// this type by reference, so that a test can hand in a seeded one; the program itself never seeds it
// and every draw differs.
#include <cstddef>
#include <cstdint>
#include <random>

namespace korvalis {

using GenerateurAleatoire = std::mt19937_64;

// A fresh generator whose whole state is seeded from std::random_device.
GenerateurAleatoire nouveau_generateur();

// The generator the program shares (one thread: no locking). Seeded on first use.
GenerateurAleatoire& generateur_programme();

// A uniform whole number in [0, n); n must be positive. Lemire's multiply-and-reject over one 64-bit
// output, written out here so that the placement's hot loop inlines it: it draws exactly what
// std::uniform_int_distribution of GCC's library draws from this generator (the same method, the
// same outputs consumed), so a seed gives the same draw as before.
inline std::size_t tirer_indice(GenerateurAleatoire& gen, std::size_t n) {
  static_assert(GenerateurAleatoire::min() == 0 && GenerateurAleatoire::max() == UINT64_MAX);
  const std::uint64_t etendue = n;
  unsigned __int128 produit = static_cast<unsigned __int128>(gen()) * etendue;
  auto bas = static_cast<std::uint64_t>(produit);
  if (bas < etendue) {
    const std::uint64_t seuil = (0 - etendue) % etendue;  // 2^64 mod n: the outputs that would bias
    while (bas < seuil) {
      produit = static_cast<unsigned __int128>(gen()) * etendue;
      bas = static_cast<std::uint64_t>(produit);
    }
  }
  return static_cast<std::size_t>(produit >> 64);
}

}  // namespace korvalis
