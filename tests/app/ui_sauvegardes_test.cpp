// The snapshots window of the main menu on a real competition: its list, its restoration (with the
// other windows closed and the menu reloaded), its folder, its keyboard; and the offer made when a
// damaged competition is opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app/ui_menu.h"
#include "app/ui_sauvegardes.h"
#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "store/gestion_bdd.h"
#include "store/instantanes.h"
#include "support/dossier_temp.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "support/vidage_base.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::Genre;
using test::vidage_complet;

// Press and release are delivered synchronously with sendEvent, so the effect of the key can be
// checked on return. The widget must outlive the press, since the release goes to the same
// pointer.
void touche(QWidget* w, int key) {
  QKeyEvent appui(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &appui);
  QKeyEvent relache(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &relache);
}

// Shared stage of the tests: a menu without a loaded competition, and a real database on disk that
// the tests alter through separate connections. A test usually takes snapshots, changes the rows,
// opens the window, then compares full dumps of the database. Answers to dialogs are queued before
// the action that asks, because the action runs to its end within the call.
struct Sauvegardes : ::testing::Test {
  test::DossierTemp tmp;
  test::FaussePlateforme plateforme;
  test::FauxDialogues dialogues;
  std::unique_ptr<MenuPrincipal> menu;
  fs::path base;

  void SetUp() override {
    get_config_db_path();
    menu = std::make_unique<MenuPrincipal>();
    menu->show();
    base = tmp.app_data() / depuis_utf8("Compétitions") / "Gala" / "Gala.db";
    ASSERT_TRUE(initialiser_structure_competition(base, "Gala", "01/03/2027", "Lyon"));
    // Two fighters in one category: the fighter count expected in the list, and rows whose
    // deletion makes a later restoration visible.
    executer("INSERT INTO combattants (nom, prenom, categorie) VALUES ('Alpha', 'P', '-70kg'), ('Bravo', 'P', '-70kg')");
  }

  // Deletes the windows parented to the menu before the menu itself. Left to Qt, they would go in
  // the base destructor of the menu, once its own members are already gone.
  void TearDown() override {
    // Deleting one window can destroy others in the list; a QPointer then turns null, where a raw
    // pointer would be deleted twice.
    std::vector<QPointer<QWidget>> fenetres;
    for (QWidget* w : QApplication::topLevelWidgets()) fenetres.emplace_back(w);
    for (const QPointer<QWidget>& w : fenetres) {
      if (w && w != menu.get() && w->parentWidget() == menu.get()) delete w.data();
    }
    menu.reset();
  }

  // Opens its own connection and closes it on return, so no handle stays on the file while the
  // menu works on it. Several statements may be given, separated by semicolons. A missing file or
  // an SQL error throws, which fails the test.
  void executer(const std::string& sql) const {
    SQLite::Database d(vers_utf8(base), SQLite::OPEN_READWRITE);
    d.exec(sql);
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; on failure the
  // test goes on with an empty path.
  fs::path instantane(ActionInstantane action) const {
    const auto chemin = creer_instantane(base, action);
    EXPECT_TRUE(chemin);
    return chemin.value_or(fs::path());
  }

  // Loads the competition under fixed texts, whatever the database now holds, then finds the
  // window by its object name. The result can be null, so callers assert it before use.
  FenetreSauvegardes* ouvrir() {
    menu->charger_env(base, "Gala", "01/03/2027", "Lyon");
    menu->ouvrir_sauvegardes();
    auto* f = menu->findChild<FenetreSauvegardes*>("sauvegardes");
    EXPECT_NE(f, nullptr);
    return f;
  }

  // The row must exist: topLevelItem gives null out of range, and it is dereferenced here.
  static std::vector<std::string> ligne(QTreeWidget* t, int i) {
    std::vector<std::string> textes;
    for (int c = 0; c < t->columnCount(); ++c) textes.push_back(utf8(t->topLevelItem(i)->text(c)));
    return textes;
  }
};

TEST_F(Sauvegardes, BoutonDuMenuDesQuUneCompetitionEstChargee) {
  EXPECT_FALSE(menu->bouton("💾 SAUVEGARDES")->isEnabled());
  menu->charger_env(base, "Gala", "", "");
  EXPECT_TRUE(menu->bouton("💾 SAUVEGARDES")->isEnabled());
  // A first fight changes what the menu gives access to; the snapshots button must stay enabled
  // through that refresh.
  executer("INSERT INTO combats (categorie, niveau) VALUES ('-70kg', 'F')");
  menu->rafraichir_acces_arbres();
  EXPECT_TRUE(menu->bouton("💾 SAUVEGARDES")->isEnabled());
}

TEST_F(Sauvegardes, ListePlusRecenteDAbord) {
  instantane(ActionInstantane::ValidationDispatch);
  // Two fights, one of them with a winner, added between the snapshots: the newer row must end in
  // 2 fighters, 2 fights, 1 decided, while the older one still shows 0 fights.
  executer("INSERT INTO combats (categorie, niveau, vainqueur) VALUES ('-70kg', 'F', 1), ('-70kg', 'D1', NULL)");
  const fs::path recent = instantane(ActionInstantane::Qualification);
  FenetreSauvegardes* f = ouvrir();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(utf8(f->windowTitle()), "💾 SAUVEGARDES");
  QTreeWidget* t = f->table();
  ASSERT_EQ(t->topLevelItemCount(), 2);
  // The time of the snapshot is not known in advance, so it is read back from the file name.
  const auto h = lire_nom_instantane("Gala", vers_utf8(recent.filename()))->horodatage;
  EXPECT_EQ(ligne(t, 0), (std::vector<std::string>{texte_date(h) + " à " + texte_heure(h), "Qualification", "2", "2", "1"}));
  EXPECT_EQ(ligne(t, 1)[1], "Validation du dispatch");
  EXPECT_EQ(ligne(t, 1)[3], "0");
  // The newest row is selected from the start, so restoring without touching the list applies to
  // it.
  EXPECT_EQ(t->currentItem(), t->topLevelItem(0));
  EXPECT_TRUE(f->findChild<QWidget*>("aucune_sauvegarde")->isHidden());
}

TEST_F(Sauvegardes, RestaurationConfirmeeFermeLesAutresFenetresEtRecharge) {
  const fs::path choisi = instantane(ActionInstantane::ValidationDispatch);
  const std::string etat_choisi = vidage_complet(base);
  // Changes both the identity and the rows, so that the restored state and the replaced one differ
  // and each can be recognised by its dump.
  executer("UPDATE info_competition SET nom = 'Gala modifié'; DELETE FROM combattants");
  const std::string etat_remplace = vidage_complet(base);
  auto* autre = new QWidget(menu.get(), Qt::Window);
  autre->setAttribute(Qt::WA_DeleteOnClose);
  autre->show();
  // The window deletes itself once closed, so it is watched through a pointer that turns null.
  QPointer<QWidget> garde(autre);

  FenetreSauvegardes* f = ouvrir();
  ASSERT_NE(f, nullptr);
  // ouvrir() passed the name "Gala"; this reload takes the modified one from the database. Without
  // it, finding "Gala" after the restoration would prove nothing.
  menu->recharger_competition();
  ASSERT_EQ(menu->nom_competition(), "Gala modifié");
  dialogues.repondre(true);
  f->findChild<GradientCanvasButton*>("bouton_restaurer")->invoke();

  const auto questions = dialogues.appels(Genre::Question);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].titre, "Restaurer");
  const auto h = lire_nom_instantane("Gala", vers_utf8(choisi.filename()))->horodatage;
  EXPECT_NE(questions[0].texte.find("du " + texte_date(h) + " à " + texte_heure(h) + " (Validation du dispatch) ?"),
            std::string::npos)
      << questions[0].texte;
  EXPECT_TRUE(questions[0].non_par_defaut);
  EXPECT_EQ(vidage_complet(base), etat_choisi);
  // Deletion on close may be deferred, so either a destroyed or a hidden window is accepted.
  EXPECT_TRUE(!garde || !garde->isVisible());
  EXPECT_EQ(menu->nom_competition(), "Gala");  // read again from the restored identity
  EXPECT_EQ(dialogues.dernier()->titre, "Restaurer");
  EXPECT_NE(dialogues.dernier()->texte.find("La compétition a été restaurée"), std::string::npos);
  // The replaced state now heads the list.
  ASSERT_EQ(f->instantanes().size(), 2u);
  EXPECT_EQ(f->instantanes()[0].action, "avant_restauration");
  // The restoration can itself be undone: the snapshot taken just before it holds exactly the
  // state that was replaced.
  EXPECT_EQ(vidage_complet(f->instantanes()[0].chemin), etat_remplace);
}

TEST_F(Sauvegardes, RestaurationRefuseeOuSansChoixRienNeChange) {
  instantane(ActionInstantane::ValidationDispatch);
  executer("DELETE FROM combattants");
  const std::string actuel = vidage_complet(base);
  FenetreSauvegardes* f = ouvrir();
  ASSERT_NE(f, nullptr);
  f->findChild<GradientCanvasButton*>("bouton_restaurer")->invoke();  // unanswered: no
  EXPECT_EQ(vidage_complet(base), actuel);
  // Still one snapshot: a refusal comes before the safety copy is made.
  EXPECT_EQ(f->instantanes().size(), 1u);

  f->table()->setCurrentItem(nullptr);
  // Forgets the question of the first attempt, so that the last dialog can only come from the
  // second.
  dialogues.effacer();
  f->findChild<GradientCanvasButton*>("bouton_restaurer")->invoke();
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Avertissement);
  EXPECT_EQ(dialogues.dernier()->texte, "Choisissez d'abord une sauvegarde dans la liste.");
  EXPECT_EQ(vidage_complet(base), actuel);
}

TEST_F(Sauvegardes, OuvrirLeDossierEtListeVide) {
  FenetreSauvegardes* f = ouvrir();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->table()->topLevelItemCount(), 0);
  // isHidden tells whether the label itself was hidden, without depending on its parents being on
  // screen.
  EXPECT_FALSE(f->findChild<QWidget*>("aucune_sauvegarde")->isHidden());
  f->findChild<GradientCanvasButton*>("bouton_dossier")->invoke();
  ASSERT_EQ(plateforme.ouverts.size(), 1u);
  EXPECT_EQ(plateforme.ouverts[0], dossier_instantanes(base));
  EXPECT_TRUE(fs::is_directory(dossier_instantanes(base)));
}

TEST_F(Sauvegardes, AuClavier) {
  instantane(ActionInstantane::ValidationDispatch);
  instantane(ActionInstantane::Qualification);
  FenetreSauvegardes* f = ouvrir();
  ASSERT_NE(f, nullptr);
  // Without an active window, QApplication::focusWidget() is null and the next check would fail.
  ASSERT_TRUE(test::attendre_active(f));
  EXPECT_EQ(QApplication::focusWidget(), f->table());
  // The newest snapshot, the qualification, is on row 0, so one step down reaches the dispatch
  // one, which the question must then name.
  touche(f->table(), Qt::Key_Down);
  EXPECT_EQ(f->table()->currentItem(), f->table()->topLevelItem(1));
  touche(f->table(), Qt::Key_Return);  // asks about the selected row; unanswered: no
  ASSERT_EQ(dialogues.appels(Genre::Question).size(), 1u);
  EXPECT_NE(dialogues.appels(Genre::Question)[0].texte.find("(Validation du dispatch)"), std::string::npos);
  QPointer<QWidget> garde(f);
  touche(f->table(), Qt::Key_Escape);
  // Lets deferred deletions happen before the pointer is looked at.
  test::detruire_fermees();
  EXPECT_TRUE(!garde || !garde->isVisible());
}

TEST_F(Sauvegardes, CompetitionEndommageeOffreLaDerniereSauvegardeSaine) {
  instantane(ActionInstantane::ValidationDispatch);
  const std::string etat = vidage_complet(base);
  const fs::path sain = instantane(ActionInstantane::Qualification);
  // Dated 2999, this file sorts ahead of the others but is no database: the offer must pass over
  // it to the newest readable snapshot.
  test::ecrire_fichier(dossier_instantanes(base) / "Gala_29991231_235959_999_qualification.db", "abîmé");
  test::ecrire_fichier(base, std::string(4096, 'x'));

  // Answers are queued in the order the dialogs appear: the file chooser first, then the question
  // about restoring.
  dialogues.repondre(vers_utf8(base));
  dialogues.repondre(true);
  menu->ouvrir_db();
  const auto questions = dialogues.appels(Genre::Question);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].titre, "Compétition endommagée");
  const auto h = lire_nom_instantane("Gala", vers_utf8(sain.filename()))->horodatage;
  EXPECT_NE(questions[0].texte.find("du " + texte_date(h) + " à " + texte_heure(h) + " (Qualification) ?"),
            std::string::npos)
      << questions[0].texte;
  // Both healthy snapshots hold the same rows, so the dump proves the restoration and the date in
  // the question proves which one was offered.
  EXPECT_EQ(vidage_complet(base), etat);
  EXPECT_EQ(menu->nom_competition(), "Gala");
  EXPECT_EQ(utf8(menu->label_date_lieu()->text()), "📅 01/03/2027 | 📍 Lyon");
  // The damaged file is not discarded: the final message gives the name under which it was set
  // aside.
  EXPECT_NE(dialogues.dernier()->texte.find("Gala.db.endommage-"), std::string::npos) << dialogues.dernier()->texte;
}

TEST_F(Sauvegardes, CompetitionEndommageeSansSauvegardeOuRefus) {
  const std::string abime(4096, 'x');
  test::ecrire_fichier(base, abime);
  dialogues.repondre(vers_utf8(base));
  menu->ouvrir_db();
  // Then the board and the register stay locked, as for any unreadable file.
  const auto avertissements = dialogues.appels(Genre::Avertissement);
  ASSERT_EQ(avertissements.size(), 1u);
  EXPECT_EQ(avertissements[0].titre, "Compétition endommagée");
  EXPECT_NE(avertissements[0].texte.find("Aucune sauvegarde automatique saine"), std::string::npos);
  EXPECT_EQ(menu->nom_competition(), "Gala");  // loaded under its file name, as before
  // With nothing to offer, the damaged file must stay byte for byte as it was.
  EXPECT_EQ(test::lire_fichier(base), abime);

  ASSERT_TRUE(initialiser_structure_competition(tmp / "sain.db", "Gala"));
  fs::create_directories(dossier_instantanes(base));
  // A healthy database placed under a valid snapshot name is enough to be offered, even though
  // creer_instantane did not make it.
  fs::copy_file(tmp / "sain.db", dossier_instantanes(base) / "Gala_20270301_100000_000_dispatch.db");
  dialogues.repondre(vers_utf8(base));
  dialogues.repondre(false);
  menu->ouvrir_db();
  // The count covers both openings: the first one asked nothing, so this is the question just
  // refused.
  EXPECT_EQ(dialogues.appels(Genre::Question).size(), 1u);
  EXPECT_EQ(test::lire_fichier(base), abime);
}

// A kill during a restoration left only the damaged file aside: offered before the chooser, which
// then finds the competition again; a copy left ready takes the name by itself.
TEST_F(Sauvegardes, CompetitionSansBaseRetrouveeAvantLeChoix) {
  instantane(ActionInstantane::ValidationDispatch);
  const std::string etat = vidage_complet(base);
  const std::string octets = test::lire_fichier(base);
  fs::remove(base);
  // The += adds the suffix to the file name itself, where / would make a subfolder; it works on a
  // temporary copy, so base keeps its value.
  test::ecrire_fichier(fs::path(base) += ".endommage-2027-03-01_10-00-00", std::string(4096, 'x'));

  // Reverse order from an ordinary damaged file: here the question comes before the chooser, which
  // can then be given the restored path.
  dialogues.repondre(true);
  dialogues.repondre(vers_utf8(base));
  menu->ouvrir_db();
  const auto questions = dialogues.appels(Genre::Question);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].titre, "Compétition endommagée");
  EXPECT_NE(questions[0].texte.find("Gala.db.endommage-2027-03-01_10-00-00"), std::string::npos) << questions[0].texte;
  EXPECT_NE(questions[0].texte.find("(Validation du dispatch) ?"), std::string::npos) << questions[0].texte;
  EXPECT_EQ(vidage_complet(base), etat);
  EXPECT_EQ(menu->nom_competition(), "Gala");

  fs::remove(base);
  test::ecrire_fichier(fs::path(base) += ".remplacement", octets);
  // The chooser is cancelled, so the database found afterwards can only come from the copy put
  // back before it, not from a file being opened.
  dialogues.repondre(test::Annuler{});
  menu->ouvrir_db();
  EXPECT_EQ(dialogues.appels(Genre::Question).size(), 1u) << "a complete copy needs no question";
  EXPECT_EQ(dialogues.appels(Genre::Information).back().titre, "Restaurer");
  EXPECT_EQ(vidage_complet(base), etat);
}

TEST_F(Sauvegardes, OuvertureSupprimeLesCopiesInterrompues) {
  fs::create_directories(dossier_instantanes(base));
  const fs::path debris = dossier_instantanes(base) / "Gala_20270301_100000_000_qualification.db.copie-00000000000000ff.tmp";
  test::ecrire_fichier(debris, "");  // just written: the age rule of the rolling window would keep it
  dialogues.repondre(vers_utf8(base));
  menu->ouvrir_db();
  EXPECT_EQ(menu->nom_competition(), "Gala");
  EXPECT_FALSE(fs::exists(debris));
}

}  // namespace
}  // namespace korvalis
