/*
 * Computes button sizes, gradient bands and label widths from plain integers, with no state kept
 * between calls.
 */
#include "widgets/boutons_geometrie.h"

#include <algorithm>

namespace korvalis {

int largeur_action_px(int largeur) {
  // Zero and negative widths also end at the floor of 28. The unit changes past the limit: 60
  // gives 840 pixels, 61 gives 61.
  if (largeur <= LARGEUR_MAX_EN_CARACTERES) return std::max(LARGEUR_PLANCHER_PX, largeur * CHAR_W_PX);
  return largeur;
}

int hauteur_action_px(int hauteur) {
  if (hauteur <= HAUTEUR_MAX_EN_LIGNES) return std::max(HAUTEUR_PLANCHER_PX, hauteur * LINE_H_PX);
  return hauteur;
}

std::vector<Bande> bandes_degrade(int largeur, Rgb gauche, Rgb droite) {
  const int x0 = 1;
  const int x1 = std::max(1, largeur - 2);
  // At least 1, so that the division for t stays defined on tiny buttons.
  const int span = std::max(1, x1 - x0);
  // A width of 200 gives span 197 and step 4: 50 bands, the last clipped to columns 197 .. 198.
  const int pas = std::max(2, span / BANDES_VISEES);
  const auto canal = [](int a, int b, double t) { return static_cast<int>(a + (b - a) * t); };
  std::vector<Bande> bandes;
  bandes.reserve(static_cast<std::size_t>((x1 - x0) / pas + 1));
  for (int x = x0; x <= x1; x += pas) {
    const double t = static_cast<double>(x - x0) / span;
    bandes.push_back({x, std::min(x1, x + pas - 1),
                      {canal(gauche.r, droite.r, t), canal(gauche.g, droite.g, t), canal(gauche.b, droite.b, t)}});
  }
  return bandes;
}

int largeur_habillage(int largeur, int wrap_pad) { return std::max(10, largeur - wrap_pad); }

std::optional<int> largeur_suivie(int largeur_parent, int min_width, std::optional<int> max_width, int pad_x) {
  if (largeur_parent <= 1) return std::nullopt;
  int cible = std::max(min_width, largeur_parent - pad_x);
  // Capping comes last, so max_width wins over a larger min_width.
  if (max_width) cible = std::min(cible, *max_width);
  return cible;
}

}  // namespace korvalis
