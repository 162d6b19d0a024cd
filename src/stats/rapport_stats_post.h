#pragma once
// What the post-competition window shows and writes, from one statistics record: the summary
// texts, the chart data and their drawing plans, the fighter filter, the export names, the five
// CSV files and the PDF report. Qt-free; the window only paints and asks.
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stats/stats_post_competition.h"

namespace korvalis {

// ---- Export names ----

// The longest base name of an export, in bytes (the time stamp and suffix come on top).
inline constexpr std::size_t LONGUEUR_MAX_BASE_EXPORT = 100;

// The name trimmed (the fallback when empty); each run of \ / : * ? " < > | becomes one "_", each
// run of white space one space, control characters go; cut to LONGUEUR_MAX_BASE_EXPORT bytes on
// a character boundary, trimmed again; the fallback when nothing is left.
std::string _sanitize_filename(std::string_view nom, std::string_view fallback = "competition");

// The folder holding the competition database, absolute.
std::filesystem::path _competition_dir(const std::filesystem::path& db_path);
// "Stats" in that folder.
std::filesystem::path _stats_dir(const std::filesystem::path& db_path);
// Creates the "Stats" folder when missing; false, with the reason, when it cannot be made.
bool _ensure_stats_dir(const std::filesystem::path& db_path, std::string* erreur = nullptr);
// The competition name, else the database file name without its extension, cleaned.
std::string _export_basename(const std::string& nom_competition, const std::filesystem::path& db_path);

// "%Y%m%d_%H%M%S", the stamp every file of one export shares.
std::string horodatage_export(const std::tm& moment);
// "%d/%m/%Y %H:%M:%S", the "Généré le" of the report.
std::string date_generation(const std::tm& moment);

// ---- Texts of the "Résumé" and "Tournoi" tabs ----

std::string texte_resume(const StatsPostCompetition& s);
std::string texte_tournoi(const StatsPostCompetition& s);

// ---- CSV ----

struct TableCsv {
  std::string nom;  // "resume", "clubs", "categories", "methodes", "combattants"
  std::vector<std::vector<std::string>> lignes;  // the header first
};

// The five tables in the order they are written and listed; a typed text that a spreadsheet would
// take for a formula carries a leading apostrophe (champ_sans_formule).
std::vector<TableCsv> tables_csv(const StatsPostCompetition& s);

// Writes "{base}_{table}_{horodatage}.csv" for the five tables in `dossier` (";", UTF-8 with a
// byte-order mark, CRLF), each through a temporary file renamed into place. Returns the file names
// in order. On a failure the files this export already wrote are removed (the earlier ones of the
// same names, if any, are left as they were) and std::runtime_error is thrown with the reason.
std::vector<std::string> ecrire_exports_csv(const StatsPostCompetition& s, const std::filesystem::path& dossier,
                                            const std::string& base, const std::string& horodatage);
// The same for any set of tables: "{base}_{table}_{horodatage}.csv" each, written and undone alike.
std::vector<std::string> ecrire_tables_csv(const std::vector<TableCsv>& tables, const std::filesystem::path& dossier,
                                           const std::string& base, const std::string& horodatage);

// ---- PDF ----

struct EntetePdfStats {
  std::string titre;        // the competition name, else the base name
  std::string base;         // the database path as shown
  std::string genere_le;    // date_generation()
};

// The report on A4 portrait pages, saved through a temporary file; false with the reason when
// anything failed, the earlier file of that name then left as it was.
bool ecrire_rapport_pdf(const StatsPostCompetition& s, const EntetePdfStats& entete,
                        const std::filesystem::path& chemin, std::string* erreur = nullptr);

// ---- Charts ----

using ItemGraphique = std::pair<std::string, double>;

// Slice colours, in rank order, repeated after the twelfth.
inline constexpr const char* PALETTE_GRAPHIQUES[] = {"#0984e3", "#6c5ce7", "#00b894", "#fdcb6e",
                                                    "#e17055", "#d63031", "#74b9ff", "#55efc4",
                                                    "#ffeaa7", "#fab1a0", "#636e72", "#a29bfe"};
const char* couleur_de_rang(std::size_t rang);

// The data of the eight charts, from the record (items of positive value only).
struct DonneesGraphiques {
  std::vector<ItemGraphique> categories;         // fighters per category
  std::vector<ItemGraphique> methodes;           // decided fights per method
  std::vector<ItemGraphique> clubs_combattants;  // fighters per club
  std::vector<ItemGraphique> clubs_victoires;    // wins per club; empty without participants
};
DonneesGraphiques donnees_graphiques(const StatsPostCompetition& s);

// A value as the charts write it: whole numbers without decimals.
std::string valeur_graphique(double v);

inline constexpr int MARGE_BARRES = 40;
inline constexpr int HAUT_PREMIERE_BARRE = 50;
inline constexpr int HAUTEUR_BARRE = 18;
inline constexpr int ECART_BARRES = 8;

struct Barre {
  std::string libelle;
  std::string valeur;
  int y = 0;        // top
  int largeur = 0;  // from x = MARGE_BARRES, never negative
};
// The bars that fit a w × h area: the ten first items by value, as many as the height allows.
std::vector<Barre> plan_barres(const std::vector<ItemGraphique>& items, int w, int h);

inline constexpr int MARGE_CAMEMBERT = 30;

struct PartCamembert {
  std::string couleur;
  double debut = 0;    // degrees, counter-clockwise from three o'clock
  double etendue = 0;  // degrees, negative: slices run clockwise
  std::string legende;  // "{label} : {val} ({pct})"
  int legende_y = 0;    // top of the legend square; -1 when the legend has no room for it
};
struct PlanCamembert {
  int cx = 0, cy = 0, rayon = 0;
  int legende_x = 0;
  std::vector<PartCamembert> parts;  // empty: "Aucune donnée."
};
// The ten largest slices and "Autres" for the rest, in a w × h area.
PlanCamembert plan_camembert(const std::vector<ItemGraphique>& items, int w, int h, std::size_t top_n = 10);

// ---- Tables ----

// Sorting value of a cell: the number a count or a rate ("66.7%", "50.0% (3/6)") begins with, so that
// "100.0%" comes after "66.7%"; an empty or non-numeric cell sorts below every number.
double valeur_de_tri(std::string_view cellule);

// Column widths of a table that fills `disponible` pixels: stretchable columns share what the fixed
// ones leave in proportion to their nominal widths, never below their minimum (the table then scrolls).
struct ColonneTable {
  int nominale = 0;
  int minimum = 0;
  bool fixe = false;
};
std::vector<int> largeurs_colonnes_stats(const std::vector<ColonneTable>& colonnes, int disponible);

// ---- Fighter filter ----

// The fighters' search keys (name, club and category joined by spaces, case-folded), made once so that
// each refill only compares.
class FiltreCombattants {
 public:
  FiltreCombattants() = default;
  explicit FiltreCombattants(const std::vector<LigneCombattantResultats>& lignes);
  // Indexes of the rows holding the query (trimmed, case-folded), in stored order; all of them
  // for a blank query.
  std::vector<std::size_t> filtrer(std::string_view requete) const;

 private:
  std::vector<std::string> cles_;
};

}  // namespace korvalis
