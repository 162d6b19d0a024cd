#pragma once
// What SQLite itself can tell about the changes of a write: the changeset of a transaction (its
// session extension), applying one onto another copy, and the file change counter that the engine
// bumps at every committed write of a database in rollback-journal mode.
#include <SQLiteCpp/Database.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace korvalis {

// Records every change made through `db` from its construction on, for all tables. Tables without a
// PRIMARY KEY cannot be recorded by SQLite; the ones that were changed are named in `non_enregistrees`.
class EnregistrementChangements {
 public:
  explicit EnregistrementChangements(SQLite::Database& db);
  ~EnregistrementChangements();
  EnregistrementChangements(const EnregistrementChangements&) = delete;
  EnregistrementChangements& operator=(const EnregistrementChangements&) = delete;

  // The changes so far, as SQLite's changeset bytes (empty when nothing changed).
  std::string changeset() const;
  // Changed tables whose changes are missing from the changeset.
  std::set<std::string> non_enregistrees() const;

 private:
  struct Session;
  SQLite::Database& db_;
  std::unique_ptr<Session> session_;
};

// Applies a changeset onto `db`, inside the caller's transaction. Any conflict (a row missing, a
// value not the one the changeset expects) throws: the copy it is applied onto is not the state
// the changeset was recorded from.
void appliquer_changeset(SQLite::Database& db, const std::string& changeset);

// The number of committed writes of `db`'s main file as its header holds it. Meaningful while the
// caller holds a lock on the file, or right after its own commit.
std::uint32_t compteur_modifications(SQLite::Database& db);
// The size of `db`'s main file, and up to `n` of its bytes from `position` (how many were read; 0
// at the end), read through the connection's own open file. The bytes are the committed state
// while the caller holds a lock on the file and the file is in rollback-journal mode.
std::uint64_t taille_fichier_base(SQLite::Database& db);
std::size_t lire_fichier_base(SQLite::Database& db, std::uint64_t position, char* tampon, std::size_t n);
// Where the header holds that counter, and how its four bytes read (big-endian).
inline constexpr int POSITION_COMPTEUR_MODIFICATIONS = 24;
inline std::uint32_t lire_compteur_modifications(const unsigned char* octets) {
  return (std::uint32_t{octets[0]} << 24) | (std::uint32_t{octets[1]} << 16) | (std::uint32_t{octets[2]} << 8) |
         std::uint32_t{octets[3]};
}

// What a changeset does to the figures a snapshot list shows: rows of `combattants` and `combats`
// added (negative: removed), and fights that gained a winner (negative: lost one). `colonne_vainqueur`
// is the position of `vainqueur` among the columns of `combats` (none: results are not counted).
struct BilanChangeset {
  long long combattants = 0;
  long long combats = 0;
  long long resultats = 0;
};
BilanChangeset bilan_changeset(const std::string& changeset, int colonne_vainqueur);

}  // namespace korvalis
