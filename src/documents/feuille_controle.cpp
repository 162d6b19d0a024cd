/*
 * Reads the fighters and the competition's identity from a SQLite file, shares the fighters among
 * control posts club by club, and draws the posts as a PDF. preparer_feuilles_controle runs the
 * reading and the sharing and returns the posts, which genererpdffeuillescontrole then takes to
 * draw one page of clubs per post followed by the check sheets. Clubs are compared through
 * cle_club throughout, while the spelling printed is chosen once over all the posts, so a club
 * split between posts bears the same name everywhere. Row capacity, page count and the drawing
 * loop share the same line geometry and must change together.
 */
#include "documents/feuille_controle.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "formats/canevas_pdf.h"
#include "platform/dossiers_application.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// Page geometry, in points from the bottom left of an A4 portrait page.
constexpr double MARGE = 20;
constexpr double HAUT_MARGE = 33;
constexpr double LIGNE = 16;
constexpr double BAS_LIGNES = 73;  // bottom margin + 40: no line below
constexpr double PIED_Y = 15;
// Right edge of the version text, not its start: pied draws it with drawRightString.
constexpr double PIED_VERSION_X = 160;
// Lowest baseline for the note on clubs left out, which keeps it above the footer at PIED_Y.
constexpr double NOTE_Y_MIN = 48;

// x is the left edge. The columns touch one another: 20 + 100 = 120 starts the name, 120 + 115 =
// 235 the category, and so on to 439 + 46 = 485. Widening one means shifting all those on its
// right.
struct Colonne {
  double x;
  double largeur;
};
// Each column title fits its column with room on both sides ("Dossier" and "Observations" once ran
// together); the measured weight is written on a line of its own.
constexpr Colonne COL_CLUB{20, 100};
constexpr Colonne COL_NOM{120, 115};
constexpr Colonne COL_CATEGORIE{235, 120};
constexpr Colonne COL_POIDS{355, 44};
constexpr Colonne COL_PESEE{399, 40};
constexpr Colonne COL_DOSSIER{439, 46};
// Has no width because it runs to the right margin. It starts 6 points after the end of the
// Dossier column (485).
constexpr double COL_OBSERVATIONS_X = 491;
constexpr double CASE = 10;
constexpr double RETRAIT_LIGNE_POIDS = 6;
// A clipped text keeps this much room before the next column.
constexpr double ESPACE_COLONNE = 4;
// Between the competition name and the post's title on the header line.
constexpr double ESPACE_TITRE = 12;

// The four spellings of the identity table met in competition files, tried in this order.
constexpr const char* LECTURES_INFOS[] = {
    "SELECT nom, date, lieu FROM info_competition LIMIT 1",
    "SELECT nom, date, lieu FROM infocompetition LIMIT 1",
    "SELECT nomcompetition, datecompetition, lieucompetition FROM info_competition LIMIT 1",
    "SELECT nomcompetition, datecompetition, lieucompetition FROM infocompetition LIMIT 1",
};

// Trimming here lets a club made of blanks alone count as empty in lire_lignes.
std::string texte_colonne(SQLite::Statement& q, int i) { return trim(texte_ou_vide(q.getColumn(i))); }

// Keeps NULL apart from a stored 0: NULL gives nullopt, 0 gives 0. Any T other than double is read
// as a 64-bit integer.
template <class T>
std::optional<T> nombre_colonne(SQLite::Statement& q, int i) {
  const SQLite::Column c = q.getColumn(i);
  if (c.isNull()) return std::nullopt;
  if constexpr (std::is_same_v<T, double>) {
    return c.getDouble();
  } else {
    return c.getInt64();
  }
}

// The column numbers below follow the order of the SELECT list, and the first four are the same in
// both queries, so a new column belongs at the end. A missing table or column throws, which
// lirecombattants relies on to fall back to the short query.
std::vector<CombattantControle> lire_lignes(const fs::path& dbpath, bool complet) {
  auto db = ouvrir_base_existante(dbpath, Acces::Lecture);
  SQLite::Statement q(db, complet ? "SELECT nom, prenom, club, categorie, poids_reel, dossier_valide, poids_valide, "
                                    "observations FROM combattants ORDER BY rowid"
                                  : "SELECT nom, prenom, club, categorie FROM combattants ORDER BY rowid");
  // Local to the call, so a failure halfway through drops the rows already read and the second
  // attempt cannot duplicate them.
  std::vector<CombattantControle> combattants;
  while (q.executeStep()) {
    CombattantControle c;
    c.nom = texte_colonne(q, 0);
    c.prenom = texte_colonne(q, 1);
    c.club = texte_colonne(q, 2);
    c.categorie = texte_colonne(q, 3);
    // Fighters without a club all take this one label, so they are grouped and shared out as if
    // they formed a club.
    if (c.club.empty()) c.club = SANS_CLUB;
    if (complet) {
      c.poids_reel = nombre_colonne<double>(q, 4);
      c.dossier_valide = nombre_colonne<long long>(q, 5);
      c.poids_valide = nombre_colonne<long long>(q, 6);
      c.observations = texte_colonne(q, 7);
    }
    combattants.push_back(std::move(c));
  }
  return combattants;
}

// min_element returns the first of equal minima, so ties go to the lowest post number and the
// sharing is repeatable. charges must not be empty.
std::size_t poste_moins_charge(const std::vector<std::size_t>& charges) {
  return static_cast<std::size_t>(std::min_element(charges.begin(), charges.end()) - charges.begin());
}

// The clubs' groups in order of first appearance, then largest first (name without regard to case
// between equal sizes).
std::vector<std::vector<const CombattantControle*>> groupes_par_club(const std::vector<CombattantControle>& combattants) {
  std::map<std::string, std::size_t> index;
  std::vector<std::string> noms;
  // Pointers into the caller's vector: the groups are valid only while it is neither changed nor
  // destroyed.
  std::vector<std::vector<const CombattantControle*>> groupes;
  for (const auto& c : combattants) {
    // emplace does nothing when the key exists, so groupes.size() is recorded only for a new club,
    // where it is the index of the group added just below.
    const auto [it, nouveau] = index.emplace(cle_club(c.club), groupes.size());
    if (nouveau) {
      groupes.emplace_back();
      noms.push_back(it->first);
    }
    groupes[it->second].push_back(&c);
  }
  // Indexes are sorted rather than the groups, because the comparison needs groupes and noms to
  // stay aligned. With keys b, a, c of sizes 3, 5, 3 the order becomes a, b, c: a is largest, then
  // b comes before c by key.
  std::vector<std::size_t> ordre(groupes.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
  std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
    if (groupes[a].size() != groupes[b].size()) return groupes[a].size() > groupes[b].size();
    return noms[a] < noms[b];
  });
  std::vector<std::vector<const CombattantControle*>> tries;
  for (std::size_t i : ordre) tries.push_back(std::move(groupes[i]));
  return tries;
}

void trier_poste(Poste& poste) {
  // The defaulted comparison follows the order of declaration: club, then nom, then prenom.
  // Reordering these members changes the order of the printed sheet.
  struct Cle {
    std::string club, nom, prenom;
    auto operator<=>(const Cle&) const = default;
  };
  std::vector<std::pair<Cle, CombattantControle>> lignes;
  // The keys are computed once per fighter here instead of at each comparison of the sort.
  for (auto& c : poste) lignes.push_back({{cle_club(c.club), minuscules(c.nom), minuscules(c.prenom)}, std::move(c)});
  std::stable_sort(lignes.begin(), lignes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  poste.clear();
  for (auto& l : lignes) poste.push_back(std::move(l.second));
}

// The spelling each club key is printed under: of the spellings its fighters carry, the most
// frequent, the first met between equals; one "Dojo des lilas" typed beside ten "Dojo des Lilas"
// does not name the club.
std::map<std::string, std::string> orthographes_clubs(const std::vector<Poste>& postes) {
  std::map<std::string, std::vector<std::pair<std::string, int>>> comptes;  // key → spellings in order met
  for (const auto& poste : postes) {
    for (const auto& c : poste) {
      auto& orthographes = comptes[cle_club(c.club)];
      const auto it = std::find_if(orthographes.begin(), orthographes.end(), [&](const auto& o) { return o.first == c.club; });
      if (it == orthographes.end()) orthographes.emplace_back(c.club, 1);
      else ++it->second;
    }
  }
  std::map<std::string, std::string> choisies;
  for (const auto& [cle, orthographes] : comptes) {
    // max_element keeps the first of equal counts, which gives the spelling met first. Each list
    // holds at least one entry, so the result can be dereferenced.
    const auto plus_frequente = std::max_element(orthographes.begin(), orthographes.end(),
                                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    choisies.emplace(cle, plus_frequente->first);
  }
  return choisies;
}

// Must agree with the page break in feuille, which starts a new page once y falls below
// BAS_LIGNES. With a first line at 746: (746 - 73) / 16 = 42.06, floored to 42, plus the first
// line itself, makes 43 lines.
int lignes_par_page(double premiere_ligne) {
  if (premiere_ligne < BAS_LIGNES) return 1;
  return static_cast<int>(std::floor((premiere_ligne - BAS_LIGNES) / LIGNE)) + 1;
}

// Draws the pages of the document on one canvas.
class DocumentFeuilles {
 public:
  DocumentFeuilles(CanevasPdf& c, InfosCompetition infos, std::map<std::string, std::string> clubs)
      : c_(c), infos_(std::move(infos)), clubs_(std::move(clubs)) {
    H_ = c_.hauteur();
    xfin_ = c_.largeur() - MARGE;
    if (infos_.nom.empty()) infos_.nom = "Compétition";
  }

  // The club list never continues on a second page, since liste_clubs sums up what does not fit,
  // hence the fixed 1/1. The page is closed here, so whatever is drawn next starts on a fresh one.
  void page_clubs(int numero, const std::vector<std::string>& clubs) {
    entete("Poste de contrôle " + std::to_string(numero), 16);
    const double milieu = (MARGE + xfin_) / 2;
    c_.setFont(PolicePdf::HelveticaGras, 12);
    c_.drawCentredString(milieu, H_ - 88, "Clubs affectés au poste " + std::to_string(numero));
    c_.setFont(PolicePdf::Helvetica, 10);
    c_.drawCentredString(milieu, H_ - 116, "Présentez-vous à ce poste pour le contrôle du dossier et de la pesée");
    c_.line(MARGE, H_ - 140, xfin_, H_ - 140);
    liste_clubs(clubs, H_ - 162);
    pied(numero, 1, 1);
    c_.showPage();
  }

  // The total is computed before drawing because each footer prints it. An empty post skips the
  // loop and still gets one page with its headings and footer.
  void feuille(int numero, const Poste& poste, bool derniere) {
    const int total = compte_pages_poste(poste, lignes_par_page(H_ - 96));
    int page = 1;
    entete_feuille(numero, false);
    double y = H_ - 96;
    // Row number within the page, not within the post: it restarts at 0 after a break, so shading
    // begins the same way on each page.
    int i = 0;
    for (std::size_t k = 0; k < poste.size(); ++k) {
      if (y < BAS_LIGNES) {
        pied(numero, page++, total);
        c_.showPage();
        entete_feuille(numero, true);
        y = H_ - 96;
        i = 0;
      }
      // i > 0 protects poste[k - 1] on the first fighter and also leaves out the separator on the
      // first row of a page, right under the headings.
      ligne(poste[k], y, i, i > 0 && cle_club(poste[k].club) != cle_club(poste[k - 1].club));
      y -= LIGNE;
      ++i;
    }
    pied(numero, page, total);
    if (!derniere) c_.showPage();
  }

 private:
  // The competition name keeps clear of the post's title on its right, and the date line of the
  // margin: a longer text ends with "…".
  void entete(const std::string& titre, double taille_titre) {
    c_.setFillGray(0);
    // The title must be measured in the font and size it is drawn with below, otherwise the name
    // could run into it.
    const double place_nom = xfin_ - MARGE - c_.stringWidth(titre, PolicePdf::HelveticaGras, taille_titre) - ESPACE_TITRE;
    c_.setFont(PolicePdf::HelveticaGras, 14);
    c_.drawString(MARGE, H_ - HAUT_MARGE, tronquer(infos_.nom, place_nom, PolicePdf::HelveticaGras, 14));
    std::string date_lieu = infos_.date;
    // The dash appears only when both date and place are present.
    if (!infos_.lieu.empty()) date_lieu += (date_lieu.empty() ? "" : " - ") + infos_.lieu;
    if (!date_lieu.empty()) {
      c_.setFont(PolicePdf::Helvetica, 10);
      c_.drawString(MARGE, H_ - 49, tronquer(date_lieu, xfin_ - MARGE, PolicePdf::Helvetica, 10));
    }
    c_.setFont(PolicePdf::HelveticaGras, taille_titre);
    c_.drawRightString(xfin_, H_ - HAUT_MARGE, titre);
  }

  void entete_feuille(int numero, bool suite) {
    entete("Poste de contrôle " + std::to_string(numero) + (suite ? " (suite)" : ""), 12);
    const double y = H_ - 78;
    c_.setFont(PolicePdf::HelveticaGras, 10);
    c_.drawString(COL_CLUB.x, y, "Club");
    c_.drawString(COL_NOM.x, y, "Nom / Prénom");
    c_.drawString(COL_CATEGORIE.x, y, "Catégorie");
    c_.drawCentredString(COL_POIDS.x + COL_POIDS.largeur / 2, y, "Poids");
    c_.drawCentredString(COL_PESEE.x + COL_PESEE.largeur / 2, y, "Pesée");
    c_.drawCentredString(COL_DOSSIER.x + COL_DOSSIER.largeur / 2, y, "Dossier");
    c_.drawString(COL_OBSERVATIONS_X, y, "Observations");
    c_.line(MARGE, y - 4, xfin_, y - 4);
  }

  void ligne(const CombattantControle& f, double y, int i, bool changement_club) {
    // The band covers y - 3 to y + 13 and the next row sits 16 lower, so bands meet without
    // overlapping. The state is saved and restored to keep the grey from tinting the text.
    if (i % 2 == 1) {
      c_.saveState();
      c_.setFillGray(0.95);
      c_.rect(MARGE, y - 3, xfin_ - MARGE, LIGNE, false, true);
      c_.restoreState();
    }
    // At y + 14 the rule passes just above this row's band, between the two clubs.
    if (changement_club) {
      c_.saveState();
      c_.setStrokeGray(0.75);
      c_.line(MARGE, y + 14, xfin_, y + 14);
      c_.restoreState();
    }
    c_.setFillGray(0);
    c_.setFont(PolicePdf::Helvetica, 9);
    const auto club = clubs_.find(cle_club(f.club));
    texte_colonne(COL_CLUB, y, club != clubs_.end() ? club->second : f.club);
    texte_colonne(COL_NOM, y, trim(f.nom + " " + f.prenom));
    texte_colonne(COL_CATEGORIE, y, f.categorie);
    // Each box is centred in its column: for the Pesée column, 399 + (40 - 10) / 2 = 414.
    for (const Colonne& col : {COL_PESEE, COL_DOSSIER}) {
      c_.rect(col.x + (col.largeur - CASE) / 2, y - 2, CASE, CASE);
    }
    c_.saveState();
    c_.setLineWidth(0.5);
    c_.line(COL_POIDS.x + RETRAIT_LIGNE_POIDS, y - 2, COL_POIDS.x + COL_POIDS.largeur - RETRAIT_LIGNE_POIDS, y - 2);
    c_.line(COL_OBSERVATIONS_X, y - 2, xfin_, y - 2);
    c_.restoreState();
  }

  // A text clipped to its column, so that nothing runs over the next one or the boxes.
  void texte_colonne(const Colonne& col, double y, const std::string& texte) {
    // Measures in Helvetica 9, the font ligne sets beforehand; the two must stay the same. Inside
    // the class this name hides the free function that reads a SQLite column.
    c_.drawString(col.x, y, tronquer(texte, col.largeur - ESPACE_COLONNE, PolicePdf::Helvetica, 9));
  }

  std::string tronquer(const std::string& texte, double largeur, PolicePdf police, double taille) {
    return tronquer_a_largeur(texte, largeur, [&](std::string_view t) { return c_.stringWidth(t, police, taille); });
  }

  void liste_clubs(const std::vector<std::string>& clubs, double premiere) {
    const double largeur = (xfin_ - MARGE - MARGE) / 2;
    const double x2 = MARGE + largeur + MARGE + 10;
    const std::size_t max_colonne =
        static_cast<std::size_t>(std::max(1.0, std::floor((premiere - 40) / LIGNE)));
    // The first column takes the larger half: 5 clubs give 3 and 2. n1 never exceeds the number of
    // clubs, so the unsigned subtraction on the next line cannot wrap.
    const std::size_t n1 = std::min((clubs.size() + 1) / 2, max_colonne);
    const std::size_t n2 = std::min(clubs.size() - n1, max_colonne);
    c_.setFont(PolicePdf::Helvetica, 10);
    for (std::size_t i = 0; i < n1 + n2; ++i) {
      const bool premiere_colonne = i < n1;
      const double x = premiere_colonne ? MARGE + 10 : x2;
      const double y = premiere - LIGNE * static_cast<double>(premiere_colonne ? i : i - n1);
      c_.drawString(x, y, tronquer("- " + clubs[i], largeur - 10 - ESPACE_COLONNE, PolicePdf::Helvetica, 10));
    }
    // Both columns are full when something remains. The note then goes under the longer one, but
    // no lower than NOTE_Y_MIN.
    const std::size_t reste = clubs.size() - n1 - n2;
    if (reste == 0) return;
    const double plus_bas = premiere - LIGNE * static_cast<double>(std::max(n1, n2));
    c_.setFont(PolicePdf::HelveticaOblique, 9);
    c_.drawString(MARGE + 10, std::max(plus_bas - 6, NOTE_Y_MIN),
                  "... et " + std::to_string(reste) + " autre(s) club(s)");
  }

  void pied(int numero, int page, int total) {
    c_.setFillGray(0);
    c_.setFont(PolicePdf::Helvetica, 8);
    c_.drawRightString(PIED_VERSION_X, PIED_Y, std::string("KORVALIS v") + VERSION_KORVALIS);
    c_.drawRightString(xfin_, PIED_Y,
                       "Poste " + std::to_string(numero) + " : page " + std::to_string(page) + "/" + std::to_string(total));
  }

  // A reference: the canvas must outlive this object.
  CanevasPdf& c_;
  InfosCompetition infos_;
  std::map<std::string, std::string> clubs_;  // club key → the spelling printed
  double H_ = 0;
  double xfin_ = 0;
};

}  // namespace

// Does not throw for an unreadable file or an unknown layout: each failed attempt leads to the
// next, and the last to an empty result.
InfosCompetition lireinfoscompetition(const fs::path& dbpath) {
  for (const char* lecture : LECTURES_INFOS) {
    try {
      auto db = ouvrir_base_existante(dbpath, Acces::Lecture);
      SQLite::Statement q(db, lecture);
      // A table that exists but has no row also falls through to the next spelling.
      if (q.executeStep()) return {texte_colonne(q, 0), texte_colonne(q, 1), texte_colonne(q, 2)};
    } catch (const std::exception&) {
      // That spelling is not this file's: the next one is tried.
    }
  }
  return {};
}

// An older or partial table still yields names, clubs and categories through the short query. If
// that fails too the list is empty, which preparer_feuilles_controle reports in the same way as a
// table with no fighters.
std::vector<CombattantControle> lirecombattants(const fs::path& dbpath) {
  try {
    return lire_lignes(dbpath, true);
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Lecture complète des combattants impossible, lecture réduite : " << e.what() << '\n';
  }
  try {
    return lire_lignes(dbpath, false);
  } catch (const std::exception& e) {
    std::cerr << "❌ Lecture des combattants impossible : " << e.what() << '\n';
    return {};
  }
}

// Ten fighters in clubs of 6, 3 and 1 over 3 posts give a target of 4. The club of 6 puts 4 in
// post 1 and 2 in post 2, the club of 3 goes whole to post 3, and the last fighter joins post 2:
// 4, 3, 3. No fighters gives nbpostes empty posts.
std::vector<Poste> repartircombattantsparposte(const std::vector<CombattantControle>& combattants, int nbpostes) {
  if (nbpostes <= 0) return {};
  std::vector<Poste> postes(static_cast<std::size_t>(nbpostes));
  if (combattants.empty()) return postes;
  const std::size_t n = postes.size();
  // Rounded up, and a threshold rather than a cap: three clubs of 3 over 2 posts have a target of
  // 5, yet one post receives 6 because small clubs are not split.
  const std::size_t cible = (combattants.size() + n - 1) / n;
  std::vector<std::size_t> charges(n, 0);
  for (const auto& groupe : groupes_par_club(combattants)) {
    std::size_t suivant = 0;
    while (suivant < groupe.size()) {
      const std::size_t p = poste_moins_charge(charges);
      // A club within the target goes whole; a larger one tops posts up, at least one at a time.
      const std::size_t place = cible - std::min(charges[p], cible);
      const std::size_t part = groupe.size() <= cible ? groupe.size() : std::max(place, std::size_t{1});
      const std::size_t fin = std::min(groupe.size(), suivant + part);
      charges[p] += fin - suivant;
      for (; suivant < fin; ++suivant) postes[p].push_back(*groupe[suivant]);
    }
  }
  // Sorted only once sharing is over, since groups arrive by size and not by name.
  for (auto& poste : postes) trier_poste(poste);
  return postes;
}

// An empty post keeps its entry, with no clubs, so numbering stays in step with the sheets. A club
// split between posts is listed under each of them.
std::vector<std::pair<int, std::vector<std::string>>> get_clubs_per_post(const std::vector<Poste>& postes) {
  const auto orthographes = orthographes_clubs(postes);
  std::vector<std::pair<int, std::vector<std::string>>> clubs;
  for (std::size_t i = 0; i < postes.size(); ++i) {
    // One line per club, under its most frequent spelling, in the order of the keys.
    std::map<std::string, std::string> distincts;
    for (const auto& c : postes[i]) {
      const std::string cle = cle_club(c.club);
      // at cannot fail here: the spellings were gathered from these same posts.
      distincts.emplace(cle, orthographes.at(cle));
    }
    std::vector<std::string> noms;
    for (auto& [cle, nom] : distincts) noms.push_back(std::move(nom));
    clubs.emplace_back(static_cast<int>(i + 1), std::move(noms));
  }
  return clubs;
}

// Rounds up: with 43 lines a page, 43 fighters take 1 page and 44 take 2. An empty post counts 1
// because feuille still draws its page, and the floor of 1 line avoids dividing by zero.
int compte_pages_poste(const Poste& poste, int lignes_par_page) {
  if (poste.empty()) return 1;
  const std::size_t l = static_cast<std::size_t>(std::max(lignes_par_page, 1));
  return static_cast<int>((poste.size() + l - 1) / l);
}

bool genererpdffeuillescontrole(const fs::path& pdfpath, const std::string& nomcompetition,
                                const std::string& datecompetition, const std::string& lieucompetition,
                                const std::vector<Poste>& postes, std::string* erreur) {
  // A bare file name has no parent folder to create.
  if (pdfpath.has_parent_path() && !creer_dossier(pdfpath.parent_path(), erreur)) return false;
  CanevasPdf canevas(OrientationPage::Portrait);
  DocumentFeuilles document(canevas, {nomcompetition, datecompetition, lieucompetition}, orthographes_clubs(postes));
  // All the club pages come before the first sheet: two posts give clubs 1, clubs 2, sheet 1,
  // sheet 2.
  for (const auto& [numero, clubs] : get_clubs_per_post(postes)) document.page_clubs(numero, clubs);
  for (std::size_t i = 0; i < postes.size(); ++i) {
    // The last sheet leaves its page open, as nothing but save follows.
    document.feuille(static_cast<int>(i + 1), postes[i], i + 1 == postes.size());
  }
  return canevas.save(pdfpath, erreur);
}

// Gives either the number with an empty message, or no number and the message to show. " +007 " is
// trimmed, its sign and zeros are skipped, and it yields 7, while "000" keeps its last zero and is
// refused as not above 0.
SaisiePostes lire_nombre_postes(std::string_view saisie) {
  const std::string texte = trim(saisie);
  std::size_t i = (!texte.empty() && (texte[0] == '+' || texte[0] == '-')) ? 1 : 0;
  const bool chiffres = i < texte.size() && std::all_of(texte.begin() + static_cast<std::ptrdiff_t>(i), texte.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
  if (!chiffres) return {std::nullopt, "Veuillez saisir un nombre de postes valide."};
  while (i + 1 < texte.size() && texte[i] == '0') ++i;
  const std::string_view absolu = std::string_view(texte).substr(i);
  const bool negatif = texte[0] == '-';
  if (negatif || absolu == "0") return {std::nullopt, "Le nombre de postes doit être supérieur à 0."};
  // The length is tested first so that stoi never sees a number too long for an int. This holds as
  // long as POSTES_MAX has at most three digits.
  if (absolu.size() > 3 || std::stoi(std::string(absolu)) > POSTES_MAX) {
    return {std::nullopt, "Le nombre de postes ne peut pas dépasser " + std::to_string(POSTES_MAX) + "."};
  }
  return {std::stoi(std::string(absolu)), ""};
}

// The checks run from the file to its fighters, and the first failure sets genre and returns at
// once. The name comes from the database, then from the argument, then from a default word.
PreparationFeuilles preparer_feuilles_controle(const fs::path& dbpath, const std::string& nomcompetition,
                                               int nbpostes) {
  PreparationFeuilles p;
  std::error_code ec;
  // With the error_code form, a path that cannot be examined counts as not found instead of
  // throwing.
  if (dbpath.empty() || !fs::is_regular_file(dbpath, ec)) {
    p.genre = PreparationFeuilles::Genre::BaseIntrouvable;
    return p;
  }
  const auto combattants = lirecombattants(dbpath);
  if (combattants.empty()) {
    p.genre = PreparationFeuilles::Genre::AucunCombattant;
    return p;
  }
  p.infos = lireinfoscompetition(dbpath);
  if (p.infos.nom.empty()) p.infos.nom = trim(nomcompetition);
  if (p.infos.nom.empty()) p.infos.nom = "Compétition";
  p.postes = repartircombattantsparposte(combattants, nbpostes);
  return p;
}

// Any extension already typed is kept, even one other than .pdf.
fs::path avec_extension_pdf(const fs::path& choisi) {
  if (choisi.has_extension()) return choisi;
  fs::path chemin = choisi;
  // += appends to the file name itself, where /= would add a path component.
  chemin += ".pdf";
  return chemin;
}

// Only looks for the PDF folder beside the database and does not create it; without it, the
// database's own folder is proposed.
fs::path dossier_initial_feuilles(const fs::path& dbpath) {
  const fs::path pdf = dbpath.parent_path() / NOM_DOSSIER_PDF;
  std::error_code ec;
  return fs::is_directory(pdf, ec) ? pdf : dbpath.parent_path();
}

}  // namespace korvalis
