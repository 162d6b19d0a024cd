#pragma once
// The writes of whole rows of the fights table: the dispatch's (deleting the fights, inserting the
// new ones), the draw's corners of one fight, and the board's emptying of a category before a new
// draw. Those run again and again prepare their statement once and return the rows each run
// changed, for the caller to check; all work inside the caller's transaction.
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bracket/cible_bracket.h"
#include "store/combats_bdd.h"

namespace korvalis {

// Deletes every fight; returns the rows deleted.
long long supprimer_tous_combats(SQLite::Database& db);

// The dispatch's new fights, each written whole in one "INSERT INTO combats" with the file's columns
// (pool and bracket only on a file that has them): its corners (empty for a fight whose fighters
// come from earlier fights) and its number.
struct CombatNouveau {
  const std::string& categorie;
  const std::string& niveau;
  int cage = 0;
  const std::string& slot;
  const CibleBracket& cible;
  long long numero = 0;
  std::optional<std::int64_t> id_rouge;
  std::optional<std::int64_t> id_bleu;
};

// Several rows go in one statement (a "VALUES" list per row, one statement prepared per count): the
// statement's own cost, AUTOINCREMENT's counter among it, is then paid once for them all. Returns the
// rows written.
class InsertionCombats {
 public:
  explicit InsertionCombats(SQLite::Database& db);
  bool pools() const { return colonnes_.pools; }
  int inserer(const CombatNouveau& combat) { return inserer(std::span<const CombatNouveau>(&combat, 1)); }
  int inserer(std::span<const CombatNouveau> combats);

 private:
  SQLite::Database& db_;
  ColonnesCombats colonnes_;
  std::map<std::size_t, SQLite::Statement> par_nombre_;
};

// The fights table's own indexes set aside while a whole dispatch is inserted, inside the caller's
// transaction: built once over the finished table, they cost less than kept up to date row by row.
// `retablir` builds them again from the file's own definitions; a transaction rolled back before it
// brings them back as they were.
class IndexCombatsSuspendus {
 public:
  explicit IndexCombatsSuspendus(SQLite::Database& db);
  void retablir();

 private:
  SQLite::Database& db_;
  std::vector<std::string> definitions_;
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

// Empties the corners, winner and method of every fight of the category; returns the rows changed.
long long vider_combats_categorie(SQLite::Database& db, const std::string& categorie);

}  // namespace korvalis
