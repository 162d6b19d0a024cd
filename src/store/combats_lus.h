#pragma once
// The reads of the fights table the features share: the one join of fights with both fighters and
// the winner (the board, the bracket PDFs and the corners the qualification checks), every fight as
// the live pages show it, and the counts and orders of the dispatch and the timetable. Each reads
// the file's own column names (combats_bdd.h) on the connection it is given and throws on a
// database error.
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bracket/cible_bracket.h"
#include "store/combats_bdd.h"

namespace korvalis {

// A fighter that a fight names in a corner or as its winner.
struct CombattantJoint {
  long long id = 0;
  std::string nom;
  std::string prenom;
  std::string club;
  int tete_de_serie = 0;  // 1 to 4, 0 for none (store/tete_de_serie_bdd.h)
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
  std::string categorie;
  std::optional<CibleBracket> cible;  // none on a file without pool columns
};

// The one join of fights with both fighters and the winner: the category's fights in storage order,
// one bracket and pool of them when `cible` is given on a file that can hold pools. Reads the
// column names on `db`; throws on a database error.
std::vector<CombatJoint> lire_combats_joints(SQLite::Database& db, const std::string& categorie,
                                             const std::optional<CibleBracket>& cible);
// The same with the column names already read on `db` (a reader of many brackets reads them once).
std::vector<CombatJoint> lire_combats_joints(SQLite::Database& db, const ColonnesCombats& colonnes,
                                             const std::string& categorie, const std::optional<CibleBracket>& cible);
// Every fight of the file in one reading, in storage order (a reader of every bracket).
std::vector<CombatJoint> lire_tous_combats_joints(SQLite::Database& db, const ColonnesCombats& colonnes);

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
// The category's fights only, read the same way, the column names already read on `db`.
std::vector<CombatLu> lire_combats_categorie(SQLite::Database& db, const ColonnesCombats& colonnes,
                                             const std::string& categorie);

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
std::optional<long long> pool_max_ecrit(SQLite::Database& db, const ColonnesCombats& colonnes,
                                        const std::string& categorie);

// A fight as the numbering reads it: every fight that has a cage, in storage order.
struct CombatEnCage {
  std::int64_t rowid = 0;
  int cage = 0;
  std::string categorie;
  std::string niveau;
  std::optional<CibleBracket> cible;  // none on a file without pool columns
};
std::vector<CombatEnCage> lire_combats_en_cage(SQLite::Database& db);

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

}  // namespace korvalis
