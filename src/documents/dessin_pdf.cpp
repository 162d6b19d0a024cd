/*
 * Draws table rows and width-limited text on a PDF canvas. Header and body rows go through one
 * routine and differ only in the style passed to it. Fitting is separate from drawing, so a caller
 * can measure first and place the text itself.
 */
#include "documents/dessin_pdf.h"

#include <numeric>

#include "base/texte.h"

namespace korvalis {

namespace {

constexpr const char* ELLIPSE = "…";

// The look of a row: outline, fill, font, text colour and baseline height.
struct Rangee {
  const char* contour;
  const char* fond;
  PolicePdf police;
  const char* couleur_texte;
  double base;  // baseline above the bottom edge
};

// PDF y grows upwards, so the bottom edge is y - h. Missing texts are drawn empty and surplus ones
// ignored; texts are not fitted to their column. The last column gets no line, as the rectangle
// already closes it.
void dessiner_rangee(CanevasPdf& c, double x, double y, const std::vector<double>& largeurs,
                     const std::vector<std::string>& textes, double h, const Rangee& r) {
  const double total = std::accumulate(largeurs.begin(), largeurs.end(), 0.0);
  c.saveState();
  c.setStrokeColor(r.contour);
  c.setFillColor(r.fond);
  c.setLineWidth(1);
  c.rect(x, y - h, total, h, true, true);
  c.setFont(r.police, 9);
  c.setFillColor(r.couleur_texte);
  double gauche = x;
  for (std::size_t i = 0; i < largeurs.size(); ++i) {
    c.drawString(gauche + 4, y - h + r.base, i < textes.size() ? textes[i] : std::string());
    gauche += largeurs[i];
    if (i + 1 < largeurs.size()) c.line(gauche, y - h, gauche, y);
  }
  c.restoreState();
}

}  // namespace

TexteAjuste ajuster_texte(CanevasPdf& c, std::string_view texte, double max_width, PolicePdf police, double font_size,
                          double min_size) {
  double taille = font_size;
  while (taille >= min_size && c.stringWidth(texte, police, taille) > max_width) taille -= 1;
  // Steps of 1 can jump past the minimum: from 8.5 with a minimum of 6, the loop tries 8.5, 7.5
  // and 6.5 and leaves at 5.5. The size is then raised to 6 and measured once more before anything
  // is cut.
  const double essai = std::max(taille, min_size);
  if (c.stringWidth(texte, police, essai) <= max_width) return {std::string(texte), essai};
  if (max_width <= 0 || c.stringWidth(ELLIPSE, police, min_size) > max_width) return {"", min_size};
  const auto mesure = [&](std::string_view t) { return c.stringWidth(t, police, min_size); };
  return {tronquer_a_largeur(texte, max_width, mesure), min_size};
}

// The font stays set on the canvas afterwards, since the state is not saved here.
double draw_fitted_string(CanevasPdf& c, double x, double y, std::string_view texte, double max_width, PolicePdf police,
                          double font_size, double min_size) {
  const TexteAjuste a = ajuster_texte(c, texte, max_width, police, font_size, min_size);
  c.setFont(police, a.taille);
  c.drawString(x, y, a.texte);
  return a.taille;
}

void dessiner_footer_korvalis(CanevasPdf& c, double largeur, double /*hauteur*/) {
  c.saveState();
  c.setFillColor("#000000");
  c.setFont(PolicePdf::Helvetica, 8);
  c.drawRightString(largeur - 20, 15, std::string("KORVALIS v") + VERSION_KORVALIS);
  c.restoreState();
}

void draw_table_header(CanevasPdf& c, double x, double y, const std::vector<double>& colwidths,
                       const std::vector<std::string>& headers, double h) {
  dessiner_rangee(c, x, y, colwidths, headers, h, {"#2d3436", "#ecf0f1", PolicePdf::HelveticaGras, "#2d3436", 5});
}

void draw_table_row(CanevasPdf& c, double x, double y, const std::vector<double>& colwidths,
                    const std::vector<std::string>& values, double h) {
  dessiner_rangee(c, x, y, colwidths, values, h, {"#bdc3c7", "#ffffff", PolicePdf::Helvetica, "#000000", 4});
}

}  // namespace korvalis
