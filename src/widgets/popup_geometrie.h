#pragma once
// Where a popup goes and how big it is, from the screen's work area and what its content asks for.
#include <optional>

#include "platform/zone_travail.h"

namespace korvalis {

// Sizing of a popup as fractions of the work area, with floors in pixels.
struct OptionsGeometrie {
  double w_ratio = 0.45;
  double h_ratio = 0.65;
  int min_w = 360;
  int min_h = 240;
  double max_w_ratio = 0.95;
  double max_h_ratio = 0.95;
};

struct GeometriePopup {
  int largeur = 0;
  int hauteur = 0;
  int min_largeur = 0;
  int min_hauteur = 0;
  bool operator==(const GeometriePopup&) const = default;
};

// Size and minimum size of a popup whose content asks for demande_l x demande_h pixels on the work
// area `zone`: the larger of the target (area x ratio) and the request, capped by area x max ratio,
// then raised to the stated minimum, which therefore wins over the cap. The minimum size is the
// larger of the stated minimum and the request, capped. Products are truncated.
GeometriePopup calculer_geometrie_popup(const ZoneTravail& zone, int demande_l, int demande_h,
                                        const OptionsGeometrie& options = {});

struct TailleFenetre {
  int largeur = 0;
  int hauteur = 0;
  bool operator==(const TailleFenetre&) const = default;
};

// The size a window is centred with: its real size, or the requested one while the real width or
// height is 1 or less; each then raised to the minimum size (0 when none is set).
TailleFenetre taille_a_centrer(TailleFenetre reelle, TailleFenetre demandee, TailleFenetre minimum);

struct PositionFenetre {
  int x = 0;
  int y = 0;
  bool operator==(const PositionFenetre&) const = default;
};

// What a window is centred over: the work area when `sur_ecran`, else the parent's rectangle on
// the screen when there is a shown parent, else the full screen.
ZoneTravail reference_de_centrage(bool sur_ecran, const ZoneTravail& zone, std::optional<ZoneTravail> parent,
                                  TailleFenetre ecran);

// Centred over `reference`, rounded down; negative coordinates become 0.
PositionFenetre centrer(TailleFenetre taille, const ZoneTravail& reference);

// The work area of the popups: what the platform layer answered (on Windows the system's work area,
// full screen when the query failed; elsewhere the full screen), except on macOS where the menu-bar
// and dock margins of the start-up check are not taken off: the full screen is used.
ZoneTravail zone_travail_popups(Systeme systeme, const ZoneTravail& zone_plateforme, TailleFenetre ecran);

}  // namespace korvalis
