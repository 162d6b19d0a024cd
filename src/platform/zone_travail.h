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

}  // namespace korvalis
