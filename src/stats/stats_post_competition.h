#pragma once
// The results of a competition in figures, read from its database during or after the event:
// fights decided and by which methods, clubs, categories, each fighter's record, the category
// winners and the fighters alone in their category. Only reads.
//
// Columns are looked up by name among fixed lists of candidates, so that databases of older or
// other layouts are read too; what cannot be computed is left empty and said in a remark.
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "store/familles_methodes.h"

namespace korvalis {

// A value as SQLite stores it: NULL, an integer, a real or a text.
using ValeurLue = std::variant<std::monostate, long long, double, std::string>;

// A whole number from any stored value: an integer as is, a real without its fraction, a text
// holding a whole number (blanks around allowed); `defaut` for anything else.
long long _safe_int(const ValeurLue& valeur, long long defaut = 0);

// The value as trimmed text; `fallback` when it is NULL or blank.
std::string _clean_str(const ValeurLue& valeur, const std::string& fallback = "");

// The first candidate among the columns, compared exactly; none when no candidate is there.
std::optional<std::string> _detect_column(const std::set<std::string>& colonnes,
                                          std::span<const char* const> candidats);

using PaireColonnes = std::pair<const char*, const char*>;
// The first pair of candidates whose two columns are both there.
std::optional<std::pair<std::string, std::string>> _detect_pair(const std::set<std::string>& colonnes,
                                                                std::span<const PaireColonnes> paires);

// 100 x num / den with one decimal and "%" ("33.3%"); empty when den is 0.
std::string _format_pct(long long num, long long den);

// The family a fight's method counts under: the family the configuration stores for that label
// (compared without regard to case or runs of blanks), else the whole-word default rule
// (famille_par_defaut); "Non renseignée" when the method is blank.
std::string _normalize_method(std::string_view methode, const FamillesMethodes& familles = {});

// The items of positive value, by value descending then label in lower case, at most n of them.
std::vector<std::pair<std::string, double>> _top_n(std::vector<std::pair<std::string, double>> items,
                                                    std::size_t n);

inline constexpr const char* CLUB_NON_RENSEIGNE = "Non renseigné";
inline constexpr const char* CATEGORIE_NON_RENSEIGNEE = "Non renseignée";
inline constexpr const char* METHODE_NON_RENSEIGNEE = "Non renseignée";

struct LigneClubResultats {
  std::string club;
  int combattants = 0;
  std::optional<int> combats;  // none when no fight names its two fighters
  int victoires = 0;
  std::string taux;  // victories over fights, empty without a fight
  bool operator==(const LigneClubResultats&) const = default;
};

struct LigneCategorieResultats {
  std::string categorie;
  int combattants = 0;
  std::optional<int> combats;     // none without participants, or when the category has no fight
  std::string methode_dominante;  // "{method} ({count})", empty without a decided fight
  bool operator==(const LigneCategorieResultats&) const = default;
};

struct LigneMethode {
  std::string methode;
  int nombre = 0;
  std::string pourcentage;  // of the decided fights
  bool operator==(const LigneMethode&) const = default;
};

struct LigneCombattantResultats {
  long long id = 0;
  std::string nom;  // the display name
  std::string club;
  std::string categorie;
  int victoires = 0;
  int defaites = 0;
  std::string pourcentage;  // victories over fights, empty without a fight
};

// What the fighters' details are written from, kept with the figures that gave them.
class DetailsCombattants;

// A fighter named in a list: the winner of a category's final, or a fighter alone in a category.
struct LigneAthlete {
  std::string nom;
  std::string club;
  std::string categorie;
  bool operator==(const LigneAthlete&) const = default;
};

// The statistics record; the fields bear the names the exports use.
struct StatsPostCompetition {
  int nb_combattants = 0;
  int nb_clubs = 0;  // distinct clubs, names differing only by blanks or case counted once
  int nb_combats_total = 0;
  int nb_combats_termines = 0;
  std::string top_categorie;       // "{category} ({fighters})"
  std::string top_methode;         // "{method} ({count})"
  std::string taux_fin_prece_txt;  // "{pct} ({early}/{decided})", early = KO/TKO or submission
  std::string nb_upsets_txt;       // only when seeds are known
  std::vector<LigneClubResultats> clubs_rows;  // one per club, under its most stored spelling
  std::vector<LigneCategorieResultats> categories_rows;
  std::vector<LigneMethode> methodes_rows;
  std::vector<LigneCombattantResultats> fighters_rows;
  std::vector<LigneAthlete> vainqueurs_finales_rows;
  std::vector<LigneAthlete> athletes_uniques_rows;
  std::vector<std::string> note_limites;  // what could not be computed, in the user's words
  bool has_participants = false;          // some fight names both of its fighters

  // The several lines of the fighter at `rang` in fighters_rows: identity, record, methods, record
  // against each club. Written when asked for: a window shows one at a time, and the texts of every
  // fighter of a championship would cost as much as all the other figures together. Empty for a
  // place past the rows.
  std::string details(std::size_t rang) const;
  std::shared_ptr<const DetailsCombattants> details_;
};

// Computes the record from scratch over one read-only connection. What the remarks name is caught
// and said there; any other failure (a file that cannot be opened, the fighters that cannot be
// read) is thrown to the caller, the connection closed. The methods' families come from the
// configuration database `config_db` (none given, or unreadable: the default rule for every label).
StatsPostCompetition _compute_stats(const std::filesystem::path& db_path, const std::filesystem::path& config_db = {});

}  // namespace korvalis
