/*
 * Records snapshot points as rows of a side SQLite database and turns any one of them back into a
 * complete database file. Each row either names a full copy or carries a changeset and the id of
 * the point before it; rebuilding walks those ids back to a copy, checks each link, then replays
 * forward. The position reached in the current chain is held apart, in a map in memory, so a
 * caller that adds a point must also update that map. Failures inside the journal are thrown to
 * the caller.
 */
#include "store/journal_instantanes.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "store/changements_sqlite.h"
#include "store/instantanes.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// Run at every creating opening, hence IF NOT EXISTS. A row with `copie` set has a NULL changeset
// and starts a chain; a row with `copie` NULL needs `precedent`, whose default 0 means that no
// point comes before.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS points (
  id INTEGER PRIMARY KEY,
  instant_ms INTEGER NOT NULL,
  action TEXT NOT NULL,
  copie TEXT,
  precedent INTEGER NOT NULL DEFAULT 0,
  compteur_avant INTEGER NOT NULL DEFAULT 0,
  compteur INTEGER NOT NULL,
  sequences TEXT,
  combattants INTEGER NOT NULL DEFAULT 0,
  combats INTEGER NOT NULL DEFAULT 0,
  resultats INTEGER NOT NULL DEFAULT 0,
  changeset BLOB
);
)sql";

// The order is a contract with lire_point, which reads these columns by index 0 to 10; chaine
// appends the changeset as index 11. A column inserted in the middle shifts them all.
constexpr const char* COLONNES =
    "id, instant_ms, action, copie, precedent, compteur_avant, compteur, sequences, combattants, combats, resultats";

SQLite::Database ouvrir_journal(const fs::path& db_path, bool creer) {
  SQLite::Database db(vers_utf8(chemin_journal(db_path)),
                      creer ? (SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) : SQLite::OPEN_READWRITE,
                      ATTENTE_VERROU_MS);
  // A point is one small row, written at every action: it is not forced to disk. A killed program
  // leaves the rollback journal that undoes a half-written point at the next opening; only a
  // system crash or a power cut can damage this file, which is then put aside (the full copies
  // stay, and the competition file itself keeps its full durability).
  db.exec("PRAGMA synchronous = OFF");
  // Its own rollback journal stays between points, overwritten instead of created and deleted at
  // every action (a journal emptied at the end of a commit is no journal to any SQLite).
  db.exec("PRAGMA journal_mode = PERSIST");
  if (creer) db.exec(SCHEMA);
  return db;
}

// The counters are read back as ajouter_entier wrote them, whatever the locale.
long long lire_entier(std::string_view texte) {
  long long n = 0;
  const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), n);
  // The whole text must be a number: "12x" stops before its end and an empty text has no digits,
  // so both are refused rather than restoring a wrong counter.
  if (erreur != std::errc() || fin != texte.data() + texte.size()) {
    throw std::runtime_error("compteurs de la base illisibles dans le journal");
  }
  return n;
}

// Reads the row the statement already stands on, without advancing it. The changeset stays empty
// here, which keeps listing the points light.
PointJournal lire_point(SQLite::Statement& q) {
  PointJournal p;
  p.id = q.getColumn(0).getInt64();
  p.instant_ms = q.getColumn(1).getInt64();
  p.action = q.getColumn(2).getString();
  if (!q.getColumn(3).isNull()) p.copie = q.getColumn(3).getString();
  p.precedent = q.getColumn(4).getInt64();
  p.compteur_avant = static_cast<std::uint32_t>(q.getColumn(5).getInt64());
  p.compteur = static_cast<std::uint32_t>(q.getColumn(6).getInt64());
  if (!q.getColumn(7).isNull()) p.sequences = q.getColumn(7).getString();
  p.combattants = q.getColumn(8).getInt64();
  p.combats = q.getColumn(9).getInt64();
  p.resultats = q.getColumn(10).getInt64();
  return p;
}

}  // namespace

fs::path chemin_journal(const fs::path& db_path) {
  return dossier_instantanes(db_path) / depuis_utf8(vers_utf8(db_path.stem()) + "_journal.db");
}

namespace {

// A journal that is not a database any more only loses its points (the copies stay): it is put
// aside, so that the next points have a journal again.
SQLite::Database ouvrir_ou_remplacer_journal(const fs::path& db_path, bool creer) {
  try {
    return ouvrir_journal(db_path, creer);
  } catch (const SQLite::Exception& e) {
    // The low byte is the primary code, so an extended code such as 267 (SQLITE_CORRUPT_VTAB) is
    // recognised as 11, SQLITE_CORRUPT.
    const int code = e.getErrorCode() & 0xFF;
    // A lock, a full disk or a missing right says nothing about the content, so those errors go on
    // to the caller and the journal stays in place. An opening that may not create never moves the
    // file either.
    if (!creer || (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)) throw;
    const fs::path journal = chemin_journal(db_path);
    fs::path cote = journal;
    cote += depuis_utf8(".endommage-" + std::to_string(instant_instantanes_ms()));
    // The failed connection was closed while the exception unwound ouvrir_journal, so the file is
    // no longer held open here. If the renaming itself fails, its exception reaches the caller.
    fs::rename(journal, cote);
    std::cerr << "⚠️ Journal des sauvegardes endommagé mis de côté : " << vers_utf8(cote) << '\n';
    return ouvrir_journal(db_path, creer);
  }
}

}  // namespace

JournalInstantanes::JournalInstantanes(const fs::path& db_path, bool creer)
    : db_(ouvrir_ou_remplacer_journal(db_path, creer)) {}

bool JournalInstantanes::existe(const fs::path& db_path) {
  // With the error code, a folder that is absent or cannot be read gives false instead of an
  // exception.
  std::error_code ec;
  return fs::is_regular_file(chemin_journal(db_path), ec);
}

long long JournalInstantanes::ajouter(const PointJournal& p) {
  SQLite::Statement q(db_,
                      "INSERT INTO points (instant_ms, action, copie, precedent, compteur_avant, compteur, sequences, "
                      "combattants, combats, resultats, changeset) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  q.bind(1, static_cast<int64_t>(p.instant_ms));
  q.bind(2, p.action);
  // A parameter left unbound is NULL, and that NULL is what later tells a changeset point from a
  // copy.
  if (p.copie) q.bind(3, *p.copie);
  q.bind(4, static_cast<int64_t>(p.precedent));
  q.bind(5, static_cast<int64_t>(p.compteur_avant));
  q.bind(6, static_cast<int64_t>(p.compteur));
  if (p.sequences) q.bind(7, *p.sequences);
  q.bind(8, static_cast<int64_t>(p.combattants));
  q.bind(9, static_cast<int64_t>(p.combats));
  q.bind(10, static_cast<int64_t>(p.resultats));
  // Bound with its length because a changeset is binary and may contain zero bytes.
  if (!p.copie) q.bind(11, p.changeset.data(), static_cast<int>(p.changeset.size()));
  q.exec();
  return db_.getLastInsertRowid();
}

std::vector<PointJournal> JournalInstantanes::points() {
  std::vector<PointJournal> v;
  SQLite::Statement q(db_, std::string("SELECT ") + COLONNES + " FROM points ORDER BY id");
  while (q.executeStep()) v.push_back(lire_point(q));
  return v;
}

// Walks from the wanted point back to its copy, then reverses. With point 1 a copy at counter 40,
// point 2 going from 40 to 41 and point 3 from 41 to 42, chaine(3) reads 3, 2, 1 and returns 1, 2,
// 3; chaine(1) returns the copy alone.
std::vector<PointJournal> JournalInstantanes::chaine(long long id) {
  SQLite::Statement q(db_, std::string("SELECT ") + COLONNES + ", changeset FROM points WHERE id = ?");
  const auto lire = [&](long long cle) {
    // One statement serves the whole walk; SQLite refuses a new binding until the previous
    // execution is reset.
    q.reset();
    q.bind(1, static_cast<int64_t>(cle));
    if (!q.executeStep()) throw std::runtime_error("le point " + std::to_string(cle) + " du journal est absent");
    PointJournal p = lire_point(q);
    if (!q.getColumn(11).isNull()) p.changeset = q.getColumn(11).getString();
    return p;
  };
  std::vector<PointJournal> v{lire(id)};
  while (!v.back().copie) {
    // Ids only grow: a point always follows an older one, so the walk ends.
    if (v.back().precedent <= 0 || v.back().precedent >= v.back().id) {
      throw std::runtime_error("le journal des sauvegardes est incohérent");
    }
    PointJournal p = lire(v.back().precedent);
    // The older point must end at the counter where the newer one began; otherwise the changeset
    // would be applied to a state it was not recorded from.
    if (p.compteur != v.back().compteur_avant) throw std::runtime_error("le journal des sauvegardes est incohérent");
    v.push_back(std::move(p));
  }
  std::reverse(v.begin(), v.end());
  return v;
}

// Deletes all the ids or none; an unknown id is ignored. Whether a remaining point still follows a
// deleted one is not checked here: chaine would then throw for it, so the caller must keep what
// kept points depend on.
void JournalInstantanes::supprimer(const std::vector<long long>& ids) {
  if (ids.empty()) return;
  SQLite::Transaction t(db_);
  SQLite::Statement q(db_, "DELETE FROM points WHERE id = ?");
  for (const long long id : ids) {
    q.reset();
    q.bind(1, static_cast<int64_t>(id));
    q.exec();
  }
  t.commit();
}

// An empty text means the table exists without rows, which is not the same as none:
// ecrire_sequences clears the table for the first and leaves it untouched for the second.
std::optional<std::string> lire_sequences(SQLite::Database& db) {
  if (!table_existe(db, "sqlite_sequence")) return std::nullopt;
  std::string s;
  SQLite::Statement q(db, "SELECT rowid, name, seq FROM sqlite_sequence ORDER BY rowid");
  while (q.executeStep()) {
    ajouter_entier(s, q.getColumn(0).getInt64());
    s += '\t';
    s += q.getColumn(1).getString();
    s += '\t';
    ajouter_entier(s, q.getColumn(2).getInt64());
    s += '\n';
  }
  return s;
}

void ecrire_sequences(SQLite::Database& db, const std::optional<std::string>& sequences) {
  if (!sequences || !table_existe(db, "sqlite_sequence")) return;
  // Emptied first so that the saved rowids can be inserted without a clash and counters absent
  // from the saved state do not survive.
  db.exec("DELETE FROM sqlite_sequence");
  SQLite::Statement ins(db, "INSERT INTO sqlite_sequence (rowid, name, seq) VALUES (?, ?, ?)");
  std::istringstream lignes(*sequences);
  for (std::string ligne; std::getline(lignes, ligne);) {
    const auto t1 = ligne.find('\t');
    // The first and the last tab delimit the name, so a table name containing a tab is still read
    // whole. "1, combats, 57" with tabs for commas gives rowid 1, table combats, counter 57; a
    // line with a single tab has t1 equal to t2 and is refused.
    const auto t2 = ligne.rfind('\t');
    if (t1 == std::string::npos || t2 == t1) throw std::runtime_error("compteurs de la base illisibles dans le journal");
    ins.reset();
    ins.bind(1, static_cast<int64_t>(lire_entier(std::string_view(ligne).substr(0, t1))));
    ins.bind(2, ligne.substr(t1 + 1, t2 - t1 - 1));
    ins.bind(3, static_cast<int64_t>(lire_entier(std::string_view(ligne).substr(t2 + 1))));
    ins.exec();
  }
}

void reconstruire_point(const fs::path& db_path, long long id, long long instant_ms, const fs::path& cible) {
  JournalInstantanes journal(db_path, false);
  const auto chaine = journal.chaine(id);
  // An id alone does not identify a point, since a journal put aside is followed by a new one that
  // numbers from the start; the instant must match too.
  if (chaine.back().instant_ms != instant_ms) throw std::runtime_error("ce point n'est plus dans le journal");
  const fs::path copie = dossier_instantanes(db_path) / depuis_utf8(*chaine.front().copie);
  auto source = ouvrir_base_existante(copie, Acces::Lecture);
  SQLite::Database d(vers_utf8(cible), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  {
    // The block ends the backup before `d` is used again: the destination connection must not be
    // used while a backup is writing to it.
    SQLite::Backup b(d, source);
    // -1 copies all the pages in one step, so any result but SQLITE_DONE, a locked source for
    // example, means the copy is incomplete.
    if (b.executeStep(-1) != SQLITE_DONE) throw std::runtime_error("copie de " + vers_utf8(copie) + " impossible");
  }
  // Set before the transaction, because SQLite does not allow this setting to change inside one.
  d.exec("PRAGMA synchronous = FULL");
  SQLite::Transaction t(d);
  // Starts at 1, as element 0 is the copy just made. An exception in the loop rolls back every
  // changeset, which leaves `cible` at the state of the copy.
  for (std::size_t i = 1; i < chaine.size(); ++i) appliquer_changeset(d, chaine[i].changeset);
  // The saved counters are absolute values, so only the last point's matter. They are written
  // after the replay, whose inserts may move them; a copy alone already holds its own.
  if (chaine.size() > 1) ecrire_sequences(d, chaine.back().sequences);
  t.commit();
}

}  // namespace korvalis

namespace korvalis {

namespace {

// One program, one thread: per competition database, as long as the program runs.
std::map<std::string, SuiteChaine>& suites() {
  static std::map<std::string, SuiteChaine> s;
  return s;
}

// Normalised as text only, so "a/./b.db" and "a/b.db" share one entry, without consulting the
// disk.
std::string cle_suite(const fs::path& db_path) { return vers_utf8(db_path.lexically_normal()); }

}  // namespace

// Returns a copy: changing it has no effect until it is given to noter_suite_chaine.
std::optional<SuiteChaine> suite_chaine(const fs::path& db_path) {
  const auto it = suites().find(cle_suite(db_path));
  if (it == suites().end()) return std::nullopt;
  return it->second;
}

// Passing none forgets the chain, after which suite_chaine returns none for this database;
// forgetting an unknown one does nothing.
void noter_suite_chaine(const fs::path& db_path, const std::optional<SuiteChaine>& suite) {
  if (suite) suites()[cle_suite(db_path)] = *suite;
  else suites().erase(cle_suite(db_path));
}

}  // namespace korvalis
