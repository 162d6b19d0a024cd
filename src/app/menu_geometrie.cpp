#include "app/menu_geometrie.h"

#include <algorithm>

namespace korvalis {

GeometrieFenetre geometrie_menu_principal(const ZoneTravail& zone) {
  GeometrieFenetre g;
  g.largeur = static_cast<int>(zone.largeur * 0.5);
  g.hauteur = static_cast<int>(zone.hauteur * 0.92);
  g.x = zone.x + static_cast<int>((zone.largeur - g.largeur) / 2.0);
  g.y = std::max(zone.y, zone.y + static_cast<int>((zone.hauteur - g.hauteur) / 2.0));
  g.largeur_min = 900;
  g.hauteur_min = std::clamp(static_cast<int>(g.hauteur * 0.95), 480, 650);
  return g;
}

}  // namespace korvalis
