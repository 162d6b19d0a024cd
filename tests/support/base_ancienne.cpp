/*
 * Makes competition files in older or write-protected states by creating a current one, then
 * dropping an index or a column, or by patching the header. A failed ASSERT leaves only the
 * helper, not the test that called it.
 */
#include "support/base_ancienne.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <fstream>

#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace korvalis::test {

namespace fs = std::filesystem;

void creer_base_sans_index_categories(const fs::path& base, const std::string& nom) {
  ASSERT_TRUE(initialiser_structure_competition(base, nom));
  auto db = ouvrir_base(base);
  db.exec("DROP INDEX idx_combattants_categorie");
}

void creer_base_sans_tete_de_serie(const fs::path& base, const std::string& nom) {
  ASSERT_TRUE(initialiser_structure_competition(base, nom));
  auto db = ouvrir_base(base);
  db.exec("ALTER TABLE combattants DROP COLUMN tete_de_serie");
}

void interdire_ecriture_sqlite(const fs::path& base) {
  // Byte 18 of the header is the file format's write version.
  std::fstream f(base, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(18);
  // SQLite opens a file read-only when its write version is above 2. The read version, in the next
  // byte, is untouched, so reading still works.
  f.put(static_cast<char>(3));
  ASSERT_TRUE(f.good()) << base;
}

bool index_existe(const fs::path& base, const std::string& nom) {
  auto db = ouvrir_base_existante(base, Acces::Lecture);
  SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
  q.bind(1, nom);
  return q.executeStep();
}

}  // namespace korvalis::test
