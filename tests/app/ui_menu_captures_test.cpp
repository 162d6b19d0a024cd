// Pictures of the main window, the creation popup and the date picker on the smallest screen the
// program accepts, to look at them. Only when the environment variable KORVALIS_CAPTURES names a
// folder; skipped otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app/ui_calendrier.h"
#include "app/ui_sauvegardes.h"
#include "store/gestion_bdd.h"
#include "store/instantanes.h"
#include "app/ui_menu.h"
#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "support/dossier_temp.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

// ASSERT_TRUE returns from this helper alone: a picture that cannot be saved fails the test, but
// the caller goes on to the next one.
void enregistrer(QWidget* w, const std::filesystem::path& fichier) {
  ASSERT_TRUE(w->grab().save(qstr(vers_utf8(fichier)))) << vers_utf8(fichier);
}

TEST(MenuCaptures, FenetrePrincipaleCreationEtCalendrier) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const std::filesystem::path sortie = depuis_utf8(dossier);
  std::filesystem::create_directories(sortie);

  test::DossierTemp tmp;
  test::FaussePlateforme plateforme;
  // Held by pointer so that it can be dropped midway: the fake answers the first creation, while
  // the later question has to be a real box that can be photographed.
  auto dialogues = std::make_unique<test::FauxDialogues>();
  plateforme.zone = {0, 0, 1366, 720};
  get_config_db_path();
  auto menu = std::make_unique<MenuPrincipal>();
  menu->show();
  test::attendre(200);
  enregistrer(menu.get(), sortie / "menu.png");

  QWidget* popup = menu->popup_creation();
  popup->findChild<QLineEdit*>("date")->setText("15/03/2026");
  test::attendre(100);
  enregistrer(popup, sortie / "creation.png");

  popup->findChild<GradientCanvasButton*>("calendrier")->invoke();
  auto* calendrier = popup->findChild<CalendarDialog*>("calendrier");
  ASSERT_NE(calendrier, nullptr);
  test::attendre(100);
  enregistrer(calendrier, sortie / "calendrier.png");

  delete popup;  // and the picker it owns

  // The real question asked before a creation takes over an existing competition.
  const auto remplir = [&] {
    QWidget* p = menu->popup_creation();
    p->findChild<QLineEdit*>("nom")->setText("Open de Lyon");
    p->findChild<QLineEdit*>("date")->setText("15/03/2026");
    p->findChild<QLineEdit*>("lieu")->setText("Lyon");
    auto* choix = p->findChild<QComboBox*>("discipline");
    choix->setCurrentIndex(choix->findText("MMA"));
    return p;
  };
  // The first creation, with the fake dialogs still in place, makes the competition that the
  // second one will run into.
  remplir()->findChild<GradientCanvasButton*>("creer")->invoke();
  dialogues.reset();
  popup = remplir();
  bool vue = false;
  QObject contexte;  // the timer below ends with this test, never firing in a later one
  // The second creation blocks in its modal question, so the timer is armed beforehand and does
  // its work from inside that loop: it takes the picture, then answers.
  QTimer::singleShot(100, &contexte, [&] {
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    vue = true;
    enregistrer(question, sortie / "competition_existante.png");
    // Without this click the question would stay open and invoke() would never return.
    question->defaultButton()->click();  // "Non"
  });
  popup->findChild<GradientCanvasButton*>("creer")->invoke();
  // Fails if the question never came up; the checks inside the timer alone would not notice.
  EXPECT_TRUE(vue);
  // The "no" left the popup open, so it is deleted here, before its parent.
  delete popup;
  menu.reset();
}

// The menu of a dispatched competition, its snapshots window and the question before a restoration.
TEST(MenuCaptures, Sauvegardes) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const std::filesystem::path sortie = depuis_utf8(dossier);
  std::filesystem::create_directories(sortie);

  test::DossierTemp tmp;
  test::FaussePlateforme plateforme;
  plateforme.zone = {0, 0, 1366, 720};
  get_config_db_path();
  const auto base = tmp.app_data() / depuis_utf8("Compétitions") / "Open de Lyon" / "Open de Lyon.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "Open de Lyon", "15/03/2026", "Lyon"));
  {
    SQLite::Database db(vers_utf8(base), SQLite::OPEN_READWRITE);
    // One transaction for the 340 rows, so that SQLite does not commit each insert on its own. It
    // ends, and the connection closes, before the snapshot is taken.
    SQLite::Transaction t(db);
    for (int i = 0; i < 180; ++i) db.exec("INSERT INTO combattants (nom, categorie) VALUES ('N', '-70kg')");
    for (int i = 0; i < 160; ++i) db.exec("INSERT INTO combats (categorie, niveau, cage) VALUES ('-70kg', 'F', 1)");
    t.commit();
  }
  creer_instantane(base, ActionInstantane::ValidationDispatch);
  // Each pass gives one more fight a winner before its snapshot, so no two snapshots hold the same
  // state. i % 5 == 4 is true for i = 4 and i = 9: of these fourteen, two are labelled as an undo
  // and twelve as a result. With the one taken at the dispatch, fifteen are requested.
  for (int i = 0; i < 14; ++i) {
    SQLite::Database db(vers_utf8(base), SQLite::OPEN_READWRITE);
    db.exec("UPDATE combats SET vainqueur = 1 WHERE rowid = " + std::to_string(i + 1));
    creer_instantane(base, i % 5 == 4 ? ActionInstantane::AnnulationQualification : ActionInstantane::Qualification);
  }
  auto menu = std::make_unique<MenuPrincipal>();
  menu->show();
  menu->charger_env(base, "Open de Lyon", "15/03/2026", "Lyon");
  test::attendre(200);
  enregistrer(menu.get(), sortie / "menu_sauvegardes.png");

  menu->ouvrir_sauvegardes();
  auto* fenetre = menu->findChild<FenetreSauvegardes*>("sauvegardes");
  ASSERT_NE(fenetre, nullptr);
  // The fourth row is selected before the picture is taken and the restoration is asked for.
  fenetre->table()->setCurrentItem(fenetre->table()->topLevelItem(3));
  test::attendre(150);
  enregistrer(fenetre, sortie / "sauvegardes.png");

  bool vue = false;
  QObject contexte;  // the timer below ends with this test, never firing in a later one
  QTimer::singleShot(100, &contexte, [&] {
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    vue = true;
    enregistrer(question, sortie / "sauvegardes_restaurer.png");
    question->defaultButton()->click();  // "Non"
  });
  // Blocks in the question until the timer above has answered it.
  fenetre->restaurer();
  EXPECT_TRUE(vue);
  delete fenetre;
  menu.reset();
}

}  // namespace
}  // namespace korvalis
