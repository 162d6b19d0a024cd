#include "bracket/aleatoire.h"

#include <array>
#include <bit>
#include <charconv>
#include <istream>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <ostream>
#include <string>
#include <system_error>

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

// The refill is most of the cost of a draw; on x86-64 ELF systems it comes in two builds, one for
// processors with AVX2 (four words at a time) and one for any other, chosen when the program loads.
// GCC only: clang refuses to make a function multiversioned once a call to it was seen, and the
// header's operator() calls it first.
#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute) && !defined(__clang__)
#if __has_attribute(target_clones)
#define KORVALIS_AVEC_AVX2 __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef KORVALIS_AVEC_AVX2
#define KORVALIS_AVEC_AVX2
#endif

KORVALIS_AVEC_AVX2 void GenerateurAleatoire::regenerer() {
  for (std::size_t k = 0; k < N - M; ++k) x_[k] = melanger(x_[k], x_[k + 1], x_[k + M]);
  // Both runs of a length that four divides, so that the compiler takes them several words at a
  // time without a remainder; the last four words apart.
  for (std::size_t k = N - M; k < N - 4; ++k) x_[k] = melanger(x_[k], x_[k + 1], x_[k + M - N]);
  for (std::size_t k = N - 4; k < N - 1; ++k) x_[k] = melanger(x_[k], x_[k + 1], x_[k + M - N]);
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

namespace {

// The ranges up to which passer_indices sorts the state words with a table instead of making each
// one's output: every bracket size.
constexpr std::uint64_t ETENDUE_FILTREE_MAX = 16;
constexpr int BITS_FILTRE = 14;

// For a range n, one bit per value of a state word's top 14 bits, set where a word that makes an
// output turned down may lie. Such outputs z are those with z * n mod 2^64 < 2^64 mod n, fewer than
// 2n values: with n = 2^k * m (m odd), z * m mod 2^(64 - k) below (2^64 mod n) / 2^k rounded up,
// which gives z modulo 2^(64 - k), and any k top bits. Each is turned back into its state word.
using FiltreRefus = std::array<std::uint64_t, (std::size_t{1} << BITS_FILTRE) / 64>;

FiltreRefus filtre_refus(std::uint64_t n) {
  FiltreRefus f{};
  const std::uint64_t seuil = (0 - n) % n;
  const int k = std::countr_zero(n);
  const std::uint64_t m = n >> k;
  std::uint64_t inverse = m;  // m * inverse = 1 mod 2^64, by Newton's steps from 3 right bits
  for (int i = 0; i < 5; ++i) inverse *= 2 - m * inverse;
  const std::uint64_t masque = k == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (64 - k)) - 1;
  const std::uint64_t q = (seuil + (std::uint64_t{1} << k) - 1) >> k;
  for (std::uint64_t w = 0; w < q; ++w) {
    for (std::uint64_t j = 0; j < (std::uint64_t{1} << k); ++j) {
      const std::uint64_t z = ((w * inverse) & masque) | (k == 0 ? 0 : j << (64 - k));
      const std::uint64_t t = GenerateurAleatoire::detemperer(z) >> (64 - BITS_FILTRE);
      f[t / 64] |= std::uint64_t{1} << (t % 64);
    }
  }
  return f;
}

const FiltreRefus& filtre(std::uint64_t n) {
  static const auto filtres = [] {
    std::array<FiltreRefus, ETENDUE_FILTREE_MAX + 1> t{};
    for (std::uint64_t e = 1; e <= ETENDUE_FILTREE_MAX; ++e) t[e] = filtre_refus(e);
    return t;
  }();
  return filtres[n];
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVALIS_REFUS_AVX2 1

// Whether any of the `nombre` words may make an output turned down, four words at a time: an output
// z is turned down when z * n mod 2^64 < seuil, so only when its low 32 bits are, which the
// processor multiplies four at once. A false alarm is about one word in a billion.
__attribute__((target("avx2"))) bool suspects_avx2(const std::uint64_t* x, std::size_t nombre, std::uint64_t etendue,
                                                   std::uint64_t seuil) {
  const __m256i d = _mm256_set1_epi64x(0x5555555555555555LL);
  const __m256i b = _mm256_set1_epi64x(0x71d67fffeda60000LL);
  const __m256i c = _mm256_set1_epi64x(static_cast<long long>(0xfff7eee000000000ULL));
  const __m256i n = _mm256_set1_epi64x(static_cast<long long>(etendue));
  const __m256i s = _mm256_set1_epi64x(static_cast<long long>(seuil));
  const __m256i bas = _mm256_set1_epi64x(0xFFFFFFFFLL);
  __m256i suspect = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 4 <= nombre; i += 4) {
    __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
    z = _mm256_xor_si256(z, _mm256_and_si256(_mm256_srli_epi64(z, 29), d));
    z = _mm256_xor_si256(z, _mm256_and_si256(_mm256_slli_epi64(z, 17), b));
    z = _mm256_xor_si256(z, _mm256_and_si256(_mm256_slli_epi64(z, 37), c));
    z = _mm256_xor_si256(z, _mm256_srli_epi64(z, 43));
    const __m256i produit = _mm256_and_si256(_mm256_mul_epu32(z, n), bas);  // z * n mod 2^32, below 2^32
    suspect = _mm256_or_si256(suspect, _mm256_cmpgt_epi64(s, produit));
  }
  bool trouve = _mm256_testz_si256(suspect, suspect) == 0;
  for (; i < nombre; ++i) trouve |= static_cast<std::uint32_t>(GenerateurAleatoire::temperer(x[i]) * etendue) < seuil;
  return trouve;
}

bool avec_avx2() {
  static const bool oui = __builtin_cpu_supports("avx2");
  return oui;
}
#endif

}  // namespace

std::size_t GenerateurAleatoire::refus(std::uint64_t etendue, std::uint64_t seuil, std::size_t debut,
                                       std::size_t fin) const {
  std::size_t n = 0;
#ifdef KORVALIS_REFUS_AVX2
  if (etendue <= UINT32_MAX && avec_avx2()) {
    if (!suspects_avx2(x_.data() + debut, fin - debut, etendue, seuil)) return 0;
    for (std::size_t i = debut; i < fin; ++i) n += temperer(x_[i]) * etendue < seuil;
    return n;
  }
#endif
  if (etendue <= ETENDUE_FILTREE_MAX) {
    const FiltreRefus& f = filtre(etendue);
    for (std::size_t i = debut; i < fin; ++i) {
      const std::uint64_t t = x_[i] >> (64 - BITS_FILTRE);
      if (((f[t / 64] >> (t % 64)) & 1) != 0 && temperer(x_[i]) * etendue < seuil) ++n;
    }
    return n;
  }
  for (std::size_t i = debut; i < fin; ++i) n += temperer(x_[i]) * etendue < seuil;
  return n;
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
  // No more words than indices left: a word turned down leaves its index to a later block.
  while (nombre > 0) {
    if (p_ >= N) regenerer();
    const std::size_t bloc = std::min(N - p_, nombre);
    nombre -= bloc - refus(etendue, seuil, p_, p_ + bloc);
    p_ += bloc;
  }
}

// Written and read through to_chars/from_chars: a stream's locale could group the digits.
std::ostream& operator<<(std::ostream& os, const GenerateurAleatoire& g) {
  std::string texte;
  char tampon[24];
  for (const std::uint64_t x : g.x_) {
    texte.append(tampon, std::to_chars(tampon, tampon + sizeof tampon, x).ptr);
    texte += ' ';
  }
  texte.append(tampon, std::to_chars(tampon, tampon + sizeof tampon, g.p_).ptr);
  return os << texte;
}

std::istream& operator>>(std::istream& is, GenerateurAleatoire& g) {
  GenerateurAleatoire lu;
  const auto lire = [&](auto& valeur) {
    std::string mot;
    if (!(is >> mot)) return false;
    const auto fin = mot.data() + mot.size();
    const auto [ptr, ec] = std::from_chars(mot.data(), fin, valeur);
    return ec == std::errc() && ptr == fin;
  };
  bool ok = true;
  for (std::uint64_t& x : lu.x_) ok = ok && lire(x);
  ok = ok && lire(lu.p_) && lu.p_ <= N;
  if (ok) g = lu;
  else is.setstate(std::ios::failbit);
  return is;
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
