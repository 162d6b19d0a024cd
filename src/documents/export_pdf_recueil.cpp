// The collection of every bracket, its page of lone fighters, and opening or printing a document.
#include <algorithm>
#include <iostream>
#include <system_error>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "documents/dessin_pdf.h"
#include "documents/export_pdf.h"
#include "documents/lectures_tableau.h"
#include "platform/plateforme.h"
#include "platform/zone_travail.h"
#include "store/ordre_categories.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// The lone fighters' page layout.
constexpr double MARGE = 50;
// Heights count from the bottom of the page, so drawing goes down by subtracting. A row that would
// end below 70 goes to a new page, which keeps the tables off the bottom strip.
constexpr double LIMITE_BAS = 70;
constexpr double HAUT_RANGEE = 14;
constexpr double HAUT_ENTETE = 16;
constexpr const char* COULEUR_TITRES = "#2d3436";
// Three titles for the three widths of largeurs_colonnes_seuls, in the order rangee gives its
// cells; a column added to one must be added to the other two.
const std::vector<std::string> ENTETES_SEULS = {"NOM", "PRENOM", "CATEGORIE"};

// The fixed widths add up to 670 and are kept when the page has room between its margins.
// Otherwise the place is shared 40/25/35 % and each width is cut to a whole number, so the table
// cannot pass the right margin: a page 610 wide leaves 510, giving 204, 127 and 178, 509 in all.
std::vector<double> largeurs_colonnes_seuls(double largeur) {
  const double place = largeur - 2 * MARGE;
  if (240 + 170 + 260 <= place) return {240, 170, 260};
  return {static_cast<double>(static_cast<int>(place * 0.40)), static_cast<double>(static_cast<int>(place * 0.25)),
          static_cast<double>(static_cast<int>(place * 0.35))};
}

// Named clubs by their lower-case form, the blank club last.
std::vector<const CombattantsSeulsParClub::value_type*> clubs_ordonnes(const CombattantsSeulsParClub& seuls) {
  // Pointers into the caller's map, so no list of fighters is copied; they hold only as long as
  // `seuls` lives unchanged.
  std::vector<const CombattantsSeulsParClub::value_type*> ordre;
  for (const auto& entree : seuls) ordre.push_back(&entree);
  std::stable_sort(ordre.begin(), ordre.end(), [](const auto* a, const auto* b) {
    const bool a_vide = trim(a->first).empty(), b_vide = trim(b->first).empty();
    // When just one of the two is blank, `a` goes first exactly when `b` is the blank one. Two
    // clubs that differ only in case compare equal, and the stable sort leaves them in the map's
    // order.
    if (a_vide != b_vide) return b_vide;
    return minuscules(a->first) < minuscules(b->first);
  });
  return ordre;
}

// Taken by value on purpose: the sort works on its own copy and the caller's list keeps its order.
std::vector<CombattantSeul> combattants_ordonnes(std::vector<CombattantSeul> liste) {
  std::stable_sort(liste.begin(), liste.end(), [](const CombattantSeul& a, const CombattantSeul& b) {
    return minuscules(a.nom + a.prenom + a.categorie) < minuscules(b.nom + b.prenom + b.categorie);
  });
  return liste;
}

// A line centred on the page, in its own font and colour, the canvas's state left as it was.
void titre_centre_page(CanevasPdf& c, double largeur_page, const std::string& texte, PolicePdf police, double taille,
                       const char* couleur, double y_texte) {
  c.saveState();
  c.setFillColor(couleur);
  c.setFont(police, taille);
  c.drawCentredString(largeur_page / 2, y_texte, texte);
  c.restoreState();
}

// A writing position on the canvas for the lone fighters' table. The drawing methods for a club or
// a row write at `y` and lower it without checking for room; dessiner_club does that check before
// calling them. The footer is drawn here only for pages that are left behind, the last one being
// up to dessiner_page_seuls.
class PagesSeuls {
 public:
  PagesSeuls(CanevasPdf& c, double largeur, double hauteur)
      : c_(c), largeur_(largeur), hauteur_(hauteur), colonnes_(largeurs_colonnes_seuls(largeur)) {}

  // Height of the next thing to draw. It has to be set below the titles before the first club,
  // since 0 is already under LIMITE_BAS.
  double y = 0;

  // The footer has to come before showPage, which ends the page. The new page carries one title
  // line instead of two, so the rows restart at 90 from the top rather than 120.
  void nouvelle_page() {
    dessiner_footer_korvalis(c_, largeur_, hauteur_);
    c_.showPage();
    titre_centre("COMBATTANTS SEULS PAR CLUB - suite", PolicePdf::HelveticaGras, 14, COULEUR_TITRES, hauteur_ - 50);
    y = hauteur_ - 90;
  }
  // Uses 14 + 16 = 30 of height. It is called again after a page break, so that rows carried over
  // still show their club and column titles.
  void club_et_entete(const std::string& libelle) {
    c_.saveState();
    c_.setFillColor(COULEUR_TITRES);
    c_.setFont(PolicePdf::HelveticaGras, 11);
    c_.drawString(MARGE, y, "CLUB: " + libelle);
    c_.restoreState();
    y -= HAUT_RANGEE;
    draw_table_header(c_, MARGE, y, colonnes_, ENTETES_SEULS, HAUT_ENTETE);
    y -= HAUT_ENTETE;
  }
  // The family name is put in capitals for display only; the sort and the stored fighter keep it
  // as entered.
  void rangee(const CombattantSeul& f) {
    draw_table_row(c_, MARGE, y, colonnes_, {majuscules(f.nom), f.prenom, f.categorie}, HAUT_RANGEE);
    y -= HAUT_RANGEE;
  }
  // Places its text at the height given and leaves `y` alone, so a title never moves the table.
  void titre_centre(const std::string& texte, PolicePdf police, double taille, const char* couleur, double y_texte) {
    titre_centre_page(c_, largeur_, texte, police, taille, couleur, y_texte);
  }

 private:
  // The canvas belongs to the caller and must outlive this object.
  CanevasPdf& c_;
  double largeur_;
  double hauteur_;
  std::vector<double> colonnes_;
};

void dessiner_club(PagesSeuls& pages, const std::string& club, const std::vector<CombattantSeul>& combattants) {
  // The blank club is stored under an empty key; it gets a readable label here, at display time,
  // so the key can still be recognised by the sort.
  const std::string libelle = trim(club).empty() ? std::string("(non renseigné)") : trim(club);
  // Room for the club line, the header and one row, or a new page.
  if (pages.y - (HAUT_RANGEE + HAUT_ENTETE + HAUT_RANGEE) < LIMITE_BAS) pages.nouvelle_page();
  // The room asked for just above is 14 + 16 + 14 = 44, so a club starts on this page only from y
  // = 114 up. A club line is thus never left at the bottom without a fighter under it.
  pages.club_et_entete(libelle);
  for (const auto& f : combattants_ordonnes(combattants)) {
    // Checked before each row: at y = 84 the row ends exactly at 70 and still fits, at 83 it moves
    // to a new page, under a repeated club line and header.
    if (pages.y - HAUT_RANGEE < LIMITE_BAS) {
      pages.nouvelle_page();
      pages.club_et_entete(libelle);
    }
    pages.rangee(f);
  }
  // Blank space before the next club. It may bring `y` under the limit, which the next club's own
  // room check then turns into a new page.
  pages.y -= HAUT_ENTETE;
}

// The draw quality pages' layout: the categories' table, each meeting on a line of its own under
// its category, the categories without any named together at the end.
constexpr double HAUT_RENCONTRE = 12;
constexpr double TAILLE_RENCONTRE = 8;
// For the meetings of a category whose evitables() is above zero; the others use the title colour.
constexpr const char* COULEUR_EVITABLE = "#c0392b";
// One title for each of the four widths set in the PagesQualite constructor, in the order of the
// cells in categorie().
const std::vector<std::string> ENTETES_QUALITE = {"CATEGORIE", "COMBATS ENTRE COEQUIPIERS AU 1ER TOUR",
                                                  "MINIMUM POSSIBLE", "VERDICT"};

// A writing position like PagesSeuls, but here the page breaks go through place(), which
// categorie() and paragraphe() call before they draw. Calling entete() directly skips that check.
// The footer of the last page is left to dessiner_pages_qualite_tirage.
class PagesQualite {
 public:
  PagesQualite(CanevasPdf& c, double largeur, double hauteur) : c_(c), largeur_(largeur), hauteur_(hauteur) {
    const double place = largeur - 2 * MARGE;
    // The last column takes what the others leave, about 14 %, so the four widths add up to the
    // full place: 742 gives 296.8, 222.6, 118.72 and 103.88.
    colonnes_ = {place * 0.40, place * 0.30, place * 0.16, place - place * 0.40 - place * 0.30 - place * 0.16};
  }

  double y = 0;

  void titre(const std::string& texte, PolicePdf police, double taille, const char* couleur, double y_texte) {
    titre_centre_page(c_, largeur_, texte, police, taille, couleur, y_texte);
  }
  // Room for `hauteur` more, or a new page that says it goes on (with the header when asked).
  void place(double hauteur, bool entete) {
    // `hauteur` is the height needed, `hauteur_` that of the page. Ending exactly on the limit
    // still fits: with y = 82 a line of 12 stays, with y = 81 it goes to a new page.
    if (y - hauteur >= LIMITE_BAS) return;
    dessiner_footer_korvalis(c_, largeur_, hauteur_);
    c_.showPage();
    titre("QUALITÉ DU TIRAGE - suite", PolicePdf::HelveticaGras, 14, COULEUR_TITRES, hauteur_ - 50);
    y = hauteur_ - 80;
    // The parameter hides the method of the same name, hence `this->`.
    if (entete) this->entete();
  }
  void entete() {
    draw_table_header(c_, MARGE, y, colonnes_, ENTETES_QUALITE, HAUT_ENTETE);
    y -= HAUT_ENTETE;
  }
  void categorie(const QualiteTirageCategorie& q) {
    // Asks for the category's row and its first meeting together, 14 + 12 = 26, so that the row
    // does not end a page with its meetings all on the next one.
    place(HAUT_RANGEE + (q.liste.empty() ? 0 : HAUT_RENCONTRE), true);
    draw_table_row(c_, MARGE, y, colonnes_,
                   {q.categorie, std::to_string(q.rencontres), std::to_string(q.minimum), verdict_qualite_tirage(q)},
                   HAUT_RANGEE);
    y -= HAUT_RANGEE;
    for (const auto& r : q.liste) {
      // Later meetings ask for room one at a time, so a long list can run over several pages; the
      // column header is then repeated, but not the category's row.
      place(HAUT_RENCONTRE, true);
      // Reads as "place, combat n°12 : rouge contre bleu (club)"; the fight number is left out
      // when it is not above zero.
      const std::string texte = place_rencontre(r, q.en_pools) +
                                (r.numero > 0 ? ", combat n°" + std::to_string(r.numero) : std::string()) + " : " +
                                r.rouge + " contre " + r.bleu + " (" + r.club + ")";
      c_.saveState();
      // The colour depends on the category and not on the meeting: as soon as some are avoidable,
      // all its lines take the warning colour, since the count does not say which ones.
      c_.setFillColor(q.evitables() > 0 ? COULEUR_EVITABLE : COULEUR_TITRES);
      // The text starts 16 inside the margin and its width is 20 less than the table's, so it
      // stops 4 short of the right edge. The + 3 lifts it off the bottom of its 12-high line.
      draw_fitted_string(c_, MARGE + 16, y - HAUT_RENCONTRE + 3, texte, largeur_ - 2 * MARGE - 20, PolicePdf::Helvetica,
                         TAILLE_RENCONTRE, 6);
      c_.restoreState();
      y -= HAUT_RENCONTRE;
    }
  }
  // A paragraph of pieces (a category's name each), cut between pieces only to the page's width,
  // one page after another if need be.
  void paragraphe(const std::vector<std::string>& morceaux, PolicePdf police, double taille) {
    const double largeur = largeur_ - 2 * MARGE;
    std::string ligne;
    // Writes the pending line and empties it, so that the loop can start the next one. No column
    // header is asked for on a new page, as a paragraph is not part of the table.
    const auto ecrire = [&] {
      place(HAUT_RENCONTRE, false);
      c_.saveState();
      c_.setFillColor(COULEUR_TITRES);
      draw_fitted_string(c_, MARGE, y - HAUT_RENCONTRE + 3, ligne, largeur, police, taille, 6);
      c_.restoreState();
      y -= HAUT_RENCONTRE;
      ligne.clear();
    };
    for (const auto& morceau : morceaux) {
      const std::string essai = ligne.empty() ? morceau : ligne + " " + morceau;
      // The width is measured with the font and size used for drawing. The test on an empty line
      // matters for a piece wider than the page: it gets a line of its own, left to
      // draw_fitted_string, instead of first writing out a blank line.
      if (!ligne.empty() && c_.stringWidth(essai, police, taille) > largeur) {
        ecrire();
        ligne = morceau;
      } else {
        ligne = essai;
      }
    }
    // The loop writes a line only when the next piece overflows it, so the last one is still
    // pending here. An empty list writes nothing.
    if (!ligne.empty()) ecrire();
  }

 private:
  CanevasPdf& c_;
  double largeur_;
  double hauteur_;
  std::vector<double> colonnes_;
};

// True when the generated file is there and not empty; otherwise the console says which, and
// `raison` when given.
bool fichier_present(const fs::path& chemin, const char* absent, const char* vide, std::string* raison = nullptr) {
  // The error_code forms report a disk error through `ec` instead of throwing, so the callers get
  // a plain false.
  std::error_code ec;
  if (!fs::is_regular_file(chemin, ec)) {
    std::cerr << absent << vers_utf8(chemin) << '\n';
    if (raison) *raison = "Le PDF écrit est introuvable : " + vers_utf8(chemin);
    return false;
  }
  // On failure file_size returns the largest possible value, not 0, which is why `ec` is tested
  // too, after the call that sets it.
  if (fs::file_size(chemin, ec) == 0 || ec) {
    std::cerr << vide << vers_utf8(chemin) << '\n';
    if (raison) *raison = "Le PDF écrit est vide : " + vers_utf8(chemin);
    return false;
  }
  return true;
}

// An empty function is accepted and means the standard mapping; calling it without this test would
// throw std::bad_function_call.
std::vector<std::string> mapping(const FonctionMapping& mapfunc, int n) {
  return mapfunc ? mapfunc(n) : obtenir_mapping_logique(n);
}

// The pages of one category: one per pool and the interpool final for a split category, else one.
void dessiner_categorie(CanevasPdf& c, LecturesCompetitionPdf& lectures, const std::string& nom, const std::string& cat,
                        int n, const FonctionMapping& mapfunc, const Coordonnees& coords) {
  const std::vector<int> tailles = tailles_pools(n);
  const int nb_tailles = static_cast<int>(tailles.size());
  // The larger of what the database holds and what the size rule gives, so that no stored pool is
  // left without a page: 3 stored pools against 2 by the rule make 3 pool pages.
  const int nb_pools = std::max(lectures.nb_pools(cat), nb_tailles);
  if (nb_pools <= 1) {
    std::cout << cat << '\n';
    dessiner_arbre_complet(c, c.largeur(), c.hauteur(), nom, cat, lectures, mapping(mapfunc, n), coords, std::nullopt);
    // dessiner_arbre_complet leaves its page open, so each call is followed by showPage; without
    // it two brackets would be drawn on top of each other.
    c.showPage();
    return;
  }
  std::cout << cat << " (multi-pools: " << nb_pools << " pools + finale INTERPOOL)\n";
  for (int p = 1; p <= nb_pools; ++p) {
    // Pools are numbered from 1 and the sizes from 0. A pool beyond the rule's list borrows the
    // first size: with 2 sizes, pool 3 reads index 0.
    const int taille = tailles.empty() ? n : tailles[static_cast<std::size_t>(p <= nb_tailles ? p - 1 : 0)];
    dessiner_arbre_complet(c, c.largeur(), c.hauteur(), nom, cat, lectures, mapping(mapfunc, taille), coords,
                           CibleBracket::de_pool(p));
    c.showPage();
  }
  // The interpool final comes after the pools, and its mapping is sized by a number of pools, not
  // of fighters.
  dessiner_arbre_complet(c, c.largeur(), c.hauteur(), nom, cat, lectures,
                         mapping(mapfunc, nb_tailles > 1 ? nb_tailles : nb_pools), coords, CibleBracket::interpool());
  c.showPage();
}

// Categories of two or more fighters in the order the cages fight them, the board's order; an
// unreadable order leaves every category at the default key (by name).
std::vector<const CategorieValidee*> categories_ordonnees(LecturesCompetitionPdf& lectures,
                                                          const CombattantsParCategorie& dico) {
  std::map<std::string, OrdreLu> ordres;
  try {
    // The map is assigned only once the reading has succeeded; if it throws, `ordres` stays empty
    // and the collection goes on.
    ordres = lire_ordres_categories(lectures.connexion());
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Ordre des pages illisible : " << e.what() << '\n';
  }
  // The keys are worked out once per category rather than at each comparison. The pointers lead
  // into `dico`, which must outlive the returned list.
  std::vector<std::pair<CleOrdreCategorie, const CategorieValidee*>> cles;
  for (const auto& cat : dico) {
    // A category of one fighter belongs to the lone fighters' pages, and an empty one gets no
    // page.
    if (cat.combattants.size() >= 2) cles.emplace_back(cle_depuis(cat.categorie, ordres), &cat);
  }
  // Compares the keys alone, never the pointers, whose order would change from run to run; equal
  // keys keep the order of `dico`.
  std::stable_sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const CategorieValidee*> gardees;
  for (const auto& [cle, cat] : cles) gardees.push_back(cat);
  return gardees;
}

}  // namespace

std::vector<int> tailles_pools(int n) { return tailles_pools_pdf(n); }

CombattantsSeulsParClub lire_combattants_uniques_par_club(const CombattantsParCategorie& dico_categories) {
  CombattantsSeulsParClub seuls;
  for (const auto& cat : dico_categories) {
    if (cat.combattants.size() != 1) continue;
    const CombattantValide& f = cat.combattants.front();
    // The trimmed club is the key, so "Judo " and "Judo" are one club and blank names gather under
    // "". Case is kept: "JUDO" and "Judo" stay apart.
    seuls[trim(f.club)].push_back({f.nom, f.prenom, cat.categorie});
  }
  return seuls;
}

void dessiner_page_seuls(CanevasPdf& c, double largeur, double hauteur, const std::string& nom,
                         const CombattantsSeulsParClub& seuls) {
  PagesSeuls pages(c, largeur, hauteur);
  pages.titre_centre(nom, PolicePdf::HelveticaGras, 20, "#000000", hauteur - 50);
  pages.titre_centre("COMBATTANTS SEULS PAR CLUB", PolicePdf::HelveticaGras, 14, COULEUR_TITRES, hauteur - 80);
  if (seuls.empty()) {
    pages.titre_centre("Aucun combattant seul", PolicePdf::Helvetica, 12, "#7f8c8d", hauteur - 150);
  } else {
    // First row position, under the two titles at 50 and 80 from the top.
    pages.y = hauteur - 120;
    for (const auto* club : clubs_ordonnes(seuls)) dessiner_club(pages, club->first, club->second);
  }
  // Footer of the page still open, whether it is the first or a continuation. The caller ends that
  // page with showPage.
  dessiner_footer_korvalis(c, largeur, hauteur);
}

void dessiner_pages_qualite_tirage(CanevasPdf& c, double largeur, double hauteur, const std::string& nom,
                                   const std::vector<QualiteTirageCategorie>& rapport) {
  PagesQualite pages(c, largeur, hauteur);
  pages.titre(nom, PolicePdf::HelveticaGras, 20, "#000000", hauteur - 50);
  pages.titre("QUALITÉ DU TIRAGE", PolicePdf::HelveticaGras, 14, COULEUR_TITRES, hauteur - 80);
  pages.titre(texte_bilan_qualite_tirage(bilan_qualite_tirage(rapport)), PolicePdf::Helvetica, 11, COULEUR_TITRES,
              hauteur - 105);
  // Must be set before the first category, because the header below is drawn without asking
  // place() for room.
  pages.y = hauteur - 125;
  std::vector<std::string> sans;
  // The header waits for the first category with a meeting, so a report without any shows no empty
  // table.
  bool entete = false;
  for (const auto& q : rapport) {
    if (q.rencontres == 0) {
      sans.push_back(q.categorie);
      continue;
    }
    if (!entete) {
      pages.entete();
      entete = true;
    }
    pages.categorie(q);
  }
  if (!sans.empty()) {
    pages.y -= HAUT_RANGEE / 2;
    std::vector<std::string> morceaux = {"Sans combat de premier tour entre membres d'un même club (" +
                                         std::to_string(sans.size()) +
                                         (sans.size() == 1 ? " catégorie) :" : " catégories) :")};
    // The comma or full stop is attached to the name, so a line break cannot part them: A, B and C
    // become "A,", "B," and "C.".
    for (std::size_t i = 0; i < sans.size(); ++i) morceaux.push_back(sans[i] + (i + 1 < sans.size() ? "," : "."));
    pages.paragraphe(morceaux, PolicePdf::Helvetica, 9);
  }
  dessiner_footer_korvalis(c, largeur, hauteur);
}

ResultatPdf generer_pdf_global(const fs::path& dbpath, const std::string& nom, const CombattantsParCategorie& dico_categories,
                               const FonctionMapping& mapfunc, const Coordonnees& coords, const OptionsPdf& options,
                               const std::optional<OptionsImpression>& imprimer) {
  try {
    std::string erreur;
    const auto dossier = chemin_dossier_pdf(dbpath, nom, &erreur);
    // Stops before anything is read or drawn when there is nowhere to write the document.
    if (!dossier) {
      std::cerr << "Erreur recueil: " << erreur << '\n';
      return {false, std::nullopt, "Dossier PDF impossible à créer : " + erreur};
    }
    const fs::path chemin = *dossier / NOM_RECUEIL_PDF;
    std::cout << "Génération recueil: " << nom << '\n';
    CanevasPdf c(OrientationPage::Paysage);
    // The lone fighters' page opens the collection only when it lists someone, or when there is no
    // bracket either: an empty collection still says so.
    const CombattantsSeulsParClub seuls = lire_combattants_uniques_par_club(dico_categories);
    // One connection and one reading of what every page shares, whatever the number of pages.
    LecturesCompetitionPdf lectures(dbpath, options.dbconfig, true);
    // Worked out before the lone fighters' page, because that page is also drawn when this list is
    // empty.
    const auto categories = categories_ordonnees(lectures, dico_categories);
    // The draw's quality opens the collection when club-mates meet in a first fight: the organiser
    // checks them before the brackets go to the cages. A draw without any opens on the brackets, as
    // the dispatch's message already said. An unreadable report leaves the brackets to print all the
    // same.
    try {
      // The report has to outlive the test, as the same reading is then drawn; a count of zero
      // adds no page.
      if (const auto rapport = lire_qualite_tirage(lectures.connexion()); bilan_qualite_tirage(rapport).rencontres > 0) {
        dessiner_pages_qualite_tirage(c, c.largeur(), c.hauteur(), nom, rapport);
        c.showPage();
      }
    } catch (const std::exception& e) {
      std::cerr << "⚠️ Qualité du tirage illisible : " << e.what() << '\n';
    }
    if (!seuls.empty() || categories.empty()) {
      dessiner_page_seuls(c, c.largeur(), c.hauteur(), nom, seuls);
      c.showPage();
    }
    for (const CategorieValidee* cat : categories) {
      dessiner_categorie(c, lectures, nom, cat->categorie, static_cast<int>(cat->combattants.size()), mapfunc, coords);
    }
    // The pages reach the disk only here, so an exception raised while drawing leaves through the
    // catch below without having called save.
    if (!c.save(chemin, &erreur)) {
      std::cerr << "Erreur recueil: " << erreur << " -> " << vers_utf8(chemin) << '\n';
      return {false, std::nullopt, "Enregistrement du recueil impossible (" + vers_utf8(chemin) + ") : " + erreur};
    }
    std::error_code ec;
    // The size is for the console alone; with `ec` a failed reading does not throw and turn a
    // written document into an error.
    std::cout << "Recueil créé: " << vers_utf8(chemin) << " (" << fs::file_size(chemin, ec) << " octets)\n";
    ResultatPdf r{true, chemin, {}};
    // The path stays in the result when printing fails, so a caller can tell a written but
    // unprinted document (path set, `ok` false) from one that was not written.
    if (imprimer) r.ok = imprimer_pdf(chemin, *imprimer, &r.raison);
    return r;
  } catch (const std::exception& e) {
    std::cerr << "Erreur recueil: " << e.what() << '\n';
    return {false, std::nullopt, raison_erreur(e)};
  }
}

ResultatPdf generer_et_ouvrir_tableau(const fs::path& dbpath, const std::string& nom, const std::string& cat,
                                      const std::vector<std::string>& mapl, const Coordonnees& coords,
                                      const OptionsPdf& options) {
  ResultatPdf r;
  if (!generer_pdf_tableau(dbpath, nom, cat, mapl, coords, options, std::nullopt, &r.raison)) return r;
  // The path is worked out again rather than returned by the generation, so it needs the same
  // database, names and target as the call above.
  r.chemin = chemin_pdf_tableau(dbpath, nom, cat, options.cible);
  if (!r.chemin) return {false, std::nullopt, "Dossier PDF impossible à créer."};
  if (!fichier_present(*r.chemin, "PDF introuvable après génération : ", "PDF vide (0 ko) : ", &r.raison)) return r;
  r.ok = ouvrir_pdf(*r.chemin, &r.raison);
  return r;
}

ResultatPdf generer_et_ouvrir_recueil(const fs::path& dbpath, const std::string& nom,
                                      const CombattantsParCategorie& dico_categories, const FonctionMapping& mapfunc,
                                      const Coordonnees& coords, const OptionsPdf& options) {
  ResultatPdf r = generer_pdf_global(dbpath, nom, dico_categories, mapfunc, coords, options);
  if (!r.ok || !r.chemin) return r;
  // The viewer is tried only when the file is there and not empty, and `raison` then holds the
  // cause of the first step that failed.
  r.ok = fichier_present(*r.chemin, "PDF recueil introuvable : ", "PDF recueil vide (0 ko) : ", &r.raison) &&
         ouvrir_pdf(*r.chemin, &r.raison);
  return r;
}

bool generer_et_imprimer_tableau(const fs::path& dbpath, const std::string& nom, const std::string& cat,
                                 const std::vector<std::string>& mapl, const Coordonnees& coords,
                                 const OptionsPdf& options, const OptionsImpression& impression) {
  // No reason is asked for, as this form returns only a bool; a caller that must explain a failure
  // to the user needs the ResultatPdf functions.
  if (!generer_pdf_tableau(dbpath, nom, cat, mapl, coords, options)) return false;
  const auto chemin = chemin_pdf_tableau(dbpath, nom, cat, options.cible);
  if (!chemin || !fichier_present(*chemin, "PDF tableau introuvable : ", "PDF tableau vide (0 ko) : ")) return false;
  return imprimer_pdf(*chemin, impression);
}

bool generer_et_imprimer_recueil(const fs::path& dbpath, const std::string& nom,
                                 const CombattantsParCategorie& dico_categories, const FonctionMapping& mapfunc,
                                 const Coordonnees& coords, const OptionsPdf& options,
                                 const OptionsImpression& impression) {
  const ResultatPdf r = generer_pdf_global(dbpath, nom, dico_categories, mapfunc, coords, options);
  if (!r.ok || !r.chemin) return false;
  // Checked between writing and printing so that an empty document is not sent to the printer.
  if (!fichier_present(*r.chemin, "PDF recueil introuvable : ", "PDF recueil vide (0 ko) : ")) return false;
  return imprimer_pdf(*r.chemin, impression);
}

bool ouvrir_pdf(const fs::path& pdfpath, std::string* raison) {
  // Records the cause if the caller wants it and returns false, so that each refusal below is a
  // single return.
  const auto refus = [&](const std::string& cause) {
    if (raison) *raison = cause;
    return false;
  };
  if (pdfpath.empty()) return refus("Aucun PDF à ouvrir.");
  std::error_code ec;
  // Made absolute so that the program that receives the path does not depend on the current
  // folder.
  const fs::path absolu = fs::absolute(pdfpath, ec);
  if (ec || !fs::is_regular_file(absolu, ec)) {
    std::cerr << "PDF introuvable: " << vers_utf8(pdfpath) << '\n';
    return refus("PDF introuvable : " + vers_utf8(pdfpath));
  }
  std::string erreur;
  if (plateforme().ouvrir_avec_systeme(absolu, &erreur)) return true;
  std::cerr << "Erreur ouverture PDF: " << erreur << '\n';
  // The message says the document is saved, because the check above found it: only the display
  // failed, and the user can open it by hand.
  return refus("Le PDF est enregistré (" + vers_utf8(absolu) + ") mais la visionneuse n'a pas pu l'ouvrir : " + erreur);
}

bool imprimer_pdf(const fs::path& pdfpath, const OptionsImpression& impression, std::string* raison) {
  const auto refus = [&](const std::string& cause) {
    if (raison) *raison = cause;
    return false;
  };
  if (pdfpath.empty()) {
    std::cerr << "Impression: chemin PDF vide\n";
    return refus("Aucun PDF à imprimer.");
  }
  std::error_code ec;
  const fs::path absolu = fs::absolute(pdfpath, ec);
  if (ec || !fs::is_regular_file(absolu, ec)) {
    std::cerr << "Impression: PDF introuvable: " << vers_utf8(pdfpath) << '\n';
    return refus("PDF introuvable : " + vers_utf8(pdfpath));
  }
  // Chooses only the wording of the console lines; the printing itself goes through plateforme()
  // in both cases.
  const bool windows = systeme_courant() == Systeme::Windows;
  const char* lancee = windows ? "Impression lancée (Windows): " : "Impression lancée: ";
  const char* echec = windows ? "Erreur impression Windows: " : "Erreur impression: ";
  std::string erreur;
  // A count of 0 or less is raised to 1, so a request always asks for at least one copy.
  switch (plateforme().imprimer_fichier(absolu, impression.imprimante, std::max(1, impression.copies), &erreur)) {
    case IssueImpression::Lancee:
      std::cout << lancee << vers_utf8(absolu) << '\n';
      return true;
    case IssueImpression::CommandeIntrouvable:
      std::cerr << "Impression: commande lp/lpr introuvable sur ce système\n";
      return refus("Aucune commande d'impression (lp ou lpr) sur ce système : ouvrez le PDF et imprimez-le.");
    // Leaves the switch for the shared ending below, which reports `erreur`; the other two cases
    // return on their own.
    case IssueImpression::Echec:
      break;
  }
  std::cerr << echec << erreur << '\n';
  return refus("L'impression n'a pas pu être lancée : " + erreur);
}

}  // namespace korvalis
