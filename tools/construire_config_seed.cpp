// Builds the shipped configuration database: the program's own schema and default methods, then
// the reference data of the SQL file given. Usage: construire_config_seed DONNEES.sql SORTIE.db
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "store/config_globale.h"
#include "store/sqlite_outils.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: construire_config_seed DONNEES.sql SORTIE.db\n";
    return 2;
  }
  const std::filesystem::path sortie = argv[2];
  const std::filesystem::path temporaire = sortie.string() + ".tmp";
  std::ifstream entree(argv[1], std::ios::binary);
  if (!entree) {
    std::cerr << "cannot read " << argv[1] << '\n';
    return 1;
  }
  std::stringstream sql;
  sql << entree.rdbuf();
  std::filesystem::create_directories(sortie.parent_path());
  std::filesystem::remove(temporaire);
  std::string erreur;
  if (!korvalis::initialiser_db_globale(temporaire, &erreur)) return 1;
  try {
    auto db = korvalis::ouvrir_base(temporaire, korvalis::Acces::LectureEcriture, true);
    SQLite::Transaction t(db);
    db.exec(sql.str());
    t.commit();
  } catch (const std::exception& e) {
    std::cerr << "seed data: " << e.what() << '\n';
    std::filesystem::remove(temporaire);
    return 1;
  }
  std::filesystem::rename(temporaire, sortie);
  return 0;
}
