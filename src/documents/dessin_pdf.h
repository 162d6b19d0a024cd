#pragma once
// Drawing pieces every document of the program shares: text fitted to a width, the product footer,
// table header and body rows.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/texte.h"  // tronquer_a_largeur
#include "formats/canevas_pdf.h"

namespace korvalis {

inline constexpr const char* VERSION_KORVALIS = KORVALIS_VERSION;

// A text made to fit `max_width`: the largest size from `font_size` down to `min_size` at which it
// fits, else at `min_size` the longest beginning followed by "…" that fits ("" when even "…" does not).
struct TexteAjuste {
  std::string texte;
  double taille = 0;
};
TexteAjuste ajuster_texte(CanevasPdf& c, std::string_view texte, double max_width, PolicePdf police, double font_size,
                          double min_size);

// Draws the fitted text at (x, y) in the given font; returns the size it was drawn at.
double draw_fitted_string(CanevasPdf& c, double x, double y, std::string_view texte, double max_width,
                          PolicePdf police = PolicePdf::Helvetica, double font_size = 9, double min_size = 6);

// "KORVALIS v1.0.0", black Helvetica 8, right-aligned at (largeur − 20, 15); the drawing state is
// left as it was.
void dessiner_footer_korvalis(CanevasPdf& c, double largeur, double hauteur);

// A row whose top edge is at y: grey-filled header (Helvetica-Bold 9) or white body row (Helvetica 9),
// each text 4 pt right of its column's left edge, a line at every inner column boundary.
void draw_table_header(CanevasPdf& c, double x, double y, const std::vector<double>& colwidths,
                       const std::vector<std::string>& headers, double h = 16);
void draw_table_row(CanevasPdf& c, double x, double y, const std::vector<double>& colwidths,
                    const std::vector<std::string>& values, double h = 14);

}  // namespace korvalis
