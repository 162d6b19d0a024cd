#include "store/transaction_journalisee.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "base/utils_paths.h"
#include "store/journal_instantanes.h"
#include "support/competition_registre.h"
#include "support/instantane_lu.h"
#include "support/journal_chaud.h"
#include "support/vidage_base.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::vidage_complet;

class ActionJournalisee : public ::testing::Test {
 protected:
  void SetUp() override {
    competition_.ajouter({"Alpha", "Prénom", "-70kg", "Club"});
    competition_.ajouter({"Bravo", "Prénom", "-70kg", "Club"});
    executer("INSERT INTO combats (categorie, niveau, cage, slot, id_rouge, id_bleu) VALUES ('-70kg', 'F', 1, 'FR1', 1, 2)");
    definir_horloge_instantanes([this] { return maintenant_ += std::chrono::seconds(1); });
    action("UPDATE combats SET vainqueur = NULL");  // the copy a chain starts from
  }
  void TearDown() override { definir_horloge_instantanes(nullptr); }

  const fs::path& db() const { return competition_.db(); }
  void executer(const std::string& sql) const {
    SQLite::Database d(vers_utf8(db()), SQLite::OPEN_READWRITE);
    d.exec(sql);
  }
  // One action of the board, as its writes run: its SQL in a journaled transaction.
  void action(const std::string& sql, const fs::path& base = {}) const {
    const fs::path& chemin = base.empty() ? db() : base;
    auto d = ouvrir_base_existante(chemin);
    TransactionJournalisee t(d, chemin, ActionInstantane::Qualification);
    d.exec(sql);
    t.commit();
  }
  // The newest snapshot, which must hold the database as it is.
  Instantane dernier(const fs::path& base = {}) const {
    const fs::path& chemin = base.empty() ? db() : base;
    const auto liste = lister_instantanes(chemin);
    EXPECT_FALSE(liste.empty());
    if (liste.empty()) return {};
    EXPECT_EQ(vidage_complet(test::fichier_instantane(chemin, liste.front(), competition_.dossier() / "lus")),
              vidage_complet(chemin));
    return liste.front();
  }

  test::CompetitionRegistre competition_;
  std::chrono::system_clock::time_point maintenant_ = std::chrono::ceil<std::chrono::hours>(std::chrono::system_clock::now());
};

TEST_F(ActionJournalisee, ChangementsSeulsTantQueLaChaineTientSinonCopie) {
  struct Cas {
    const char* nom;
    std::function<void()> entre_deux;  // what happens between the previous action and the next
    const char* sql;
    bool copie;
  };
  const Cas cas[] = {
      {"rien", [] {}, "UPDATE combats SET vainqueur = 1, methode = 'KO'", false},
      {"un résultat repris", [] {}, "UPDATE combats SET vainqueur = NULL, methode = NULL", false},
      {"un combat ajouté", [] {}, "INSERT INTO combats (categorie, niveau, slot) VALUES ('-70kg', 'D1', 'DR1')", false},
      {"une écriture d'une autre fenêtre", [&] { executer("UPDATE combattants SET club = 'Autre' WHERE rowid = 2"); },
       "UPDATE combats SET vainqueur = 2", true},
      {"le programme redémarré", [&] { noter_suite_chaine(db(), std::nullopt); }, "UPDATE combats SET vainqueur = 1", true},
      {"une heure nouvelle", [&] { maintenant_ += std::chrono::hours(1); }, "UPDATE combats SET vainqueur = 2", true},
      // SQLite leaves a table without key out of its changes: only a copy holds the state.
      {"une table sans clé", [] {}, "UPDATE info_competition SET lieu = 'Lille'", true},
      {"puis de nouveau", [] {}, "UPDATE combats SET methode = 'Soumission'", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    c.entre_deux();
    action(c.sql);
    const Instantane i = dernier();
    EXPECT_EQ(!i.point, c.copie);
    EXPECT_EQ(i.action, "qualification");
  }
}

TEST_F(ActionJournalisee, UneCopieToutesLesCentActions) {
  int copies = 0;
  for (int i = 0; i < 2 * POINTS_PAR_COPIE; ++i) {
    action("UPDATE combats SET vainqueur = " + std::to_string(i % 2 + 1));
    copies += lister_instantanes(db()).front().point ? 0 : 1;
  }
  EXPECT_EQ(copies, 2);
  dernier();
}

TEST_F(ActionJournalisee, ActionAnnuleeRienDansLeJournal) {
  const auto avant = lister_instantanes(db()).size();
  {
    auto d = ouvrir_base_existante(db());
    TransactionJournalisee t(d, db(), ActionInstantane::Qualification);
    d.exec("UPDATE combats SET vainqueur = 1");
  }  // no commit: rolled back
  EXPECT_EQ(lister_instantanes(db()).size(), avant);
  action("UPDATE combats SET vainqueur = 2");  // the chain goes on from the last point
  EXPECT_TRUE(dernier().point);
}

TEST_F(ActionJournalisee, RestaurationDUnPointDuJournal) {
  action("UPDATE combats SET vainqueur = 1, methode = 'KO'");
  const Instantane choisi = dernier();
  ASSERT_TRUE(choisi.point);
  const std::string etat = vidage_complet(db());
  action("UPDATE combats SET vainqueur = 2, methode = 'Décision'");
  action("DELETE FROM combats");

  const auto r = restaurer_instantane(db(), choisi);
  ASSERT_TRUE(r.succes) << r.erreur;
  EXPECT_EQ(vidage_complet(db()), etat);
  ASSERT_TRUE(r.etat_remplace);  // the replaced state is a full copy, as before
  // The restoration broke the chain: the next action starts a new one, and nothing is left behind.
  action("UPDATE combats SET vainqueur = 2");
  EXPECT_FALSE(dernier().point);
  for (const auto& e : fs::directory_iterator(dossier_instantanes(db()))) {
    EXPECT_FALSE(vers_utf8(e.path().filename()).ends_with(".tmp")) << e.path();
  }
}

TEST_F(ActionJournalisee, JournalAbimeMisDeCoteEtRestaurationRefuseeProprement) {
  action("UPDATE combats SET vainqueur = 1");
  const Instantane point = dernier();
  ASSERT_TRUE(point.point);
  test::ecrire_fichier(chemin_journal(db()), "pas une base");
  testing::internal::CaptureStderr();
  action("UPDATE combats SET vainqueur = 2");  // the result is kept by a full copy instead
  const std::string console = testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("Journal des sauvegardes endommagé mis de côté"), std::string::npos) << console;
  EXPECT_FALSE(dernier().point);
  action("UPDATE combats SET vainqueur = 1");  // and the journal works again
  EXPECT_TRUE(dernier().point);
  const auto r = restaurer_instantane(db(), point);
  EXPECT_FALSE(r.succes);
  EXPECT_NE(r.erreur.find("ne peut pas être reconstituée"), std::string::npos) << r.erreur;
}

TEST_F(ActionJournalisee, ResultatGardeQuandLeProgrammeEstTueDesLeRetourDeLAction) {
#ifdef _WIN32
  GTEST_SKIP() << "le processus tué est un fork, que Windows n'a pas";
#else
  const pid_t enfant = fork();
  if (enfant == 0) {
    action("UPDATE combats SET vainqueur = 2, methode = 'Soumission'");
    raise(SIGKILL);
    std::_Exit(1);
  }
  int etat = 0;
  waitpid(enfant, &etat, 0);
  ASSERT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == SIGKILL);
  // A read-only reader, which a journal still to roll back would stop, sees the result.
  {
    auto lue = ouvrir_base_existante(db(), Acces::Lecture);
    EXPECT_EQ(lue.execAndGet("SELECT vainqueur || methode FROM combats").getString(), "2Soumission");
    EXPECT_EQ(lue.execAndGet("PRAGMA quick_check").getString(), "ok");
  }
  // The killed program's chain is not this one's: its next action starts from a new copy.
  maintenant_ += std::chrono::minutes(1);  // past the moments the child read from its copy of the clock
  action("UPDATE combats SET methode = 'KO'");
  EXPECT_FALSE(dernier().point);
#endif
}

// The files an action may find: one only ever written in SQLite's default journal mode (by an older
// version, or another program that writes it again in between), one a kill left in the middle of a
// write, one that someone put in WAL. Each keeps its mode, the write cut short is rolled back
// before the action, and the chain of snapshots holds across the actions.
TEST_F(ActionJournalisee, AncienFichierTransactionInterrompueOuWalEcritsParLesActions) {
  struct Cas {
    const char* nom;
    std::function<void(const fs::path&)> preparer;
    const char* mode;
    bool chaine;  // false: a WAL file's counter does not move at its commits, every action is a full copy
  };
  const Cas cas[] = {
      {"mode par défaut", [&](const fs::path& base) { fs::copy_file(db(), base); }, "delete", true},
      {"écriture interrompue",
       [&](const fs::path& base) { test::copier_en_pleine_ecriture(db(), base, test::ECRITURE_INTERROMPUE); }, "delete",
       true},
      {"WAL",
       [&](const fs::path& base) {
         fs::copy_file(db(), base);
         SQLite::Database(vers_utf8(base), SQLite::OPEN_READWRITE).exec("PRAGMA journal_mode = WAL");
       },
       "wal", false},
  };
  const std::string avant = vidage_complet(db());
  int n = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const fs::path base = competition_.dossier() / ("cas-" + std::to_string(++n)) / "Open.db";
    fs::create_directories(base.parent_path());
    c.preparer(base);
    action("UPDATE combats SET vainqueur = 1", base);
    action("UPDATE combats SET methode = 'KO'", base);
    EXPECT_EQ(dernier(base).point.has_value(), c.chaine);
    {
      SQLite::Database ancien(vers_utf8(base), SQLite::OPEN_READWRITE);  // as an older version writes
      ancien.exec("UPDATE combattants SET club = 'Autre' WHERE rowid = 2");
    }
    action("UPDATE combats SET vainqueur = 2", base);
    EXPECT_FALSE(dernier(base).point);
    action("UPDATE combats SET methode = 'Soumission'", base);
    EXPECT_EQ(dernier(base).point.has_value(), c.chaine);

    SQLite::Database lue(vers_utf8(base), SQLite::OPEN_READONLY);
    EXPECT_EQ(lue.execAndGet("PRAGMA journal_mode").getString(), c.mode);
    EXPECT_EQ(lue.execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_EQ(lue.execAndGet("SELECT COUNT(*) FROM combattants").getInt(), 2);  // the import cut short is undone
    EXPECT_EQ(lue.execAndGet("SELECT vainqueur || methode || (SELECT club FROM combattants WHERE rowid = 2) "
                             "FROM combats").getString(),
              "2SoumissionAutre");
  }
  EXPECT_EQ(vidage_complet(db()), avant);
}

// A full copy that a power cut tore (cut short, its last pages never written, or empty) is never
// given back, nor its chain's points, and the program that starts again keeps its next state in a
// new copy.
TEST_F(ActionJournalisee, CopieDechireeParUneCoupureRefuseeEtNouvelleChaine) {
  action("UPDATE combats SET vainqueur = 1");
  const Instantane point = dernier();
  ASSERT_TRUE(point.point);
  const auto copies = lister_instantanes(db());
  ASSERT_EQ(copies.size(), 2u);
  ASSERT_FALSE(copies.back().point);
  const fs::path copie = copies.back().chemin;
  const std::string octets = test::lire_fichier(copie);
  ASSERT_GT(octets.size(), 2 * 4096u);
  const std::string etat = vidage_complet(db());
  struct Cas {
    const char* nom;
    std::string contenu;
  };
  const Cas cas[] = {{"coupée", octets.substr(0, octets.size() / 2)},
                     {"sans ses dernières pages", octets.substr(0, 4096) + std::string(octets.size() - 4096, '\0')},
                     {"vide", ""}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    test::ecrire_fichier(copie, c.contenu);
    EXPECT_FALSE(dernier_instantane_sain(db()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(restaurer_instantane(db(), point).succes);
    EXPECT_FALSE(restaurer_instantane(db(), copie).succes);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(vidage_complet(db()), etat);
  }
  noter_suite_chaine(db(), std::nullopt);  // the program started again
  action("UPDATE combats SET vainqueur = 2");
  EXPECT_FALSE(dernier().point);
  const auto sain = dernier_instantane_sain(db());
  ASSERT_TRUE(sain);
  EXPECT_FALSE(sain->point);
  EXPECT_EQ(sain->chemin, lister_instantanes(db()).front().chemin);
}

}  // namespace
}  // namespace korvalis
