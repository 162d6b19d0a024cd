// The session extension is part of Debian's libsqlite3 and of the Windows build; its declarations
// in sqlite3.h are only visible with these two macros.
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "store/changements_sqlite.h"
#include "store/sqlite_outils.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace korvalis {

namespace {

void exiger_ok(int code, const char* quoi) {
  if (code != SQLITE_OK) throw SQLite::Exception(std::string(quoi) + " : " + sqlite3_errstr(code), code);
}

// Changesets are handed over as bytes; SQLite's own buffer is freed at once.
std::string prendre(void* octets, int taille) {
  std::string s(static_cast<const char*>(octets), static_cast<std::size_t>(taille > 0 ? taille : 0));
  sqlite3_free(octets);
  return s;
}

// SQLite leaves a table without PRIMARY KEY out of a changeset without a word. Only the tables an
// action touched are looked at, after the fact: running SQL from inside the session's hook is not
// allowed, and listing every table's keys at every action would cost more than the action's write.
bool a_une_cle(SQLite::Database& db, const std::string& table) {
  SQLite::Statement q(db, "PRAGMA table_info(" + identifiant_sql(table) + ")");
  while (q.executeStep()) {
    if (q.getColumn(5).getInt() > 0) return true;
  }
  return false;
}

}  // namespace

struct EnregistrementChangements::Session {
  sqlite3_session* session = nullptr;
  std::set<std::string> touchees;
  ~Session() {
    if (session) sqlite3session_delete(session);
  }
};

EnregistrementChangements::EnregistrementChangements(SQLite::Database& db)
    : db_(db), session_(std::make_unique<Session>()) {
  exiger_ok(sqlite3session_create(db.getHandle(), "main", &session_->session), "enregistrement des changements");
  sqlite3session_table_filter(
      session_->session,
      [](void* contexte, const char* table) -> int {
        static_cast<Session*>(contexte)->touchees.insert(table);
        return 1;
      },
      session_.get());
  exiger_ok(sqlite3session_attach(session_->session, nullptr), "enregistrement des changements");
}

EnregistrementChangements::~EnregistrementChangements() = default;

std::set<std::string> EnregistrementChangements::non_enregistrees() const {
  std::set<std::string> tables;
  for (const auto& t : session_->touchees) {
    // The AUTOINCREMENT counters are kept by the caller on their own (see lire_sequences).
    if (t != "sqlite_sequence" && !a_une_cle(db_, t)) tables.insert(t);
  }
  return tables;
}

std::string EnregistrementChangements::changeset() const {
  int taille = 0;
  void* octets = nullptr;
  exiger_ok(sqlite3session_changeset(session_->session, &taille, &octets), "lecture des changements");
  return prendre(octets, taille);
}

void appliquer_changeset(SQLite::Database& db, const std::string& changeset) {
  if (changeset.empty()) return;
  bool conflit = false;
  const int code = sqlite3changeset_apply(
      db.getHandle(), static_cast<int>(changeset.size()), const_cast<char*>(changeset.data()), nullptr,
      [](void* contexte, int, sqlite3_changeset_iter*) -> int {
        *static_cast<bool*>(contexte) = true;
        return SQLITE_CHANGESET_ABORT;
      },
      &conflit);
  if (conflit) throw SQLite::Exception("les changements ne s'appliquent pas sur la copie précédente", SQLITE_ABORT);
  exiger_ok(code, "application des changements");
}

namespace {

// The connection's own open file: opening and closing the file a second time would drop the POSIX
// locks this process holds on it, those of other connections included.
sqlite3_file* fichier_principal(SQLite::Database& db) {
  sqlite3_file* fichier = nullptr;
  exiger_ok(sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_FILE_POINTER, &fichier), "lecture du fichier");
  if (!fichier || !fichier->pMethods) throw SQLite::Exception("base sans fichier", SQLITE_MISUSE);
  return fichier;
}

}  // namespace

std::uint32_t compteur_modifications(SQLite::Database& db) {
  sqlite3_file* fichier = fichier_principal(db);
  unsigned char octets[4] = {0, 0, 0, 0};
  const int code = fichier->pMethods->xRead(fichier, octets, 4, POSITION_COMPTEUR_MODIFICATIONS);
  // A file shorter than its header (a new, empty database) reads as zeros.
  if (code != SQLITE_OK && code != SQLITE_IOERR_SHORT_READ) exiger_ok(code, "lecture de l'en-tête");
  return lire_compteur_modifications(octets);
}

std::uint64_t taille_fichier_base(SQLite::Database& db) {
  sqlite3_file* fichier = fichier_principal(db);
  sqlite3_int64 taille = 0;
  exiger_ok(fichier->pMethods->xFileSize(fichier, &taille), "taille du fichier");
  return static_cast<std::uint64_t>(taille);
}

std::size_t lire_fichier_base(SQLite::Database& db, std::uint64_t position, char* tampon, std::size_t n) {
  const std::uint64_t taille = taille_fichier_base(db);
  if (position >= taille) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, taille - position));
  sqlite3_file* fichier = fichier_principal(db);
  exiger_ok(fichier->pMethods->xRead(fichier, tampon, static_cast<int>(n), static_cast<sqlite3_int64>(position)),
            "lecture du fichier");
  return n;
}

namespace {

bool decide(sqlite3_value* v) {
  if (!v || sqlite3_value_type(v) == SQLITE_NULL) return false;
  if (sqlite3_value_type(v) != SQLITE_TEXT) return true;
  return sqlite3_value_bytes(v) > 0;
}

}  // namespace

BilanChangeset bilan_changeset(const std::string& changeset, int colonne_vainqueur) {
  BilanChangeset b;
  if (changeset.empty()) return b;
  sqlite3_changeset_iter* it = nullptr;
  exiger_ok(sqlite3changeset_start(&it, static_cast<int>(changeset.size()), const_cast<char*>(changeset.data())),
            "lecture des changements");
  while (sqlite3changeset_next(it) == SQLITE_ROW) {
    const char* table = nullptr;
    int colonnes = 0, op = 0, indirect = 0;
    sqlite3changeset_op(it, &table, &colonnes, &op, &indirect);
    const std::string_view nom(table ? table : "");
    const int sens = op == SQLITE_INSERT ? 1 : op == SQLITE_DELETE ? -1 : 0;
    if (nom == "combattants") b.combattants += sens;
    if (nom != "combats") continue;
    b.combats += sens;
    if (colonne_vainqueur < 0 || colonne_vainqueur >= colonnes) continue;
    sqlite3_value* avant = nullptr;
    sqlite3_value* apres = nullptr;
    if (op != SQLITE_INSERT) sqlite3changeset_old(it, colonne_vainqueur, &avant);
    if (op != SQLITE_DELETE) sqlite3changeset_new(it, colonne_vainqueur, &apres);
    // An update leaves out the columns it did not change: the winner is then what it was.
    if (op == SQLITE_UPDATE && !apres) continue;
    b.resultats += (decide(apres) ? 1 : 0) - (decide(avant) ? 1 : 0);
  }
  const int fin = sqlite3changeset_finalize(it);
  exiger_ok(fin, "lecture des changements");
  return b;
}

}  // namespace korvalis
