#pragma once
// The program's single source of randomness. Every shuffle and pick of the draw takes a generator of
// this type by reference, so that a test can hand in a seeded one; the program itself never seeds it
// and every draw differs.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <random>

namespace korvalis {

// The 64-bit Mersenne Twister of the standard library (std::mt19937_64): the same seeding from a
// number or a std::seed_seq, the same outputs, the same comparison, so that a seed draws what it
// always drew. It is written out here because the draw's search must move the generator on by
// thousands of outputs whose values only matter through a rare rejection (passer_indices): with its
// state in hand, that is a pass over the state words instead of one call per output.
class GenerateurAleatoire {
 public:
  using result_type = std::uint64_t;
  static constexpr std::size_t TAILLE_ETAT = 312;
  static constexpr result_type default_seed = 5489u;

  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return UINT64_MAX; }

  GenerateurAleatoire() : GenerateurAleatoire(default_seed) {}
  explicit GenerateurAleatoire(result_type graine) { seed(graine); }
  explicit GenerateurAleatoire(std::seed_seq& suite) { seed(suite); }

  void seed(result_type graine);
  void seed(std::seed_seq& suite);

  result_type operator()() {
    if (p_ >= TAILLE_ETAT) regenerer();
    return temperer(x_[p_++]);
  }

  void discard(unsigned long long nombre);

  // The generator as `nombre` calls of tirer_indice(*this, etendue) would leave it, their results
  // unused; etendue must be positive.
  void passer_indices(std::uint64_t etendue, std::size_t nombre);

  friend bool operator==(const GenerateurAleatoire&, const GenerateurAleatoire&) = default;
  // The state as the standard engines write it (the words, then the position, spaced).
  friend std::ostream& operator<<(std::ostream& os, const GenerateurAleatoire& g);
  friend std::istream& operator>>(std::istream& is, GenerateurAleatoire& g);

  // The output made from a state word, and back.
  static constexpr result_type temperer(result_type z) {
    z ^= (z >> 29) & 0x5555555555555555ULL;
    z ^= (z << 17) & 0x71d67fffeda60000ULL;
    z ^= (z << 37) & 0xfff7eee000000000ULL;
    z ^= z >> 43;
    return z;
  }
  static constexpr result_type detemperer(result_type z) {
    z ^= z >> 43;
    z ^= (z << 37) & 0xfff7eee000000000ULL;
    result_type y = z;  // each round fixes 17 more low bits
    for (int i = 0; i < 4; ++i) y = z ^ ((y << 17) & 0x71d67fffeda60000ULL);
    z = y;
    for (int i = 0; i < 3; ++i) y = z ^ ((y >> 29) & 0x5555555555555555ULL);  // 29 more high bits a round
    return y;
  }

 private:
  void regenerer();
  std::size_t refus(std::uint64_t etendue, std::uint64_t seuil, std::size_t debut, std::size_t fin) const;

  std::array<result_type, TAILLE_ETAT> x_{};
  std::size_t p_ = TAILLE_ETAT;
};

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
