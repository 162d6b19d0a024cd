/*
 * Computes the usable screen rectangle for a system, and converts between physical and logical
 * pixels for a given ratio.
 */
#include "platform/zone_travail.h"

#include <algorithm>
#include <cmath>

namespace korvalis {

ZoneTravail calculer_zone_travail(Systeme systeme, int largeur_ecran, int hauteur_ecran,
                                  std::optional<ZoneTravail> zone_windows) {
  const ZoneTravail ecran{0, 0, largeur_ecran, hauteur_ecran};
  switch (systeme) {
    case Systeme::Windows:
      return zone_windows.value_or(ecran);
    case Systeme::MacOS:
      return {0, MARGE_HAUT_MACOS, largeur_ecran,
              std::max(HAUTEUR_PLANCHER_MACOS, hauteur_ecran - MARGE_HAUT_MACOS - MARGE_BAS_MACOS)};
    case Systeme::Autre:
      break;
  }
  return ecran;
}

namespace {

// Divisions such as 864 / 1.2 land a hair below the whole number they stand for.
constexpr double TOLERANCE = 1e-6;

double ratio_valide(double ratio) { return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0; }

int vers_le_haut(double v) { return static_cast<int>(std::ceil(v - TOLERANCE)); }
int vers_le_bas(double v) { return static_cast<int>(std::floor(v + TOLERANCE)); }

}  // namespace

ZoneTravail zone_logique(const ZoneTravail& physique, double ratio) {
  const double r = ratio_valide(ratio);
  // Left and top round up, right and bottom down: at ratio 1.5, edges 100 and 1000 become 67 and
  // 666, a width of 599. Rounding the width by itself could push the right edge outside.
  const int gauche = vers_le_haut(physique.x / r);
  const int haut = vers_le_haut(physique.y / r);
  const int droite = vers_le_bas((physique.x + physique.largeur) / r);
  const int bas = vers_le_bas((physique.y + physique.hauteur) / r);
  // A very thin area can round to crossed edges, such as 1 to 2 at ratio 3 giving 1 and 0; the
  // size then stops at 0.
  return {gauche, haut, std::max(0, droite - gauche), std::max(0, bas - haut)};
}

int en_pixels_physiques(int logique, double ratio) {
  return static_cast<int>(std::lround(logique * ratio_valide(ratio)));
}

}  // namespace korvalis
