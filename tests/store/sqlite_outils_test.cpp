#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

// Failures of the database engine, of the file system and of memory, each told with its cause in
// French and the engine's own text after it; our own French sentences stay as they are.
TEST(RaisonErreur, CausesDesVraiesErreurs) {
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
  std::error_code introuvable;
  static_cast<void>(std::filesystem::file_size(tmp / "absent.csv", introuvable));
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
      {"fichier absent",
       [&] { static_cast<void>(std::filesystem::file_size(tmp / "absent.csv")); },
       "Dossier introuvable (" + introuvable.message() + ")"},
      {"mémoire", [] { throw std::bad_alloc(); },
       std::string("Mémoire insuffisante. (") + std::bad_alloc().what() + ")"},
      {"phrase à nous", [] { throw std::runtime_error("Ce libellé existe déjà."); }, "Ce libellé existe déjà."},
  };
  for (const auto& c : cas) {
    try {
      c.echec();
      ADD_FAILURE() << c.nom << " : aucune erreur";
    } catch (const std::exception& e) {
      EXPECT_EQ(raison_erreur(e), c.raison) << c.nom;
      if (const auto* sql = dynamic_cast<const SQLite::Exception*>(&e)) EXPECT_EQ(raison_erreur_sqlite(*sql), c.raison);
    }
  }
}

// Another program holds the write lock for a moment, then commits. A write that read first in a
// deferred transaction is refused at once: the engine never waits for the lock while it holds a
// read, since the other's commit would then wait for that read. The write transaction takes the
// lock before reading, so it waits for the commit and lands.
TEST(TransactionEcriture, AttendQuUnAutreProgrammeRelacheLaBase) {
  test::DossierTemp tmp;
  const auto base = tmp / "c.db";
  {
    auto db = ouvrir_base(base);
    db.exec("CREATE TABLE t (x TEXT)");
  }
  // Runs `ecrire` while another connection holds the write lock for 300 ms; true when it landed.
  const auto pendant_un_verrou = [&](auto&& ecrire) {
    auto autre = ouvrir_base(base);
    autre.exec("BEGIN IMMEDIATE");
    autre.exec("INSERT INTO t VALUES ('autre')");
    std::thread relache([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      autre.exec("COMMIT");
    });
    bool ecrit = false;
    try {
      auto db = ouvrir_base(base);
      ecrire(db);
      ecrit = true;
    } catch (const SQLite::Exception& e) {
      EXPECT_EQ(raison_erreur(e), "Base de données verrouillée par un autre programme. (database is locked)");
    }
    relache.join();
    return ecrit;
  };
  const auto lire_puis_ecrire = [](SQLite::Database& db, auto& transaction) {
    SQLite::Statement q(db, "SELECT count(*) FROM t");
    q.executeStep();
    db.exec("INSERT INTO t VALUES ('nous')");
    transaction.commit();
  };

  EXPECT_FALSE(pendant_un_verrou([&](SQLite::Database& db) {
    SQLite::Transaction differee(db);
    lire_puis_ecrire(db, differee);
  }));
  EXPECT_TRUE(pendant_un_verrou([&](SQLite::Database& db) {
    TransactionEcriture t(db);
    lire_puis_ecrire(db, t);
  }));
  auto db = ouvrir_base(base);
  EXPECT_EQ(db.execAndGet("SELECT group_concat(x, ',') FROM t").getString(), "autre,autre,nous");
}

}  // namespace
}  // namespace korvalis
