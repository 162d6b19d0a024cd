/*
 * Opens SQLite connections and interprets what they give back. The opening functions differ in
 * their flags and meet in ouvrir, which applies the lock wait and, on request, foreign keys. The
 * rest works on a connection, value or exception already in hand: journal mode, table and column
 * lookups, tolerant reading of integers, and error sentences, for which raison_erreur hands
 * database errors to raison_erreur_sqlite. No state is kept between calls.
 */
#include "store/sqlite_outils.h"

#include <charconv>
#include <cmath>
#include <new>

#include <sqlite3.h>

#include "base/utils_paths.h"
#include "platform/erreur_systeme.h"

namespace korvalis {

namespace {
SQLite::Database ouvrir(const std::filesystem::path& chemin, int mode, bool cles_etrangeres) {
  SQLite::Database db(vers_utf8(chemin), mode, ATTENTE_VERROU_MS);
  // SQLite holds this setting per connection, not in the file, so it has to be issued at each
  // opening.
  if (cles_etrangeres) db.exec("PRAGMA foreign_keys = ON");
  return db;
}
}  // namespace

SQLite::Database ouvrir_base(const std::filesystem::path& chemin, Acces acces, bool cles_etrangeres) {
  const int mode = acces == Acces::Lecture ? SQLite::OPEN_READONLY
                                           : (SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  return ouvrir(chemin, mode, cles_etrangeres);
}

SQLite::Database ouvrir_base_existante(const std::filesystem::path& chemin, Acces acces,
                                       bool cles_etrangeres) {
  const int mode = acces == Acces::Lecture ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE;
  return ouvrir(chemin, mode, cles_etrangeres);
}

SQLite::Database ouvrir_lecture_un_fil(const std::filesystem::path& chemin) {
  return ouvrir(chemin, SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX, false);
}

SQLite::Database ouvrir_ecriture_un_fil(const std::filesystem::path& chemin) {
  return ouvrir(chemin, SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX, false);
}

bool garder_journal_entre_transactions(SQLite::Database& db) {
  // Asked first: the question reads the file (a WAL file answers "wal"); setting the mode would not,
  // and would take the file out of WAL.
  const std::string mode = db.execAndGet("PRAGMA journal_mode").getString();
  // A second call on the same connection stops here and changes nothing.
  if (mode == "persist") return true;
  if (mode != "delete") return false;
  db.exec("PRAGMA journal_mode = PERSIST");
  // A dispatch or an import writes a journal of many pages: what stays of it beside the file is cut
  // back to this once such a transaction ends. A result's or an undo's journal is far smaller.
  db.exec("PRAGMA journal_size_limit = 1048576");
  return true;
}

std::string raison_erreur_sqlite(const SQLite::Exception& e) {
  const char* cause = "Erreur de la base de données.";
  // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, masks to 5,
  // which is SQLITE_BUSY.
  switch (e.getErrorCode() & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: cause = "Base de données verrouillée par un autre programme."; break;
    case SQLITE_FULL: cause = "Disque plein."; break;
    case SQLITE_READONLY:
    case SQLITE_PERM: cause = "Dossier ou fichier en lecture seule."; break;
    case SQLITE_CANTOPEN:
      cause = "Base de données impossible à ouvrir (fichier absent, dossier inaccessible ou en lecture seule).";
      break;
    case SQLITE_IOERR: cause = "Erreur de lecture ou d'écriture sur le disque."; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: cause = "Base de données endommagée."; break;
    default: break;
  }
  return std::string(cause) + " (" + e.what() + ")";
}

bool est_doublon(const SQLite::Exception& e) {
  // The primary code would not do: SQLITE_CONSTRAINT also covers NOT NULL and foreign key
  // refusals, which are not duplicates.
  const int code = e.getExtendedErrorCode();
  return code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY;
}

std::string raison_erreur(const std::exception& e) {
  // The casts look at the dynamic type, so the exception must arrive by reference; one copied into
  // a plain std::exception would have lost its kind and its text.
  if (const auto* sql = dynamic_cast<const SQLite::Exception*>(&e)) return raison_erreur_sqlite(*sql);
  if (const auto* systeme = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
    return expliquer_erreur_systeme(systeme->code());
  }
  if (dynamic_cast<const std::bad_alloc*>(&e)) return std::string("Mémoire insuffisante. (") + e.what() + ")";
  return e.what();
}

std::string identifiant_sql(const std::string& nom) {
  std::string s = "\"";
  for (const char c : nom) {
    // Inside a quoted identifier a quote is written twice: a"b becomes "a""b".
    if (c == '"') s += '"';
    s += c;
  }
  return s + '"';
}

// The plain PRAGMA, not the pragma_table_info table: preparing that one builds a virtual table at
// every call, which a result pays at every action.
std::set<std::string> colonnes_table(SQLite::Database& db, const std::string& table) {
  std::set<std::string> colonnes;
  SQLite::Statement q(db, "PRAGMA table_info(" + identifiant_sql(table) + ")");
  while (q.executeStep()) colonnes.insert(q.getColumn(1).getString());
  return colonnes;
}

bool table_existe(SQLite::Database& db, const std::string& table) {
  // Views are left out, and the name must match in exact case.
  SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  q.bind(1, table);
  return q.executeStep();
}

std::optional<long long> entier_ou_rien(const SQLite::Column& c) {
  if (c.isInteger()) return c.getInt64();
  if (c.isFloat()) {
    const double v = c.getDouble();
    // The bound stays under 2^63, about 9.22e18, beyond which the cast would be undefined. 3.0
    // gives 3; 3.5 and NaN fail the first test, infinity the second.
    if (v == std::floor(v) && std::fabs(v) < 9.0e18) return static_cast<long long>(v);
    return std::nullopt;
  }
  if (!c.isText()) return std::nullopt;
  const std::string texte = c.getString();
  const std::size_t debut = texte.find_first_not_of(" \t");
  const std::size_t fin = texte.find_last_not_of(" \t");
  if (debut == std::string::npos) return std::nullopt;
  long long v = 0;
  const char* premier = texte.data() + debut;
  const char* dernier = texte.data() + fin + 1;
  const auto [ptr, ec] = std::from_chars(premier, dernier, v);
  // The number must fill the whole trimmed range: " 3 " is cut to "3" and gives 3, while "2a" and
  // "2.0" stop the parse early, and a value too large for long long sets ec.
  if (ec != std::errc() || ptr != dernier) return std::nullopt;
  return v;
}

}  // namespace korvalis
