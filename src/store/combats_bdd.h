#pragma once
// The one owner of the fights table (`combats`), with combats_lus.h (its reads) and
// combats_ecrits.h (the dispatch's and the board's bulk writes): the column names a file really
// has, and the operations the features run on it, on a connection the caller has opened inside its
// transaction. Column names in SQL text only ever come from the fixed candidates of ColonnesCombats,
// never from data; values always go through bound parameters.
//
// The board's writes see the rows of one bracket of a category through BracketCategorie: the
// condition that keeps the rows of one level (any level beginning with F standing for the final),
// the corners each slot holds, and counted updates. Qualification and undo share these, so that
// both find exactly the same rows.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bracket/cible_bracket.h"

namespace korvalis {

// The column names the fights table really has: old files spell some of them without underscore,
// and only files with both `pool` and `bracket` can hold pools.
struct ColonnesCombats {
  std::string id_rouge = "id_rouge";
  std::string id_bleu = "id_bleu";
  std::string num_combat = "num_combat";
  bool pools = true;
};

ColonnesCombats colonnes_combats_depuis(const std::set<std::string>& noms);
ColonnesCombats lire_colonnes_combats(SQLite::Database& db);
std::optional<ColonnesCombats> lire_colonnes_combats(const std::filesystem::path& db_path);

// The row condition that keeps one bracket, to append to a WHERE clause, and its bound values.
// Empty (nothing to bind) on a file that cannot hold pools.
struct FiltrePoolBracket {
  std::string sql;  // "" or " AND <p>bracket = ? AND <p>pool = ?"
  std::optional<CibleBracket> valeurs;
  // Binds the values from parameter `index` on; returns the next free index.
  int lier(SQLite::Statement& requete, int index) const;
};

FiltrePoolBracket filtre_pool_bracket(const ColonnesCombats& colonnes, const CibleBracket& cible,
                                      std::string_view prefixe_table = "");

// Whether the file's fights table can hold pools.
bool combats_avec_pools(SQLite::Database& db);

// A value bound into a statement: NULL, a whole number or a text.
using ValeurSql = std::variant<std::monostate, long long, std::string>;

// A WHERE clause and the values of its parameters, in order.
struct ConditionSql {
  std::string sql;
  std::vector<ValeurSql> valeurs;
};

// One bracket of one category on a file whose fights table has `colonnes`. On a file without pool
// columns the bracket is the whole category, whatever `cible` says.
struct BracketCategorie {
  ColonnesCombats colonnes;
  std::string categorie;
  CibleBracket cible;

  // The bracket on the file `db` is open on, its column names read there.
  static BracketCategorie sur(SQLite::Database& db, const std::string& categorie, const CibleBracket& cible);

  // The rows of the bracket with that level; a final level ("F", "F1", "f"…) keeps every row of
  // the bracket whose level begins with F.
  ConditionSql niveau(std::string_view niveau) const;
  // The same bracket of the same category on the interpool final.
  BracketCategorie interpool() const { return {colonnes, categorie, CibleBracket::interpool()}; }
};

// The value one column of a fight holds (NULL, a whole number or a text); none when no fight has
// that rowid. `colonne` is one of the fixed candidates.
std::optional<ValeurSql> lire_valeur_combat(SQLite::Database& db, long long rowid, const std::string& colonne);

// Runs "UPDATE combats SET <affectation> WHERE <condition>" with the values of the assignment
// first; returns the rows changed.
int mettre_a_jour(SQLite::Database& db, const std::string& affectation, const std::vector<ValeurSql>& valeurs,
                  const ConditionSql& condition);

// "SELECT <colonnes> FROM combats WHERE <condition> ORDER BY rowid", bound and ready to step.
SQLite::Statement selectionner(SQLite::Database& db, const std::string& colonnes, const ConditionSql& condition);

// The first row of the condition's values of one column; none when there is no row or it is NULL.
std::optional<long long> premier_entier(SQLite::Database& db, const std::string& colonne, const ConditionSql& condition);
std::optional<std::string> premier_texte(SQLite::Database& db, const std::string& colonne, const ConditionSql& condition);

// The fighter each slot of a bracket holds, read as the board's progression reads it: from each
// fight's level and corners (a later fight replacing an earlier one), "VAINQUEUR" holding the
// final's winner; ids that name no registered fighter are left out.
class CoinsBracket {
 public:
  CoinsBracket(SQLite::Database& db, const BracketCategorie& bracket);
  std::optional<long long> occupant(const std::string& slot) const;

 private:
  std::map<std::string, long long> slots_;
};

// Whether the bracket has a fight of that level (any level beginning with F for the final).
bool niveau_existe(SQLite::Database& db, const BracketCategorie& b, const std::string& niveau);
// Creates the fight of that level (upper case, a final written "F"), empty, in the bracket when the file lacks it (only on a file with
// pool columns): cage 0, fight number 0, its red slot code. Returns the rows inserted.
int _upsert_combat_si_absent(SQLite::Database& db, const BracketCategorie& b, const std::string& niveau);

}  // namespace korvalis
