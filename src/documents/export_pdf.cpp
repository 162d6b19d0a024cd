/*
 * Draws a category's bracket on a landscape PDF page, works out where the file belongs, saves it
 * and prints it on request. generer_pdf_tableau drives the whole run; dessiner_arbre_complet reads
 * the bracket, then lays down title, information panel, connectors, boxes and footer in that
 * order. Slot codes tie the parts together: the same code finds a box's position, its fighter, its
 * fight number and its victory method. Slots without coordinates are skipped. Abstract coordinates
 * run down from the top, while the canvas counts points up from the bottom, and boite_du_slot
 * makes that conversion for boxes and connectors alike.
 */
#include "documents/export_pdf.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <system_error>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "bracket/slots.h"
#include "bracket/tete_de_serie.h"
#include "documents/dessin_pdf.h"
#include "documents/lectures_tableau.h"
#include "platform/dossiers_application.h"
#include "platform/environnement.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// The abstract bracket coordinates scaled onto the landscape page.
constexpr double ECHELLE_X = 0.65;
constexpr double ECHELLE_Y = 0.75;
// Added after scaling, so these offsets are in page points and do not change with the scales.
constexpr double DECALAGE_X = 50;
constexpr double DECALAGE_Y = 40;
constexpr double BOITE_L = 110;
constexpr double BOITE_H = 24;
constexpr double MERGE_DX = 30;  // longest stub from a box
constexpr double RAYON_JONCTION = 6;
constexpr const char* COULEUR_CONNECTEUR = "#bdc3c7";
// What a bracket's file name adds to its category around the cut name, in the longest case:
// "/Tableau_", "_Finale_INTERPOOL", ".pdf", and the temporary file a save writes beside it.
constexpr std::size_t SURCOUT_NOM_PDF = 9 + 17 + 4 + 27;
// The shortest cut category name, however deep the folder: a shorter one would say nothing.
constexpr std::size_t OCTETS_MIN_NOM_CATEGORIE = 12;

// A slot's box in page points: its left and bottom edges, the size being common to all boxes.
// Connectors meet it at half height.
struct Boite {
  double x = 0;
  double bas = 0;
  double milieu() const { return bas + BOITE_H / 2; }
};

// An abstract x of 200 becomes 200 × 0.65 + 50 = 180 points. A column absent from the coordinates
// gives nullopt, which callers take as "not drawn".
std::optional<double> abscisse_colonne(const Coordonnees& co, std::string_view cle) {
  const auto it = co.col_x.find(cle);
  if (it == co.col_x.end()) return std::nullopt;
  return it->second * ECHELLE_X + DECALAGE_X;
}

// The winner's slot has a column of its own, "V"; another slot's column is named by its letter.
std::string cle_colonne(std::string_view code) {
  return est_slot_vainqueur(code) ? std::string("V") : std::string(1, lettre_slot(code));
}

// Turns a downward distance from the top into a bottom edge measured upwards. On a page 595 high,
// an abstract y of 100 gives 595 - 75 - 40 - 24 = 456. The box height is subtracted because y
// names the top of the box.
std::optional<Boite> boite_du_slot(const Coordonnees& co, const std::string& code, double hauteur) {
  const auto y = co.y_slots.find(code);
  const auto x = abscisse_colonne(co, cle_colonne(code));
  if (y == co.y_slots.end() || !x) return std::nullopt;
  return Boite{*x, hauteur - y->second * ECHELLE_Y - DECALAGE_Y - BOITE_H};
}

// Every slot on the way from each starting slot to the winner's box, in the order first met.
std::vector<std::string> slots_visibles(const std::vector<std::string>& mapl) {
  // Paths from different starting slots merge as rounds go by, so the set rejects repeats while
  // the vector keeps the drawing order. The walk ends only when destination_vainqueur returns
  // nothing.
  std::vector<std::string> ordre;
  std::set<std::string, std::less<>> vus;
  for (const auto& depart : mapl) {
    std::optional<std::string> code = depart;
    while (code) {
      if (vus.insert(*code).second) ordre.push_back(*code);
      code = destination_vainqueur(*code);
    }
  }
  return ordre;
}

// The starting slots from the draw, then every other slot from the results.
CarteSlots combattants_des_slots(const std::vector<std::string>& mapl, const LectureBracketPdf& l) {
  CarteSlots carte;
  for (const auto& code : mapl) {
    if (const auto t = l.tirage.find(code); t != l.tirage.end()) carte[code] = t->second;
    else if (const auto p = l.progression.find(code); p != l.progression.end()) carte[code] = p->second;
  }
  // emplace leaves existing entries alone, so a starting slot filled from the draw is not replaced
  // by what the results say about it.
  for (const auto& [code, combattant] : l.progression) carte.emplace(code, combattant);
  return carte;
}

// What the drawing steps share for one page. It holds references, so the canvas and coordinates
// must outlive it. `visibles` gives the order and `visibles_set` the quick lookup; both must
// contain the same codes.
struct Page {
  CanevasPdf& c;
  const Coordonnees& co;
  double hauteur;
  std::vector<std::string> visibles;
  std::set<std::string, std::less<>> visibles_set;
  bool visible(const std::string& code) const { return visibles_set.contains(code); }
};

// The lines come first and the white disc over them, so that they do not run through the number.
// The circle's outline keeps the connector colour set by dessiner_connecteurs. Without a number
// the circle stays empty.
void dessiner_jonction(const Page& p, const Boite& rouge, const Boite& bleue, double x, double x_suivant,
                       const std::optional<long long>& numero) {
  const double y = (rouge.milieu() + bleue.milieu()) / 2;
  p.c.line(x, rouge.milieu(), x, bleue.milieu());
  p.c.line(x, y, x_suivant, y);
  p.c.saveState();
  p.c.setFillColor("#ffffff");
  p.c.setLineWidth(1.2);
  p.c.circle(x, y, RAYON_JONCTION, true, true);
  p.c.restoreState();
  if (!numero) return;
  p.c.saveState();
  p.c.setFillColor("#000000");
  p.c.setFont(PolicePdf::HelveticaGras, 8);
  // Text is placed by its baseline; lowering it by 2.5 points centres the 8-point digits in the
  // circle.
  p.c.drawCentredString(x, y - 2.5, std::to_string(*numero));
  p.c.restoreState();
}

// The stub from the box's right edge; for a blue corner whose red twin is shown, the junction of the
// fight's two boxes, the line on to the next round and the fight number in its circle.
void dessiner_connecteur(const Page& p, const std::string& code, const NumerosCombats& numeros) {
  const auto boite = boite_du_slot(p.co, code, p.hauteur);
  if (!boite) return;
  const double droite = boite->x + BOITE_L;
  const auto lettre_suivante = descendance(lettre_slot(code));
  const auto colonne_suivante = lettre_suivante ? abscisse_colonne(p.co, std::string(1, *lettre_suivante)) : std::nullopt;
  // With no next round, or no column for it, the slot gets a plain stub of full length and no
  // junction.
  if (!colonne_suivante) {
    p.c.line(droite, boite->milieu(), droite + MERGE_DX, boite->milieu());
    return;
  }
  const double x_suivant = *colonne_suivante;
  // The junction sits halfway across the gap between the box and the next column. With a gap of 80
  // points it is 40 away, so a 30-point stub leaves 10 to draw; with a gap of 20 it is 10 away and
  // the stub is cut to 10, otherwise it would overshoot the vertical line.
  const double jonction = (droite + x_suivant) / 2;
  p.c.line(droite, boite->milieu(), std::min(droite + MERGE_DX, jonction), boite->milieu());
  // Each box draws its own stub, but only the blue corner goes on to the junction, so a fight's
  // lines, circle and number are not drawn twice.
  const auto bleu = code.find('B');
  if (bleu == std::string::npos) return;
  std::string code_rouge = code;
  code_rouge[bleu] = 'R';
  const auto rouge = p.visible(code_rouge) ? boite_du_slot(p.co, code_rouge, p.hauteur) : std::nullopt;
  if (!rouge) return;
  // Closes the distance that the limited stubs leave before the junction, for both corners at
  // once.
  if (droite + MERGE_DX < jonction) {
    p.c.line(droite + MERGE_DX, rouge->milieu(), jonction, rouge->milieu());
    p.c.line(droite + MERGE_DX, boite->milieu(), jonction, boite->milieu());
  }
  // Fight numbers are stored under the red corner's code, so the blue code would not serve as the
  // key here.
  const auto n = numeros.par_slot.find(code_rouge);
  dessiner_jonction(p, *rouge, *boite, jonction, x_suivant,
                    n == numeros.par_slot.end() ? std::nullopt : std::optional<long long>(n->second));
}

void dessiner_connecteurs(const Page& p, const NumerosCombats& numeros) {
  p.c.saveState();
  p.c.setStrokeColor(COULEUR_CONNECTEUR);
  p.c.setLineWidth(1);
  for (const auto& code : p.visibles) {
    // Nothing follows the winner's box, so it has no connector.
    if (!est_slot_vainqueur(code)) dessiner_connecteur(p, code, numeros);
  }
  p.c.restoreState();
}

const char* couleur_boite(const std::string& code) {
  // Tested first, so the winner's box stays gold whatever letters its code contains.
  if (est_slot_vainqueur(code)) return "#f1c40f";
  return code.find('R') != std::string::npos ? "#e74c3c" : "#3498db";
}

// A seeded fighter's name with its mark, shrunk like any name; at the smallest size it is the name
// that loses its end, the mark stays whole.
TexteAjuste ajuster_nom_tete_de_serie(CanevasPdf& c, const std::string& nom, int tete_de_serie, double max_width,
                                      double font_size, double min_size) {
  const std::string entier = nom_avec_tete_de_serie(nom, tete_de_serie);
  const TexteAjuste a = ajuster_texte(c, entier, max_width, PolicePdf::HelveticaGras, font_size, min_size);
  // An unchanged text means that shrinking was enough. Otherwise ajuster_texte has cut the marked
  // string as a whole, and its result is dropped in favour of one cut with the mark kept apart.
  if (a.texte == entier) return a;
  const auto mesure = [&](std::string_view t) { return c.stringWidth(t, PolicePdf::HelveticaGras, min_size); };
  return {nom_avec_tete_de_serie(nom, tete_de_serie, max_width, mesure), min_size};
}

// Name and club centred in the box; a name too long for the box shrinks, then is shortened with "…",
// rather than run over the connectors and the next column.
void dessiner_nom(CanevasPdf& c, const Boite& b, const CombattantPdf& f) {
  const double centre = b.x + BOITE_L / 2;
  // Leaves 3 points free on each side of the centred text.
  const double marge = BOITE_L - 6;
  const std::string texte_nom = majuscules(f.nom) + " " + f.prenom;
  // 0 stands for an unseeded fighter. On the seeded path the text is trimmed first, so a missing
  // first name leaves no stray space beside the mark.
  const TexteAjuste nom = f.tete_de_serie == 0
                              ? ajuster_texte(c, texte_nom, marge, PolicePdf::HelveticaGras, 8, 6)
                              : ajuster_nom_tete_de_serie(c, trim(texte_nom), f.tete_de_serie, marge, 8, 6);
  c.setFillColor("#000000");
  c.setFont(PolicePdf::HelveticaGras, nom.taille);
  c.drawCentredString(centre, b.bas + 16, nom.texte);
  const TexteAjuste club = ajuster_texte(c, f.club, marge, PolicePdf::Helvetica, 7, 5);
  c.setFillColor("#7f8c8d");
  c.setFont(PolicePdf::Helvetica, club.taille);
  c.drawCentredString(centre, b.bas + 6, club.texte);
}

// The victory method of a decided fight, small, on the outer side of its winner's box: above a red
// corner, below a blue one, where the gap to the neighbouring fight is. The two texts that can share
// a gap start from opposite ends of it.
void dessiner_methode(CanevasPdf& c, const std::string& code, const Boite& b, const std::string& methode) {
  // The offsets differ because text rises from its baseline: 1.5 points clear the top edge, while
  // below the box the baseline must drop 6 points for the letters to stay under the edge.
  const bool rouge = code.find('R') != std::string::npos;
  const TexteAjuste t = ajuster_texte(c, methode, BOITE_L - 4, PolicePdf::HelveticaOblique, 6, 5);
  c.setFillColor("#2d3436");
  c.setFont(PolicePdf::HelveticaOblique, t.taille);
  if (rouge) c.drawString(b.x + 2, b.bas + BOITE_H + 1.5, t.texte);
  else c.drawRightString(b.x + BOITE_L - 2, b.bas - 6, t.texte);
}

// A box is drawn even when its slot has no fighter yet, which leaves room to write one in on
// paper. Saving and restoring the state around each box keeps its colours, line width and fonts
// from carrying over to the next.
void dessiner_boites(const Page& p, const CarteSlots& combattants, const MethodesParSlot& methodes) {
  for (const auto& code : p.visibles) {
    const auto b = boite_du_slot(p.co, code, p.hauteur);
    if (!b) continue;
    p.c.saveState();
    p.c.setStrokeColor(couleur_boite(code));
    p.c.setLineWidth(1.5);
    p.c.rect(b->x, b->bas, BOITE_L, BOITE_H);
    if (const auto f = combattants.find(code); f != combattants.end()) dessiner_nom(p.c, *b, f->second);
    if (const auto m = methodes.find(code); m != methodes.end()) dessiner_methode(p.c, code, *b, m->second);
    if (est_slot_vainqueur(code)) {
      p.c.setFillColor("#f1c40f");
      p.c.setFont(PolicePdf::HelveticaGras, 9);
      p.c.drawCentredString(b->x + BOITE_L / 2, b->bas + BOITE_H + 10, SLOT_VAINQUEUR);
    }
    p.c.restoreState();
  }
}

// Blank parts are skipped together with their separator: a name and a place without a date give
// "name - place". When all three are blank, the name passed by the caller is used.
std::string titre_page(const InfoCompetition& info, const std::string& nom_comp) {
  std::string titre;
  for (const std::string* partie : {&info.nom, &info.date, &info.lieu}) {
    if (trim(*partie).empty()) continue;
    if (!titre.empty()) titre += " - ";
    titre += *partie;
  }
  return titre.empty() ? nom_comp : titre;
}

std::string ligne_categorie(const std::string& cat, const std::optional<CibleBracket>& cible) {
  if (cible && cible->bracket == BRACKET_POOL) return "Catégorie: " + cat + " - Pool " + std::to_string(cible->pool);
  if (cible && cible->bracket == BRACKET_INTERPOOL) return "Catégorie: " + cat + " - Finale INTERPOOL";
  return "Catégorie: " + cat;
}

}  // namespace

// Opens its own readings for a caller that has none; a page that already holds some passes them to
// the other overload instead.
void dessiner_panneau_infos(CanevasPdf& c, double largeur, double hauteur, const std::string& cat, const fs::path& dbpath,
                            int cagenum, const OptionsPdf& options) {
  LecturesCompetitionPdf lectures(dbpath, options.dbconfig);
  dessiner_panneau_infos(c, largeur, hauteur, cat, lectures, cagenum, options.cible);
}

void dessiner_panneau_infos(CanevasPdf& c, double largeur, double hauteur, const std::string& cat,
                            LecturesCompetitionPdf& lectures, int cagenum, const std::optional<CibleBracket>& cible_demandee) {
  // A pool page counts its own fighters, as the board does; a category drawn as one bracket is
  // labelled as the category alone.
  const std::optional<CibleBracket> cible = lectures.cible_de_page(cat, cible_demandee);
  const int nb_valides = effectif_du_bracket(lectures.valides(cat), cible);
  // Single elimination removes one fighter per fight, so 8 fighters need 7 fights. The floor keeps
  // an empty bracket at 0 rather than -1.
  const int nb_combats = std::max(0, nb_valides - 1);
  const long long duree = lectures.duree_estimee_min(cat, nb_valides);
  // The panel is 220 points wide, which leaves 35 to the right edge of the page. `haut` is its top
  // edge, since hauteur - 130 + 78 = hauteur - 52, and the text lines are measured down from it.
  const double x = largeur - 255;
  const double haut = hauteur - 52;
  c.saveState();
  c.setStrokeColor("#2d3436");
  c.setFillColor("#ffffff");
  c.setLineWidth(1);
  c.rect(x, hauteur - 130, 220, 78, true, true);
  c.setFillColor("#000000");
  c.setFont(PolicePdf::HelveticaGras, 11);
  // A cage number of 0 or less is shown as unknown.
  c.drawCentredString(x + 110, haut - 16, cagenum > 0 ? "AIRE " + std::to_string(cagenum) : std::string("AIRE ?"));
  // The category line is limited to 200 points, 10 inside each border. The size it needed is used
  // again for the three lines below, so the block keeps one text size.
  const double taille = draw_fitted_string(c, x + 10, haut - 32, ligne_categorie(cat, cible), 200);
  c.setFont(PolicePdf::Helvetica, taille);
  c.drawString(x + 10, haut - 46, "Combats: " + std::to_string(nb_combats));
  c.drawString(x + 10, haut - 60, "Combattants: " + std::to_string(nb_valides));
  c.drawString(x + 10, haut - 74, "Durée estimée: " + std::to_string(duree) + " min");
  c.restoreState();
}

void dessiner_arbre_complet(CanevasPdf& c, double largeur, double hauteur, const std::string& nom_comp,
                            const std::string& cat, const fs::path& dbpath, const std::vector<std::string>& mapl,
                            const Coordonnees& coords, const OptionsPdf& options) {
  LecturesCompetitionPdf lectures(dbpath, options.dbconfig);
  dessiner_arbre_complet(c, largeur, hauteur, nom_comp, cat, lectures, mapl, coords, options.cible);
}

void dessiner_arbre_complet(CanevasPdf& c, double largeur, double hauteur, const std::string& nom_comp,
                            const std::string& cat, LecturesCompetitionPdf& lectures, const std::vector<std::string>& mapl,
                            const Coordonnees& coords, const std::optional<CibleBracket>& cible) {
  // Read before the panel is drawn, because the cage number shown there comes from the bracket's
  // fight numbers. Title, panel and bracket all use the same `lectures` object.
  const LectureBracketPdf lecture = lectures.bracket(cat, cible);
  const InfoCompetition info = lectures.info(nom_comp);
  c.saveState();
  c.setFillColor("#000000");
  c.setFont(PolicePdf::HelveticaGras, 16);
  c.drawCentredString(largeur / 2, hauteur - 40, titre_page(info, nom_comp));
  c.restoreState();
  dessiner_panneau_infos(c, largeur, hauteur, cat, lectures, lecture.numeros.cage, cible);
  Page page{c, coords, hauteur, slots_visibles(mapl), {}};
  // Must be filled before the connectors are drawn: with an empty set visible() would reject each
  // red corner, and no junction or fight number would appear.
  page.visibles_set.insert(page.visibles.begin(), page.visibles.end());
  // Connectors go first, so the boxes and their texts lie on top of them.
  dessiner_connecteurs(page, lecture.numeros);
  dessiner_boites(page, combattants_des_slots(mapl, lecture), lecture.methodes);
  dessiner_footer_korvalis(c, largeur, hauteur);
}

// Each forbidden character gives its own "-", without merging: "A/B: -60" becomes "A-B- -60".
// White space is tested before control characters, so those that est_espace accepts turn into
// spaces instead of vanishing. The limit is in bytes, not characters.
std::string nettoyer_nom_fichier_pdf(std::string_view nom, std::size_t octets_max) {
  const std::string source = utf8_assaini(nom);
  std::string propre;
  for (std::size_t i = 0; i < source.size();) {
    const char32_t c = lire_point_de_code(source, i);
    if (std::u32string_view(U"\\/*?:\"<>|").find(c) != std::u32string_view::npos) propre += '-';
    else if (est_espace(c)) propre += ' ';
    else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    else ajouter_point_de_code(propre, c);
  }
  propre = trim(reduire_espaces(propre));
  if (propre.size() <= octets_max) return propre;
  // Advances by whole code points and stops before the one that would pass the limit, so a
  // multi-byte letter is not split: "abcé" takes 5 bytes and, limited to 4, becomes "abc". The
  // trim afterwards removes a space left at the cut.
  std::size_t coupe = 0;
  for (std::size_t i = 0; i < propre.size();) {
    std::size_t suivant = i;
    lire_point_de_code(propre, suivant);
    if (suivant > octets_max) break;
    coupe = i = suivant;
  }
  return trim(propre.substr(0, coupe));
}

// The PDF folder lies beside the competition's database, or in the place its name would give when
// no path is known. The folder is created on the way, so merely asking for a path through this
// function touches the disk.
std::optional<fs::path> chemin_dossier_pdf(const fs::path& dbpath, const std::string& nom, std::string* erreur) {
  fs::path dossier;
  std::error_code ec;
  if (!dbpath.empty()) {
    const fs::path absolu = fs::absolute(dbpath, ec);
    // weakly_canonical also accepts a path whose last parts do not exist yet; if it fails, the
    // plain absolute path is used.
    const fs::path base = ec ? dbpath : fs::weakly_canonical(absolu, ec);
    dossier = (ec ? absolu : base).parent_path() / NOM_DOSSIER_PDF;
  } else {
    dossier = chemin_competition(get_app_data_dir() / depuis_utf8(NOM_DOSSIER_COMPETITIONS), nom).parent_path() /
              NOM_DOSSIER_PDF;
  }
  if (!creer_dossier(dossier, erreur)) return std::nullopt;
  return dossier;
}

std::optional<fs::path> chemin_pdf_tableau(const fs::path& dbpath, const std::string& nom, const std::string& cat,
                                           std::optional<CibleBracket> cible) {
  const auto dossier = chemin_dossier_pdf(dbpath, nom);
  if (!dossier) return std::nullopt;
  // The category's part is cut so that the file's path, and the temporary one beside it, stay
  // within this system's longest path.
  const std::size_t occupe = dossier->u16string().size() + SURCOUT_NOM_PDF;
  // The sizes are unsigned, so without the test a folder already too long would wrap round to a
  // huge allowance. The fixed extra is 9 + 17 + 4 + 27 = 57 units. The folder is counted in UTF-16
  // units and the name cut in UTF-8 bytes, which errs on the short side, as a text has at least as
  // many bytes as units.
  const std::size_t place = LONGUEUR_MAX_CHEMIN > occupe ? LONGUEUR_MAX_CHEMIN - occupe : 0;
  const std::size_t octets = std::clamp(place, OCTETS_MIN_NOM_CATEGORIE, OCTETS_MAX_NOM_CATEGORIE);
  std::string fichier = "Tableau_" + nettoyer_nom_fichier_pdf(cat, octets);
  // Resolved before the suffixes are chosen, so the name follows the target actually retained for
  // the page and not simply the one requested.
  cible = cible_de_page(dbpath, cat, cible);
  if (cible && cible->bracket == BRACKET_POOL) fichier += "_Pool" + std::to_string(cible->pool);
  if (cible && cible->bracket == BRACKET_INTERPOOL) fichier += "_Finale_INTERPOOL";
  return *dossier / depuis_utf8(fichier + ".pdf");
}

std::optional<fs::path> chemin_pdf_recueil(const std::string& nom, const fs::path& dbpath) {
  const auto dossier = chemin_dossier_pdf(dbpath, nom);
  if (!dossier) return std::nullopt;
  return *dossier / NOM_RECUEIL_PDF;
}

// Returns false with a reason for a failed step, and turns standard exceptions from the reading
// and drawing into the same kind of refusal.
bool generer_pdf_tableau(const fs::path& dbpath, const std::string& nom, const std::string& cat,
                         const std::vector<std::string>& mapl, const Coordonnees& coords, const OptionsPdf& options,
                         const std::optional<OptionsImpression>& imprimer, std::string* raison) {
  const auto refus = [&](const std::string& cause) {
    if (raison) *raison = cause;
    return false;
  };
  try {
    std::string erreur;
    // Asked for separately because chemin_pdf_tableau returns no reason; this call is the one that
    // fills `erreur`.
    const auto dossier = chemin_dossier_pdf(dbpath, nom, &erreur);
    const auto chemin = chemin_pdf_tableau(dbpath, nom, cat, options.cible);
    if (!dossier || !chemin) {
      std::cerr << "Erreur PDF: " << erreur << '\n';
      return refus("Dossier PDF impossible à créer : " + erreur);
    }
    CanevasPdf c(OrientationPage::Paysage);
    dessiner_arbre_complet(c, c.largeur(), c.hauteur(), nom, cat, dbpath, mapl, coords, options);
    if (!c.save(*chemin, &erreur)) {
      std::cerr << "Erreur PDF: " << erreur << " -> " << vers_utf8(*chemin) << '\n';
      return refus("Enregistrement du PDF impossible (" + vers_utf8(*chemin) + ") : " + erreur);
    }
    std::error_code ec;
    // The error-code form of file_size does not throw, so an unreadable size affects this console
    // line and not the result.
    std::cout << "✅ PDF créé: " << vers_utf8(*chemin) << " (" << fs::file_size(*chemin, ec) << " octets)\n";
    // When printing is requested its outcome becomes the result, so false can also mean that the
    // PDF was saved but not printed; `raison` then comes from the printing step.
    return imprimer ? imprimer_pdf(*chemin, *imprimer, raison) : true;
  } catch (const std::exception& e) {
    std::cerr << "Erreur PDF: " << e.what() << '\n';
    return refus(raison_erreur(e));
  }
}

}  // namespace korvalis
