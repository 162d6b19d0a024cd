/*
 * Turns the computed statistics of a finished competition into what can be shown or kept: plain
 * texts, CSV files, a PDF report, chart layouts and the helpers of the sortable, filterable
 * tables. Nearly everything is a pure function of StatsPostCompetition or of the lists given; the
 * disk is touched only when the folder is made and when the CSV files and the PDF are saved. An
 * export takes its folder and base name from the database path, then builds its tables in memory
 * and writes them as one set. The chart functions only compute positions and angles and leave the
 * drawing to their caller, donnees_graphiques feeding both of them.
 */
#include "stats/rapport_stats_post.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <stdexcept>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "formats/canevas_pdf.h"
#include "formats/lecture_csv.h"
#include "platform/dossiers_application.h"
#include "platform/fichier_sur.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

// ---- Export names ----

namespace {

bool interdit_dans_un_export(char32_t c) {
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

// Whatever est_espace accepts is left out here, so that such a character becomes a space in the
// file name instead of gluing two words together.
bool est_controle(char32_t c) { return (c < 0x20 || (c >= 0x7F && c <= 0x9F)) && !est_espace(c); }

// strftime returns 0 when the result does not fit, which gives an empty string rather than a cut
// date. The formats used here need at most a few dozen of the 64 bytes.
std::string avec_format(const std::tm& moment, const char* format) {
  char tampon[64];
  const std::size_t n = std::strftime(tampon, sizeof tampon, format, &moment);
  return std::string(tampon, n);
}

}  // namespace

// Walks the name by code point and turns each run of forbidden characters into one underscore and
// each run of spaces into one space. "A:/B" gives "A_B", while "A : B" gives "A _ B", since a
// space ends a run of forbidden characters and the reverse. The fallback is returned as given,
// without passing through these rules.
std::string _sanitize_filename(std::string_view nom, std::string_view fallback) {
  const std::string saisi = trim(utf8_assaini(nom));
  if (saisi.empty()) return std::string(fallback);
  std::string s;
  bool dans_interdits = false;
  bool dans_espaces = false;
  // The index has no step of its own: lire_point_de_code moves it past the bytes it has read.
  for (std::size_t i = 0; i < saisi.size();) {
    const char32_t c = lire_point_de_code(saisi, i);
    // A control character is dropped without ending the run around it.
    if (est_controle(c)) continue;
    if (interdit_dans_un_export(c)) {
      if (!dans_interdits) s += '_';
      dans_interdits = true;
      dans_espaces = false;
    } else if (est_espace(c)) {
      if (!dans_espaces) s += ' ';
      dans_espaces = true;
      dans_interdits = false;
    } else {
      ajouter_point_de_code(s, c);
      dans_interdits = dans_espaces = false;
    }
  }
  // Dropping a control character at either end can uncover a space, hence this trim; the one after
  // the cut removes a space that the cut has left last.
  s = trim(s);
  couper_utf8(s, LONGUEUR_MAX_BASE_EXPORT);
  s = trim(s);
  return s.empty() ? std::string(fallback) : s;
}

// Made absolute first, because a bare file name has an empty parent path. If that fails, the
// parent of the path as given is used.
fs::path _competition_dir(const fs::path& db_path) {
  std::error_code ec;
  fs::path absolu = fs::absolute(db_path, ec);
  return (ec ? db_path : absolu).parent_path();
}

fs::path _stats_dir(const fs::path& db_path) { return _competition_dir(db_path) / NOM_DOSSIER_STATS; }

bool _ensure_stats_dir(const fs::path& db_path, std::string* erreur) {
  return creer_dossier(_stats_dir(db_path), erreur);
}

// A blank competition name counts as none, and the database's own name without its extension takes
// its place. Both go through the same cleaning.
std::string _export_basename(const std::string& nom_competition, const fs::path& db_path) {
  const std::string nom = trim(nom_competition);
  return _sanitize_filename(nom.empty() ? vers_utf8(db_path.stem()) : nom);
}

// Year first and every field padded with zeros, so that sorting the files by name also sorts them
// by time. The precision is one second: two exports within the same second share their names.
std::string horodatage_export(const std::tm& moment) { return avec_format(moment, "%Y%m%d_%H%M%S"); }

std::string date_generation(const std::tm& moment) { return avec_format(moment, "%d/%m/%Y %H:%M:%S"); }

// ---- Texts ----

namespace {

// The line break goes before each line but the first, so the text has no trailing break and an
// empty list gives an empty text.
std::string joindre_lignes(const std::vector<std::string>& lignes) {
  std::string texte;
  for (std::size_t i = 0; i < lignes.size(); ++i) texte += (i ? "\n" : "") + lignes[i];
  return texte;
}

// The legend must bring its own separator. An empty value drops the whole line, which is how
// figures that could not be computed disappear from the texts and the PDF.
void ajouter_si_rempli(std::vector<std::string>& lignes, const char* legende, const std::string& valeur) {
  if (!valeur.empty()) lignes.push_back(legende + valeur);
}

std::string ligne_methode(const LigneMethode& m, const char* separateur) {
  return "- " + m.methode + separateur + std::to_string(m.nombre) + " (" + m.pourcentage + ")";
}

}  // namespace

std::string texte_resume(const StatsPostCompetition& s) {
  std::vector<std::string> l = {
      "Combattants total : " + std::to_string(s.nb_combattants),
      "Clubs distincts : " + std::to_string(s.nb_clubs),
      "Combats total : " + std::to_string(s.nb_combats_total),
      "Combats terminés (vainqueur renseigné) : " + std::to_string(s.nb_combats_termines),
  };
  ajouter_si_rempli(l, "Catégorie la plus représentée : ", s.top_categorie);
  ajouter_si_rempli(l, "Méthode la plus fréquente : ", s.top_methode);
  ajouter_si_rempli(l, "Taux de finition précoce (approx.) : ", s.taux_fin_prece_txt);
  ajouter_si_rempli(l, "Upsets (si seeding dispo) : ", s.nb_upsets_txt);
  return joindre_lignes(l);
}

// The four first entries and the heading of the methods are always there; the remarks bring their
// heading only when there are some, so no title stands over nothing.
std::string texte_tournoi(const StatsPostCompetition& s) {
  std::vector<std::string> l = {"Statistiques globales du tournoi", "",
                                "Combats total : " + std::to_string(s.nb_combats_total),
                                "Combats terminés : " + std::to_string(s.nb_combats_termines)};
  ajouter_si_rempli(l, "Finition précoce (approx.) : ", s.taux_fin_prece_txt);
  l.insert(l.end(), {"", "Répartition des méthodes (sur combats terminés)"});
  if (s.methodes_rows.empty()) l.push_back("- Aucune donnée.");
  for (const LigneMethode& m : s.methodes_rows) l.push_back(ligne_methode(m, " : "));
  if (!s.note_limites.empty()) {
    l.insert(l.end(), {"", "Remarques"});
    for (const std::string& r : s.note_limites) l.push_back("- " + r);
  }
  return joindre_lignes(l);
}

// ---- CSV ----

namespace {

// An absent number gives an empty cell, which keeps "unknown" apart from a real 0.
std::string texte_de(const std::optional<int>& n) { return n ? std::to_string(*n) : std::string(); }

// Names, clubs, categories and methods come from the organiser's lists: never a formula in a sheet.
std::string saisi(const std::string& texte) { return champ_sans_formule(texte); }

}  // namespace

// The name of each table becomes part of its file name in ecrire_tables_csv, and the first record
// of each is its header. Records must keep the header's column order, as nothing checks one
// against the other.
std::vector<TableCsv> tables_csv(const StatsPostCompetition& s) {
  std::vector<TableCsv> t(5);
  t[0] = {"resume",
          {{"cle", "valeur"},
           {"nb_combattants", std::to_string(s.nb_combattants)},
           {"nb_clubs", std::to_string(s.nb_clubs)},
           {"nb_combats_total", std::to_string(s.nb_combats_total)},
           {"nb_combats_termines", std::to_string(s.nb_combats_termines)},
           {"top_categorie", saisi(s.top_categorie)},
           {"top_methode", saisi(s.top_methode)},
           {"taux_fin_prece_txt", s.taux_fin_prece_txt},
           {"nb_upsets_txt", s.nb_upsets_txt}}};
  t[1] = {"clubs", {{"club", "combattants", "combats", "victoires", "taux"}}};
  for (const auto& c : s.clubs_rows)
    t[1].lignes.push_back(
        {saisi(c.club), std::to_string(c.combattants), texte_de(c.combats), std::to_string(c.victoires), c.taux});
  t[2] = {"categories", {{"categorie", "combattants", "combats", "methode_dom"}}};
  for (const auto& c : s.categories_rows)
    t[2].lignes.push_back(
        {saisi(c.categorie), std::to_string(c.combattants), texte_de(c.combats), saisi(c.methode_dominante)});
  t[3] = {"methodes", {{"methode", "nb", "pct"}}};
  for (const auto& m : s.methodes_rows)
    t[3].lignes.push_back({saisi(m.methode), std::to_string(m.nombre), m.pourcentage});
  t[4] = {"combattants", {{"rowid", "combattant", "club", "categorie", "w", "l", "win_pct", "details"}}};
  // Goes by index because details takes the position of the fighter in fighters_rows, not the id.
  for (std::size_t k = 0; k < s.fighters_rows.size(); ++k) {
    const LigneCombattantResultats& f = s.fighters_rows[k];
    t[4].lignes.push_back({std::to_string(f.id), saisi(f.nom), saisi(f.club), saisi(f.categorie),
                           std::to_string(f.victoires), std::to_string(f.defaites), f.pourcentage,
                           saisi(s.details(k))});
  }
  return t;
}

std::vector<std::string> ecrire_exports_csv(const StatsPostCompetition& s, const fs::path& dossier,
                                            const std::string& base, const std::string& horodatage) {
  return ecrire_tables_csv(tables_csv(s), dossier, base, horodatage);
}

// Writes one file per table and returns the bare file names, not the paths. At the first failure
// it removes the files it had added and throws the reason, so the caller gets either every name or
// an exception.
std::vector<std::string> ecrire_tables_csv(const std::vector<TableCsv>& tables, const fs::path& dossier,
                                           const std::string& base, const std::string& horodatage) {
  std::vector<std::string> noms;
  std::vector<fs::path> crees;  // removed again when a later file fails, so that no partial set stays
  for (const TableCsv& t : tables) {
    const std::string nom = base + "_" + t.nom + "_" + horodatage + ".csv";
    const fs::path chemin = dossier / depuis_utf8(nom);
    std::error_code ec;
    // Has to be asked before the write, since afterwards the file is there in any case. A file
    // found beforehand is not listed in `crees`, so the clean-up does not delete it.
    const bool existait = fs::exists(chemin, ec);
    std::string erreur;
    const bool ecrit = remplacer_par_fichier_temporaire(
        chemin,
        [&t](const fs::path& temporaire, std::string* raison) {
          // A writing error is turned into false and a reason, the form in which
          // remplacer_par_fichier_temporaire takes the outcome of its callback.
          try {
            ecrire_csv(temporaire, t.lignes, ';', true);  // without the mark Excel reads UTF-8 as Latin-1
            return true;
          } catch (const std::exception& e) {
            if (raison) *raison = raison_erreur(e);
            return false;
          }
        },
        &erreur);
    if (!ecrit) {
      // The error code keeps a failed removal from throwing, which would hide the reason of the
      // first failure.
      for (const fs::path& p : crees) fs::remove(p, ec);
      throw std::runtime_error(erreur);
    }
    if (!existait) crees.push_back(chemin);
    noms.push_back(nom);
  }
  return noms;
}

// ---- PDF ----

namespace {

constexpr double X_PDF = 45;
constexpr double Y_CONTENU = 736;
constexpr double Y_BAS = 60;

// Writes the report top-down, starting pages as the lines need them.
class RedactionPdf {
 public:
  // y_ is the baseline of the next text line. The canvas and the heading are references and must
  // live as long as this object.
  RedactionPdf(CanevasPdf& c, const EntetePdfStats& e) : c_(c), e_(e) { entete(); }

  void nouvelle_page() {
    c_.showPage();
    entete();
  }

  void section(const std::string& titre, const std::vector<std::string>& lignes, double taille = 10,
               double pas = 12) {
    c_.setFont(PolicePdf::HelveticaGras, 12);
    c_.drawString(X_PDF, y_, titre);
    y_ -= 14;
    // A title at 736 puts the first line at 722; with a step of 12 the page takes 56 lines before
    // y_ falls below 60.
    for (const std::string& l : lignes) {
      if (y_ < Y_BAS) nouvelle_page();
      // Set again for each line, because a page turned just above leaves the font of the heading
      // in place.
      c_.setFont(PolicePdf::Helvetica, taille);
      c_.drawString(X_PDF, y_, l);
      y_ -= pas;
    }
    y_ -= 10;
  }

 private:
  void entete() {
    c_.setFont(PolicePdf::HelveticaGras, 16);
    c_.drawString(X_PDF, 792, "Statistiques - " + e_.titre);
    c_.setFont(PolicePdf::Helvetica, 9);
    c_.drawString(X_PDF, 770, "Base: " + e_.base);
    c_.drawString(X_PDF, 756, "Généré le: " + e_.genere_le);
    y_ = Y_CONTENU;
  }

  CanevasPdf& c_;
  const EntetePdfStats& e_;
  double y_ = Y_CONTENU;
};

// Formats at most the first `n` rows in the order they are given; it does not sort, so a "top 20"
// is only as good as the order of the rows. A shorter list is simply used whole.
template <typename T, typename F>
std::vector<std::string> premieres(const std::vector<T>& lignes, std::size_t n, F&& format) {
  std::vector<std::string> r;
  for (std::size_t i = 0; i < std::min(n, lignes.size()); ++i) r.push_back(format(lignes[i]));
  return r;
}

std::string ligne_athlete(const LigneAthlete& a) { return "- " + a.nom + " (" + a.categorie + ") [" + a.club + "]"; }

std::vector<std::string> lignes_resume_pdf(const StatsPostCompetition& s) {
  std::vector<std::string> l = {"Combattants total: " + std::to_string(s.nb_combattants),
                                "Clubs distincts: " + std::to_string(s.nb_clubs),
                                "Combats total: " + std::to_string(s.nb_combats_total),
                                "Combats terminés: " + std::to_string(s.nb_combats_termines)};
  ajouter_si_rempli(l, "Catégorie la plus représentée: ", s.top_categorie);
  ajouter_si_rempli(l, "Méthode la plus fréquente: ", s.top_methode);
  ajouter_si_rempli(l, "Finition précoce (approx.): ", s.taux_fin_prece_txt);
  ajouter_si_rempli(l, "Upsets: ", s.nb_upsets_txt);
  return l;
}

}  // namespace

bool ecrire_rapport_pdf(const StatsPostCompetition& s, const EntetePdfStats& entete, const fs::path& chemin,
                        std::string* erreur) {
  CanevasPdf c(OrientationPage::Portrait);
  RedactionPdf r(c, entete);
  r.section("Résumé", lignes_resume_pdf(s));
  r.section("Méthodes de victoire (sur combats terminés)",
            premieres(s.methodes_rows, 20, [](const LigneMethode& m) { return ligne_methode(m, ": "); }));
  r.section("Clubs (top 20 victoires)", premieres(s.clubs_rows, 20, [](const LigneClubResultats& c) {
              return "- " + c.club + ": " + std::to_string(c.victoires) + " V / " + texte_de(c.combats) + " C | " +
                     std::to_string(c.combattants) + " combattants " + c.taux;
            }));
  r.section("Combattants (top 30)", premieres(s.fighters_rows, 30, [](const LigneCombattantResultats& f) {
              return "- " + f.nom + " (" + f.categorie + ") [" + f.club + "] : " + std::to_string(f.victoires) + "-" +
                     std::to_string(f.defaites) + " " + f.pourcentage;
            }));
  // Each of these two lists opens a page of its own, and the test comes first so that an empty
  // list does not leave a page with only a heading.
  if (!s.vainqueurs_finales_rows.empty()) {
    r.nouvelle_page();
    r.section("Vainqueurs de finales", premieres(s.vainqueurs_finales_rows, 30, ligne_athlete));
  }
  if (!s.athletes_uniques_rows.empty()) {
    r.nouvelle_page();
    r.section("Athlètes uniques validés", premieres(s.athletes_uniques_rows, 30, ligne_athlete));
  }
  if (!s.note_limites.empty())
    r.section("Remarques", premieres(s.note_limites, s.note_limites.size(),
                                     [](const std::string& n) { return "- " + n; }),
              9, 11);
  return c.save(chemin, erreur);
}

// ---- Charts ----

const char* couleur_de_rang(std::size_t rang) {
  // Beyond the palette the colours start again from the first, so any rank is valid.
  constexpr std::size_t n = std::size(PALETTE_GRAPHIQUES);
  return PALETTE_GRAPHIQUES[rang % n];
}

namespace {

// Drops zero and negative values: they would give a bar or a slice with no extent, and
// plan_camembert divides by the sum of what is kept.
template <typename T, typename Libelle, typename Valeur>
std::vector<ItemGraphique> items_positifs(const std::vector<T>& lignes, Libelle&& libelle, Valeur&& valeur) {
  std::vector<ItemGraphique> items;
  for (const T& l : lignes) {
    const double v = valeur(l);
    if (v > 0) items.emplace_back(libelle(l), v);
  }
  return items;
}

}  // namespace

DonneesGraphiques donnees_graphiques(const StatsPostCompetition& s) {
  DonneesGraphiques d;
  d.categories = items_positifs(s.categories_rows, [](const auto& c) { return c.categorie; },
                                [](const auto& c) { return double(c.combattants); });
  d.methodes = items_positifs(s.methodes_rows, [](const auto& m) { return m.methode; },
                              [](const auto& m) { return double(m.nombre); });
  d.clubs_combattants = items_positifs(s.clubs_rows, [](const auto& c) { return c.club; },
                                       [](const auto& c) { return double(c.combattants); });
  // Without participants the list of victories stays empty, and a chart built from it has no bars.
  if (s.has_participants)
    d.clubs_victoires = items_positifs(s.clubs_rows, [](const auto& c) { return c.club; },
                                       [](const auto& c) { return double(c.victoires); });
  return d;
}

// Whole numbers lose their decimals: 3.0 gives "3" and 2.5 gives "2.5". The bound keeps the cast
// within long long; other values get six significant digits, with a point whatever the locale.
std::string valeur_graphique(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char tampon[32];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::general, 6);  // as %g
  return std::string(tampon, r.ptr);
}

// Bar lengths are relative to the first item, so _top_n has to return the largest first. With 300
// pixels available, values of 8 and 2 give bars of 300 and 75.
std::vector<Barre> plan_barres(const std::vector<ItemGraphique>& items, int w, int h) {
  const auto haut = _top_n(items, 10);
  std::vector<Barre> barres;
  if (haut.empty()) return barres;
  const double m = haut.front().second > 0 ? haut.front().second : 1;
  const int longueur = std::max(0, w - 2 * MARGE_BARRES);  // a narrow area draws empty bars, not negative ones
  int y = HAUT_PREMIERE_BARRE;
  for (const auto& [libelle, v] : haut) {
    // Stops at the first bar that would enter the bottom margin, so a low area shows fewer than
    // ten.
    if (y + HAUTEUR_BARRE > h - MARGE_BARRES) break;
    barres.push_back({libelle, valeur_graphique(v), y, static_cast<int>(longueur * v / m)});
    y += HAUTEUR_BARRE + ECART_BARRES;
  }
  return barres;
}

// Keeps the first `top_n` items as slices and adds up the others in one "Autres" slice, placed
// last whatever its size. The values must be positive, as donnees_graphiques makes them, for the
// total to be usable as a divisor.
PlanCamembert plan_camembert(const std::vector<ItemGraphique>& items, int w, int h, std::size_t top_n) {
  PlanCamembert p;
  std::vector<ItemGraphique> tous = _top_n(items, items.size());
  if (tous.empty()) return p;
  std::vector<ItemGraphique> parts(tous.begin(), tous.begin() + static_cast<long>(std::min(top_n, tous.size())));
  double autres = 0;
  for (std::size_t i = parts.size(); i < tous.size(); ++i) autres += tous[i].second;
  if (autres > 0) parts.emplace_back("Autres", autres);
  const double total = std::accumulate(parts.begin(), parts.end(), 0.0,
                                       [](double t, const ItemGraphique& it) { return t + it.second; });

  // The pie gets 55 % of the width and the legend the rest: a width of 400 puts the legend at 230.
  // The radius is held at 10 or more so that a tiny area still gives a valid circle.
  const int largeur_camembert = static_cast<int>(w * 0.55);
  p.rayon = std::max(10, std::min(largeur_camembert - 2 * MARGE_CAMEMBERT, h - 2 * MARGE_CAMEMBERT) / 2);
  p.cx = MARGE_CAMEMBERT + p.rayon;
  p.cy = h / 2;
  p.legende_x = largeur_camembert + 10;

  // Angles are in degrees, and the negative extents run down from 90. Values of 3 and 1 give a
  // slice of -270 starting at 90, then one of -90 starting at -180, which closes the circle.
  double debut = 90;
  int y = 45;
  bool legende_pleine = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& [libelle, v] = parts[i];
    PartCamembert part;
    part.couleur = couleur_de_rang(i);
    part.debut = debut;
    part.etendue = -360.0 * v / total;
    debut += part.etendue;
    part.legende = libelle + " : " + valeur_graphique(v) + " (" +
                   _format_pct(std::llround(v), std::llround(total)) + ")";  // values are counts
    // -1 marks a slice whose legend has no room left; the slice itself is kept. With a height of
    // 100 the legends stand at 45 and 63, and the third slice gets -1 because 81 is past 80.
    part.legende_y = legende_pleine ? -1 : y;
    if (!legende_pleine) {
      y += 18;
      legende_pleine = y > h - 20;
    }
    p.parts.push_back(std::move(part));
  }
  return p;
}

// ---- Tables ----

double valeur_de_tri(std::string_view cellule) {
  const std::string t = trim(cellule);
  if (t.empty()) return -HUGE_VAL;
  // from_chars reads "12.5" as 12.5 whatever the locale, where strtod would stop at the point.
  const char* debut = t.data() + (t[0] == '+' ? 1 : 0);
  double v = 0;
  const auto [fin, ec] = std::from_chars(debut, t.data() + t.size(), v);
  return fin == debut || ec == std::errc::invalid_argument ? -HUGE_VAL : v;
}

// Fixed columns take their nominal width, and the free ones share the rest in proportion to
// theirs. With 300 available, a fixed 60, a free 100 with minimum 100 and a free 200, the first
// sharing gives 80 to the free 100; it is held at 100, and the last column gets the remaining 140.
// Minimums win over the space available, so the sum can exceed `disponible`.
std::vector<int> largeurs_colonnes_stats(const std::vector<ColonneTable>& colonnes, int disponible) {
  std::vector<int> largeurs(colonnes.size());
  std::vector<bool> libre(colonnes.size());
  int reste = disponible;
  for (std::size_t i = 0; i < colonnes.size(); ++i) {
    largeurs[i] = colonnes[i].nominale;
    libre[i] = !colonnes[i].fixe;
    if (colonnes[i].fixe) reste -= colonnes[i].nominale;
  }
  // Share what is left among the free columns; a column held at its minimum leaves the sharing.
  for (bool change = true; change;) {
    change = false;
    double poids = 0;
    for (std::size_t i = 0; i < colonnes.size(); ++i)
      if (libre[i]) poids += colonnes[i].nominale;
    // No free column is left to share with, or their nominal widths are all zero; going on would
    // divide by zero.
    if (poids <= 0) break;
    for (std::size_t i = 0; i < colonnes.size(); ++i) {
      if (!libre[i]) continue;
      largeurs[i] = static_cast<int>(reste * colonnes[i].nominale / poids);
      if (largeurs[i] < colonnes[i].minimum) {
        largeurs[i] = colonnes[i].minimum;
        libre[i] = false;
        reste -= colonnes[i].minimum;
        change = true;
        // Starts the sharing again, because widths already given in this pass were computed from a
        // remainder that has just shrunk. Each restart takes one column out, so the loop ends.
        break;
      }
    }
  }
  return largeurs;
}

// ---- Fighter filter ----

FiltreCombattants::FiltreCombattants(const std::vector<LigneCombattantResultats>& lignes) {
  cles_.reserve(lignes.size());
  for (const auto& l : lignes) cles_.push_back(replier_casse(l.nom + " " + l.club + " " + l.categorie));
}

// Returns positions in the list given to the constructor, in that order. The query is folded like
// the keys and searched as one piece, so it may run from the end of a name into the club, but two
// words must follow each other as they do in the key. A blank query keeps every row.
std::vector<std::size_t> FiltreCombattants::filtrer(std::string_view requete) const {
  const std::string q = replier_casse(trim(requete));
  std::vector<std::size_t> r;
  r.reserve(cles_.size());
  for (std::size_t i = 0; i < cles_.size(); ++i)
    if (q.empty() || cles_[i].find(q) != std::string::npos) r.push_back(i);
  return r;
}

}  // namespace korvalis
