#include "app/menu_geometrie.h"

#include <algorithm>

namespace korvalis {

GeometrieFenetre geometrie_menu_principal(const ZoneTravail& zone) {
  GeometrieFenetre g;
  const int largeur = static_cast<int>(zone.largeur * 0.5);
  const int hauteur = static_cast<int>(zone.hauteur * 0.92);
  g.largeur_min = 900;
  g.hauteur_min = std::clamp(static_cast<int>(hauteur * 0.95), 480, 650);
  // On small areas the minimum wins; the window is centred with the size it really takes.
  g.largeur = std::max(largeur, g.largeur_min);
  g.hauteur = std::max(hauteur, g.hauteur_min);
  g.x = std::max(zone.x, zone.x + static_cast<int>((zone.largeur - g.largeur) / 2.0));
  g.y = std::max(zone.y, zone.y + static_cast<int>((zone.hauteur - g.hauteur) / 2.0));
  return g;
}

}  // namespace korvalis
