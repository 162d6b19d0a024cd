#pragma once
#include <optional>

namespace korvalis {

// A screen rectangle in pixels: the part of the screen windows may use.
struct ZoneTravail {
  int x = 0;
  int y = 0;
  int largeur = 0;
  int hauteur = 0;
  bool operator==(const ZoneTravail&) const = default;
};

enum class Systeme { Windows, MacOS, Autre };

Systeme systeme_courant();

// macOS keeps the menu bar and the dock out of the usable area.
inline constexpr int MARGE_HAUT_MACOS = 30;
inline constexpr int MARGE_BAS_MACOS = 90;
inline constexpr int HAUTEUR_PLANCHER_MACOS = 200;

// The usable area from the screen size. On Windows `zone_windows` is what the system answered for
// its work area (none when the query failed); elsewhere it is ignored.
ZoneTravail calculer_zone_travail(Systeme systeme, int largeur_ecran, int hauteur_ecran,
                                  std::optional<ZoneTravail> zone_windows = std::nullopt);

// Windows answers its work area in physical pixels while windows are placed in logical ones (the
// physical count divided by the screen's device pixel ratio). The edges are rounded inwards, so the
// area never reaches over the task bar; a ratio that is not a positive number counts as 1.
ZoneTravail zone_logique(const ZoneTravail& physique, double ratio);

// A length in logical pixels as physical pixels, to draw a picture at the screen's resolution.
int en_pixels_physiques(int logique, double ratio);

}  // namespace korvalis
