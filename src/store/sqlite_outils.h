#pragma once
// The few things every database operation does the same way: open with the lock wait, read the
// columns of a table.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace korvalis {

inline constexpr int ATTENTE_VERROU_MS = 10000;

enum class Acces { LectureEcriture, Lecture };

// The transaction of every write: it takes the write lock when it begins, so that a lock held by
// another program is waited for (ATTENTE_VERROU_MS). A deferred transaction that has read first is
// refused at once when it must take that lock while the other program commits, since waiting could
// then deadlock the two: the organiser would see "verrouillée" for a lock held a moment.
class TransactionEcriture : public SQLite::Transaction {
 public:
  explicit TransactionEcriture(SQLite::Database& db) : SQLite::Transaction(db, SQLite::TransactionBehavior::IMMEDIATE) {}
};

// Opens (and with LectureEcriture creates) a database file with the 10-second lock wait.
// Throws SQLite::Exception like SQLiteCpp does; callers catch it as part of their own handling.
SQLite::Database ouvrir_base(const std::filesystem::path& chemin, Acces acces = Acces::LectureEcriture,
                             bool cles_etrangeres = false);

// Opens an existing file only: a missing file is an error instead of a new empty database.
SQLite::Database ouvrir_base_existante(const std::filesystem::path& chemin,
                                       Acces acces = Acces::LectureEcriture,
                                       bool cles_etrangeres = false);

// The same, read-only, for a connection that one thread opens, uses and closes alone: SQLite then
// takes no lock on every call, which a reading of tens of thousands of rows makes by the hundred
// thousand.
SQLite::Database ouvrir_lecture_un_fil(const std::filesystem::path& chemin);
// The same for an existing file opened to be written.
SQLite::Database ouvrir_ecriture_un_fil(const std::filesystem::path& chemin);

// Keeps the rollback journal of `db` between its transactions (journal_mode PERSIST), for the
// connections that commit the organiser's actions. In the default mode every commit creates the
// journal and deletes it again, a deletion that costs the file system as much as a forced write and
// that SQLite does not even force: a power cut just after a commit can bring the journal back and
// roll the committed result back. A kept journal is only overwritten; SQLite still forces it and the
// file at every commit (synchronous FULL), then forces its emptied header, after which the commit
// stays. The file still counts every commit in its header, as the snapshots' chain needs, and any
// SQLite reads a journal with an emptied header as no journal at all. A file in another mode than
// the default (WAL that someone chose, for one) is left in it. Call it outside a transaction; true
// when the journal is kept.
bool garder_journal_entre_transactions(SQLite::Database& db);

// A name quoted for SQL text, whatever it holds.
std::string identifiant_sql(const std::string& nom);

// The column names of a table (empty when the table does not exist).
std::set<std::string> colonnes_table(SQLite::Database& db, const std::string& table);

bool table_existe(SQLite::Database& db, const std::string& table);

// A database error as the user is told it: the cause in French (a lock held by another program, a
// full disk, a read-only folder…) followed by the engine's own text in brackets.
std::string raison_erreur_sqlite(const SQLite::Exception& e);
// Any failure as the user is told it: a database error as above, a file-system error by its French
// cause and the system's text ("Disque plein (No space left on device)"), a memory shortage as
// "Mémoire insuffisante." and the engine's text, any other (ours are French sentences) by its own text.
std::string raison_erreur(const std::exception& e);

// A write refused because the row would repeat a unique value (a label, a code, a key).
bool est_doublon(const SQLite::Exception& e);

// A text column's bytes where SQLite keeps them, valid until the statement steps on (no copy for a
// reader of many rows); an absent (NULL) value as empty text.
inline std::string_view vue_texte_ou_vide(const SQLite::Column& c) {
  if (c.isNull()) return {};
  const auto* octets = static_cast<const char*>(c.getBlob());  // blob before bytes, as SQLite asks
  return {octets, static_cast<std::size_t>(c.getBytes())};
}

// A text column read as text, an absent (NULL) value as empty text.
inline std::string texte_ou_vide(const SQLite::Column& c) { return std::string(vue_texte_ou_vide(c)); }

// A whole number as old files may hold it: an integer, a real without fraction, or a text holding
// only an integer ("2", " 3 "). None for NULL and anything else.
std::optional<long long> entier_ou_rien(const SQLite::Column& c);

}  // namespace korvalis
