/*
 * Turns a record of podiums and medals that has already been read into two CSV tables and a
 * printable PDF. Both outputs take their podium lines from medailles_du_podium, so an undecided
 * category appears in neither. The PDF goes through a small cursor class: y_ is the top of the
 * free space, each drawing method lowers it, and turns the page first when its content would pass
 * the bottom margin. The podium blocks come first, then the medal table, and finir has to run
 * before the canvas is saved.
 */
#include "stats/rapport_palmares.h"

#include "documents/dessin_pdf.h"
#include "formats/canevas_pdf.h"
#include "formats/lecture_csv.h"

namespace korvalis {

namespace fs = std::filesystem;

std::string libelle_rang(int rang) { return rang == 1 ? "1er" : std::to_string(rang) + "e"; }

// The pairs hold copies, so the list does not depend on `p` staying alive. Both bronzes carry rank
// 3: a full podium gives 1, 2, 3, 3.
std::vector<std::pair<int, MedailleLue>> medailles_du_podium(const PodiumCategorie& p) {
  std::vector<std::pair<int, MedailleLue>> r;
  if (!p.decide) return r;
  if (p.premier) r.emplace_back(1, *p.premier);
  if (p.deuxieme) r.emplace_back(2, *p.deuxieme);
  for (const MedailleLue& m : p.troisiemes) r.emplace_back(3, m);
  return r;
}

std::vector<TableCsv> tables_csv_palmares(const Palmares& p) {
  std::vector<TableCsv> t(2);
  t[0] = {"podiums", {{"categorie", "rang", "combattant", "club"}}};
  // An undecided category gives an empty list here and so adds no record, not even one with blank
  // names.
  for (const PodiumCategorie& c : p.podiums)
    for (const auto& [rang, m] : medailles_du_podium(c))
      t[0].lignes.push_back({champ_sans_formule(c.categorie), std::to_string(rang), champ_sans_formule(m.nom),
                             champ_sans_formule(m.club)});
  t[1] = {"medailles", {{"rang", "club", "or", "argent", "bronze", "total"}}};
  for (const LigneMedaillesRang& l : p.medailles)
    t[1].lignes.push_back({std::to_string(l.rang), champ_sans_formule(l.ligne.club), std::to_string(l.ligne.or_),
                           std::to_string(l.ligne.argent), std::to_string(l.ligne.bronze), std::to_string(l.total())});
  return t;
}

namespace {

constexpr double X = 45;
constexpr double LARGEUR = 505;  // 45 pt margins on A4 portrait
constexpr double Y_CONTENU = 742;
constexpr double Y_BAS = 50;
constexpr double BANDEAU = 22;
constexpr double PAS_MEDAILLE = 18;
constexpr double ECART_BLOCS = 12;
// Indexed by rank minus one, so a rank above 3 from medailles_du_podium would read past the end.
constexpr const char* COULEURS_MEDAILLES[] = {"#d4af37", "#a8a9ad", "#cd7f32"};

// PDF heights grow upwards, so going down the page subtracts from y_. The canvas and the heading
// are held by reference and must outlive this object.
class RedactionPalmares {
 public:
  RedactionPalmares(CanevasPdf& c, const EntetePalmares& e) : c_(c), e_(e) { entete(); }

  // The footer has to be drawn before showPage, which ends the page. The last page is not closed
  // here, hence finir.
  void nouvelle_page() {
    dessiner_footer_korvalis(c_, c_.largeur(), c_.hauteur());
    c_.showPage();
    entete();
  }
  void finir() { dessiner_footer_korvalis(c_, c_.largeur(), c_.hauteur()); }
  // The exact comparison of doubles holds because entete assigns this very constant and every
  // drawing method then lowers y_.
  bool page_vierge() const { return y_ == Y_CONTENU; }

  // A category never runs over two pages: the prize-giving reads it at one glance.
  void bloc(const PodiumCategorie& p) {
    const auto medailles = medailles_du_podium(p);
    // Four medallists make 22 + 10 + 4 × 18 = 104 points, so the block stays on this page while y_
    // is at least 154.
    const double h = BANDEAU + 10 + PAS_MEDAILLE * static_cast<double>(medailles.size());
    if (y_ - h < Y_BAS && !page_vierge()) nouvelle_page();
    c_.saveState();
    c_.setFillColor("#2d3436");
    c_.rect(X, y_ - BANDEAU, LARGEUR, BANDEAU, false, true);
    c_.setFillColor("#ffffff");
    draw_fitted_string(c_, X + 8, y_ - 15, p.categorie, LARGEUR - 16, PolicePdf::HelveticaGras, 12, 8);
    c_.restoreState();
    double y = y_ - BANDEAU - 16;
    for (const auto& [rang, m] : medailles) {
      c_.saveState();
      c_.setFillColor(COULEURS_MEDAILLES[rang - 1]);
      c_.setStrokeColor(COULEURS_MEDAILLES[rang - 1]);
      c_.circle(X + 14, y + 4, 5, true, true);
      // Back to the former colour: the rank and the name below set only a font and would otherwise
      // come out in the medal's colour.
      c_.restoreState();
      c_.setFont(PolicePdf::HelveticaGras, 11);
      c_.drawString(X + 26, y, libelle_rang(rang));
      // The name may reach X + 315 and the club starts at X + 325, so the two never touch.
      draw_fitted_string(c_, X + 60, y, m.nom, 255, PolicePdf::HelveticaGras, 11, 7);
      c_.saveState();
      c_.setFillColor("#636e72");
      draw_fitted_string(c_, X + 325, y, m.club, LARGEUR - 330, PolicePdf::Helvetica, 10, 7);
      c_.restoreState();
      y -= PAS_MEDAILLE;
    }
    c_.saveState();
    c_.setStrokeColor("#b2bec3");
    // The frame is measured from the block's top, so y_ may only move after it is drawn.
    c_.rect(X, y_ - h, LARGEUR, h, true, false);
    c_.restoreState();
    y_ -= h + ECART_BLOCS;
  }

  void titre(const std::string& t) {
    // 40 points are the 26 of the title plus one 14-point line, so that a title is not left alone
    // at the foot of a page.
    if (y_ - 40 < Y_BAS) nouvelle_page();
    c_.setFont(PolicePdf::HelveticaGras, 14);
    c_.drawString(X, y_ - 14, t);
    y_ -= 26;
  }

  void ligne(const std::string& t) {
    if (y_ - 14 < Y_BAS) nouvelle_page();
    c_.setFont(PolicePdf::Helvetica, 10);
    c_.drawString(X, y_ - 10, t);
    y_ -= 14;
  }

  void tableau_medailles(const std::vector<LigneMedaillesRang>& lignes) {
    // The widths add up to 505, the value of LARGEUR; widening one column means narrowing another.
    static const std::vector<double> largeurs = {45, 280, 45, 45, 45, 45};
    static const std::vector<std::string> titres = {"Rang", "Club", "Or", "Argent", "Bronze", "Total"};
    draw_table_header(c_, X, y_, largeurs, titres);
    y_ -= 16;
    for (const LigneMedaillesRang& l : lignes) {
      // After the title and header the first row starts at 700, which leaves room for 46 rows; a
      // following page starts at 726 and takes 48. The header is repeated there.
      if (y_ - 14 < Y_BAS) {
        nouvelle_page();
        draw_table_header(c_, X, y_, largeurs, titres);
        y_ -= 16;
      }
      // A long club name is cut rather than written over the counts.
      const std::string club = tronquer_a_largeur(l.ligne.club, largeurs[1] - 8, [this](std::string_view t) {
        return c_.stringWidth(t, PolicePdf::Helvetica, 9);
      });
      draw_table_row(c_, X, y_, largeurs,
                     {std::to_string(l.rang), club, std::to_string(l.ligne.or_), std::to_string(l.ligne.argent),
                      std::to_string(l.ligne.bronze), std::to_string(l.total())});
      y_ -= 14;
    }
  }

 private:
  void entete() {
    c_.setFont(PolicePdf::HelveticaGras, 16);
    c_.drawString(X, 792, "Palmarès - " + e_.titre);
    c_.setFont(PolicePdf::Helvetica, 9);
    c_.drawString(X, 774, "Généré le: " + e_.genere_le);
    y_ = Y_CONTENU;
  }

  CanevasPdf& c_;
  const EntetePalmares& e_;
  double y_ = Y_CONTENU;
};

}  // namespace

bool ecrire_palmares_pdf(const Palmares& p, const EntetePalmares& entete, const fs::path& chemin, std::string* erreur) {
  CanevasPdf c(OrientationPage::Portrait);
  RedactionPalmares r(c, entete);
  r.titre("Podiums");
  if (p.nombre_decides() == 0) r.ligne("Aucun podium décidé.");
  for (const PodiumCategorie& podium : p.podiums)
    if (podium.decide) r.bloc(podium);
  // The medal table starts on a page of its own, so it can be handed out apart from the podiums.
  if (!r.page_vierge()) r.nouvelle_page();
  r.titre("Tableau des médailles");
  if (p.medailles.empty()) r.ligne("Aucune médaille attribuée.");
  else r.tableau_medailles(p.medailles);
  r.finir();
  return c.save(chemin, erreur);
}

}  // namespace korvalis
