/*
 * Cleans UTF-8 text one code point at a time, so that white space beyond ASCII is recognised and
 * malformed bytes are kept as they are. trim and reduire_espaces share one loop:
 * lire_point_de_code decodes and advances the index, est_espace classifies the result, and the
 * bytes between the two index values are kept or dropped. ajouter_point_de_code goes the other
 * way, encoding a code point into one to four bytes.
 */
#include "fighters/texte.h"

namespace korvalis {

bool est_espace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

char32_t lire_point_de_code(std::string_view s, std::size_t& i) {
  const auto octet = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = octet(i);
  if (b0 < 0x80) { ++i; return b0; }
  int longueur = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) { longueur = 2; c = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { longueur = 3; c = b0 & 0x0F; }
  else if ((b0 & 0xF8) == 0xF0) { longueur = 4; c = b0 & 0x07; }
  else { ++i; return 0xFFFD; }
  // A sequence cut short by the end of the string costs one byte; its remaining continuation bytes
  // are then refused one by one.
  if (i + longueur > s.size()) { ++i; return 0xFFFD; }
  for (int k = 1; k < longueur; ++k) {
    const unsigned char b = octet(i + k);
    if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    c = (c << 6) | (b & 0x3F);
  }
  // Smallest value by sequence length: C0 AF would decode to 0x2F, below the 0x80 of length 2, and
  // is refused as overlong.
  static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < minimum[longueur] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { ++i; return 0xFFFD; }
  i += longueur;
  return c;
}

void ajouter_point_de_code(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string trim(std::string_view s) {
  // debut equal to s.size() means nothing visible was met yet; " ab " ends with debut 1 and fin 3.
  std::size_t debut = s.size();
  std::size_t fin = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t avant = i;
    if (!est_espace(lire_point_de_code(s, i))) {
      if (debut == s.size()) debut = avant;
      fin = i;
    }
  }
  if (debut >= fin) return {};
  return std::string(s.substr(debut, fin - debut));
}

std::string reduire_espaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool dans_espaces = false;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t avant = i;
    if (est_espace(lire_point_de_code(s, i))) {
      if (!dans_espaces) out += ' ';
      dans_espaces = true;
    } else {
      out.append(s.substr(avant, i - avant));  // original bytes, even when malformed
      dans_espaces = false;
    }
  }
  return out;
}

}  // namespace korvalis
