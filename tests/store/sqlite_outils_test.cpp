#include <gtest/gtest.h>

#include <functional>

#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

// Real failures of the engine, each told with its cause in French and SQLite's own text after it.
TEST(RaisonErreurSqlite, CausesDesVraiesErreurs) {
  test::DossierTemp tmp;
  const auto base = tmp / "c.db";
  {
    auto db = ouvrir_base(base);
    db.exec("CREATE TABLE t (x TEXT)");
  }
  struct Cas {
    const char* nom;
    std::function<void()> echec;
    std::string raison;
  };
  auto verrou = ouvrir_base(base);
  const Cas cas[] = {
      {"verrou",
       [&] {
         verrou.exec("BEGIN EXCLUSIVE");
         auto db = ouvrir_base(base);
         db.setBusyTimeout(20);
         db.exec("INSERT INTO t VALUES ('a')");
       },
       "Base de données verrouillée par un autre programme. (database is locked)"},
      {"lecture seule",
       [&] {
         verrou.exec("ROLLBACK");
         auto db = ouvrir_base(base, Acces::Lecture);
         db.exec("INSERT INTO t VALUES ('a')");
       },
       "Dossier ou fichier en lecture seule. (attempt to write a readonly database)"},
      {"disque plein",
       [&] {
         auto db = ouvrir_base(base);
         db.exec("PRAGMA max_page_count = 3");  // a disk that holds three pages
         db.exec("INSERT INTO t SELECT hex(randomblob(100000))");
       },
       "Disque plein. (database or disk is full)"},
      {"absente",
       [&] { ouvrir_base_existante(tmp / "absente.db"); },
       "Base de données impossible à ouvrir (fichier absent, dossier inaccessible ou en lecture seule). "
       "(unable to open database file)"},
  };
  for (const auto& c : cas) {
    try {
      c.echec();
      ADD_FAILURE() << c.nom << " : aucune erreur";
    } catch (const SQLite::Exception& e) {
      EXPECT_EQ(raison_erreur_sqlite(e), c.raison) << c.nom;
    }
  }
}

}  // namespace
}  // namespace korvalis
