#pragma once
#include "platform/zone_travail.h"

namespace korvalis {

struct GeometrieFenetre {
  int x = 0;
  int y = 0;
  int largeur = 0;
  int hauteur = 0;
  int largeur_min = 0;
  int hauteur_min = 0;
  bool operator==(const GeometrieFenetre&) const = default;
};

// Half the usable width, 92 % of its height, but at least the minimum: 900 wide and 95 % of the
// height kept between 480 and 650; centred in the area with that size, never above or left of it.
GeometrieFenetre geometrie_menu_principal(const ZoneTravail& zone);

}  // namespace korvalis
