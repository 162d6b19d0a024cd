#include "platform/zone_travail.h"

#include <algorithm>

namespace korvalis {

Systeme systeme_courant() {
#if defined(_WIN32)
  return Systeme::Windows;
#elif defined(__APPLE__)
  return Systeme::MacOS;
#else
  return Systeme::Autre;
#endif
}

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

}  // namespace korvalis
