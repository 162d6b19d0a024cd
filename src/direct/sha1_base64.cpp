/*
 * Hashes bytes with SHA-1 and turns bytes into base64 text and back. sha1 runs the full 64-byte
 * blocks of its input through traiter_bloc, which updates the five state words in place, then does
 * the same with a padded tail, and writes the words out big-endian. The base64 alphabet is spelled
 * out twice, in ALPHABET for encoding and as ranges in valeur_base64 for decoding, so the two must
 * change together. Nothing is kept between calls.
 */
#include "direct/sha1_base64.h"

#include <algorithm>
#include <bit>

namespace korvalis {

namespace {

// The five words of the state, and the 64-byte block they are fed, big-endian.
void traiter_bloc(std::array<std::uint32_t, 5>& h, const unsigned char* bloc) {
  std::array<std::uint32_t, 80> w{};
  for (int t = 0; t < 16; ++t) {
    w[t] = (std::uint32_t{bloc[4 * t]} << 24) | (std::uint32_t{bloc[4 * t + 1]} << 16) |
           (std::uint32_t{bloc[4 * t + 2]} << 8) | std::uint32_t{bloc[4 * t + 3]};
  }
  // Each later word mixes four earlier ones, so the table has to be filled in increasing t.
  for (int t = 16; t < 80; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int t = 0; t < 80; ++t) {
    std::uint32_t f = 0;
    std::uint32_t k = 0;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5a827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ed9eba1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8f1bbcdc;
    } else {
      f = b ^ c ^ d;
      k = 0xca62c1d6;
    }
    // The sums wrap modulo 2^32, as SHA-1 requires. temp is taken before the shifts below
    // overwrite the values it is made of.
    const std::uint32_t temp = std::rotl(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = temp;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valeur_base64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

EmpreinteSha1 sha1(std::string_view octets) {
  std::array<std::uint32_t, 5> h = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
  const auto* donnees = reinterpret_cast<const unsigned char*>(octets.data());
  // Rounds down to whole blocks: 150 bytes give 128 and leave 22 for the tail.
  const std::size_t entiers = octets.size() / 64 * 64;
  for (std::size_t p = 0; p < entiers; p += 64) traiter_bloc(h, donnees + p);
  // The tail, the 0x80 that ends the message, zeros, then the length in bits on 64 bits: one block,
  // or two when fewer than 9 bytes are left after the tail.
  std::array<unsigned char, 128> fin{};
  const std::size_t reste = octets.size() - entiers;
  for (std::size_t k = 0; k < reste; ++k) fin[k] = donnees[entiers + k];
  fin[reste] = 0x80;
  // 55 bytes left over still fit in one block (55 + 9 = 64); 56 need a second one.
  const std::size_t taille_fin = reste + 9 <= 64 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(octets.size()) * 8;
  // Filled from the last byte backwards, lowest byte first, which leaves the length big-endian.
  for (int k = 0; k < 8; ++k) fin[taille_fin - 1 - k] = static_cast<unsigned char>(bits >> (8 * k));
  for (std::size_t p = 0; p < taille_fin; p += 64) traiter_bloc(h, fin.data() + p);

  EmpreinteSha1 e{};
  for (int k = 0; k < 20; ++k) e[k] = static_cast<std::uint8_t>(h[k / 4] >> (24 - 8 * (k % 4)));
  return e;
}

std::string base64_encoder(std::string_view octets) {
  std::string t;
  t.reserve((octets.size() + 2) / 3 * 4);
  for (std::size_t p = 0; p < octets.size(); p += 3) {
    const std::size_t n = std::min<std::size_t>(3, octets.size() - p);
    std::uint32_t groupe = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      groupe = (groupe << 8) | (k < n ? static_cast<unsigned char>(octets[p + k]) : 0u);
    }
    // A group of n bytes gives n + 1 characters, then '='. The single byte 0x41 makes the group
    // 0x410000, read as 16 and 16, hence "QQ==".
    for (std::size_t k = 0; k < 4; ++k) t += k <= n ? ALPHABET[(groupe >> (18 - 6 * k)) & 0x3f] : '=';
  }
  return t;
}

std::optional<std::string> base64_decoder(std::string_view texte) {
  std::string octets;
  octets.reserve(texte.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int nombre_bits = 0;
  const std::size_t n = texte.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = texte[i];
    if (c == '=') {
      if (n % 4 != 0) return std::nullopt;
      if (i == n - 1 || (i == n - 2 && texte[n - 1] == '=')) break;
      return std::nullopt;
    }
    const int v = valeur_base64(c);
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    nombre_bits += 6;
    if (nombre_bits >= 8) {
      nombre_bits -= 8;
      octets += static_cast<char>((bits >> nombre_bits) & 0xff);
      // Keeps just the bits not yet written out. "QUI=" gives 0x41 after 12 bits with 4 left, then
      // 0x42 after 6 more with 2 left, which are dropped.
      bits &= (1u << nombre_bits) - 1;
    }
  }
  return octets;
}

}  // namespace korvalis
