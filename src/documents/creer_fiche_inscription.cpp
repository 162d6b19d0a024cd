/*
 * Builds the registration workbook for one club and reports what came of it. creer_fiche checks
 * the club name, settles the discipline, reads its category labels, then hands them with the
 * target path to ecrire_classeur_inscription, which has construire_classeur fill a temporary file.
 * Within the build one Controle is passed through the libxlsxwriter steps and keeps the first
 * failure; that verdict decides whether the file counts as written. The two sheets depend on each
 * other: the drop-down on the entry sheet points at the cells where the hidden sheet stores the
 * labels, so their positions and count must agree.
 */
#include "documents/creer_fiche_inscription.h"

#include <xlsxwriter.h>

#include <iostream>
#include <memory>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "platform/erreur_systeme.h"
#include "platform/fichier_sur.h"
#include "platform/chemin_etroit.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// Both cases are listed because the comparison is by exact code point, with no case folding. A
// plain letter followed by a separate combining accent does not match.
constexpr std::u32string_view LETTRES_ACCENTUEES = U"àâäéèêëïîôöùûüæœçÀÂÄÉÈÊËÏÎÔÖÙÛÜÆŒÇ";
constexpr std::u32string_view INTERDITS_NOM_FICHIER = U"\\/:*?\"<>|";

// Column widths of A to F, in characters.
constexpr double LARGEURS_COLONNES[] = {20, 20, 16, 18, 15, 25};
// Zero-based, as libxlsxwriter counts: 3 is column D and 5 is column F. COLONNE_CLUB also serves
// as the number of cells to the left of the club in ecrire_ligne_saisie, so a moved column changes
// that loop too.
constexpr int COLONNE_CATEGORIE = 3;
constexpr int COLONNE_CLUB = 5;

// Only the straight apostrophe passes; the typographic one, dots, ampersands and slashes are
// refused.
bool caractere_nom_club(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) return true;
  return c == U' ' || c == U'-' || c == U'\'' || LETTRES_ACCENTUEES.find(c) != std::u32string_view::npos;
}

// The club cell of an entry line: the club typed once in F2, as soon as both names are there.
std::string formule_club(int ligne_excel) {
  // The number is the one Excel shows, counted from 1. For 3 the cell holds
  // =IF(AND($A3<>"",$B3<>""),$F$2,""). The file format stores English function names and comma
  // separators whatever language Excel runs in.
  const std::string r = std::to_string(ligne_excel);
  return "=IF(AND($A" + r + "<>\"\",$B" + r + "<>\"\"),$F$2,\"\")";
}

// What the user is told first for a libxlsxwriter failure; the library's own text ("Zip generic
// error ZIP_ERRNO…") follows it. Empty for the codes that are our own mistakes, told as they are.
std::string cause_xlsx(lxw_error code) {
  switch (code) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      return "Écriture du fichier impossible (disque plein, dossier en lecture seule ou fichier ouvert dans un autre "
             "programme).";
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return "Mémoire insuffisante.";
    default:
      return {};
  }
}

// libxlsxwriter reports most failures through return codes (and NULL pointers); the first one met
// is kept so that no step is skipped silently, such as a drop-down refused for a long title.
class Controle {
 public:
  // Returns the verdict on this code alone, not on the whole build; reussi() gives the latter.
  // Later failures still return false but leave the first reason in place, since they are often
  // its consequences. With a known cause the reason reads "cause (step : library text)", otherwise
  // "step : library text".
  bool ok(lxw_error code, const char* etape) {
    if (code != LXW_NO_ERROR && raison_.empty()) {
      const std::string cause = cause_xlsx(code);
      const std::string detail = std::string(etape) + " : " + lxw_strerror(code);
      raison_ = cause.empty() ? detail : cause + " (" + detail + ")";
    }
    return code == LXW_NO_ERROR;
  }
  // Hands the pointer back unchanged so that it can wrap a creating call. A null still reaches the
  // caller, who must test it or reussi() before using it.
  template <class T>
  T* non_nul(T* p, const char* etape) {
    if (!p && raison_.empty()) raison_ = std::string(etape) + " : mémoire insuffisante";
    return p;
  }
  bool reussi() const { return raison_.empty(); }
  const std::string& raison() const { return raison_; }

 private:
  // Empty means no failure so far, so each recorded reason has to be non-empty; the step name and
  // " : " see to that.
  std::string raison_;
};

// The formats belong to the workbook, which frees them on closing; they must not be used after
// workbook_close.
struct Formats {
  lxw_format* entete = nullptr;
  lxw_format* gauche = nullptr;   // names and the club typed in F2: unlocked
  lxw_format* centre = nullptr;   // birth date, category, licence: unlocked
  lxw_format* formule = nullptr;  // the repeated club: locked
};

// Excel cells are locked by default, which has an effect once the sheet is protected: only cells
// given an unlocked format can then be typed in. The two alignment calls do not cancel each other,
// as the library keeps the horizontal and vertical settings apart.
lxw_format* format_ligne(lxw_workbook* classeur, uint8_t alignement, bool deverrouille) {
  lxw_format* f = workbook_add_format(classeur);
  if (!f) return nullptr;
  format_set_border(f, LXW_BORDER_THIN);
  format_set_align(f, alignement);
  format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
  if (deverrouille) format_set_unlocked(f);
  return f;
}

// The title format is left locked, so the column titles cannot be altered on the protected sheet.
// A format that could not be created stays null and is recorded in the Controle, which
// construire_classeur tests before filling the sheets.
Formats creer_formats(lxw_workbook* classeur, Controle& controle) {
  Formats f;
  f.entete = controle.non_nul(workbook_add_format(classeur), "format de l'en-tête");
  if (f.entete) {
    format_set_bg_color(f.entete, 0x4472C4);
    format_set_pattern(f.entete, LXW_PATTERN_SOLID);
    format_set_bold(f.entete);
    format_set_font_color(f.entete, LXW_COLOR_WHITE);
    format_set_font_size(f.entete, 11);
    format_set_align(f.entete, LXW_ALIGN_CENTER);
    format_set_align(f.entete, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(f.entete, LXW_BORDER_THIN);
  }
  f.gauche = controle.non_nul(format_ligne(classeur, LXW_ALIGN_LEFT, true), "format des lignes");
  f.centre = controle.non_nul(format_ligne(classeur, LXW_ALIGN_CENTER, true), "format des lignes");
  f.formule = controle.non_nul(format_ligne(classeur, LXW_ALIGN_LEFT, false), "format des lignes");
  return f;
}

// Label i goes to cell A(i + 1), without header or gap, because ajouter_liste_categories refers to
// exactly A1 down to the number of labels. A title row here would shift the drop-down by one.
void remplir_feuille_categories(lxw_worksheet* feuille, const std::vector<std::string>& categories,
                                Controle& controle) {
  for (std::size_t i = 0; i < categories.size(); ++i) {
    controle.ok(worksheet_write_string(feuille, static_cast<lxw_row_t>(i), 0, categories[i].c_str(), nullptr),
                "catégorie");
  }
  worksheet_hide(feuille);
}

// `ligne` is the zero-based sheet row: 1 is Excel's row 2, the first entry line. Empty cells are
// written all the same, because the unlocked format has to be attached to a cell; one left
// unwritten would be locked by default and refuse typing.
void ecrire_ligne_saisie(lxw_worksheet* feuille, int ligne, const Formats& f, Controle& controle) {
  const auto r = static_cast<lxw_row_t>(ligne);
  for (lxw_col_t c = 0; c < COLONNE_CLUB; ++c) {
    const bool centree = c >= 2;  // birth date, category and licence
    controle.ok(worksheet_write_blank(feuille, r, c, centree ? f.centre : f.gauche), "cellule de saisie");
  }
  // The first entry line holds F2 itself, where the club is typed. The formula of the other lines
  // would refer to its own cell here.
  if (ligne == 1) {
    controle.ok(worksheet_write_blank(feuille, r, COLONNE_CLUB, f.gauche), "cellule du club");
  } else {
    // The + 1 turns the zero-based row into Excel's number: sheet row 2 gets the formula on $A3
    // and $B3. The library does not evaluate formulas, so the final "" is the stored result, shown
    // by programs that do not recalculate on opening instead of a 0.
    controle.ok(worksheet_write_formula_str(feuille, r, COLONNE_CLUB, formule_club(ligne + 1).c_str(), f.formule, ""),
                "formule du club");
  }
}

// The list refers to cells rather than carrying the labels itself, since Excel limits an inline
// list to 255 characters. With 12 categories the range is =Categories!$A$1:$A$12. At least one
// category is required: a count of 0 would name row 0, which does not exist.
void ajouter_liste_categories(lxw_worksheet* feuille, std::size_t nb_categories, int nb_lignes, Controle& controle) {
  std::string plage = std::string("=") + FEUILLE_CATEGORIES + "!$A$1:$A$" + std::to_string(nb_categories);
  // Named variables, because the structure stores bare pointers that must stay valid until the
  // call below returns. Excel allows 32 characters for a title and 255 for a message; the library
  // answers anything longer with an error code and adds no drop-down.
  std::string titre_erreur = "Categorie invalide", texte_erreur = "Veuillez selectionner une categorie valide";
  std::string titre_saisie = "Categorie", texte_saisie = "Selectionnez une categorie dans la liste";
  lxw_data_validation validation{};
  validation.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
  validation.value_formula = plage.data();
  validation.ignore_blank = LXW_VALIDATION_OFF;
  validation.dropdown = LXW_VALIDATION_ON;
  validation.show_error = LXW_VALIDATION_ON;
  // "Stop" rejects a value outside the list, where the warning and information styles would let
  // the user keep it.
  validation.error_type = LXW_VALIDATION_ERROR_TYPE_STOP;
  validation.error_title = titre_erreur.data();
  validation.error_message = texte_erreur.data();
  validation.show_input = LXW_VALIDATION_ON;
  validation.input_title = titre_saisie.data();
  validation.input_message = texte_saisie.data();
  controle.ok(worksheet_data_validation_range(feuille, 1, COLONNE_CATEGORIE, static_cast<lxw_row_t>(nb_lignes),
                                              COLONNE_CATEGORIE, &validation),
              "liste des catégories");
}

// Widths come from the fixed table of six and titles from `colonnes`, so another title needs a
// width of its own, and the column indexes above must still point at the category and the club.
void remplir_feuille_inscription(lxw_worksheet* feuille, const Formats& f, const std::vector<std::string>& colonnes,
                                 std::size_t nb_categories, int nb_lignes, Controle& controle) {
  for (lxw_col_t c = 0; c < std::size(LARGEURS_COLONNES); ++c) {
    controle.ok(worksheet_set_column(feuille, c, c, LARGEURS_COLONNES[c], nullptr), "largeur de colonne");
  }
  for (std::size_t c = 0; c < colonnes.size(); ++c) {
    controle.ok(worksheet_write_string(feuille, 0, static_cast<lxw_col_t>(c), colonnes[c].c_str(), f.entete),
                "en-tête");
  }
  // Row 0 holds the titles, hence the count from 1 with the end included: 30 lines fill Excel's
  // rows 2 to 31, the same rows the drop-down covers.
  for (int ligne = 1; ligne <= nb_lignes; ++ligne) ecrire_ligne_saisie(feuille, ligne, f, controle);
  ajouter_liste_categories(feuille, nb_categories, nb_lignes, controle);
  worksheet_freeze_panes(feuille, 1, 0);
  // The six columns are wider than a portrait page: printed, the sheet shrinks to one page wide
  // (as many pages down as it needs) rather than spill its last column onto a second page.
  worksheet_fit_to_pages(feuille, 1, 0);
  // A null password means the protection can be lifted without one, and null options keep the
  // library's defaults. This call is what makes the locked and unlocked formats take effect.
  worksheet_protect(feuille, nullptr, nullptr);
  worksheet_activate(feuille);
}

// Builds the whole workbook at `chemin` (the temporary file beside the target).
bool construire_classeur(const fs::path& chemin, const std::vector<std::string>& categories, int nb_lignes,
                         const std::vector<std::string>& colonnes, std::string* erreur) {
  // Declared before the workbook and outside the try, as `sortie` must live from the path given to
  // workbook_new until terminer has run after the close.
  Controle controle;
  std::optional<SortieEtroite> sortie;
  try {
    sortie.emplace(chemin);
  } catch (const std::exception& e) {
    if (erreur) *erreur = e.what();
    return false;
  }
  // This only allocates; the library writes the file in workbook_close, so a full disk or a
  // read-only folder usually shows up there. With a null workbook there is nothing to close, hence
  // the early return.
  lxw_workbook* classeur = controle.non_nul(workbook_new(sortie->texte().c_str()), "classeur");
  if (!classeur) {
    if (erreur) *erreur = controle.raison();
    return false;
  }
  lxw_worksheet* inscription = controle.non_nul(workbook_add_worksheet(classeur, FEUILLE_INSCRIPTION), "feuille");
  lxw_worksheet* liste = controle.non_nul(workbook_add_worksheet(classeur, FEUILLE_CATEGORIES), "feuille");
  const Formats formats = creer_formats(classeur, controle);
  // The two filling functions use the sheet and format pointers without testing them, so they may
  // run only when each creation succeeded.
  if (controle.reussi()) {
    remplir_feuille_inscription(inscription, formats, colonnes, categories.size(), nb_lignes, controle);
    remplir_feuille_categories(liste, categories, controle);
  }
  // Closing frees the workbook in every case; after an earlier failure whatever it wrote is the
  // temporary file, which the caller removes.
  controle.ok(workbook_close(classeur), "enregistrement");
  // terminer comes after the close, when the file has been written, and is not attempted after an
  // earlier failure. When it fails the Controle holds no reason, so the system error is reported
  // instead.
  std::error_code ec;
  if (controle.reussi() && !sortie->terminer(ec)) {
    if (erreur) *erreur = expliquer_erreur_systeme(ec);
    return false;
  }
  // On success this empties the caller's string, so an old reason does not linger there.
  if (erreur) *erreur = controle.raison();
  return controle.reussi();
}

// No discipline, no matching row and an unreadable database all give nullopt. The name only serves
// in a file name, so a failure is told on the console and does not stop the creation.
std::optional<std::string> nom_discipline(const fs::path& config_db, std::optional<long long> discipline_id) {
  if (!discipline_id) return std::nullopt;
  try {
    auto db = ouvrir_base_existante(config_db, Acces::Lecture);
    SQLite::Statement q(db, "SELECT nom FROM disciplines WHERE id = ?");
    q.bind(1, static_cast<int64_t>(*discipline_id));
    if (q.executeStep()) return texte_ou_vide(q.getColumn(0));
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Lecture du nom de la discipline impossible : " << e.what() << '\n';
  }
  return std::nullopt;
}

}  // namespace

std::string _sanitize_filename(std::string_view nom) {
  const std::string brut = trim(nom);
  std::string sortie;
  bool dans_interdits = false;
  for (std::size_t i = 0; i < brut.size();) {
    const char32_t c = lire_point_de_code(brut, i);
    const bool interdit = INTERDITS_NOM_FICHIER.find(c) != std::u32string_view::npos;
    if (interdit && !dans_interdits) sortie += '_';
    if (!interdit) ajouter_point_de_code(sortie, c);
    dans_interdits = interdit;
  }
  return trim(reduire_espaces(sortie));
}

// Outer spaces are ignored, but a single character outside the set refuses the whole name: "Club
// 42" passes, "Club n.42" does not because of the dot.
bool nom_club_valide(std::string_view nom_club) {
  const std::string nom = trim(nom_club);
  if (nom.empty()) return false;
  for (std::size_t i = 0; i < nom.size();) {
    if (!caractere_nom_club(lire_point_de_code(nom, i))) return false;
  }
  return true;
}

std::vector<std::string> lire_categories_fiche(const fs::path& config_db, std::optional<long long> discipline_id) {
  std::vector<std::string> categories;
  try {
    auto db = ouvrir_base_existante(config_db, Acces::Lecture);
    SQLite::Statement q(db, discipline_id ? "SELECT libelle FROM categories_maitres WHERE discipline_id = ? "
                                            "AND libelle IS NOT NULL ORDER BY libelle"
                                          : "SELECT libelle FROM categories_maitres WHERE libelle IS NOT NULL "
                                            "ORDER BY libelle");
    // Only the filtered query has a parameter; binding one in the other would throw and be taken
    // for a read failure.
    if (discipline_id) q.bind(1, static_cast<int64_t>(*discipline_id));
    while (q.executeStep()) categories.push_back(q.getColumn(0).getString());
  } catch (const std::exception& e) {
    std::cerr << "Erreur lors de la lecture de la base de donnees: " << e.what() << '\n';
    // An error halfway through would leave the first labels in the list. Returning none makes
    // creer_fiche stop, rather than write a drop-down with categories missing.
    categories.clear();
  }
  return categories;
}

bool ecrire_classeur_inscription(const fs::path& cible, const std::vector<std::string>& categories, int nb_lignes,
                                 const std::vector<std::string>& colonnes, std::string* erreur) {
  return remplacer_par_fichier_temporaire(
      cible,
      [&](const fs::path& temporaire, std::string* raison) {
        return construire_classeur(temporaire, categories, nb_lignes, colonnes, raison);
      },
      erreur);
}

std::string message_sans_categorie(std::optional<long long> discipline_id) {
  std::string texte = "Aucune catégorie n'est définie";
  if (discipline_id) texte += " pour la discipline " + std::to_string(*discipline_id);
  return texte + ".\n\nAjoutez des catégories dans le référentiel de gestion des disciplines puis réessayez.";
}

// Members are initialised in the order the class declares them, so chemin_app_racine must stay
// declared before dossier_sortie, which is built from it. A given root moves the output folder
// only; the configuration database keeps its own path. A folder that cannot be created is merely
// logged here, because creer_fiche tries again and reports it.
CreerFicheInscription::CreerFicheInscription(std::optional<fs::path> racine)
    : chemin_app_racine(racine ? *racine : get_app_data_dir()),
      chemin_db(get_config_db_path()),
      dossier_sortie(chemin_app_racine / depuis_utf8(NOM_DOSSIER_FICHES)) {
  std::string erreur;
  if (!creer_dossier(dossier_sortie, &erreur)) std::cerr << "⚠️ " << erreur << '\n';
}

// The competition's file name without extension comes first, the discipline's name only when that
// is blank: "Open.db" gives "Fiche inscription - Open.xlsx". The club plays no part in it, so a
// second creation for the same competition replaces the first file. The extension is added after
// the clean-up.
fs::path CreerFicheInscription::chemin_fiche(const std::optional<fs::path>& db_competition_path,
                                             std::optional<long long> discipline_id) const {
  std::string nom = db_competition_path ? trim(vers_utf8(db_competition_path->stem())) : std::string();
  if (nom.empty()) nom = nom_discipline(chemin_db, discipline_id).value_or("");
  return dossier_sortie / depuis_utf8(_sanitize_filename("Fiche inscription - " + nom) + ".xlsx");
}

FicheInscription CreerFicheInscription::creer_fiche(const std::string& nom_club,
                                                    const std::optional<fs::path>& db_competition_path,
                                                    std::optional<long long> discipline_id) {
  FicheInscription fiche;
  if (!nom_club_valide(nom_club)) {
    std::cout << "⛔ Nom de club invalide: '" << nom_club << "'\n";
    fiche.issue = FicheInscription::Issue::NomClubInvalide;
    return fiche;
  }
  // A discipline given by the caller wins over the competition's own. If neither is known the id
  // stays empty and lire_categories_fiche offers the categories of all disciplines.
  if (!discipline_id && db_competition_path) {
    const auto identite = lire_identite_competition(*db_competition_path);
    if (identite) discipline_id = identite->discipline_id;
  }
  const auto categories = lire_categories_fiche(chemin_db, discipline_id);
  if (categories.empty()) {
    // This outcome alone sets derniere_erreur; the others are told through `issue`.
    derniere_erreur = ERREUR_SANS_CATEGORIES;
    fiche.issue = FicheInscription::Issue::SansCategorie;
    fiche.message = message_sans_categorie(discipline_id);
    return fiche;
  }
  const fs::path chemin = chemin_fiche(db_competition_path, discipline_id);
  std::string erreur;
  // The folder is created again because it may have gone since construction. The save is tried
  // only if it exists, so `erreur` holds the reason of whichever step failed.
  if (!creer_dossier(dossier_sortie, &erreur) ||
      !ecrire_classeur_inscription(chemin, categories, nb_lignes, colonnes, &erreur)) {
    std::cout << "❌ Erreur lors de la sauvegarde du fichier: " << erreur << '\n';
    fiche.issue = FicheInscription::Issue::EchecSauvegarde;
    fiche.message = erreur;
    return fiche;
  }
  std::cout << "✅ Fiche d'inscription créée pour le club '" << trim(nom_club) << "' : " << vers_utf8(chemin) << " ("
            << categories.size() << " catégories)\n";
  // `issue` already has the value Creee by default, so a success only adds the path.
  fiche.chemin_fichier = chemin;
  return fiche;
}

}  // namespace korvalis
