#pragma once
// What a bracket page shows, read from the competition database (and the fight rules from the
// configuration database). Every reading opens its own connection, reads the fights table's real
// column names on it (nothing is cached, so a busy moment never blanks later pages) and never fails
// outward: an error gives an empty result and a console line.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bracket/cible_bracket.h"
#include "store/duree_categorie.h"

namespace korvalis {

// A fighter shown in a box; the id when the fighter came from the fights' corners or winner.
struct CombattantPdf {
  std::string nom;
  std::string prenom;
  std::string club;
  std::optional<std::int64_t> id;
  bool operator==(const CombattantPdf&) const = default;
};

using CarteSlots = std::map<std::string, CombattantPdf, std::less<>>;

struct NumerosCombats {
  std::map<std::string, long long, std::less<>> par_slot;  // red slot code → fight number
  int cage = 0;                                              // 0 when the bracket has no cage
};

// The three maps of one bracket, from one reading of its fights. `cible` restricts every reading to
// one bracket and pool (on a file that can hold pools); none reads all the category's fights.
// Winner's slot code of each decided fight ("QB2" when the blue corner of Q2 won) → the victory
// method recorded with it; fights without a method are left out.
using MethodesParSlot = std::map<std::string, std::string, std::less<>>;

struct LectureBracketPdf {
  CarteSlots tirage;       // each fight's stored slot → the fighters placed there
  CarteSlots progression;  // each fight's level → its corners, plus the final's winner under "VAINQUEUR"
  NumerosCombats numeros;
  MethodesParSlot methodes;
};
LectureBracketPdf lire_bracket_pdf(const std::filesystem::path& dbpath, const std::string& cat,
                                const std::optional<CibleBracket>& cible = std::nullopt);

CarteSlots lire_tirage_avec_slots(const std::filesystem::path& dbpath, const std::string& cat,
                                  const std::optional<CibleBracket>& cible = std::nullopt);
CarteSlots lire_progression_bdd(const std::filesystem::path& dbpath, const std::string& cat,
                                const std::optional<CibleBracket>& cible = std::nullopt);
NumerosCombats lire_nums_par_slot(const std::filesystem::path& dbpath, const std::string& cat,
                                  const std::optional<CibleBracket>& cible = std::nullopt);

MethodesParSlot lire_methodes_par_slot(const std::filesystem::path& dbpath, const std::string& cat,
                                       const std::optional<CibleBracket>& cible = std::nullopt);

struct InfoCompetition {
  std::string nom;
  std::string date;
  std::string lieu;
};
// The identity row's values that are not blank, trimmed; `fallback_nom` and "" otherwise.
InfoCompetition lire_info_competition(const std::filesystem::path& dbpath, const std::string& fallback_nom = "");

// The category's fighters with both file and weight validated; all its fighters when that count
// fails; 0 when both fail.
int compter_combattants_valides_bdd(const std::filesystem::path& dbpath, const std::string& cat);

// The given configuration database when a file is there, else the user's.
std::filesystem::path trouver_dbconfig(const std::filesystem::path& dbconfig);

// The category's rules, or 2 rounds of 180 s with 60 s of rest.
ReglesCombat lire_parametres_categorie_cfg(const std::filesystem::path& dbconfig, const std::string& cat);

// Whole minutes for the category's validated fighters (or `nb_valides`); 0 below 2 fighters.
long long calculer_duree_estimee_min_bdd(const std::filesystem::path& dbpath, const std::string& cat,
                                         const std::filesystem::path& dbconfig,
                                         std::optional<int> nb_valides = std::nullopt);

// The number of pools stored for the category, at least 1 (1 on a file without pools or on error).
int nb_pools_effectif_bdd(const std::filesystem::path& dbpath, const std::string& cat);

// The fighters one page's bracket holds, as the board counts them: for a pool of a split category
// its size by the pool rule, for the interpool final one per pool, otherwise the whole category's
// `nb_valides`.
int effectif_du_bracket(int nb_valides, const std::optional<CibleBracket>& cible);

// The bracket a page shows, as its label and file name tell it: none for a category drawn as one
// bracket (one stored pool and one pool by the rule), which its file holds as pool 1.
std::optional<CibleBracket> cible_de_page(const std::filesystem::path& dbpath, const std::string& cat,
                                          const std::optional<CibleBracket>& cible);

}  // namespace korvalis
