/*
 * Tests entering results on the bracket board: a double click on a box sends its fighter to the
 * next round, after any question and the method dialog, and undo and redo take that back or
 * restore it. The fixture fills a competition, a test may win some fights directly in the
 * database, and only then is the board opened and acted on. ReponseMethode has to exist before the
 * double click, because it answers the dialog from a timer. Dumps of the fights taken before and
 * after show that a refusal writes nothing and that an undo restores the same rows.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "board/ui_dialog_methode_victoire.h"
#include "board/ui_qualification.h"
#include "board/ui_tableaux.h"
#include "bracket/gestion_tableaux.h"
#include "resultats_tableau.h"
#include "store/instantanes.h"
#include "support/dossier_temp.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

using test::Genre;
using test::dump_combats;

// Answers the victory-method dialog as soon as it shows: picks `choix` and validates, or cancels
// when there is no choice. Records the list it offered.
class ReponseMethode {
 public:
  // Polling starts here, so the object is created before the action that opens the dialog and kept
  // alive until it has answered. If no dialog shows, vue() stays false and liste() stays empty.
  explicit ReponseMethode(std::optional<std::string> choix, std::filesystem::path capture = {})
      : choix_(std::move(choix)), capture_(std::move(capture)) {
    minuterie_.setInterval(10);
    // The connection belongs to the timer, a member of this object, so the captured pointer cannot
    // be used after the object is gone.
    QObject::connect(&minuterie_, &QTimer::timeout, [this] { agir(); });
    minuterie_.start();
  }
  bool vue() const { return vue_; }
  const std::vector<std::string>& liste() const { return liste_; }

 private:
  void agir() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<DialogMethodeVictoire*>(w);
      // A dialog already closed can stay among the top-level widgets until its deferred deletion;
      // the next one is looked for instead.
      if (!d || !d->isVisible()) continue;
      // Stopped before the click so that one object answers one dialog: events handled further
      // down cannot bring the timer back in here.
      minuterie_.stop();
      vue_ = true;
      if (!capture_.empty()) {
        // The board behind it with the clicked box outlined, and the dialog itself.
        if (auto* board = qobject_cast<QWidget*>(d->parent())) board->grab().save(qstr(capture_.string() + "_tableau.png"));
        d->grab().save(qstr(capture_.string() + "_dialogue.png"));
      }
      auto* boite = d->findChild<QComboBox*>("choix_methode");
      for (int i = 0; i < boite->count(); ++i) liste_.push_back(utf8(boite->itemText(i)));
      // findText gives -1 for a text that is not offered, and the combo box then has no selection
      // rather than another method.
      if (choix_) boite->setCurrentIndex(boite->findText(qstr(*choix_)));
      // The same optional picks the button: a value validates, nullopt cancels.
      d->findChild<QPushButton*>(choix_ ? "bouton_valider" : "bouton_annuler")->click();
      return;
    }
  }
  std::optional<std::string> choix_;
  // Empty for no pictures. Otherwise a path prefix: "x/qualification" gives
  // "x/qualification_tableau.png" and "x/qualification_dialogue.png".
  std::filesystem::path capture_;
  QTimer minuterie_;
  bool vue_ = false;
  std::vector<std::string> liste_;
};

// Eight fighters make quarter-finals Q1 to Q4, semi-finals D1 and D2, and a final. In a slot name
// the first letter is the round, R or B the side, and the number the fight: the winner of Q1 goes
// to DR1, of Q2 to DB1, of Q3 to DR2 and of Q4 to DB2.
class ResultatsUi : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ids are kept in order of registration, so ids[4] is the fifth fighter entered, wherever
    // the draw places him.
    ids = c.inscrire("Huit", 8);
    c.inscrire("Quatre", 4);
    c.dispatcher({{"Huit", "Quatre"}});
  }
  // The board uses the competition's database and settings, so it is deleted here, before the
  // fixture's members go. In a test that opened no board the pointer is null and the delete does
  // nothing.
  void TearDown() override {
    delete board.data();
    test::detruire_fermees();
  }

  // Called after a test has prepared its results, since the list of fighters is read when the
  // board is built. The check on "Huit" matters because ctx() reads that category whatever the
  // board shows.
  VisualisationTableau* ouvrir() {
    board = new VisualisationTableau(nullptr, get_combattants_valides_par_categorie(c.db()), "Huit", "Open test", c.db(),
                                     c.config());
    board->showNormal();
    board->resize(1366, 720);
    test::attendre(150);
    EXPECT_EQ(board->nom_cat_actuelle(), "Huit");
    return board;
  }

  // A real double click on the middle of a box.
  void double_clic(const std::string& slot) {
    const BoiteDessinee* b = board->plan().boite(slot);
    // A failed ASSERT leaves only this helper and not the calling test, so the slot name is
    // printed to tell which click was missed.
    ASSERT_TRUE(b) << slot;
    // The plan is in scene coordinates and the mouse in those of the viewport, so the middle is
    // converted for the current scroll and zoom. A box at x = 100 with a width of 50 is clicked at
    // scene x = 125.
    const QPoint p = board->canvas()->mapFromScene(QPointF(b->x + b->w / 2.0, b->y + b->h / 2.0));
    QTest::mouseDClick(board->canvas()->viewport(), Qt::LeftButton, {}, p);
    test::attendre(300);  // past the re-entry guard
  }

  // Reads the button rather than the history, so it also proves that the board refreshed its
  // controls.
  bool annulation_possible() const { return board->findChild<GradientCanvasButton*>("bouton_annuler")->isEnabled(); }
  ContexteTableau ctx() const { return c.ctx("Huit"); }

  test::CompetitionResultats c;
  std::vector<long long> ids;
  QPointer<VisualisationTableau> board;
  test::FauxDialogues dialogues;
};

TEST_F(ResultatsUi, DoubleClicMethodeQualifiePuisCtrlZAnnule) {
  ouvrir();
  const auto depart = dump_combats(c.db());
  // Read before the click, to compare the fighter's id with the one that arrives in DR2.
  const auto id = c.occupant(ctx(), "QR3");
  EXPECT_FALSE(annulation_possible());
  {
    ReponseMethode reponse(std::string("Soumission"));
    double_clic("QR3");
    ASSERT_TRUE(reponse.vue());
    // The entry for no method comes first in the list.
    EXPECT_EQ(reponse.liste().front(), "(Ne pas renseigner)");
  }
  EXPECT_EQ(c.occupant(ctx(), "DR2"), id);
  // Q3 itself carries the method, not the semi-final the winner goes to. The dump marks text with
  // "t:" and writes an empty column as NULL.
  EXPECT_EQ(dump_combats(c.db()).at(c.id_combat(ctx(), "Q3")).at("methode"), "t:Soumission");
  EXPECT_TRUE(board->plan().boite("DR2")->combattant);  // redrawn from the database
  EXPECT_TRUE(annulation_possible());
  EXPECT_TRUE(dialogues.appels().empty());

  ASSERT_TRUE(test::attendre_active(board));
  QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier);
  // Comparing whole dumps covers the winner, the method and the next round's box at once.
  EXPECT_EQ(dump_combats(c.db()), depart);
  EXPECT_FALSE(annulation_possible());
  EXPECT_FALSE(board->plan().boite("DR2")->combattant);
  // Nothing left: Ctrl+Z does nothing.
  QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(dump_combats(c.db()), depart);
  EXPECT_TRUE(dialogues.appels().empty());
}

// Snapshots that stop are told once by the board, in its status line without stopping the operator,
// not at every result, and again once they work.
TEST_F(ResultatsUi, ArretDesSauvegardesDitUneFoisPuisRetablissement) {
  const auto dossier = dossier_instantanes(c.db());
  std::filesystem::remove_all(dossier);
  // A plain file now has the folder's name, so no snapshot can be written there.
  test::ecrire_fichier(dossier, "pas un dossier");
  ouvrir();
  const auto statut = [&] { return utf8(board->ligne_statut()->text()); };
  // Keeps what the failed snapshots print out of the test's output; the captured text is dropped
  // further down.
  testing::internal::CaptureStderr();
  ReponseMethode premiere(std::string("Soumission"));
  double_clic("QR1");
  ASSERT_TRUE(premiere.vue());
  EXPECT_TRUE(statut().starts_with("⚠️ Sauvegardes automatiques arrêtées : ")) << statut();
  // The first answerer is still alive, but its timer stopped at its only dialog, so this one alone
  // answers the second.
  ReponseMethode seconde(std::string("Soumission"));
  double_clic("QR2");
  ASSERT_TRUE(seconde.vue());
  EXPECT_EQ(statut(), "");  // told once
  // With the file gone the folder can be made again, and the undo below is the write that shows
  // snapshots working.
  std::filesystem::remove(dossier);
  ASSERT_TRUE(test::attendre_active(board));
  QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier);
  testing::internal::GetCapturedStderr();
  // Only the end is compared, because the undo puts its own message first in the same line.
  EXPECT_TRUE(statut().ends_with("   Sauvegardes automatiques rétablies.")) << statut();
  EXPECT_TRUE(dialogues.appels().empty());
}

TEST_F(ResultatsUi, NePasRenseignerEnregistreSansMethode) {
  ouvrir();
  ReponseMethode reponse(std::string("(Ne pas renseigner)"));
  double_clic("QB1");
  EXPECT_EQ(c.occupant(ctx(), "DR1"), c.occupant(ctx(), "QB1"));
  // The label of the first entry is not stored as a method: the column stays NULL.
  EXPECT_EQ(dump_combats(c.db()).at(c.id_combat(ctx(), "Q1")).at("methode"), "NULL");
}

// "Yes" to the replacement, then "Annuler" in the method dialog: the branch stays whole.
TEST_F(ResultatsUi, AnnulerApresOuiAuRemplacementLaisseLaBranche) {
  // The fighter of QR1 wins Q1 and then D1, so he stands in both DR1 and FR1. Choosing his
  // opponent QB1 afterwards would empty that branch.
  ASSERT_TRUE(c.gagner(ctx(), "QR1").succes);
  ASSERT_TRUE(c.gagner(ctx(), "QR2").succes);
  ASSERT_TRUE(c.gagner(ctx(), "DR1").succes);
  ouvrir();
  const auto avant = dump_combats(c.db());
  // The answer is set before the click, as the question comes up while the click is handled.
  dialogues.repondre(true);
  ReponseMethode reponse(std::nullopt);
  double_clic("QB1");
  ASSERT_TRUE(reponse.vue());
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.appels()[0].titre, "Qualification avec réinitialisation");
  EXPECT_NE(dialogues.appels()[0].texte.find("Le combattant sélectionné va remplacer :\n- NOM1 Prénom (Club A)"),
            std::string::npos)
      << dialogues.appels()[0].texte;
  // The "yes" alone erases nothing: the branch is cleared only together with the new result, once
  // the method is validated.
  EXPECT_EQ(dump_combats(c.db()), avant);
  EXPECT_FALSE(annulation_possible());
  // The box outline is back to its colour.
  for (QGraphicsItem* item : board->scene()->items()) {
    // This green marks the chosen box while the method is asked; a cancel has to remove it as
    // well.
    if (auto* r = dynamic_cast<QGraphicsRectItem*>(item)) EXPECT_NE(r->pen().color(), QColor("#2ecc71"));
  }
}

// Two namesakes of the same club: the box's own id is credited, never a lookup by name.
TEST_F(ResultatsUi, HomonymesLeCombattantDeLaCaseEstCredite) {
  // The fifth fighter takes the first one's surname, so the two can be told apart only by id.
  c.executer("UPDATE combattants SET nom = 'Nom1' WHERE rowid = " + std::to_string(ids[4]));
  ouvrir();
  std::string slot;
  // His box is searched by id, because the slot depends on the draw.
  for (const auto& b : board->plan().boites) {
    if (b.combattant && b.combattant->id == ids[4]) slot = b.slot;
  }
  ASSERT_FALSE(slot.empty());
  ReponseMethode reponse(std::string("(Ne pas renseigner)"));
  double_clic(slot);
  // The next box is computed from the slot found: QB3, for example, would give DR2. A first-round
  // slot has a destination, so the optional can be read directly.
  EXPECT_EQ(c.occupant(ctx(), _destination_depuis_slot(slot)->slot), std::optional<long long>(ids[4]));
}

TEST_F(ResultatsUi, MessagesDesCasesSansQualification) {
  ouvrir();
  const auto avant = dump_combats(c.db());
  // The handler is called directly with the box's tag, which is the slot name after "slot_". The
  // wait that follows lets the guard expire, or the next call would be ignored.
  board->on_box_double_click("slot_VAINQUEUR");
  test::attendre(300);
  board->on_box_double_click("slot_DR1");  // empty until Q1 is decided
  test::attendre(300);
  ASSERT_EQ(dialogues.appels().size(), 2u);
  EXPECT_EQ(dialogues.appels()[0].genre, Genre::Information);
  EXPECT_EQ(dialogues.appels()[0].titre, "Info");
  EXPECT_EQ(dialogues.appels()[0].texte, "Déjà  vainqueur.");
  EXPECT_EQ(dialogues.appels()[1].genre, Genre::Avertissement);
  EXPECT_EQ(dialogues.appels()[1].titre, "Qualification");
  EXPECT_EQ(dialogues.appels()[1].texte, "Aucun combattant dans cette case.");
  // Both messages end the action before the method dialog, so nothing is written.
  EXPECT_EQ(dump_combats(c.db()), avant);
}

// A second double click while the first is still being handled, or within 250 ms, is ignored.
TEST_F(ResultatsUi, DeuxiemeDoubleClicIgnorePendantLaGarde) {
  ouvrir();
  board->on_box_double_click("slot_VAINQUEUR");
  board->on_box_double_click("slot_VAINQUEUR");
  EXPECT_EQ(dialogues.appels().size(), 1u);
  // The guard outlasts the call that set it: it is still up after the message was answered and
  // falls with the 250 ms delay, inside the 300 ms wait.
  EXPECT_TRUE(board->qualification()->qualif_in_progress());
  test::attendre(300);
  EXPECT_FALSE(board->qualification()->qualif_in_progress());
  board->on_box_double_click("slot_VAINQUEUR");
  EXPECT_EQ(dialogues.appels().size(), 2u);
}

TEST_F(ResultatsUi, SansAdversaireConfirmationDemandee) {
  ASSERT_TRUE(c.gagner(ctx(), "QR1").succes);
  ouvrir();
  const auto avant = dump_combats(c.db());
  // A "no" stops before the method dialog, which is why no answerer is needed for this first
  // click.
  dialogues.repondre(false);
  double_clic("DR1");  // DB1 waits for Q2
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.appels()[0].titre, "Confirmation requise");
  EXPECT_EQ(dialogues.appels()[0].texte,
            "Attention : NOM1 Prénom n'a pas d'adversaire dans ce combat.\n\nCase adverse : vide\n\n"
            "Confirmer malgré tout la qualification en finale ?");
  // The default button is "Non", so a hasty Enter does not qualify a fighter without an opponent.
  EXPECT_TRUE(dialogues.appels()[0].non_par_defaut);
  EXPECT_EQ(dump_combats(c.db()), avant);
  dialogues.repondre(true);
  // After the "yes" the method is asked as usual, and the fighter goes from DR1 to FR1.
  ReponseMethode reponse(std::string("(Ne pas renseigner)"));
  double_clic("DR1");
  EXPECT_EQ(c.occupant(ctx(), "FR1"), c.occupant(ctx(), "DR1"));
}

// D1 was won by a fighter let through alone; Q2's winner then arrives in DB1. The board asks before
// clearing that result ("Non" by default) and writes nothing on "no".
TEST_F(ResultatsUi, VainqueurVersUnCombatDejaDecideDemandeAvantDEffacer) {
  ASSERT_TRUE(c.gagner(ctx(), "QR1").succes);
  ASSERT_TRUE(c.gagner(ctx(), "DR1").succes);
  // Both ids are noted before the board acts, to check below who stays in D1 and who joins him.
  const auto seul = c.occupant(ctx(), "DR1");
  const auto nouveau = c.occupant(ctx(), "QR2");
  ouvrir();
  const auto avant = dump_combats(c.db());
  dialogues.repondre(false);
  double_clic("QR2");
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.appels()[0].titre, "Qualification avec réinitialisation");
  // The whole text is compared. The chosen fighter's label comes from the board, while the winner
  // to be erased is written out.
  EXPECT_EQ(dialogues.appels()[0].texte,
            "Le combat suivant a déjà un résultat :\n- vainqueur : NOM1 Prénom (Club A)\n\nSource choisie :\n- " +
                board->qualification()->_label_for_slot("QR2") +
                "\n\nCe résultat sera effacé : ce combat reste à disputer.\nVoulez-vous vider automatiquement cette "
                "branche puis continuer ?");
  EXPECT_TRUE(dialogues.appels()[0].non_par_defaut);
  EXPECT_EQ(dump_combats(c.db()), avant);

  dialogues.repondre(true);
  {
    ReponseMethode reponse(std::string("(Ne pas renseigner)"));
    double_clic("QR2");
    ASSERT_TRUE(reponse.vue());
  }
  // The newcomer takes DB1 and the lone fighter keeps DR1. Only the result of D1 goes: FR1 is
  // emptied and the winner becomes NULL, so the fight can be held.
  EXPECT_EQ(c.occupant(ctx(), "DB1"), nouveau);
  EXPECT_EQ(c.occupant(ctx(), "DR1"), seul);
  EXPECT_FALSE(c.occupant(ctx(), "FR1"));
  EXPECT_EQ(dump_combats(c.db()).at(c.id_combat(ctx(), "D1")).at("vainqueur"), "NULL");
  // Questions are recorded too, so the errors are counted by kind.
  EXPECT_EQ(dialogues.appels(Genre::Erreur).size(), 0u);
}

TEST_F(ResultatsUi, EchecsDeQualificationEtDAnnulationDitsALOperateur) {
  ouvrir();
  {
    ReponseMethode reponse(std::string("(Ne pas renseigner)"));
    double_clic("QR1");
  }
  ASSERT_TRUE(annulation_possible());
  // The trigger makes writes to the blue column fail. The first result went from QR1 to the red
  // box DR1 before it existed; the next goes from QR2 to the blue box DB1 and is aborted.
  c.executer("CREATE TRIGGER panne BEFORE UPDATE OF id_bleu ON combats BEGIN SELECT RAISE(ABORT, 'disque'); END");
  const auto avant = dump_combats(c.db());
  {
    ReponseMethode reponse(std::string("(Ne pas renseigner)"));
    double_clic("QR2");  // → DB1
  }
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.appels()[0].titre, "Erreur");
  // rfind with position 0 tests the start of the text only, as the cause that follows comes from
  // the database.
  EXPECT_EQ(dialogues.appels()[0].texte.rfind("Impossible de qualifier en base.\nCause : ", 0), 0u) << dialogues.appels()[0].texte;
  EXPECT_NE(dialogues.appels()[0].texte.find("disque"), std::string::npos) << dialogues.appels()[0].texte;
  // A failure on the way to DB1 must not leave a winner in Q2 either: the result is written whole
  // or not at all.
  EXPECT_EQ(dump_combats(c.db()), avant);
  // Another board carried the fighter on: the undo is refused and the history forgotten.
  c.executer("DROP TRIGGER panne");
  ASSERT_TRUE(c.gagner(ctx(), "QR2").succes);
  // The fighter whose arrival in DR1 would be undone is now in FR1 as well. Taking him out of the
  // semi-final would leave a final without its source.
  ASSERT_TRUE(c.gagner(ctx(), "DR1").succes);
  const auto porte = dump_combats(c.db());
  board->annuler_derniere_qualification();
  ASSERT_EQ(dialogues.appels().size(), 2u);
  EXPECT_EQ(dialogues.appels()[1].titre, "Erreur");
  EXPECT_EQ(dialogues.appels()[1].texte.rfind("Impossible d'annuler la qualification : ", 0), 0u);
  EXPECT_NE(dialogues.appels()[1].texte.find("Résultat concerné : NOM1 Prénom en demi-finale."), std::string::npos)
      << dialogues.appels()[1].texte;
  EXPECT_EQ(dump_combats(c.db()), porte);
  // The refused entry is dropped, so the button goes off instead of offering an undo that would be
  // refused again.
  EXPECT_FALSE(annulation_possible());
}

// Moving to another category and back keeps each category's history; the buttons and Ctrl+Z
// follow the category shown.
TEST_F(ResultatsUi, ChangerDeCategorieGardeSonHistorique) {
  ouvrir();
  const auto depart = dump_combats(c.db());
  {
    ReponseMethode reponse(std::string("(Ne pas renseigner)"));
    double_clic("QR1");
  }
  ASSERT_TRUE(annulation_possible());
  // "Quatre" follows "Huit" in the same area. It has no result of its own, so the button goes off
  // although the history of "Huit" is kept.
  board->next_category();
  EXPECT_EQ(board->nom_cat_actuelle(), "Quatre");
  EXPECT_FALSE(annulation_possible());
  const auto gagne = dump_combats(c.db());
  board->annuler_derniere_qualification();  // nothing entered in this category
  EXPECT_EQ(dump_combats(c.db()), gagne);
  board->prev_category();
  EXPECT_EQ(board->nom_cat_actuelle(), "Huit");
  EXPECT_TRUE(annulation_possible());
  // The entry survived the round trip and still restores the starting rows.
  board->annuler_derniere_qualification();
  EXPECT_EQ(dump_combats(c.db()), depart);
  EXPECT_TRUE(dialogues.appels().empty());
}

// Undo and redo from the keys: the status line says what was taken back or put back, the redo
// button follows its list, and a new result clears that list.
TEST_F(ResultatsUi, RetablirParCtrlYEtCtrlShiftZAvecLaLigneDeStatut) {
  ouvrir();
  const auto depart = dump_combats(c.db());
  const auto retablissement_possible = [&] { return board->qualification()->retablissement_possible(); };
  const auto statut = [&] { return utf8(board->ligne_statut()->text()); };
  // Two results for the same fighter: Q3 takes him from QR3 to DR2, then D2 takes him from DR2 to
  // FB1.
  for (const char* slot : {"QR3", "DR2"}) {
    if (std::string(slot) == "DR2") dialogues.repondre(true);  // DB2 waits for Q4: the lone fighter's question
    ReponseMethode reponse(std::string("Soumission"));
    double_clic(slot);
    ASSERT_TRUE(reponse.vue()) << slot;
  }
  // Forgets the lone fighter's question, so that the last check of the test speaks only of the
  // undo and redo steps.
  dialogues.effacer();
  const auto gagne = dump_combats(c.db());
  const std::string nom = board->qualification()->_label_for_slot("FB1");
  // Cuts the club off, as the status line shows the name alone: "NOM1 Prénom (Club A)" becomes
  // "NOM1 Prénom".
  const std::string nom_aff = nom.substr(0, nom.find(" ("));
  EXPECT_FALSE(retablissement_possible());
  EXPECT_EQ(statut(), "");
  ASSERT_TRUE(test::attendre_active(board));
  // The newest result goes first: the place in the final, then the one in the semi-final.
  QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(statut(), "Annulé : " + nom_aff + " en finale");
  QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(statut(), "Annulé : " + nom_aff + " en demi-finale");
  EXPECT_EQ(dump_combats(c.db()), depart);
  EXPECT_TRUE(retablissement_possible());
  EXPECT_FALSE(annulation_possible());

  // Redo runs the other way and puts the semi-final back before the final, which depends on it.
  QTest::keyClick(board, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(statut(), "Rétabli : " + nom_aff + " en demi-finale");
  EXPECT_TRUE(board->plan().boite("DR2")->combattant);  // redrawn
  QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(statut(), "Rétabli : " + nom_aff + " en finale");
  EXPECT_EQ(dump_combats(c.db()), gagne);
  EXPECT_FALSE(retablissement_possible());
  // The method returns with the result and no dialog is opened for it: no answerer is alive at
  // this point.
  EXPECT_EQ(dump_combats(c.db()).at(c.id_combat(ctx(), "Q3")).at("methode"), "t:Soumission");

  // Undone again, then a new result: nothing is left to redo.
  QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(retablissement_possible());
  {
    ReponseMethode reponse(std::string("(Ne pas renseigner)"));
    double_clic("QR1");
  }
  // The undone final belonged to a course of events that the new result replaced, so the redo list
  // is emptied and Ctrl+Y writes nothing.
  EXPECT_FALSE(retablissement_possible());
  EXPECT_EQ(statut(), "");
  const auto apres = dump_combats(c.db());
  QTest::keyClick(board, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(dump_combats(c.db()), apres);
  EXPECT_TRUE(dialogues.appels().empty());
}

// A redo over a bracket another board changed meanwhile writes nothing and names the result.
TEST_F(ResultatsUi, RetablirRefuseQuandLeTableauAChange) {
  ouvrir();
  {
    ReponseMethode reponse(std::string("(Ne pas renseigner)"));
    double_clic("QR1");
  }
  board->annuler_derniere_qualification();
  // The undone result put the fighter of QR1 in DR1. Now his opponent stands there, and a redo
  // would overwrite a result entered since.
  ASSERT_TRUE(c.gagner(ctx(), "QB1").succes);  // another board
  const auto avant = dump_combats(c.db());
  board->retablir_derniere_qualification();
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.appels()[0].titre, "Erreur");
  EXPECT_EQ(dialogues.appels()[0].texte.rfind("Impossible de rétablir la qualification : ", 0), 0u);
  EXPECT_NE(dialogues.appels()[0].texte.find("Résultat concerné : NOM1 Prénom en demi-finale."), std::string::npos)
      << dialogues.appels()[0].texte;
  EXPECT_EQ(dump_combats(c.db()), avant);
  // The refusal also clears the redo list.
  EXPECT_FALSE(board->qualification()->retablissement_possible());
}

// A pool's final won, then the interpool final: moving between the two keeps the history, and each
// undo takes its result back in its own bracket, the newest first.
TEST(ResultatsPoolsUi, AnnulationsDansLeurTableauDepuisLaFinaleInterpool) {
  test::CompetitionResultats c;
  c.inscrire("Vingt", 20);
  c.dispatcher({{"Vingt"}});
  const auto pool1 = c.ctx("Vingt", CibleBracket::de_pool(1));
  const auto inter = c.ctx("Vingt", CibleBracket::interpool());
  // Twenty fighters make two pools of ten, hence nine fights in each. The loop stops before the
  // last one, which leaves the pool's final to the board.
  const auto combats = obtenir_combats_logiques(10);
  for (std::size_t i = 0; i + 1 < combats.size(); ++i) {
    // Ten fighters do not fill a bracket of sixteen, so a fight may have one side empty: red wins
    // when present, otherwise blue. The list has to give earlier rounds first for the winners to
    // be in place.
    ASSERT_TRUE(c.gagner(pool1, c.occupant(pool1, combats[i].slot_rouge) ? combats[i].slot_rouge : combats[i].slot_bleu).succes);
  }
  const auto depart = dump_combats(c.db());
  test::FauxDialogues dialogues;
  QPointer<VisualisationTableau> board = new VisualisationTableau(
      nullptr, get_combattants_valides_par_categorie(c.db()), "Vingt", "Open test", c.db(), c.config());
  board->showNormal();
  board->resize(1366, 720);
  test::attendre(150);
  // Calls the handler rather than the mouse, so the box need not be in view. The answerer lives
  // for one call and its wait.
  const auto double_clic = [&](const std::string& slot) {
    ReponseMethode reponse(std::string("(Ne pas renseigner)"));
    board->on_box_double_click("slot_" + slot);
    test::attendre(300);
    EXPECT_TRUE(reponse.vue()) << slot;
  };
  double_clic("FR1");
  const auto gagnant = c.occupant(pool1, "VAINQUEUR");
  ASSERT_TRUE(gagnant);
  // The box FR1 exists in both brackets; from here the same slot name means the interpool final,
  // where the winner of pool 1 stands.
  board->_set_affichage_interpool();
  dialogues.repondre(true);  // pool 2 has no winner yet: the lone fighter's question
  double_clic("FR1");
  EXPECT_EQ(c.occupant(inter, "VAINQUEUR"), gagnant);
  // One history holds both results, whichever bracket is shown.
  EXPECT_EQ(board->qualification()->undo_stack().taille(), 2u);

  board->annuler_derniere_qualification();
  EXPECT_FALSE(c.occupant(inter, "VAINQUEUR"));
  EXPECT_EQ(c.occupant(inter, "FR1"), gagnant);
  // The interpool view is still shown, yet this undo acts on the final of pool 1, because the
  // entry remembers its own bracket.
  board->annuler_derniere_qualification();
  EXPECT_EQ(dump_combats(c.db()), depart);
  EXPECT_EQ(dialogues.appels(Genre::Erreur).size(), 0u);
  // A QPointer does not own its widget, so the board is deleted by hand while the competition it
  // uses still exists.
  delete board.data();
}

// Pictures to look at, only when KORVALIS_CAPTURES names a folder: a board of 1366 × 768 with the
// method dialog open over a highlighted box, then the bracket with results carried forward.
TEST_F(ResultatsUi, CapturesQualification) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const std::filesystem::path sortie = depuis_utf8(dossier);
  std::filesystem::create_directories(sortie);
  // The winners of Q1 and Q2 fill both sides of D1, so the click on DR1 leads straight to the
  // method dialog without the lone fighter's question.
  for (const char* slot : {"QR1", "QB2", "QR3"}) ASSERT_TRUE(c.gagner(ctx(), slot).succes);
  ouvrir();
  board->resize(1366, 768);
  test::attendre(200);
  {
    ReponseMethode reponse(std::string("Soumission"), sortie / "qualification_1366");
    double_clic("DR1");
    ASSERT_TRUE(reponse.vue());
  }
  ASSERT_TRUE(board->grab().save(qstr(sortie / "qualification_1366_apres.png")));
  // The status line after an undo.
  board->annuler_derniere_qualification();
  test::attendre(100);
  ASSERT_TRUE(board->grab().save(qstr(sortie / "qualification_1366_annulee.png")));
}

TEST(DialogMethodeVictoireUi, TailleListeEntreeEtEchap) {
  test::CompetitionRegistre c;
  // An empty discipline has no methods, which leaves the list with its first entry alone.
  c.definir_discipline(c.ajouter_discipline_vide());
  {
    auto* d = new DialogMethodeVictoire(nullptr, c.config(), c.db());
    // The result is held apart from the dialog and read after the dialog has been destroyed.
    const auto resultat = d->result();
    EXPECT_EQ(utf8(d->windowTitle()), "Méthode de victoire");
    EXPECT_EQ(d->size(), QSize(280, 150));
    auto* boite = d->findChild<QComboBox*>("choix_methode");
    ASSERT_EQ(boite->count(), 1);
    EXPECT_EQ(utf8(boite->currentText()), "(Ne pas renseigner)");
    ASSERT_TRUE(test::attendre_active(d));
    QTest::keyClick(d, Qt::Key_Return);
    test::detruire_fermees();
    // An empty string means validated without a method; nullopt, below, means cancelled. Callers
    // must not confuse the two.
    EXPECT_EQ(*resultat, std::optional<std::string>(""));
  }
  {
    c.definir_discipline(c.id_discipline("MMA"));
    QPointer<DialogMethodeVictoire> d = new DialogMethodeVictoire(nullptr, c.config(), c.db());
    const auto resultat = d->result();
    EXPECT_GT(d->findChild<QComboBox*>("choix_methode")->count(), 1);
    ASSERT_TRUE(test::attendre_active(d));
    QTest::keyClick(d, Qt::Key_Escape);
    test::detruire_fermees();
    EXPECT_FALSE(d);
    EXPECT_EQ(*resultat, std::nullopt);
  }
}

}  // namespace
}  // namespace korvalis
