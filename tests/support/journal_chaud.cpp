#include "support/journal_chaud.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/utils_paths.h"

namespace korvalis::test {

namespace fs = std::filesystem;

namespace {
fs::path journal_de(const fs::path& base) { return fs::path(base) += "-journal"; }
}  // namespace

void copier_en_pleine_ecriture(const fs::path& source, const fs::path& destination, const std::string& ecriture) {
  const auto taille_avant = fs::file_size(source);
  SQLite::Database db(vers_utf8(source), SQLite::OPEN_READWRITE);
  db.exec("PRAGMA journal_mode = DELETE");
  // A tiny page cache: the transaction's pages are written into the file before any commit.
  db.exec("PRAGMA cache_size = 10");
  SQLite::Transaction transaction(db);
  db.exec(ecriture);
  ASSERT_TRUE(fs::exists(journal_de(source)));
  ASSERT_GT(fs::file_size(source), taille_avant) << "the write must be large enough to spill into the file";
  fs::create_directories(destination.parent_path());
  // Removed first: mingw's copy_file refuses to overwrite ("File exists") whatever its options.
  fs::remove(destination);
  fs::remove(journal_de(destination));
  fs::copy_file(source, destination);
  fs::copy_file(journal_de(source), journal_de(destination));
}  // rolled back here

}  // namespace korvalis::test
