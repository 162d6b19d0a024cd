/*
 * Dumps a database in two passes over one read-only connection. The first walks the schema in type
 * and name order, writes each entry out and collects the table names. The second reads each
 * collected table by rowid and passes its columns, the rowid included, through the value
 * formatter. The fixed ordering is what lets two dumps be compared as plain strings.
 */
#include "support/vidage_base.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <vector>

#include "base/utils_paths.h"

namespace korvalis::test {

namespace {

// The prefix keeps storage types apart: integer 1 gives "i:1", real 1 gives "r:1.000000" and text
// 1 gives "t:'1'".
std::string valeur(const SQLite::Column& c) {
  if (c.isNull()) return "NULL";
  if (c.isInteger()) return "i:" + std::to_string(c.getInt64());
  if (c.isFloat()) return "r:" + std::to_string(c.getDouble());
  // The explicit length keeps zero bytes inside the blob, where a plain C string would stop at the
  // first one.
  if (c.isBlob()) return "b:" + std::string(static_cast<const char*>(c.getBlob()), static_cast<std::size_t>(c.getBytes()));
  return "t:'" + c.getString() + "'";
}

}  // namespace

std::string vidage_complet(const std::filesystem::path& base) {
  SQLite::Database db(vers_utf8(base), SQLite::OPEN_READONLY);
  std::string texte;
  std::vector<std::string> tables;
  SQLite::Statement schema(db, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
  while (schema.executeStep()) {
    texte += schema.getColumn(0).getString() + " " + schema.getColumn(1).getString() + ": " +
             schema.getColumn(2).getString() + "\n";
    if (schema.getColumn(0).getString() == "table") {
      tables.push_back(schema.getColumn(1).getString());
    }
  }
  for (const auto& table : tables) {
    // The names come from the file's own schema, quoted.
    SQLite::Statement lignes(db, "SELECT rowid, * FROM \"" + table + "\" ORDER BY rowid");
    while (lignes.executeStep()) {
      texte += table + ":";
      for (int i = 0; i < lignes.getColumnCount(); ++i) texte += " " + valeur(lignes.getColumn(i));
      texte += "\n";
    }
  }
  return texte;
}

}  // namespace korvalis::test
