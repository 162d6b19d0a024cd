#pragma once
// Colours as the buttons read them: "#RRGGBB" text, with one fallback for anything else.
#include <string>
#include <string_view>

namespace korvalis {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  bool operator==(const Rgb&) const = default;
};

// What an unreadable colour is drawn as.
inline constexpr Rgb COULEUR_REPLI{242, 242, 247};

// Surrounding blanks and one leading "#" are removed; six hexadecimal digits are read as the three
// channels, anything else (named colours, "#FFF", "#GGGGGG", empty text) gives COULEUR_REPLI.
Rgb lire_couleur(std::string_view texte);

// "#" and six lower-case hexadecimal digits; channels are clamped to 0 .. 255.
std::string couleur_hex(Rgb couleur);

}  // namespace korvalis
