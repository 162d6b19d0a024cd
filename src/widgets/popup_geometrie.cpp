/*
 * Sizes and places popups by integer arithmetic on rectangles, without keeping state. Sizing
 * yields both a size and a minimum size. For placement, a usable window size and a reference
 * rectangle are chosen separately, then combined into a position.
 */
#include "widgets/popup_geometrie.h"

#include <algorithm>

namespace korvalis {

namespace {

int tronquer(int longueur, double ratio) { return static_cast<int>(longueur * ratio); }

// Floor division, as "rounded down" means for negative differences too.
int moitie_par_defaut(int n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

}  // namespace

GeometriePopup calculer_geometrie_popup(const ZoneTravail& zone, int demande_l, int demande_h,
                                        const OptionsGeometrie& o) {
  const int max_w = tronquer(zone.largeur, o.max_w_ratio);
  const int max_h = tronquer(zone.hauteur, o.max_h_ratio);
  const int cible_w = tronquer(zone.largeur, o.w_ratio);
  const int cible_h = tronquer(zone.hauteur, o.h_ratio);
  GeometriePopup g;
  g.largeur = std::max(o.min_w, std::min(max_w, std::max(cible_w, demande_l)));
  g.hauteur = std::max(o.min_h, std::min(max_h, std::max(cible_h, demande_h)));
  // Here the cap is applied last and wins, unlike in the size above: with the defaults on an area
  // 300 wide and a small request, the width is 360 but the minimum width 285.
  g.min_largeur = std::min(max_w, std::max(o.min_w, demande_l));
  g.min_hauteur = std::min(max_h, std::max(o.min_h, demande_h));
  return g;
}

TailleFenetre taille_a_centrer(TailleFenetre reelle, TailleFenetre demandee, TailleFenetre minimum) {
  // One unusable dimension discards both, so a real 1 x 500 is replaced whole by the requested
  // size.
  TailleFenetre t = (reelle.largeur <= 1 || reelle.hauteur <= 1) ? demandee : reelle;
  t.largeur = std::max(t.largeur, minimum.largeur);
  t.hauteur = std::max(t.hauteur, minimum.hauteur);
  return t;
}

ZoneTravail reference_de_centrage(bool sur_ecran, const ZoneTravail& zone, std::optional<ZoneTravail> parent,
                                  TailleFenetre ecran) {
  if (sur_ecran) return zone;
  if (parent) return *parent;
  return {0, 0, ecran.largeur, ecran.hauteur};
}

PositionFenetre centrer(TailleFenetre taille, const ZoneTravail& ref) {
  // A window 803 wide over an 800 wide reference is offset by -2, since half of -3 is rounded
  // down.
  const int x = ref.x + moitie_par_defaut(ref.largeur - taille.largeur);
  const int y = ref.y + moitie_par_defaut(ref.hauteur - taille.hauteur);
  return {std::max(0, x), std::max(0, y)};
}

ZoneTravail zone_travail_popups(Systeme systeme, const ZoneTravail& zone_plateforme, TailleFenetre ecran) {
  if (systeme == Systeme::MacOS) return {0, 0, ecran.largeur, ecran.hauteur};
  return zone_plateforme;
}

}  // namespace korvalis
