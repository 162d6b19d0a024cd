#pragma once
// The record of the results entered from beside a cage: which fight, from which cage and address,
// when, and what was entered. Kept in the competition file so that the organiser can tell afterwards
// a result typed at the table from one sent by an official's phone. One row per entry, keyed for
// the snapshots' changesets; a version of the program made before this table never reads it.
#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>
#include <vector>

namespace korvalis {

// The table, as a new competition gets it and an older file at its opening.
inline constexpr const char* SCHEMA_SAISIES_BORD_CAGE =
    "CREATE TABLE IF NOT EXISTS saisies_bord_cage ("
    "id INTEGER PRIMARY KEY, id_combat INTEGER NOT NULL, cage INTEGER NOT NULL, heure INTEGER NOT NULL, "
    "adresse TEXT NOT NULL, vainqueur INTEGER NOT NULL, methode TEXT, page TEXT)";
// A file whose table was made before the page's token was kept gains the column.
inline constexpr const char* COLONNE_PAGE_SAISIES_BORD_CAGE = "ALTER TABLE saisies_bord_cage ADD COLUMN page TEXT";

// The results a page took back, one row per entry taken back (an entry is taken back once).
inline constexpr const char* SCHEMA_ANNULATIONS_BORD_CAGE =
    "CREATE TABLE IF NOT EXISTS annulations_bord_cage ("
    "id INTEGER PRIMARY KEY, id_saisie INTEGER NOT NULL UNIQUE, heure INTEGER NOT NULL, adresse TEXT NOT NULL)";

struct SaisieBordCage {
  long long id_combat = 0;
  int cage = 0;
  long long heure = 0;  // whole seconds since 1970 (UTC), as the results' times
  std::string adresse;
  long long vainqueur = 0;
  std::optional<std::string> methode;
  std::string page;  // the token of the page that sent it; empty when none
  bool operator==(const SaisieBordCage&) const = default;
};

// Adds one entry on a connection inside the caller's transaction; returns the rows inserted.
// Throws on a database error (a file without the table included).
int enregistrer_saisie_bord_cage(SQLite::Database& db, const SaisieBordCage& s);

// The cage's newest entry that was not taken back: its number and the page's token.
struct DerniereSaisieBordCage {
  long long id = 0;
  std::string page;
};
std::optional<DerniereSaisieBordCage> derniere_saisie_bord_cage(SQLite::Database& db, int cage);

// Records that entry `id_saisie` was taken back; returns the rows inserted (throws as above, and
// on an entry taken back twice).
int enregistrer_annulation_bord_cage(SQLite::Database& db, long long id_saisie, long long heure,
                                     const std::string& adresse);
// The entries taken back, by number.
std::vector<long long> lire_annulations_bord_cage(SQLite::Database& db);

// Every entry in the order they were made; empty on a file without the table.
std::vector<SaisieBordCage> lire_saisies_bord_cage(SQLite::Database& db);

}  // namespace korvalis
