#include "bracket/aleatoire.h"

#include <array>

namespace korvalis {

namespace {

constexpr std::size_t N = GenerateurAleatoire::TAILLE_ETAT;
constexpr std::size_t M = 156;
constexpr std::uint64_t MATRICE = 0xb5026f5aa96619e9ULL;
constexpr std::uint64_t HAUT = ~std::uint64_t{0} << 31;  // the word's upper 33 bits
constexpr std::uint64_t BAS = ~HAUT;

constexpr std::uint64_t melanger(std::uint64_t haut, std::uint64_t bas, std::uint64_t loin) {
  const std::uint64_t y = (haut & HAUT) | (bas & BAS);
  // The matrix taken by a mask, not a branch: the low bit is random and a branch would miss every
  // other word.
  return loin ^ (y >> 1) ^ ((0 - (y & 1)) & MATRICE);
}

}  // namespace

void GenerateurAleatoire::seed(result_type graine) {
  x_[0] = graine;
  for (std::size_t i = 1; i < N; ++i) {
    const std::uint64_t precedent = x_[i - 1];
    x_[i] = 6364136223846793005ULL * (precedent ^ (precedent >> 62)) + i;
  }
  p_ = N;
}

void GenerateurAleatoire::seed(std::seed_seq& suite) {
  // Two 32-bit words of the sequence per state word, the low one first; a state of zeros (upper
  // bits of the first word aside, which the recurrence never reads) would only ever draw zeros.
  std::array<std::uint32_t, 2 * N> mots{};
  suite.generate(mots.begin(), mots.end());
  bool nul = true;
  for (std::size_t i = 0; i < N; ++i) {
    x_[i] = std::uint64_t{mots[2 * i]} | (std::uint64_t{mots[2 * i + 1]} << 32);
    if (nul && (i == 0 ? (x_[0] & HAUT) != 0 : x_[i] != 0)) nul = false;
  }
  if (nul) x_[0] = std::uint64_t{1} << 63;
  p_ = N;
}

void GenerateurAleatoire::regenerer() {
  for (std::size_t k = 0; k < N - M; ++k) x_[k] = melanger(x_[k], x_[k + 1], x_[k + M]);
  // Both runs of an even length, so that the compiler takes them two words at a time without a
  // remainder; the last two words apart.
  for (std::size_t k = N - M; k < N - 2; ++k) x_[k] = melanger(x_[k], x_[k + 1], x_[k + M - N]);
  x_[N - 2] = melanger(x_[N - 2], x_[N - 1], x_[M - 2]);
  x_[N - 1] = melanger(x_[N - 1], x_[0], x_[M - 1]);
  p_ = 0;
}

void GenerateurAleatoire::discard(unsigned long long nombre) {
  while (nombre > N - p_) {
    nombre -= N - p_;
    regenerer();
  }
  p_ += static_cast<std::size_t>(nombre);
}

void GenerateurAleatoire::passer_indices(std::uint64_t etendue, std::size_t nombre) {
  // An output is turned down, and the index drawn again from the next one, exactly when the low
  // half of its product by the range falls under 2^64 mod range (see tirer_indice); a power of two
  // turns none down.
  const std::uint64_t seuil = (0 - etendue) % etendue;
  if (seuil == 0) {
    discard(nombre);
    return;
  }
  while (nombre > 0) {
    if (p_ >= N) regenerer();
    const std::size_t bloc = std::min(N - p_, nombre);
    bool refus = false;
    for (std::size_t i = p_; i < p_ + bloc; ++i) refus |= temperer(x_[i]) * etendue < seuil;
    if (!refus) {
      p_ += bloc;
      nombre -= bloc;
      continue;
    }
    // Once in about 2^60 outputs: this block word by word.
    for (const std::size_t fin = p_ + bloc; p_ < fin;) {
      if (temperer(x_[p_++]) * etendue >= seuil) --nombre;
    }
  }
}

GenerateurAleatoire nouveau_generateur() {
  // A single 64-bit seed would reach only a sliver of the Mersenne Twister's states; feed it eight
  // words of the system's entropy instead.
  std::random_device source;
  std::array<std::seed_seq::result_type, 8> graines{};
  for (auto& g : graines) g = source();
  std::seed_seq suite(graines.begin(), graines.end());
  return GenerateurAleatoire(suite);
}

GenerateurAleatoire& generateur_programme() {
  static GenerateurAleatoire generateur = nouveau_generateur();
  return generateur;
}

}  // namespace korvalis
