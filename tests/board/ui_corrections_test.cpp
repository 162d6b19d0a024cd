/*
 * Opens a real board window on a freshly dispatched competition, sends it mouse clicks and button
 * presses, and compares the result on three sides: the dialogs raised, the boxes drawn, and the
 * fights table as stored. Swaps, redraws of the draw and PDF printing go through the board's own
 * handlers, while some results and failures are written straight to the database behind it.
 * Answers and platform behaviour are set before the action that needs them, because a click or
 * button press runs its whole handler, question included, before returning. Dumps taken before and
 * after show that a refused or declined action wrote nothing.
 */
#include <gtest/gtest.h>

#include <system_error>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPointer>
#include <QTest>

#include "base/utils_paths.h"
#include "board/annulation.h"
#include "board/corrections_tableau.h"
#include "board/ui_corrections.h"
#include "board/ui_qualification.h"
#include "board/ui_tableaux.h"
#include "resultats_tableau.h"
#include "support/dossier_temp.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/lecture_pdf.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

using test::Appel;
using test::dump_combats;
using test::Genre;

// The two refusals differ by which click hits the empty box: CASE_VIDE for the right click that
// selects, SECONDE_VIDE for the Ctrl+click that completes the swap.
const Appel CASE_VIDE{Genre::Avertissement, "Intervertir", "Impossible: cette case est vide."};
const Appel SECONDE_VIDE{Genre::Avertissement, "Intervertir", "Impossible: on ne peut pas intervertir avec une case vide."};

// GoogleTest builds a new fixture for each test, so the database, dialogs and fake platform never
// carry over from one test to the next.
class CorrectionsUi : public ::testing::Test {
 protected:
  // Two sizes are needed: Huit fits one bracket, while Vingt is drawn in pools with an interpool
  // final, which the tests on changing the displayed bracket rely on.
  void SetUp() override {
    c.inscrire("Huit", 8);
    c.inscrire("Vingt", 20);
    c.dispatcher({{"Huit"}, {"Vingt"}});
  }
  // The board is deleted here, before the fixture's members go, since it was built on the database
  // and configuration of `c`. If the test never opened one, or it is already gone, the pointer is
  // null and delete does nothing.
  void TearDown() override {
    delete board.data();
    test::detruire_fermees();
  }

  // Returns a visible board showing `categorie`. The fixture keeps the pointer, so callers must
  // not delete the result.
  VisualisationTableau* ouvrir(const std::string& categorie = "Huit") {
    board = new VisualisationTableau(nullptr, get_combattants_valides_par_categorie(c.db()), categorie, "Open test",
                                     c.db(), c.config());
    board->showNormal();
    board->resize(1366, 720);
    // Lets the event loop run so that showing and resizing have taken effect before any slot is
    // turned into a click position.
    test::attendre(150);
    // The constructor is given the category, but the board may have opened on another one; it is
    // loaded only in that case, which avoids a needless second load.
    if (board->nom_cat_actuelle() != categorie) board->charger_categorie(categorie);
    return board;
  }

  // The plan holds boxes in scene coordinates; mapFromScene gives viewport coordinates, which is
  // why the clicks are sent to the canvas's viewport and not to the canvas. An unknown slot fails
  // the test and yields a null point rather than dereferencing a null box.
  QPoint centre(const std::string& slot) const {
    const BoiteDessinee* b = board->plan().boite(slot);
    EXPECT_TRUE(b) << slot;
    return b ? board->canvas()->mapFromScene(QPointF(b->x + b->w / 2.0, b->y + b->h / 2.0)) : QPoint();
  }
  void clic_droit(const std::string& slot) { QTest::mouseClick(board->canvas()->viewport(), Qt::RightButton, {}, centre(slot)); }
  void ctrl_clic(const std::string& slot) {
    QTest::mouseClick(board->canvas()->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(slot));
  }

  // The outline of a box as drawn now.
  QPen contour(const std::string& slot) const {
    // Searches the live scene, not the plan, so it sees what was really painted. A box is
    // recognised by the text "slot_" plus its code stored under data key 0, for example
    // "slot_QR1"; items that are not rectangles give a null cast and are skipped.
    for (QGraphicsItem* item : board->scene()->items()) {
      auto* r = dynamic_cast<QGraphicsRectItem*>(item);
      if (r && r->data(0).toString() == qstr("slot_" + slot)) return r->pen();
    }
    ADD_FAILURE() << slot;
    return {};
  }
  // Both the selection colour and a width of at least 4 are required, so a thin outline of the
  // same colour does not count as selected.
  bool violet(const std::string& slot) const {
    const QPen p = contour(slot);
    return p.color() == QColor(QString::fromLatin1(COULEUR_SELECTION_ECHANGE)) && p.width() >= 4;
  }
  std::optional<std::string> selection() const { return board->corrections()->slot_selectionne(); }
  GradientCanvasButton* bouton(const char* nom) const { return board->findChild<GradientCanvasButton*>(nom); }

  test::CompetitionResultats c;
  // A QPointer turns null by itself when the window is destroyed, which keeps TearDown from
  // deleting it twice.
  QPointer<VisualisationTableau> board;
  test::FauxDialogues dialogues;
  test::FaussePlateforme plateforme;
};

TEST_F(CorrectionsUi, ClicDroitPuisCtrlClicEchangeDeuxCombattantsApresConfirmation) {
  ouvrir();
  const auto ctx = c.ctx("Huit");
  // Both occupants are read before the swap; afterwards each must be found in the other's slot.
  const auto qr1 = c.occupant(ctx, "QR1");
  const auto qb3 = c.occupant(ctx, "QB3");
  const auto numeros_avant = test::numeros(c.combats());
  // Built before the swap, while the slots still hold the fighters that the question must show.
  const std::string texte = "Confirmer l'interversion des combattants ?\n\n- " +
                            board->qualification()->_label_for_slot("QR1") + "\n- " +
                            board->qualification()->_label_for_slot("QB3");

  clic_droit("QR1");
  EXPECT_EQ(selection(), std::optional<std::string>("QR1"));
  EXPECT_TRUE(violet("QR1"));
  // The reply must be ready before the Ctrl+click, since the question is asked while that click is
  // being handled.
  dialogues.repondre(true);
  ctrl_clic("QB3");

  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{{Genre::Question, "Intervertir", texte}}));
  EXPECT_EQ(c.occupant(ctx, "QR1"), qb3);
  EXPECT_EQ(c.occupant(ctx, "QB3"), qr1);
  EXPECT_EQ(test::numeros(c.combats()), numeros_avant) << "fight numbers stay where they were";
  EXPECT_FALSE(selection());
  EXPECT_FALSE(violet("QR1"));
  // The database was checked above; this checks that the plan on screen was rebuilt from it
  // without the test asking for a redraw.
  EXPECT_EQ(board->plan().boite("QR1")->combattant->id, qb3) << "redrawn";
}

// A swap the database refuses says so, with the cause, and writes nothing.
TEST_F(CorrectionsUi, InterversionImpossibleDitSaCause) {
  ouvrir();
  // Makes any update that sets id_rouge abort with a recognisable message, which must then reach
  // the user as the cause.
  c.executer("CREATE TRIGGER panne BEFORE UPDATE OF id_rouge ON combats BEGIN SELECT RAISE(ABORT, 'disque en panne'); END");
  const auto avant = dump_combats(c.db());
  clic_droit("QR1");
  dialogues.repondre(true);
  ctrl_clic("QB3");
  const auto erreurs = dialogues.appels(Genre::Erreur);
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_EQ(erreurs[0].titre, "Erreur");
  // rfind with position 0 can match only at the very start, so a result of 0 means the text begins
  // with this prefix.
  EXPECT_EQ(erreurs[0].texte.rfind("Impossible d'intervertir en base de données.\nCause : ", 0), 0u) << erreurs[0].texte;
  EXPECT_NE(erreurs[0].texte.find("disque en panne"), std::string::npos) << erreurs[0].texte;
  EXPECT_EQ(dump_combats(c.db()), avant);
}

TEST_F(CorrectionsUi, AnnulationsDeLaSelection) {
  ouvrir();
  // The whole pen is kept, so deselecting must restore the exact earlier outline and not merely
  // drop the highlight.
  const QPen avant = contour("QR2");
  const auto depart = dump_combats(c.db());

  // The same box twice.
  clic_droit("QR2");
  clic_droit("QR2");
  EXPECT_FALSE(selection());
  EXPECT_EQ(contour("QR2"), avant);

  // A click on the canvas away from every box.
  clic_droit("QR2");
  // Three pixels from the viewport's corner, a spot chosen to lie outside the boxes.
  QTest::mouseClick(board->canvas()->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_FALSE(selection());
  EXPECT_EQ(contour("QR2"), avant);

  // "No" to the question: both highlights go.
  clic_droit("QR2");
  // No reply was prepared, and the fake dialogs then answer no.
  ctrl_clic("QB4");
  EXPECT_EQ(dialogues.appels(Genre::Question).size(), 1u);
  EXPECT_FALSE(selection());
  EXPECT_FALSE(violet("QR2"));
  EXPECT_FALSE(violet("QB4"));
  EXPECT_EQ(dump_combats(c.db()), depart);
}

TEST_F(CorrectionsUi, CasesVides) {
  ouvrir();
  clic_droit("DR1");  // waits for the winner of Q1
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{CASE_VIDE}));
  EXPECT_FALSE(selection());

  // Forgets the first warning so that the next comparison covers only what follows.
  dialogues.effacer();
  clic_droit("QB1");
  ctrl_clic("FB1");
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{SECONDE_VIDE}));
  EXPECT_EQ(selection(), std::optional<std::string>("QB1")) << "the first box stays selected";
  EXPECT_TRUE(violet("QB1"));
  EXPECT_FALSE(violet("FB1"));
}

// The selection is held by slot code across redraws, and dropped when the bracket changes.
TEST_F(CorrectionsUi, LaSelectionSuitLesDessinsDuMemeTableau) {
  ouvrir("Vingt");
  board->_set_affichage_pool(2);
  clic_droit("QR1");
  board->dessiner();
  EXPECT_EQ(selection(), std::optional<std::string>("QR1"));
  EXPECT_TRUE(violet("QR1"));

  // QR1 exists in pool 1 as well as pool 2. A selection kept across the change would point to
  // another fight's fighter, so both the selection and the outline must go.
  board->_set_affichage_pool(1);
  EXPECT_FALSE(selection());
  EXPECT_FALSE(violet("QR1"));

  clic_droit("QR1");
  board->charger_categorie("Huit");
  EXPECT_FALSE(selection());
}

TEST_F(CorrectionsUi, LeVerrouSuitLesResultats) {
  ouvrir();
  // The win is written directly to the database, not through the board, so the board must be
  // redrawn before its button reflects the lock.
  const auto r = c.gagner(c.ctx("Huit"), "QR1");
  ASSERT_TRUE(r.succes);
  board->dessiner();
  EXPECT_FALSE(bouton("bouton_relancer")->actif());
  const auto avant = dump_combats(c.db());

  clic_droit("QR2");
  // Called directly because the button is inactive by now: the action has to refuse by itself,
  // with its own warning.
  board->corrections()->relancer();
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Avertissement, TITRE_COMPETITION_COMMENCEE, TEXTE_INTERVERSION_VERROUILLEE},
                                {Genre::Avertissement, TITRE_COMPETITION_COMMENCEE, TEXTE_RELANCE_VERROUILLEE}}));
  EXPECT_FALSE(selection());
  EXPECT_EQ(dump_combats(c.db()), avant);

  // Undoes the win from the snapshot it returned. With no result left, the redraw button and the
  // selection must work again.
  ASSERT_TRUE(annuler_qualification(c.db(), *r.instantane).succes);
  board->dessiner();
  EXPECT_TRUE(bouton("bouton_relancer")->actif());
  dialogues.effacer();
  clic_droit("QR2");
  EXPECT_EQ(selection(), std::optional<std::string>("QR2"));
  EXPECT_TRUE(dialogues.appels().empty());
}

TEST_F(CorrectionsUi, RelancerGardeLaPoolAfficheeEtRedessine) {
  ouvrir("Vingt");
  board->_set_affichage_pool(2);
  const auto avant = dump_combats(c.db());
  dialogues.repondre(true);
  ASSERT_TRUE(bouton("bouton_relancer")->invoke());
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Question, "Relancer",
                                 "Relancer le tirage ? Les combattants seront replacés au hasard dans les combats de "
                                 "cette catégorie."}}));
  EXPECT_EQ(board->navigation().cible(), CibleBracket::de_pool(2));
  EXPECT_NE(dump_combats(c.db()), avant);
  // Compares the box on screen with the stored occupant of pool 2; a board that wrote the draw but
  // kept its old drawing would fail here.
  EXPECT_EQ(board->plan().boite("HR2")->combattant->id, c.occupant(c.ctx("Vingt", CibleBracket::de_pool(2)), "HR2"))
      << "the pool on screen redrawn from the new draw";

  // "No" writes nothing.
  const auto apres = dump_combats(c.db());
  dialogues.effacer();
  bouton("bouton_relancer")->invoke();
  EXPECT_EQ(dump_combats(c.db()), apres);
}

TEST_F(CorrectionsUi, UneRelanceImpossibleLeDitEtGardeLAncienTirage) {
  ouvrir();
  // Updates that set id_rouge to NULL still pass, and only placing a fighter fails. If the fights
  // are emptied first, the failure comes midway, and the equal dumps then prove that the old draw
  // was restored.
  c.executer(
      "CREATE TRIGGER panne BEFORE UPDATE OF id_rouge ON combats WHEN NEW.id_rouge IS NOT NULL "
      "BEGIN SELECT RAISE(ABORT, 'disque en panne'); END");
  const auto avant = dump_combats(c.db());
  dialogues.repondre(true);
  board->corrections()->relancer();
  const auto erreurs = dialogues.appels(Genre::Erreur);
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_EQ(erreurs[0].titre, "Erreur");
  EXPECT_EQ(erreurs[0].texte.rfind(TEXTE_ECHEC_RELANCE, 0), 0u) << erreurs[0].texte;
  EXPECT_NE(erreurs[0].texte.find("disque en panne"), std::string::npos) << erreurs[0].texte;
  EXPECT_EQ(dump_combats(c.db()), avant);
}

TEST_F(CorrectionsUi, ImprimerUnArbreDUnSeulCombattantAvertit) {
  ouvrir();
  // Huit is registered first, so this leaves only the fighter of rowid 1 with a valid weight.
  c.executer("UPDATE combattants SET poids_valide = 0 WHERE categorie = 'Huit' AND rowid > 1");
  board->dessiner();
  bouton("bouton_imprimer")->invoke();
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{{Genre::Avertissement, "Impression",
                                                     "Pas assez de combattants pour imprimer un arbre."}}));
  EXPECT_TRUE(plateforme.ouverts.empty());
}

TEST_F(CorrectionsUi, ImprimerLaFinaleInterpoolDonneSaPageSeule) {
  ouvrir("Vingt");
  board->_set_affichage_interpool();
  bouton("bouton_imprimer")->invoke();
  ASSERT_EQ(plateforme.ouverts.size(), 1u);
  const auto chemin = plateforme.ouverts[0];
  EXPECT_EQ(chemin.filename(), "Tableau_Vingt_Finale_INTERPOOL.pdf");
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{{Genre::Information, "Impression",
                                                     "PDF généré : " + vers_utf8(chemin) + "\n\nAppuyez sur Ctrl+P."}}));
  // Reads the file back, because its name alone would not show that the pools were left out.
  const auto doc = test::lire_pdf(chemin);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->pages.size(), 1u);

  dialogues.effacer();
  bouton("bouton_recueil")->invoke();
  ASSERT_EQ(plateforme.ouverts.size(), 2u);
  EXPECT_EQ(plateforme.ouverts[1].filename(), "Recueil_Complet.pdf");
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Information, "Impression",
                                 "Recueil enregistré :\n" + vers_utf8(plateforme.ouverts[1]) + "\n\nImprimez avec Ctrl+P."}}));
}

// A written PDF whose viewer does not start is never announced "PDF généré … Ctrl+P": the user is told
// the file's path and offered its folder.
TEST_F(CorrectionsUi, UnPdfQuiNeSOuvrePasLeDitEtProposeSonDossier) {
  ouvrir();
  // The fake platform records a file in `ouverts` even when opening it fails, so the path can
  // still be checked.
  plateforme.ouverture_reussie = false;
  bouton("bouton_imprimer")->invoke();
  ASSERT_EQ(plateforme.ouverts.size(), 1u);
  const fs::path tableau = plateforme.ouverts[0];
  EXPECT_TRUE(fs::is_regular_file(tableau));

  plateforme.ouverture_reussie = true;
  // Only the collection lacks a viewer now; its folder can still be opened, which the accepted
  // offer needs.
  plateforme.sans_visionneuse = {tableau.parent_path() / "Recueil_Complet.pdf"};
  dialogues.repondre(true);
  bouton("bouton_recueil")->invoke();
  const auto question = [](const fs::path& f) {
    return Appel{Genre::Question, "Ouverture du fichier",
                 "Impossible d'ouvrir le fichier :\n" + vers_utf8(f) + "\n\nOuvrir le dossier qui le contient ?"};
  };
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{question(tableau), question(plateforme.sans_visionneuse[0])}));
  // Three attempts in order: the bracket, whose question was answered no and so opened no folder,
  // then the collection, then the folder after the yes.
  EXPECT_EQ(plateforme.ouverts,
            (std::vector<fs::path>{tableau, plateforme.sans_visionneuse[0], tableau.parent_path()}));
}

TEST_F(CorrectionsUi, UnPdfQuiNePeutEtreEcritEstUneErreur) {
  ouvrir();
  const fs::path dossier_pdf = c.db().parent_path() / "PDF";  // a file in its place: nothing can be written
  // An existing folder must go first, or a file could not take its name.
  fs::remove_all(dossier_pdf);
  test::ecrire_fichier(dossier_pdf, "occupé");
  bouton("bouton_imprimer")->invoke();
  bouton("bouton_recueil")->invoke();
  // Each says why, in French first.
  const std::string cause = "\nCause : Dossier PDF impossible à créer : Un fichier occupe la place du dossier (" +
                            std::make_error_code(std::errc::not_a_directory).message() + ")";
  // Both buttons hit the same obstacle, so they share the cause and differ only in their first
  // sentence.
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Erreur, "Impression", "Impossible de générer ou ouvrir le PDF." + cause},
                                {Genre::Erreur, "Impression", "Impossible de générer / ouvrir le recueil." + cause}}));
  EXPECT_TRUE(plateforme.ouverts.empty());
}

}  // namespace
}  // namespace korvalis
