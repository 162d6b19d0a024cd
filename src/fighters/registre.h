#pragma once
// The fighter register without its window: reading and writing the fighters of a competition, the
// categories of its discipline, the status of a row, the eleven displayed values, the filter, the
// sort and the column widths. The window (ui_combattants) only shows what this computes.
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "widgets/message.h"

namespace korvalis {

// ---------------------------------------------------------------------------------------------
// Categories of the competition's discipline

inline constexpr const char* MSG_DISCIPLINE_NON_DEFINIE = "Discipline non définie pour cette compétition";
inline constexpr const char* MSG_CONFIG_INTROUVABLE = "Config introuvable : config_globale.db";
inline constexpr const char* MSG_AUCUNE_CATEGORIE = "Aucune catégorie pour cette discipline";
inline constexpr const char* MSG_ERREUR_LECTURE_CATEGORIES = "Erreur lecture catégories : ";

// What the category reader found. The window and the cards work from the state, not from the
// wording of the message, so a real category label can never be mistaken for a message.
struct CategoriesDiscipline {
  enum class Etat { Libelles, DisciplineNonDefinie, ConfigIntrouvable, AucuneCategorie, ErreurLecture };
  Etat etat = Etat::DisciplineNonDefinie;
  std::vector<std::string> libelles;  // labels by ascending label (Etat::Libelles only)
  std::string erreur;                 // the read error (Etat::ErreurLecture only)

  bool a_des_libelles() const { return etat == Etat::Libelles; }
  // The list as the choice boxes show it: the labels, or the single message entry.
  std::vector<std::string> entrees() const;
};

// Labels of the competition's discipline, read from the configuration database at `config_db`
// (opened read-only). The competition's discipline is the first identity row's `discipline_id`.
CategoriesDiscipline lire_categories_discipline(const std::filesystem::path& db_path,
                                                const std::filesystem::path& config_db);
// The same with the user's configuration database in the application-data folder (never copied
// from the seed here: a missing file is reported as such).
CategoriesDiscipline lire_categories_discipline(const std::filesystem::path& db_path);

// The labels, or a list holding the one message entry.
std::vector<std::string> _charger_categories_maitres_pour_competition(const std::filesystem::path& db_path);

// The comparison form of a category: name normalisation, then full case folding.
std::string cle_categorie(std::string_view categorie);

// The official set: none when the check is off (no discipline, no configuration, read error); an
// empty set when the discipline has no category, so that every category is unknown.
using CategoriesOfficielles = std::optional<std::unordered_set<std::string>>;
CategoriesOfficielles categories_officielles(const CategoriesDiscipline& categories);

// Known when the check is off, or when the normalised, folded label is in the set; with the check
// on an empty category is unknown.
bool categorie_connue(const CategoriesOfficielles& officielles, std::string_view categorie);

// ---------------------------------------------------------------------------------------------
// Fighter rows

struct LigneCombattant {
  long long rowid = 0;
  std::string nom;
  std::string prenom;
  std::string categorie;
  std::string licence;
  std::string club;
  std::string poids_reel;    // as shown: empty when absent, a number the French way (72,5), text as stored
  bool poids_nul = false;    // the stored weight is the number 0 (the prompt then starts empty)
  bool dossier_valide = false;  // the stored flag equals 1
  bool poids_valide = false;
  std::string observations;
  int tete_de_serie = 0;  // 1 to 4; 0 for none (a file made before seeds has none)
};

// Every fighter in table order. Throws (SQLite::Exception, std::exception) when the file cannot be
// read: the window keeps what it showed and reports the error.
std::vector<LigneCombattant> lire_combattants(const std::filesystem::path& db_path);
// One fighter read the same way; none when it no longer exists. Throws likewise.
std::optional<LigneCombattant> lire_combattant(const std::filesystem::path& db_path, long long rowid);

// A stored value as the register prints it: integers as digits, reals as Python prints a float
// (72.0, 72.5), text as it is, NULL as empty.
std::string texte_poids(double valeur);

// ---------------------------------------------------------------------------------------------
// Status and displayed values

enum class Statut { Valide, Partiel, Invalide };

Statut statut_de(bool dossier_valide, bool poids_valide);
inline Statut statut_de(const LigneCombattant& c) { return statut_de(c.dossier_valide, c.poids_valide); }
const char* texte_statut(Statut s);    // "Validé", "PARTIEL", "INVALIDE"
const char* couleur_statut(Statut s);  // "#c3e6cb", "#f9ffa0", "#ef9a9a"

inline constexpr const char* MARQUE_OUI = "✅";
inline constexpr const char* MARQUE_NON = "❌";
inline constexpr const char* PREFIXE_CATEGORIE_INCONNUE = "⚠ ";

enum Colonne : int {
  COL_ID, COL_NOM, COL_PRENOM, COL_CAT, COL_LICENCE, COL_CLUB, COL_POIDS, COL_DOSSIER, COL_PESEE,
  COL_OBS, COL_STATUT
};
inline constexpr int NB_COLONNES = 11;

enum class Alignement { Gauche, Centre };

struct DefinitionColonne {
  const char* cle;
  const char* entete;
  Alignement alignement;
  bool flexible;
  int largeur;  // fixed width, or minimum width of a flexible column
  double poids; // share of the remaining width (flexible columns only)
};

inline constexpr std::array<DefinitionColonne, NB_COLONNES> COLONNES_REGISTRE{{
    {"ID", "ID ↕", Alignement::Centre, false, 50, 0.0},
    {"Nom", "Nom ↕", Alignement::Gauche, true, 160, 2.0},
    {"Prénom", "Prénom ↕", Alignement::Gauche, true, 160, 2.0},
    {"Cat", "Catégorie ↕", Alignement::Gauche, true, 240, 2.2},
    {"Licence", "Licence ↕", Alignement::Centre, false, 110, 0.0},
    {"Club", "Club ↕", Alignement::Gauche, true, 180, 2.0},
    {"Poids R", "Poids réel ↕", Alignement::Centre, false, 90, 0.0},
    {"Dos.", "Dossier ↕", Alignement::Centre, false, 70, 0.0},
    {"Pes.", "Pesée ↕", Alignement::Centre, false, 70, 0.0},
    {"Obs", "Observations ↕", Alignement::Gauche, true, 220, 3.0},
    {"Statut", "Statut ↕", Alignement::Centre, false, 110, 0.0},
}};

// The seed column comes after the eleven above, in the table model: the widths of those eleven are
// laid out in what the table leaves once the seed's fixed width is taken, and the window shows the
// column after Pesée. Its value is LigneAffichee::tete_de_serie.
inline constexpr int COL_TDS = NB_COLONNES;
inline constexpr int NB_COLONNES_TABLE = NB_COLONNES + 1;
inline constexpr int POSITION_AFFICHEE_TDS = COL_PESEE + 1;
inline constexpr DefinitionColonne COLONNE_TDS{"TdS", "TdS ↕", Alignement::Centre, false, 56, 0.0};
inline constexpr const char* INFOBULLE_TDS = "Tête de série dans la catégorie (1 à 4, vide = aucune) : double-clic ou "
                                             "Entrée pour modifier.";
// The definition of a column of the table model, the seed's included.
const DefinitionColonne& definition_colonne(int colonne);

// The columns whose cells answer a double click (and show the hand pointer).
bool colonne_active(int colonne);

// One fighter as the table shows it, with what the filter needs worked out once per load.
struct LigneAffichee {
  std::size_t index = 0;  // position in tous_les_combattants
  long long rowid = 0;
  Statut statut = Statut::Invalide;
  bool categorie_connue = true;
  std::string club_normalise;
  std::string categorie_normalisee;
  std::array<std::string, NB_COLONNES> valeurs;
  std::array<std::string, NB_COLONNES> valeurs_minuscules;  // search and sort keys
  std::string tete_de_serie;  // the seed column's text: "1" to "4", or ""
  // The text of a column of the table model, the seed's included.
  const std::string& valeur(int colonne) const;
};

LigneAffichee ligne_affichee(const LigneCombattant& c, std::size_t index, const CategoriesOfficielles& officielles);

// ---------------------------------------------------------------------------------------------
// Filters, counters, sorting

inline constexpr const char* FILTRE_TOUS_CLUBS = "Tous";
inline constexpr const char* FILTRE_TOUTES_CATEGORIES = "Toutes";

struct Filtres {
  std::string recherche;  // as typed: lower-cased, not trimmed
  std::string club = FILTRE_TOUS_CLUBS;
  std::string categorie = FILTRE_TOUTES_CATEGORIES;
  bool invalides_seulement = false;
};

// The filter predicate. `recherche_minuscule` is the search text already lower-cased (done once
// per keystroke, not once per row).
bool ligne_retenue(const LigneAffichee& ligne, const Filtres& filtres, std::string_view recherche_minuscule);

struct Compteurs {
  int affiches = 0;
  int valides = 0;
  int partiels = 0;
  int incomplets = 0;
  bool operator==(const Compteurs&) const = default;
};

std::string texte_compteur_affiches(int n);    // " Affichés: {n} "
std::string texte_compteur_valides(int n);     // " ✅ Validés: {n} "
std::string texte_compteur_partiels(int n);    // " ⚠️ Partiels: {n} "
std::string texte_compteur_incomplets(int n);  // " ❌ Incomplets: {n} "

// The ID column sorts by number (text that is not a number counts as 0).
double cle_numerique(std::string_view texte);

// The one-per-fighter rows of a load, the filter choices and the operations over them.
class RegistreCombattants {
 public:
  RegistreCombattants() = default;
  RegistreCombattants(std::vector<LigneCombattant> combattants, CategoriesDiscipline categories);

  // Reads fighters and categories. On error the previous content stays and the error is returned.
  std::optional<std::string> charger(const std::filesystem::path& db_path);
  std::optional<std::string> charger(const std::filesystem::path& db_path, const std::filesystem::path& config_db);

  const std::vector<LigneCombattant>& tous_les_combattants() const { return combattants_; }
  const CategoriesOfficielles& cats_officielles() const { return officielles_; }
  const CategoriesDiscipline& categories() const { return categories_; }
  const std::vector<LigneAffichee>& lignes() const { return lignes_; }

  // "Tous" then the distinct normalised non-empty clubs, in ascending character order;
  // "Toutes" then the distinct normalised non-empty categories likewise.
  std::vector<std::string> choix_clubs() const;
  std::vector<std::string> choix_categories() const;

  // After a write to one fighter: reads that fighter back from the database and rebuilds its row
  // in place, the others staying as they are. Its position in lignes(), or none when the fighter
  // is no longer in the file or was not loaded (the caller then loads everything again). Throws on
  // a database error, leaving the register as it was.
  std::optional<std::size_t> relire_combattant(const std::filesystem::path& db_path, long long rowid);

  // Positions in lignes() of the rows kept, in table order.
  std::vector<std::size_t> filtrer(const Filtres& filtres) const;
  bool retenue(std::size_t position, const Filtres& filtres) const;
  Compteurs compter(const std::vector<std::size_t>& affichees) const;

  // Reorders displayed rows by one column's displayed text (the weight by its value, fighters not
  // weighed yet last); equal keys keep their order.
  void trier(std::vector<std::size_t>& affichees, int colonne, bool descendant) const;

  // Fighters whose non-empty category is unknown (0 when the check is off).
  int _compter_categories_invalides() const;

 private:
  void construire();
  void trier_poids(std::vector<std::size_t>& affichees, bool descendant) const;

  std::vector<LigneCombattant> combattants_;
  CategoriesDiscipline categories_;
  CategoriesOfficielles officielles_;
  std::vector<LigneAffichee> lignes_;
};

// ---------------------------------------------------------------------------------------------
// Validation of everybody

struct ActionGlobale {
  const char* texte;  // "VALIDER" or "INVALIDER"
  int valeur;         // 1 or 0
};

// INVALIDER when every loaded fighter has both flags set (an empty register included), else VALIDER.
ActionGlobale action_validation_globale(const std::vector<LigneCombattant>& combattants);
std::string question_validation_globale(const ActionGlobale& action);

// Both flags of every fighter in one statement. The error text on failure (rolled back).
std::optional<std::string> _set_validation_tous(const std::filesystem::path& db_path, int valeur);

// ---------------------------------------------------------------------------------------------
// Writes of one fighter. Each is one transaction; they throw on a database error (nothing written),
// the window reports it.

enum class ChampValidation { Dossier, Poids };

// 0 when the flag is set (equals 1), otherwise 1. False when the fighter no longer exists.
bool basculer_statut(const std::filesystem::path& db_path, long long rowid, ChampValidation champ);

// The seed of one fighter, 1 to 4 or 0 for none, in one transaction: the fights table read, the
// fighter's category read, the other holder looked for and the one row written together. None when
// it is written; otherwise what the user is told, nothing written: the dispatch is validated (the
// register's lock, in the same words as the menu's), the fighter is gone, or another fighter of the
// category holds that number. Throws on a database error.
std::optional<Message> enregistrer_tete_de_serie(const std::filesystem::path& db_path, long long rowid, int numero);

inline constexpr const char* TEXTE_INTROUVABLE = "Combattant introuvable (il a peut-être été supprimé).";
inline constexpr const char* TITRE_TETE_DE_SERIE = "Tête de série";
inline constexpr const char* TITRE_DISPATCH_VALIDE = "Dispatch validé";
inline constexpr const char* TEXTE_DISPATCH_VALIDE =
    "Le dispatch est validé : la gestion des combattants est verrouillée.\nAnnulez le dispatch pour réactiver l'accès.";

// The weight as stored: a number, or none for an empty entry (stored as empty text). False when
// the fighter no longer exists.
bool enregistrer_poids(const std::filesystem::path& db_path, long long rowid, std::optional<double> poids);

// The note exactly as typed. False when the fighter no longer exists.
bool enregistrer_observations(const std::filesystem::path& db_path, long long rowid, const std::string& texte);

// ---------------------------------------------------------------------------------------------
// Layout

// Widths of the eleven columns for a table container `largeur` pixels wide; none when the width is
// 1 or less (the table is not laid out yet).
std::optional<std::array<int, NB_COLONNES>> largeurs_colonnes(int largeur, bool avec_defilement = true);

// The widths above squeezed into the table's real viewport when they do not fit: the flexible
// columns give up what they have above their minimum, in proportion, then, where even the
// minimums do not fit (a 1366-pixel screen), part of their minimums down to
// PLANCHER_FLEXIBLE_POURCENT of them, so that the table needs no horizontal scrolling while it can
// be avoided. Widths that fit are returned unchanged; fixed columns never change.
inline constexpr int PLANCHER_FLEXIBLE_POURCENT = 60;
std::array<int, NB_COLONNES> ajuster_largeurs(std::array<int, NB_COLONNES> largeurs, int largeur_visible);

// Where the observation tip goes: 20 px right of and below the pointer, pulled back inside the
// screen's right edge.
struct Position {
  int x = 0;
  int y = 0;
  bool operator==(const Position&) const = default;
};
Position position_infobulle(int pointeur_x, int pointeur_y, int largeur_infobulle, int largeur_ecran);

// The initial text of the weight prompt: empty when there is no weight or it is 0.
std::string valeur_initiale_poids(const LigneCombattant& c);

// What the weight prompt accepts, trimmed: nothing (no weight), or a number of kilograms from
// POIDS_MIN_KG to POIDS_MAX_KG in plain digits with a decimal point or the French decimal comma
// ("72,5" and "72.5" are both 72.5). Anything else (letters, a sign, two separators, an exponent, a
// weight no fighter has, such as 6600 typed for 66,00) is refused.
inline constexpr double POIDS_MIN_KG = 20.0;
inline constexpr double POIDS_MAX_KG = 250.0;
struct SaisiePoids {
  enum class Etat { Vide, Nombre, Invalide };
  Etat etat = Etat::Invalide;
  double valeur = 0.0;  // Etat::Nombre only
  bool operator==(const SaisiePoids&) const = default;
};
SaisiePoids lire_saisie_poids(std::string_view texte);

inline constexpr const char* TITRE_POIDS_INVALIDE = "Saisie invalide";
inline constexpr const char* TEXTE_POIDS_INVALIDE = "Poids invalide : saisissez un poids entre 20 et 250 kg (ex. 72,5).";

// A weight written the French way with the digits it needs: 72,5; 118,75; 72.
std::string poids_francais(double kg);
// A shown weight as a number ("72,5", "72.5"); none for an empty or other text.
std::optional<double> cle_poids(std::string_view texte);

// The upper limit a category label carries: "-70 kg", "-70kg", "Senior H - 52,5 KG". None for an
// open category ("+93kg") or a label without a weight.
std::optional<double> limite_poids_categorie(std::string_view libelle);

// The warning shown once a weight above its category's limit is stored (the weight may be right and
// the category wrong: it is not refused). None when the weight fits or the label has no limit.
std::optional<Message> avertissement_poids_categorie(double kg, const std::string& categorie);

inline constexpr const char* ASTUCE_REGISTRE =
    "Astuce : Dans la ligne d'un combattant, double-clic sur Catégorie, Poids réel, Dossier, Pesée ou "
    "Observations pour modifier.";

std::string titre_registre(const std::string& nom_competition);

}  // namespace korvalis
