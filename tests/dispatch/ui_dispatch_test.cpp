// The dispatch window driven as an organiser would: rows selected and buttons clicked, the
// questions answered, on a real competition file in a temporary folder.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "app/ui_menu.h"
#include "competition_dispatch.h"
#include "dispatch/ui_dispatch.h"
#include "platform/dossiers_application.h"
#include "store/estimation_horaires.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

using test::Genre;

// Expected in full, line breaks and accents included, when the window is closed while a category
// still waits for a cage.
constexpr const char* QUITTER_INCOMPLET =
    "Le dispatch n'est pas complet et/ou des modifications ne sont pas validées.\n"
    "Si vous quittez maintenant, elles ne seront pas enregistrées.\n\nQuitter quand même ?";
// The success box: the fixture's clubs take turns, so that no two club-mates need meet in a first fight.
constexpr const char* SUCCES_SANS_RENCONTRE =
    "Dispatch généré avec succès.\n\nAucun combat de premier tour entre membres d'un même club.";
// The variant asked once every category is placed but the dispatch has not been validated since
// the last change.
constexpr const char* QUITTER_COMPLET =
    "Vous avez des modifications non validées.\n"
    "Si vous quittez maintenant, elles ne seront pas enregistrées.\n\nQuitter quand même ?";

// Finds a widget of the given type by object name, at any depth under the parent. ASSERT_NE cannot
// be used in a function that returns a value, so a missing widget records a failure and the null
// pointer still reaches the caller.
template <class T>
T* enfant(QObject* parent, const QString& nom) {
  T* w = parent->findChild<T*>(nom);
  EXPECT_NE(w, nullptr) << nom.toStdString();
  return w;
}

// An action button runs its command on the press, as a click does.
void cliquer(QObject* fenetre, const QString& nom) {
  // The ASSERT below leaves only this helper: on a missing button the failure is recorded, no
  // event is sent and the calling test goes on.
  auto* b = enfant<GradientCanvasButton>(fenetre, nom);
  ASSERT_NE(b, nullptr);
  // Qt wants the point both in the button's own coordinates and on the screen. No release event
  // follows, since the press alone runs the command.
  QMouseEvent appui(QEvent::MouseButtonPress, QPointF(b->rect().center()), QPointF(b->mapToGlobal(b->rect().center())),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once instead of queuing, so the command has run when this returns and
  // the tests can check its outcome on the next line.
  QApplication::sendEvent(b, &appui);
}

// The first column's texts from top to bottom. The order counts, because the tests compare the
// whole vector.
std::vector<std::string> libelles(QTreeWidget* t) {
  std::vector<std::string> v;
  for (int i = 0; i < t->topLevelItemCount(); ++i) v.push_back(utf8(t->topLevelItem(i)->text(0)));
  return v;
}

// Replaces the selection with the given rows, counted from 0 in the table as it stands now. Each
// move between tables shifts the rows, so indices have to be worked out again after every command.
// Without the clear, rows selected earlier would be moved too.
void choisir(QTreeWidget* t, const std::vector<int>& rangees) {
  t->clearSelection();
  for (int r : rangees) t->topLevelItem(r)->setSelected(true);
}

// GoogleTest builds a new fixture for each test, so the competition file, the recorded boxes and
// the closing count all start fresh.
struct Dispatch : ::testing::Test {
  test::CompetitionDispatch c;
  test::FauxDialogues dialogues;
  test::FaussePlateforme plateforme;
  // Counts calls to the callback handed to the window by ouvrir(). It runs when a window closes,
  // and also when a dispatch is deleted with the window left open.
  int fermetures = 0;

  void SetUp() override {
    plateforme.zone = {0, 0, 1366, 728};
    // A bracket of n fighters has n - 1 fights, each planned at 600 s: 8 fighters give 7 fights
    // and 70 minutes, 4 give 3 fights and 30 minutes, 2 give a single fight of 10 minutes.
    c.inscrire("Seniors -70kg", 8);  // 70 min with the default rules
    c.inscrire("Juniors -60kg", 4);  // 30 min
    c.inscrire("Seul", 1);          // never listed
    c.inscrire("Cadets", 2);         // 10 min
  }
  // A closed window is destroyed here, before the members its callback and the fake dialogs rely
  // on go away.
  void TearDown() override { test::detruire_fermees(); }

  // The window has no parent, so each test must close or delete it. The QPointer turns null once
  // the window is destroyed, which lets a test tell a window that closed from one that stayed
  // open. The callback captures the fixture, so the window must not outlive it.
  QPointer<FenetreDispatch> ouvrir() {
    return new FenetreDispatch(nullptr, get_combattants_valides_par_categorie(c.db()), c.db(), c.config(),
                               [this] { ++fermetures; });
  }
  QTreeWidget* attente(QWidget* f) { return enfant<QTreeWidget>(f, "table_attente"); }
  // Cages are numbered from 1 in the widget names, as in the fights table.
  QTreeWidget* cage(QWidget* f, int i) { return enfant<QTreeWidget>(f, QStringLiteral("table_cage_%1").arg(i)); }
  bool valider_actif(QWidget* f) { return enfant<GradientCanvasButton>(f, "bouton_valider")->actif(); }
};

// Follows categories from the waiting table to a cage and back, then through the automatic
// dispatch to validation. The validate button may only come on once nothing is left waiting.
TEST_F(Dispatch, AssignerRetirerAutoPuisValider) {
  auto f = ouvrir();
  EXPECT_EQ(f->windowTitle(), qstr("Répartition des catégories par aire de rencontre (Dispatch)"));
  EXPECT_EQ(enfant<QSpinBox>(f, "choix_cages")->value(), 3);
  EXPECT_EQ(libelles(attente(f)), (std::vector<std::string>{"Seniors -70kg", "Juniors -60kg", "Cadets"}));
  EXPECT_EQ(utf8(attente(f)->topLevelItem(0)->text(1)), "01h10");
  EXPECT_FALSE(valider_actif(f));

  // Rows are picked in the order 2, 0, yet the cage receives Seniors before Cadets: table order
  // decides, not selection order.
  choisir(attente(f), {2, 0});
  cliquer(f, "assigner_2");
  EXPECT_EQ(libelles(cage(f, 2)), (std::vector<std::string>{"Seniors -70kg", "Cadets"}));
  // 70 minutes of Seniors and 10 of Cadets make 80, shown as 01h20.
  EXPECT_EQ(utf8(enfant<QLabel>(f, "total_2")->text()), "Total: 01h20");
  // Juniors still wait, so the dispatch is incomplete.
  EXPECT_FALSE(valider_actif(f));
  choisir(cage(f, 2), {0});
  cliquer(f, "retirer_2");
  // A category taken out of a cage joins the end of the waiting list instead of its former place.
  EXPECT_EQ(libelles(attente(f)), (std::vector<std::string>{"Juniors -60kg", "Seniors -70kg"}));

  // The automatic dispatch also moves what was placed by hand: Cadets leave cage 2 for cage 3, and
  // the three categories are spread one to a cage, longest first.
  cliquer(f, "bouton_auto");
  EXPECT_EQ(libelles(cage(f, 1)), (std::vector<std::string>{"Seniors -70kg"}));
  EXPECT_EQ(libelles(cage(f, 2)), (std::vector<std::string>{"Juniors -60kg"}));
  EXPECT_EQ(libelles(cage(f, 3)), (std::vector<std::string>{"Cadets"}));
  EXPECT_TRUE(libelles(attente(f)).empty());
  ASSERT_TRUE(valider_actif(f));

  cliquer(f, "bouton_valider");
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Information);
  EXPECT_EQ(dialogues.dernier()->titre, "Succès");
  EXPECT_EQ(dialogues.dernier()->texte, SUCCES_SANS_RENCONTRE);
  // One row per fight, n - 1 for each category of n fighters.
  EXPECT_EQ(c.combats().size(), 7u + 3u + 1u);
  EXPECT_EQ(fermetures, 0);  // the main window hears of it when the dispatch closes

  f->close();  // saved: no question
  EXPECT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(fermetures, 1);
  test::detruire_fermees();
  EXPECT_TRUE(f.isNull());
}

// The draw's report once validated: the success box counts the first-round club-mates, the button
// opens the window on the category that has them, and Escape closes it.
TEST_F(Dispatch, QualiteDuTirageApresLaValidation) {
  c.executer("UPDATE combattants SET club = 'Lyon' WHERE categorie = 'Cadets'");  // their final cannot be avoided
  auto f = ouvrir();
  // There is no draw to report on before the validation.
  EXPECT_FALSE(enfant<GradientCanvasButton>(f, "bouton_qualite_tirage")->actif());
  cliquer(f, "bouton_auto");
  cliquer(f, "bouton_valider");
  EXPECT_EQ(dialogues.dernier()->texte,
            "Dispatch généré avec succès.\n\nCombats de premier tour entre membres d'un même club : 1 (inévitable).");
  ASSERT_TRUE(enfant<GradientCanvasButton>(f, "bouton_qualite_tirage")->actif());

  cliquer(f, "bouton_qualite_tirage");
  QPointer<QWidget> fenetre;
  // The report is a top-level window, so it is looked for by name among all of them; the
  // visibility test skips one that is not on screen.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "fenetre_qualite_tirage" && w->isVisible()) fenetre = w;
  }
  ASSERT_FALSE(fenetre.isNull());
  EXPECT_EQ(fenetre->windowTitle(), qstr("Qualité du tirage"));
  EXPECT_LE(fenetre->width(), 1366);
  EXPECT_LE(fenetre->height(), 720);
  auto* categories = enfant<QTreeWidget>(fenetre, "table_categories");
  auto* rencontres = enfant<QTreeWidget>(fenetre, "table_rencontres");
  const auto rangee = [](QTreeWidget* t, int i) {
    std::vector<std::string> v;
    for (int col = 0; col < t->columnCount(); ++col) v.push_back(utf8(t->topLevelItem(i)->text(col)));
    return v;
  };
  EXPECT_EQ(libelles(categories), (std::vector<std::string>{"Seniors -70kg", "Juniors -60kg", "Cadets", "Total"}));
  EXPECT_EQ(rangee(categories, 0)[1], "0");
  EXPECT_EQ(rangee(categories, 0)[3], "—");
  EXPECT_EQ(rangee(categories, 2)[1], "1");
  EXPECT_EQ(rangee(categories, 3)[1], "1");
  // The category with the meeting is the one shown first: its final, red against blue.
  EXPECT_EQ(categories->currentItem(), categories->topLevelItem(2));
  ASSERT_EQ(rencontres->topLevelItemCount(), 1);
  std::string rouge, bleu, numero;
  // The draw decides who gets the red corner, so the expected names and number are read from the
  // fights table. Cadets have one fight only, so the loop fills these strings once.
  for (const auto& l : c.combats()) {
    if (l.categorie != "Cadets") continue;
    rouge = "NOM" + std::to_string(*l.rouge) + " Prénom";
    bleu = "NOM" + std::to_string(*l.bleu) + " Prénom";
    numero = std::to_string(l.num);
  }
  EXPECT_EQ(rangee(rencontres, 0), (std::vector<std::string>{"Cadets", "F", numero, rouge, bleu, "Lyon"}));
  categories->setCurrentItem(categories->topLevelItem(0));
  EXPECT_EQ(rencontres->topLevelItemCount(), 0);
  EXPECT_EQ(utf8(enfant<QLabel>(fenetre, "titre_rencontres")->text()),
            "Aucun combat de premier tour entre coéquipiers (Seniors -70kg).");
  categories->setCurrentItem(categories->topLevelItem(3));  // the total: every meeting
  EXPECT_EQ(rencontres->topLevelItemCount(), 1);

  // The key goes to the table, not to the window: Escape has to work while the focus is on a child
  // widget.
  QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(categories, &echap);
  test::detruire_fermees();
  EXPECT_TRUE(fenetre.isNull());
  delete f;
}

// A fighter un-validated in the register while the window was open: the category gets no fight,
// and the organiser is told which before the success.
TEST_F(Dispatch, CategorieDevenueSansTirageAvertieAvantLeSucces) {
  auto f = ouvrir();
  cliquer(f, "bouton_auto");
  // Done after the categories were placed, so the window still holds Cadets with two fighters
  // while the register has one left, below the two a draw needs.
  c.executer("UPDATE combattants SET poids_valide = 0 WHERE rowid = (SELECT MIN(rowid) FROM combattants "
             "WHERE categorie = 'Cadets')");
  testing::internal::CaptureStdout();
  cliquer(f, "bouton_valider");
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(dialogues.appels().size(), 2u);
  EXPECT_EQ(dialogues.appels()[0], (test::Appel{Genre::Avertissement, "Dispatch",
                                                "Catégorie(s) sans tirage (moins de 2 combattants validés) : Cadets."}));
  EXPECT_EQ(dialogues.dernier()->texte, SUCCES_SANS_RENCONTRE);
  EXPECT_EQ(c.combats().size(), 7u + 3u);
}

// The cage tables' estimated start: planned from now before validation, the fights fought skipped
// after it, and never narrower than its heading.
TEST_F(Dispatch, DebutEstimeDesCategoriesDansLesAires) {
  // Times are shown to the minute, so the clock is read before and after the window computes them
  // and either reading is accepted.
  const long long avant = static_cast<long long>(std::time(nullptr));
  auto f = ouvrir();
  choisir(attente(f), {0, 2});  // Seniors (7 fights of 600 s), whose final comes before the Cadets' one
  cliquer(f, "assigner_1");
  // Seniors and Cadets have left the waiting table, so Juniors are now row 0.
  choisir(attente(f), {0});
  cliquer(f, "assigner_2");
  const long long apres = static_cast<long long>(std::time(nullptr));
  const auto debut = [&](int aire, int rangee) { return utf8(cage(f, aire)->topLevelItem(rangee)->text(2)); };
  // The clock may turn a minute between the two readings.
  const auto vers = [&](long long decalage) {
    return std::set<std::string>{heure_minutes_locale(avant + decalage), heure_minutes_locale(apres + decalage)};
  };
  EXPECT_EQ(utf8(cage(f, 1)->headerItem()->text(2)), "Début");
  EXPECT_TRUE(vers(0).contains(debut(1, 0)));
  // Cadets wait for the 7 Seniors fights: 7 × 600 = 4200 s, or 70 minutes from now.
  EXPECT_TRUE(vers(7 * 600).contains(debut(1, 1)));
  EXPECT_TRUE(vers(0).contains(debut(2, 0)));
  for (int aire = 1; aire <= 3; ++aire) {
    QHeaderView* entete = cage(f, aire)->header();
    EXPECT_GE(entete->sectionSize(2), entete->fontMetrics().horizontalAdvance(qstr("Début"))) << aire;
  }

  cliquer(f, "bouton_valider");
  // The results are written straight into the file, behind the window's back, hence the explicit
  // refresh that follows.
  c.executer("UPDATE combats SET vainqueur = 1 WHERE categorie = 'Seniors -70kg'");
  f->rafraichir_horaires();
  EXPECT_EQ(debut(1, 0), "Terminé");
  // With no Seniors fight left ahead of them, Cadets move from 70 minutes away to now.
  EXPECT_TRUE(vers(0).contains(debut(1, 1)));
  delete f;
}

// Results seen coming in while the window watches give the pace: two results a second apart are
// the fastest pace allowed, half the rules' durations, for the fights still to come.
TEST_F(Dispatch, LAllureMesureeRapprocheLesDebuts) {
  auto f = ouvrir();
  choisir(attente(f), {0, 2});
  cliquer(f, "assigner_1");
  choisir(attente(f), {0});
  cliquer(f, "assigner_2");
  cliquer(f, "bouton_valider");
  const long long avant = static_cast<long long>(std::time(nullptr));
  // One refresh after each result, so that the window sees two separate arrivals and can measure a
  // pace between them. Fights 1 and 2 of the cage are Seniors quarter-finals.
  for (int numero : {1, 2}) {
    c.executer("UPDATE combats SET vainqueur = 1 WHERE cage = 1 AND num_combat = " + std::to_string(numero));
    f->rafraichir_horaires();
  }
  const long long apres = static_cast<long long>(std::time(nullptr));
  // Five Seniors fights left before the Cadets' final, at 300 s each instead of 600.
  const std::set<std::string> attendu{heure_minutes_locale(avant + 5 * 300), heure_minutes_locale(apres + 5 * 300)};
  // 7 - 2 = 5 fights at 300 s put the Cadets' start 1500 s away, 25 minutes instead of 50.
  EXPECT_TRUE(attendu.contains(utf8(cage(f, 1)->topLevelItem(1)->text(2))));
  delete f;
}

// Three ways out: unchanged, changed but incomplete, and complete but not validated. Only the
// first closes without a question.
TEST_F(Dispatch, QuestionsEnQuittant) {
  auto f = ouvrir();
  f->close();  // nothing changed: closes at once
  EXPECT_TRUE(dialogues.appels().empty());
  test::detruire_fermees();
  EXPECT_TRUE(f.isNull());

  f = ouvrir();
  choisir(attente(f), {0});
  cliquer(f, "assigner_1");
  // The answer is set before the close, because the question is asked and answered inside close().
  dialogues.repondre(false);
  f->close();
  ASSERT_EQ(dialogues.appels(Genre::Question).size(), 1u);
  EXPECT_EQ(dialogues.dernier()->titre, "Quitter");
  EXPECT_EQ(dialogues.dernier()->texte, QUITTER_INCOMPLET);
  // Run after the refusal to prove that the window was not marked for destruction.
  test::detruire_fermees();
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(fermetures, 1);  // the first window's

  // With every category placed, the same window now asks the other question.
  cliquer(f, "bouton_auto");
  dialogues.repondre(true);
  f->close();
  EXPECT_EQ(dialogues.dernier()->texte, QUITTER_COMPLET);
  test::detruire_fermees();
  EXPECT_TRUE(f.isNull());
  EXPECT_EQ(fermetures, 2);
}

// A new number of cages empties them all, so the three categories return to the waiting table even
// after a complete dispatch.
TEST_F(Dispatch, ChangerLeNombreDAiresRemetToutEnAttente) {
  auto f = ouvrir();
  cliquer(f, "bouton_auto");
  auto* choix = enfant<QSpinBox>(f, "choix_cages");
  choix->setValue(4);
  EXPECT_EQ(libelles(attente(f)).size(), 3u);
  EXPECT_NE(f->findChild<QWidget*>("cage_4"), nullptr);
  // Two columns from four cages: cage 2 beside cage 1, cage 3 under it.
  QApplication::processEvents();
  auto* c1 = f->findChild<QWidget*>("cage_1");
  auto* c2 = f->findChild<QWidget*>("cage_2");
  auto* c3 = f->findChild<QWidget*>("cage_3");
  EXPECT_GT(c2->x(), c1->x());
  EXPECT_EQ(c3->x(), c1->x());
  EXPECT_GT(c3->y(), c1->y());
  cliquer(f, "bouton_reinitialiser");
  // The reset keeps the chosen number of cages and does not fall back to the 3 a new window starts
  // with.
  EXPECT_EQ(f->etat().nb_cages(), 4);
  delete f;
}

// On two cages, Seniors take the first with 70 minutes, and Juniors and Cadets share the second
// with 30 + 10 = 40. Reopened, the window shows three cages with the last one empty, and this
// extra cage must not count as a change.
TEST_F(Dispatch, RouvrirUnDispatchSurDeuxAiresSansModification) {
  auto f = ouvrir();
  enfant<QSpinBox>(f, "choix_cages")->setValue(2);
  cliquer(f, "bouton_auto");
  cliquer(f, "bouton_valider");
  delete f;

  f = ouvrir();
  EXPECT_EQ(enfant<QSpinBox>(f, "choix_cages")->value(), 3);
  EXPECT_EQ(libelles(cage(f, 1)), (std::vector<std::string>{"Seniors -70kg"}));
  EXPECT_EQ(libelles(cage(f, 2)), (std::vector<std::string>{"Juniors -60kg", "Cadets"}));
  EXPECT_TRUE(libelles(cage(f, 3)).empty());
  EXPECT_FALSE(f->modifications_non_validees());
  delete f;
}

// Validating again over entered results needs a yes; a question left unanswered counts as a no.
TEST_F(Dispatch, ResultatsSaisisDemandentConfirmation) {
  auto f = ouvrir();
  cliquer(f, "bouton_auto");
  cliquer(f, "bouton_valider");
  c.executer("UPDATE combats SET vainqueur = id_rouge WHERE categorie = 'Cadets'");
  const auto avant = c.combats();
  // Forgets the earlier success box, so that the count below covers the second validation alone.
  dialogues.effacer();
  cliquer(f, "bouton_valider");
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Question);
  EXPECT_EQ(dialogues.dernier()->titre, "Dispatch");
  EXPECT_EQ(dialogues.dernier()->texte,
            "Des résultats ont déjà été saisis sur les arbres.\nValider le dispatch les efface tous.\n\nContinuer ?");
  // The refusal must leave the fights as they were.
  EXPECT_EQ(c.combats(), avant);

  dialogues.repondre(true);
  cliquer(f, "bouton_valider");
  EXPECT_EQ(dialogues.dernier()->titre, "Succès");
  // After the yes the fights are written anew, without a winner.
  for (const auto& l : c.combats()) EXPECT_FALSE(l.vainqueur);
  delete f;
}

// The trigger only rejects Cadets rows with a red corner. An empty table therefore shows that the
// fights of Seniors and Juniors were undone as well, the validation being a single transaction.
TEST_F(Dispatch, EchecDeGenerationSansSucces) {
  auto f = ouvrir();
  cliquer(f, "bouton_auto");
  c.executer("CREATE TRIGGER panne BEFORE INSERT ON combats WHEN NEW.categorie = 'Cadets' AND NEW.id_rouge IS NOT NULL "
             "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  cliquer(f, "bouton_valider");
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Erreur);
  EXPECT_EQ(dialogues.dernier()->titre, "Erreur");
  EXPECT_EQ(dialogues.dernier()->texte, "Erreur de génération: Erreur de la base de données. (disque plein)");
  EXPECT_TRUE(c.combats().empty());
  // The failed dispatch still counts as not validated.
  EXPECT_TRUE(f->modifications_non_validees());
  delete f;
}

// The largest category handled is 48, three pools of 16. At 49 it is left out with a warning, the
// other categories are still written, and the success box comes last.
TEST_F(Dispatch, CategorieDeQuaranteNeufAvertitApresLEcriture) {
  c.inscrire("Open", 49);
  auto f = ouvrir();
  cliquer(f, "bouton_auto");
  cliquer(f, "bouton_valider");
  ASSERT_EQ(dialogues.appels().size(), 2u);
  EXPECT_EQ(dialogues.appels()[0].genre, Genre::Avertissement);
  EXPECT_EQ(dialogues.appels()[0].titre, "Catégorie non gérée");
  EXPECT_EQ(dialogues.appels()[1].titre, "Succès");
  delete f;
}

// Deletion goes through three cases: no dispatch to delete, a question left unanswered, then a
// yes.
TEST_F(Dispatch, SupprimerLeDispatch) {
  auto f = ouvrir();
  cliquer(f, "bouton_supprimer");
  EXPECT_EQ(dialogues.dernier()->texte, "Aucun dispatch à annuler.");
  cliquer(f, "bouton_auto");
  cliquer(f, "bouton_valider");

  dialogues.effacer();
  cliquer(f, "bouton_supprimer");  // unanswered: no
  EXPECT_EQ(dialogues.dernier()->titre, "Annuler le dispatch");
  EXPECT_EQ(dialogues.dernier()->texte,
            "Cette action va supprimer tous les combats générés.\nLa gestion des combattants sera de nouveau "
            "active.\n\nContinuer ?");
  EXPECT_FALSE(c.combats().empty());

  dialogues.repondre(true);
  cliquer(f, "bouton_supprimer");
  EXPECT_EQ(dialogues.dernier()->titre, "Dispatch");
  EXPECT_EQ(dialogues.dernier()->texte, "Dispatch annulé.");
  EXPECT_TRUE(c.combats().empty());
  // The callback runs although the window stays open, so the main window learns at once that the
  // fights are gone.
  EXPECT_EQ(fermetures, 1);
  EXPECT_EQ(libelles(attente(f)).size(), 3u);
  EXPECT_FALSE(f->modifications_non_validees());
  ASSERT_FALSE(f.isNull());
  EXPECT_TRUE(f->isVisible());
  delete f;
}

// Uses a file of its own, because the fixture's always has categories to place. An empty waiting
// table is not enough to turn the validate button on: at least one category must be placed.
TEST_F(Dispatch, SansCategorieLeBoutonValiderResteInactif) {
  test::CompetitionDispatch vide;
  vide.inscrire("Seul", 1);
  auto* f = new FenetreDispatch(nullptr, get_combattants_valides_par_categorie(vide.db()), vide.db(), vide.config());
  EXPECT_EQ(libelles(enfant<QTreeWidget>(f, "table_attente")).size(), 0u);
  EXPECT_FALSE(enfant<GradientCanvasButton>(f, "bouton_valider")->actif());
  cliquer(f, "bouton_auto");
  EXPECT_FALSE(enfant<GradientCanvasButton>(f, "bouton_valider")->actif());
  delete f;
}

// Whatever the number of cages, the window's content fits the smallest work area the program accepts.
TEST_F(Dispatch, TientDansUnEcranDe1366Sur720) {
  // Set before the window is built, and 8 pixels lower than the fixture's usual area.
  plateforme.zone = {0, 0, 1366, 720};
  auto f = ouvrir();
  for (int cages = 1; cages <= 10; ++cages) {
    enfant<QSpinBox>(f, "choix_cages")->setValue(cages);
    // The minimum hint is the least room the layout asks for with this number of cages; above the
    // screen's size, the window could not be shrunk to fit.
    const QSize minimum = f->minimumSizeHint();
    EXPECT_LE(minimum.width(), 1366) << cages;
    EXPECT_LE(minimum.height(), 720) << cages;
  }
  delete f;
}

// The main window opens the dispatch and updates its board access when the dispatch closes.
TEST_F(Dispatch, LeMenuOuvreLeDispatchEtSuitSaFermeture) {
  get_config_db_path();
  MenuPrincipal menu;
  menu.show();
  menu.charger_env(c.db(), "Open test", "", "");
  EXPECT_FALSE(menu.bouton("👁️ ACCÈS AUX ARBRES (BRACKETS)")->isEnabled());
  menu.lancer_dispatch();
  // The menu is the dispatch window's parent, so it can be found among its children.
  FenetreDispatch* f = menu.findChild<FenetreDispatch*>();
  ASSERT_NE(f, nullptr);
  cliquer(f, "bouton_auto");
  cliquer(f, "bouton_valider");
  // The fights already exist, but the menu only updates itself when the dispatch closes.
  EXPECT_FALSE(menu.bouton("👁️ ACCÈS AUX ARBRES (BRACKETS)")->isEnabled());
  f->close();
  EXPECT_TRUE(menu.bouton("👁️ ACCÈS AUX ARBRES (BRACKETS)")->isEnabled());
  // Fighters cannot be managed while a dispatch exists; deleting it makes that available again.
  EXPECT_FALSE(menu.bouton("🥊 GESTION DES COMBATTANTS")->isEnabled());
  test::detruire_fermees();
}

}  // namespace
}  // namespace korvalis
