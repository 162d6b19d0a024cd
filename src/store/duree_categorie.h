#pragma once
// How long a category takes: every fight of its single-elimination bracket (pools included),
// each fight its rounds and rests plus the change-over to the next fight.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvalis {

struct ReglesCombat {
  int rounds = 0;
  int duree_round = 0;  // seconds
  int repos = 0;        // seconds after each round
  bool operator==(const ReglesCombat&) const = default;
};

// The rules a caller uses when the category has no row (or the read fails).
inline constexpr ReglesCombat REGLES_DEFAUT_DISPATCH{2, 180, 60};  // dispatch, board and bracket PDF
inline constexpr ReglesCombat REGLES_DEFAUT_STATISTIQUES{2, 120, 60};

inline constexpr int SECONDES_CHANGEMENT_COMBAT = 120;

// The rules of the category with exactly this label; none when absent, incomplete or unreadable.
std::optional<ReglesCombat> lire_regles_categorie(const std::filesystem::path& config_db,
                                                  const std::string& libelle);

long long secondes_par_combat(const ReglesCombat& regles);

// Seconds for a category of n validated fighters (n - 1 fights); 0 below 2 fighters.
long long secondes_categorie(const ReglesCombat& regles, int nb_combattants);

// Minutes with their fraction (statistics).
double minutes_categorie(const ReglesCombat& regles, int nb_combattants);

// Whole minutes rounded to the nearest, a half going to the even neighbour (dispatch, board, PDF).
long long minutes_categorie_arrondies(const ReglesCombat& regles, int nb_combattants);

// Looks the rules up by label and falls back on `defaut`.
ReglesCombat regles_ou_defaut(const std::filesystem::path& config_db, const std::string& libelle,
                              const ReglesCombat& defaut);

// The rules of many labels over one connection (a window listing every category opens the file
// once, not once per category). Each label gets its rules, or `defaut` when it has no row; a row
// with an empty rule, or a file that cannot be read, also gives `defaut`, with the reason in
// `erreur` so that the caller can say so.
struct ReglesLues {
  ReglesCombat regles;
  std::optional<std::string> erreur;
};
std::vector<ReglesLues> regles_ou_defaut(const std::filesystem::path& config_db,
                                         const std::vector<std::string>& libelles, const ReglesCombat& defaut);

}  // namespace korvalis
