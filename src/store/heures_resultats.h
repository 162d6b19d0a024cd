#pragma once
// When each result was first entered, kept in the competition file beside the fights: the live
// pages' estimates then start from the real moments after a restart of the program, not from the
// moment it read the file again. One row per decided fight: the fight's id, the winner the time
// belongs to, and the moment in whole seconds since 1970 (UTC). A version of the program made
// before this table never reads it; a result such a version changes leaves a row whose winner is no
// longer the fight's, which every reading here ignores and the next action on its category removes.
#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvalis {

// The table, as a new competition gets it and an older file at its opening.
inline constexpr const char* SCHEMA_HEURES_RESULTATS =
    "CREATE TABLE IF NOT EXISTS heures_resultats ("
    "id_combat INTEGER PRIMARY KEY, vainqueur INTEGER NOT NULL, heure INTEGER NOT NULL)";

struct HeureResultat {
  long long id_combat = 0;
  long long vainqueur = 0;
  long long heure = 0;
  bool operator==(const HeureResultat&) const = default;
};

// Around the writes of one action on a category, inside its transaction: built before them, it reads
// the category's winners; `enregistrer`, after them, gives each new or changed winner the time
// `maintenant` and removes the time of every result of the category that is gone or changed, so
// that the time lands with the result or not at all. A result found among `connues` (an undo giving
// back what an action removed) gets its own time back instead. On a file without the table (an
// older file this version has not opened yet) it does nothing. Returns the rows of times changed.
class HeuresResultatsCategorie {
 public:
  HeuresResultatsCategorie(SQLite::Database& db, std::string categorie);
  int enregistrer(long long maintenant, const std::vector<HeureResultat>& connues = {});

 private:
  std::map<long long, long long> vainqueurs() const;

  SQLite::Database& db_;
  std::string categorie_;
  bool table_ = false;
  std::map<long long, long long> avant_;
};

// The times kept for these results (fight id → winner), for those that have one, by fight id; none
// on a file without the table.
std::vector<HeureResultat> lire_heures_de(SQLite::Database& db, const std::map<long long, long long>& resultats);

// Every time removed, with the fights a dispatch deletes; the rows removed.
long long supprimer_heures_resultats(SQLite::Database& db);

// Fight id → the moment its present result was entered. A result with no time (entered before the
// table existed, or by an older version) is left out, as is a time whose winner is no longer the
// fight's. Empty on a file without the table.
std::map<long long, long long> lire_heures_resultats(SQLite::Database& db);

// Now, for a result's time, in whole seconds since 1970: the system's clock, or the one a test sets
// (none: the system's again).
long long maintenant_resultats();
using HorlogeResultats = std::function<long long()>;
void definir_horloge_resultats(HorlogeResultats h);

}  // namespace korvalis
