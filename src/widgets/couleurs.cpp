/*
 * Converts colours between text and integer channels; reading falls back to one colour on bad
 * input, while writing clamps instead.
 */
#include "widgets/couleurs.h"

#include <algorithm>

#include "base/texte.h"

namespace korvalis {

namespace {

int chiffre_hex(char c) {
  // Returns 0 .. 15, or -1 as the marker lire_couleur tests.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Rgb lire_couleur(std::string_view texte) {
  std::string s = trim(texte);
  if (!s.empty() && s.front() == '#') s.erase(0, 1);
  if (s.size() != 6) return COULEUR_REPLI;
  int canaux[3];
  // Two digits per channel, high one first: "1a2B3c" gives 26, 43, 60.
  for (int i = 0; i < 3; ++i) {
    const int fort = chiffre_hex(s[2 * i]);
    const int faible = chiffre_hex(s[2 * i + 1]);
    if (fort < 0 || faible < 0) return COULEUR_REPLI;
    canaux[i] = fort * 16 + faible;
  }
  return {canaux[0], canaux[1], canaux[2]};
}

std::string couleur_hex(Rgb couleur) {
  static constexpr char chiffres[] = "0123456789abcdef";
  std::string out = "#";
  for (int canal : {couleur.r, couleur.g, couleur.b}) {
    // Clamping keeps both digit indices within 0 .. 15.
    const int v = std::clamp(canal, 0, 255);
    out += chiffres[v / 16];
    out += chiffres[v % 16];
  }
  return out;
}

}  // namespace korvalis
