#pragma once
// The one owner of the fights table (`combats`): the column names a file really has, and the
// operations the features run on it, on a connection the caller has opened inside its transaction.
// Column names in SQL text only ever come from the fixed candidates of ColonnesCombats, never from
// data; values always go through bound parameters.
//
// The board's writes see the rows of one bracket of a category through BracketCategorie: the
// condition that keeps the rows of one level (any level beginning with F standing for the final),
// the corners each slot holds, and counted updates. Qualification and undo share these, so that
// both find exactly the same rows.
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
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

// A fighter that a fight names in a corner or as its winner.
struct CombattantJoint {
  long long id = 0;
  std::string nom;
  std::string prenom;
  std::string club;
};

// One fight with the fighters its corners and winner name (none where the id is empty or names no
// registered fighter).
struct CombatJoint {
  std::string slot;
  std::string niveau;
  std::optional<long long> numero;     // a whole number as old files may hold it (entier_ou_rien)
  std::optional<long long> numero_lu;  // SQLite's own integer reading, none only for NULL: the board's
  std::optional<long long> cage;       // as entier_ou_rien reads it
  std::optional<CombattantJoint> rouge;
  std::optional<CombattantJoint> bleu;
  std::optional<CombattantJoint> vainqueur;
};

// The one join of fights with both fighters and the winner: the category's fights in storage order,
// one bracket and pool of them when `cible` is given on a file that can hold pools. Reads the
// column names on `db`; throws on a database error.
std::vector<CombatJoint> lire_combats_joints(SQLite::Database& db, const std::string& categorie,
                                             const std::optional<CibleBracket>& cible);

// Every fight as the live pages read it, in storage order: the level and method as written, a
// missing number or cage as 0, a missing pool column as the one pool.
struct CombatLu {
  long long id = 0;
  std::string categorie;
  std::string niveau;
  CibleBracket cible;
  long long numero = 0;
  std::optional<long long> rouge;
  std::optional<long long> bleu;
  std::optional<long long> vainqueur;
  std::string methode;
  int cage = 0;
};
std::vector<CombatLu> lire_tous_combats(SQLite::Database& db);

// The number of fights.
long long nombre_combats(SQLite::Database& db);

// Whether any fight is decided (a winner stored as empty text counts as none).
bool combat_decide_existe(SQLite::Database& db);

// Each (category, cage) pair of the fights with a cage above 0, by cage then category, with its
// smallest fight number in the finals phase and overall (0 never counts as a number).
struct PlacementCombats {
  std::string categorie;
  int cage = 0;
  std::optional<long long> premier_final;
  std::optional<long long> premier_combat;
};
std::vector<PlacementCombats> lire_placements_combats(SQLite::Database& db);

// The numbered fights that have a cage, in fighting order: by cage, number, then rowid.
struct CombatNumerote {
  long long rowid = 0;
  int cage = 0;
  std::string categorie;
  std::optional<long long> vainqueur;
};
std::vector<CombatNumerote> lire_combats_numerotes(SQLite::Database& db);

// The highest pool written for the category's pool brackets; none on a file without pool columns,
// or when nothing is written.
std::optional<long long> pool_max_ecrit(SQLite::Database& db, const std::string& categorie);

// The dispatch's writes, each on one statement prepared once and run row by row; each run returns
// the rows it changed, for the caller to check.
// Deletes every fight; returns the rows deleted.
long long supprimer_tous_combats(SQLite::Database& db);

// Whether the file's fights table can hold pools.
bool combats_avec_pools(SQLite::Database& db);

// New fights with empty corners and number 0: "INSERT INTO combats" with the file's columns (pool
// and bracket only on a file that has them).
class InsertionCombats {
 public:
  explicit InsertionCombats(SQLite::Database& db);
  int inserer(const std::string& categorie, const std::string& niveau, int cage, const std::string& slot,
              const CibleBracket& cible);

 private:
  bool pools_;
  SQLite::Statement ins_;
};

// The drawn corners of the fight of one level in one bracket of a category (the level alone on a
// file without pool columns).
class EcritureCoins {
 public:
  explicit EcritureCoins(SQLite::Database& db);
  bool pools() const { return pools_; }
  int ecrire(const std::string& categorie, const std::string& niveau, const CibleBracket& cible,
             const std::optional<std::int64_t>& id_rouge, const std::optional<std::int64_t>& id_bleu);

 private:
  bool pools_;
  SQLite::Statement maj_;
};

// A fight as the numbering reads it: every fight that has a cage, in storage order.
struct CombatEnCage {
  std::int64_t rowid = 0;
  int cage = 0;
  std::string categorie;
  std::string niveau;
  std::optional<CibleBracket> cible;  // none on a file without pool columns
};
std::vector<CombatEnCage> lire_combats_en_cage(SQLite::Database& db);

// The fight number of one row.
class NumerotationCombats {
 public:
  explicit NumerotationCombats(SQLite::Database& db);
  int numeroter(std::int64_t rowid, long long numero);

 private:
  SQLite::Statement maj_;
};

// The board's corrections of a category.
// Whether a fight of the category has a winner (a winner stored as empty text counts as none).
bool categorie_a_un_vainqueur(SQLite::Database& db, const std::string& categorie);

// What identifies each fight of a category as written: its bracket, pool and level (bracket "" and
// pool 0 on a file without pool columns), the level as normaliser_niveau gives it.
struct CleCombat {
  std::string bracket;
  int pool = 0;
  std::string niveau;
  auto operator<=>(const CleCombat&) const = default;
};
std::vector<CleCombat> lire_cles_combats(SQLite::Database& db, const std::string& categorie);

// Empties the corners, winner and method of every fight of the category; returns the rows changed.
long long vider_combats_categorie(SQLite::Database& db, const std::string& categorie);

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
