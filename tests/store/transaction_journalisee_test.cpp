#include "store/transaction_journalisee.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <functional>

#include "base/utils_paths.h"
#include "store/journal_instantanes.h"
#include "support/competition_registre.h"
#include "support/instantane_lu.h"
#include "support/vidage_base.h"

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
  void action(const std::string& sql) const {
    auto d = ouvrir_base_existante(db());
    TransactionJournalisee t(d, db(), ActionInstantane::Qualification);
    d.exec(sql);
    t.commit();
  }
  // The newest snapshot, which must hold the database as it is.
  Instantane dernier() const {
    const auto liste = lister_instantanes(db());
    EXPECT_FALSE(liste.empty());
    EXPECT_EQ(vidage_complet(test::fichier_instantane(db(), liste.front(), competition_.dossier() / "lus")),
              vidage_complet(db()));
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

}  // namespace
}  // namespace korvalis
