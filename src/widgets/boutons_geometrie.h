#pragma once
// The arithmetic of the action buttons: sizes given in characters or lines, the gradient bands,
// the label's wrap width and the width of a button that follows its parent.
#include <optional>
#include <vector>

#include "widgets/couleurs.h"

namespace korvalis {

// A width up to 60 is counted in characters of this many pixels, a height up to 12 in lines.
inline constexpr int CHAR_W_PX = 14;
inline constexpr int LINE_H_PX = 18;
inline constexpr int LARGEUR_MAX_EN_CARACTERES = 60;
inline constexpr int HAUTEUR_MAX_EN_LIGNES = 12;
inline constexpr int LARGEUR_PLANCHER_PX = 28;
inline constexpr int HAUTEUR_PLANCHER_PX = 24;

// 14 -> 196, 3 -> 42, 1 -> 28, 61 -> 61 (pixels).
int largeur_action_px(int largeur);
// 2 -> 36, 1 -> 24, 13 -> 13 (pixels).
int hauteur_action_px(int hauteur);

// One band of the gradient: the columns x_debut .. x_fin (both included) over the rows
// 1 .. height - 2, filled without outline.
struct Bande {
  int x_debut = 0;
  int x_fin = 0;
  Rgb couleur;
  bool operator==(const Bande&) const = default;
};

// Every gradient is drawn in bands at least 2 pixels apart, about 48 at most on a wide button,
// rather than one line per pixel.
inline constexpr int BANDES_VISEES = 48;

// The bands of a horizontal gradient from `gauche` to `droite` over a button `largeur` pixels wide:
// the span runs from x = 1 to max(1, largeur - 2); each channel is left + (right - left) * t,
// truncated, t being the band's start over the span.
std::vector<Bande> bandes_degrade(int largeur, Rgb gauche, Rgb droite);

// Width given to a wrapped label: the button's width less the padding kept beside it, at least 10.
int largeur_habillage(int largeur, int wrap_pad);

// Width of a button following its parent: none while the parent has no real width (1 or less),
// else max(min_width, parent - pad_x), capped by max_width when there is one.
std::optional<int> largeur_suivie(int largeur_parent, int min_width, std::optional<int> max_width, int pad_x);

}  // namespace korvalis
