#pragma once
// What a bracket page shows, read from the competition database (and the fight rules from the
// configuration database). Every free reading below opens its own connection and reads the fights
// table's real column names on it; a collection of pages reads through one LecturesCompetitionPdf.
// No reading fails outward: an error gives an empty result and a console line, and is never kept
// (a busy moment never blanks later pages).
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bracket/cible_bracket.h"
#include "store/combats_bdd.h"
#include "store/combats_lus.h"
#include "store/duree_categorie.h"
#include "store/gestion_bdd.h"

namespace korvalis {

// A fighter shown in a box; the id when the fighter came from the fights' corners or winner.
struct CombattantPdf {
  std::string nom;
  std::string prenom;
  std::string club;
  std::optional<std::int64_t> id;
  int tete_de_serie = 0;  // 1 to 4, 0 for none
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

// Every reading the pages of one competition need, over one connection opened on first use: the
// identity, the fights table's column names and the fight rules are read once. With
// `toute_la_competition` (a collection) the validated counts of every category and the whole fights
// table are read once too, each page taking its part; otherwise the counts and fights of each
// category or bracket asked, through the indexes. Each reading gives what its free function gives;
// one that fails is read again when next asked.
// Fights by category, each category's in storage order.
template <class Combat>
using ParCategorie = std::map<std::string, std::vector<Combat>, std::less<>>;

class LecturesCompetitionPdf {
 public:
  explicit LecturesCompetitionPdf(std::filesystem::path dbpath, std::filesystem::path dbconfig = {},
                                  bool toute_la_competition = false);

  LectureBracketPdf bracket(const std::string& cat, const std::optional<CibleBracket>& cible);
  MethodesParSlot methodes(const std::string& cat, const std::optional<CibleBracket>& cible);
  // The bracket's fights with their fighters, in storage order; throws on a database error.
  std::vector<CombatJoint> combats(const std::string& cat, const std::optional<CibleBracket>& cible);
  InfoCompetition info(const std::string& fallback_nom);
  int valides(const std::string& cat);
  int nb_pools(const std::string& cat);
  long long duree_estimee_min(const std::string& cat, int nb_valides);
  std::optional<CibleBracket> cible_de_page(const std::string& cat, const std::optional<CibleBracket>& cible);

  // The connection, opened on first use; throws when the file cannot be opened.
  SQLite::Database& connexion();

 private:
  ColonnesCombats colonnes();
  std::vector<CombatLu> combats_lus(const std::string& cat);
  std::optional<std::map<std::string, int, std::less<>>> lire_comptes(const std::string& cat);
  ReglesCombat regles(const std::string& cat);

  std::filesystem::path dbpath_;
  std::filesystem::path dbconfig_;
  bool toute_la_competition_;
  std::optional<SQLite::Database> db_;
  std::optional<ColonnesCombats> colonnes_;
  // The whole fights table by category, for a collection.
  std::optional<ParCategorie<CombatJoint>> joints_;
  std::optional<ParCategorie<CombatLu>> lus_;
  std::optional<std::optional<IdentiteCompetition>> identite_;
  std::map<std::string, int, std::less<>> comptes_;  // the categories read; absent from a full reading: 0
  bool comptes_complets_ = false;
  std::map<std::string, int, std::less<>> pools_;
  std::optional<std::filesystem::path> config_trouvee_;
  std::map<std::string, ReglesCombat, std::less<>> regles_;
  bool regles_lues_ = false;
};

}  // namespace korvalis
