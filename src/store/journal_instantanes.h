#pragma once
// The journal of a competition's snapshots: a small SQLite database in the "Sauvegardes" folder,
// "<name>_journal.db". Most actions do not copy the whole competition: they write one row holding
// the changeset of their transaction, which follows the previous point of a chain; a chain starts
// at a full copy (a snapshot file, recorded here with the state it holds). A point is rebuilt by
// applying the changesets of its chain, in order, onto a fresh copy of the chain's first file.
//
// A link holds only when the competition file was at the state of the previous point when the
// action began: SQLite's file change counter, read under the action's write lock, must be the one
// the previous point recorded. Any other write in between (another window, another program, a
// restoration) breaks the chain, and the next action starts a new one with a full copy.
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvalis {

struct PointJournal {
  long long id = 0;
  long long instant_ms = 0;  // UTC, milliseconds since 1970
  std::string action;        // the code of the action (code_action)
  // A full copy: its file name in the folder. A changeset point: none.
  std::optional<std::string> copie;
  long long precedent = 0;   // changeset point: the point it follows
  std::uint32_t compteur_avant = 0;
  std::uint32_t compteur = 0;  // the competition file's change counter at this point
  std::optional<std::string> sequences;  // AUTOINCREMENT counters (lire_sequences)
  long long combattants = 0, combats = 0, resultats = 0;
  std::string changeset;  // read only where rebuilding needs it
};

std::filesystem::path chemin_journal(const std::filesystem::path& db_path);

class JournalInstantanes {
 public:
  // Opens the journal, creating it (and its folder must exist) when `creer`.
  JournalInstantanes(const std::filesystem::path& db_path, bool creer);
  // True when the competition has a journal.
  static bool existe(const std::filesystem::path& db_path);

  // Adds a point (its id is given by the journal) and returns its id.
  long long ajouter(const PointJournal& p);
  // Every point, in the order they were written, without their changesets.
  std::vector<PointJournal> points();
  // The points to replay to rebuild `id`, from the full copy it follows to `id` itself, with their
  // changesets. Throws when a link is missing or does not hold.
  std::vector<PointJournal> chaine(long long id);
  void supprimer(const std::vector<long long>& ids);

 private:
  SQLite::Database db_;
};

// The AUTOINCREMENT counters of `db` (a line "rowid, table, value" each, tab-separated), none
// without such a table; and back.
// They are not part of a changeset, yet a restored file must number its next rows as the original did.
std::optional<std::string> lire_sequences(SQLite::Database& db);
void ecrire_sequences(SQLite::Database& db, const std::optional<std::string>& sequences);

// Rebuilds point `id` of the journal, written at `instant_ms`, into the new file `cible`: a copy of
// its chain's first file, then its changesets applied in one transaction. Throws on any failure,
// and when the journal's point `id` is not that one (the caller removes `cible`).
void reconstruire_point(const std::filesystem::path& db_path, long long id, long long instant_ms,
                        const std::filesystem::path& cible);

}  // namespace korvalis

namespace korvalis {

// Where this program stands in a competition's chain: the last point it wrote, the competition
// file's change counter there, and what the next point needs. Kept for the program's life only: a
// chain never goes on across a restart (the file may have been replaced meanwhile), nor after a
// restoration, which forgets it.
struct SuiteChaine {
  long long point = 0;
  std::uint32_t compteur = 0;
  int longueur = 0;     // points since the full copy
  long long heure = 0;  // UTC hour of the full copy
  long long combattants = 0, combats = 0, resultats = 0;
};
std::optional<SuiteChaine> suite_chaine(const std::filesystem::path& db_path);
void noter_suite_chaine(const std::filesystem::path& db_path, const std::optional<SuiteChaine>& suite);

}  // namespace korvalis
