/*
 * Tests the bracket board as a window: which bracket it opens on, moving between categories and
 * pools, zoom, scrolling, redraws, keyboard use and the area filter. The fixture registers three
 * categories, one of them large enough for two pools, and opens boards that it deletes at the end.
 * Tests act through the named buttons, combo boxes, keys or wheel events, then read the labels,
 * the scene's items or the board's plan. Counters of drawings and database reads show when the
 * board does work and when it spares it.
 */
#include "board/ui_tableaux.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "app/ui_menu.h"
#include "competition_tableau.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"

namespace korvalis {
namespace {

class BoardUi : public ::testing::Test {
 protected:
  void SetUp() override {
    c.inscrire("Seize", 16);
    c.inscrire("Vingt", 20);
    c.inscrire("Cinq", 5);
    // Cage 1: Vingt's pools, listed first, open the eighth-finals, then Seize; cage 2: Cinq.
    c.dispatcher({{"Vingt", "Seize"}, {"Cinq"}});
  }
  // A board closed during a test is already destroyed and its QPointer null, so it is not deleted
  // twice. The boards go before the competition whose database they use.
  void TearDown() override {
    for (auto& b : boards) delete b.data();
    test::detruire_fermees();
  }

  VisualisationTableau* ouvrir() {
    const auto valides = get_combattants_valides_par_categorie(c.db());
    // "Cinq" is passed as the category, but the board starts on the first one in the order of the
    // areas; tests that need "Cinq" load it themselves.
    auto* b = new VisualisationTableau(nullptr, valides, "Cinq", "Open test", c.db(), c.config());
    boards.emplace_back(b);
    b->showNormal();
    b->resize(1366, 720);
    test::attendre(150);
    return b;
  }

  static std::string texte(QWidget* w, const char* nom) { return utf8(w->findChild<QLabel*>(nom)->text()); }
  static void cliquer(QWidget* w, const char* nom) { w->findChild<QPushButton*>(nom)->click(); }

  // Boxes (by tag) and circles on the scene.
  static std::pair<std::set<std::string>, int> items(VisualisationTableau* b) {
    // Boxes are collected by the tag stored under data key 0. A set counts a slot once, while each
    // circle is counted as an item.
    std::set<std::string> boites;
    int cercles = 0;
    for (QGraphicsItem* item : b->scene()->items()) {
      if (dynamic_cast<QGraphicsRectItem*>(item)) boites.insert(utf8(item->data(0).toString()));
      if (dynamic_cast<QGraphicsEllipseItem*>(item)) ++cercles;
    }
    return {boites, cercles};
  }

  test::CompetitionTableau c;
  std::vector<QPointer<VisualisationTableau>> boards;
};

TEST_F(BoardUi, OuvreSurLaPremiereCategorieEtLaDessine) {
  auto* b = ouvrir();
  EXPECT_EQ(utf8(b->windowTitle()), "Visualisation des Arbres - Open test");
  EXPECT_EQ(b->nom_cat_actuelle(), "Vingt");
  // The first fraction is the pool and the second the category: pool 1 of 2, in the first of three
  // categories. Pools do not add to the category count.
  EXPECT_EQ(texte(b, "compteur_categorie"), "Vingt (Pool 1/2) (1/3)");
  EXPECT_EQ(texte(b, "panneau_cage"), "AIRE 1");
  EXPECT_EQ(texte(b, "panneau_categorie"), "Catégorie Vingt (Pool 1/2)");
  EXPECT_EQ(texte(b, "panneau_combattants"), "Combattants : 10");
  // Each fight eliminates one fighter, so ten need 9 fights.
  EXPECT_EQ(texte(b, "panneau_combats"), "Combats : 9");
  EXPECT_NE(texte(b, "panneau_discipline"), "Discipline : ?");
  auto* mode = b->findChild<QComboBox*>("choix_mode");
  auto* pool = b->findChild<QComboBox*>("choix_pool");
  EXPECT_TRUE(mode->isEnabled());
  EXPECT_EQ(pool->count(), 2);
  auto* cage = b->findChild<QComboBox*>("choix_cage");
  // The two areas and the entry for showing them together.
  EXPECT_EQ(cage->count(), 3);
  EXPECT_EQ(utf8(cage->currentText()), "Toutes les aires");
  // Two boxes for each of the 9 fights and one for the winner make 19, with one circle per fight.
  EXPECT_EQ(items(b).first.size(), 19u);
  EXPECT_EQ(items(b).second, 9);
  // The panel floats over the canvas's top-right corner.
  const QRect vue = b->canvas()->viewport()->geometry();
  EXPECT_EQ(b->panneau()->geometry().right(), vue.right() - 20);
  EXPECT_EQ(b->panneau()->geometry().top(), vue.top() + 30);
}

// A seeded fighter's box ends with the mark; a name too long for the box is cut before it, at any
// zoom, and the tooltip holds both whole.
TEST_F(BoardUi, TeteDeSerieApresLeNomMemeCoupe) {
  // The first and last fighters of "Cinq" get the names, one far too long for a box and one short.
  // This is done before the board opens, so its first reading has them.
  c.executer("UPDATE combattants SET tete_de_serie = 1, nom = 'Constantinopolitanopoulos-Kazantzidis' "
             "WHERE rowid = (SELECT MIN(rowid) FROM combattants WHERE categorie = 'Cinq')");
  c.executer("UPDATE combattants SET tete_de_serie = 2, nom = 'Roy' "
             "WHERE rowid = (SELECT MAX(rowid) FROM combattants WHERE categorie = 'Cinq')");
  auto* b = ouvrir();
  b->charger_categorie("Cinq");
  test::attendre(50);
  const auto textes = [&] {
    std::vector<std::pair<std::string, std::string>> t;  // drawn text, tooltip
    for (QGraphicsItem* item : b->scene()->items()) {
      if (auto* texte = dynamic_cast<QGraphicsSimpleTextItem*>(item)) t.emplace_back(utf8(texte->text()), utf8(texte->toolTip()));
    }
    return t;
  };
  // The full size comes first because the zoom is only lowered: five steps of 0.1 lead from 1 to
  // 0.5.
  for (const bool petit : {false, true}) {
    if (petit) {
      for (int i = 0; i < 5; ++i) cliquer(b, "bouton_zoom_moins");
    }
    SCOPED_TRACE(petit ? "zoom 0.5" : "zoom 1");
    bool long_vu = false, court_vu = false;
    for (const auto& [texte, bulle] : textes()) {
      if (texte.starts_with("Club")) continue;  // the club line shares its box's tooltip
      if (bulle.starts_with("CONSTANTINOPOLITANOPOULOS-KAZANTZIDIS Prénom (TdS 1)")) {
        long_vu = true;
        // The cut falls inside the name: the start and the whole mark stay, with the ellipsis
        // between them.
        EXPECT_TRUE(texte.starts_with("CO") && texte.ends_with("… (TdS 1)")) << texte;
      } else if (bulle.starts_with("ROY Prénom (TdS 2)")) {
        court_vu = true;
        EXPECT_TRUE(texte.ends_with(" (TdS 2)")) << texte;
        // At half size even a short name may be cut, so its full text is required only at zoom 1.
        if (!petit) EXPECT_EQ(texte, "ROY Prénom (TdS 2)");
      } else {
        // A fighter who is not seeded gets no mark.
        EXPECT_EQ(texte.find("TdS"), std::string::npos) << texte;
      }
    }
    // Without these flags the loop would pass if neither seeded fighter had been drawn.
    EXPECT_TRUE(long_vu);
    EXPECT_TRUE(court_vu);
  }
}

TEST_F(BoardUi, SuivantEtPrecedentParLesBoutons) {
  auto* b = ouvrir();
  // "Suivant" goes through both pools and the interpool final before it changes category. After
  // the last category it returns to the first, which closes the circle in five presses.
  const std::vector<std::string> compteurs = {"Vingt (Pool 2/2) (1/3)", "Vingt (Finale Pool 1 et 2) (1/3)", "Seize (2/3)",
                                              "Cinq (3/3)", "Vingt (Pool 1/2) (1/3)"};
  for (const auto& attendu : compteurs) {
    cliquer(b, "bouton_suivant");
    EXPECT_EQ(texte(b, "compteur_categorie"), attendu);
  }
  // Going back from the first bracket wraps to the last category.
  cliquer(b, "bouton_precedent");
  EXPECT_EQ(texte(b, "compteur_categorie"), "Cinq (3/3)");
  cliquer(b, "bouton_precedent");
  EXPECT_EQ(b->nom_cat_actuelle(), "Seize");
  const auto [boites, cercles] = items(b);
  // Sixteen fighters make 15 fights, hence 31 boxes with the winner's.
  EXPECT_EQ(boites.size(), 31u);
  EXPECT_EQ(cercles, 15);
  EXPECT_TRUE(boites.contains("slot_VAINQUEUR"));
  // The box under the pointer, found by its slot.
  const auto* fr1 = b->plan().boite("FR1");
  ASSERT_TRUE(fr1);
  // Three units inside the corner is still in the box; a point outside the drawing gives no slot.
  EXPECT_EQ(b->_get_slot_tag_at_canvas_xy(fr1->x + 3, fr1->y + 3), std::optional<std::string>("slot_FR1"));
  EXPECT_FALSE(b->_get_slot_tag_at_canvas_xy(-500, -500));
}

TEST_F(BoardUi, ZoomBorneEtMolette) {
  auto* b = ouvrir();
  // Ten steps of 0.1 lead from 1.0 to the upper bound of 2.0.
  for (int i = 0; i < 10; ++i) cliquer(b, "bouton_zoom_plus");
  EXPECT_EQ(b->zoom_level(), 2.0);
  const int dessins = b->nombre_dessins();
  cliquer(b, "bouton_zoom_plus");
  EXPECT_EQ(b->nombre_dessins(), dessins);  // an eleventh click does nothing
  cliquer(b, "bouton_zoom_100");
  EXPECT_EQ(b->zoom_level(), 1.0);
  // Five clicks reach the lower bound of 0.5 and the sixth changes nothing.
  for (int i = 0; i < 6; ++i) cliquer(b, "bouton_zoom_moins");
  EXPECT_EQ(b->zoom_level(), 0.5);

  // Sends a wheel event straight to the viewport, at its centre. Qt counts 120 for one notch of an
  // ordinary wheel, and sendEvent returns once the event is handled.
  const auto molette = [&](int delta, Qt::KeyboardModifiers mods) {
    QWidget* vue = b->canvas()->viewport();
    const QPointF centre(vue->width() / 2.0, vue->height() / 2.0);
    QWheelEvent e(centre, vue->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(vue, &e);
  };
  molette(120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(b->zoom_level(), 0.6);
  molette(-120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(b->zoom_level(), 0.5);
  // A touchpad's small deltas make one step once they add up to a notch.
  for (int i = 0; i < 7; ++i) molette(15, Qt::ControlModifier);
  // Seven deltas of 15 add up to 105, short of a notch; the eighth reaches 120 and makes one step.
  EXPECT_DOUBLE_EQ(b->zoom_level(), 0.5);
  molette(15, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(b->zoom_level(), 0.6);
  molette(-120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(b->zoom_level(), 0.5);
  // Without Ctrl the wheel scrolls, and a drawing that fits stays centred.
  const int haut = b->canvas()->verticalScrollBar()->value();
  molette(-120, Qt::NoModifier);
  EXPECT_DOUBLE_EQ(b->zoom_level(), 0.5);
  // At 0.5 the drawing fits in the canvas, so there is nothing to scroll.
  EXPECT_EQ(b->canvas()->verticalScrollBar()->value(), haut);

  // Zoomed in, the drawing is taller than the canvas and the wheel moves it.
  for (int i = 0; i < 15; ++i) cliquer(b, "bouton_zoom_plus");
  // Fifteen steps lead from 0.5 to 2.0; the wait lets the view settle before the scroll bar is
  // read.
  test::attendre(30);
  const int avant = b->canvas()->verticalScrollBar()->value();
  molette(-120, Qt::NoModifier);
  EXPECT_GT(b->canvas()->verticalScrollBar()->value(), avant);
  molette(120, Qt::NoModifier);
  EXPECT_EQ(b->canvas()->verticalScrollBar()->value(), avant);
}

// A zoom step draws again from what was read; what another window wrote shows at the next one.
TEST_F(BoardUi, LeZoomNeRelitLaBaseQueSiElleAChange) {
  auto* b = ouvrir();
  b->charger_categorie("Cinq");
  // The read counters are noted after the category is loaded, so that only the zoom steps count
  // below.
  const auto lectures = b->navigation().lectures();
  const int dessins = b->nombre_dessins();
  cliquer(b, "bouton_zoom_plus");
  EXPECT_EQ(b->nombre_dessins(), dessins + 1);
  EXPECT_EQ(b->navigation().lectures(), lectures);
  ASSERT_TRUE(b->plan().boite("VAINQUEUR"));
  EXPECT_FALSE(b->plan().boite("VAINQUEUR")->combattant);
  // Writes the winner of the final behind the board's back, as another window would. The board's
  // plan does not know him until it reads again.
  c.executer("UPDATE combats SET vainqueur = (SELECT MIN(rowid) FROM combattants WHERE categorie = 'Cinq') "
             "WHERE categorie = 'Cinq' AND niveau = 'F'");
  cliquer(b, "bouton_zoom_moins");
  ASSERT_TRUE(b->plan().boite("VAINQUEUR"));
  EXPECT_TRUE(b->plan().boite("VAINQUEUR")->combattant);
  // One more read of the competition and no more: the change was noticed at the zoom step.
  EXPECT_EQ(b->navigation().lectures().competition, lectures.competition + 1);
}

TEST_F(BoardUi, UnSeulDessinParRafaleDeRedimensionnements) {
  auto* b = ouvrir();
  const int dessins = b->nombre_dessins();
  for (int i = 0; i < 6; ++i) {
    // Sizes run from 1100 × 650 to 1250 × 675, 20 ms apart. Each change puts the drawing off
    // again, so none happens during the burst.
    b->resize(1100 + 30 * i, 650 + 5 * i);
    test::attendre(20);
  }
  EXPECT_EQ(b->nombre_dessins(), dessins);
  test::attendre(150);
  // Once the size has been still long enough, one drawing serves the six changes.
  EXPECT_EQ(b->nombre_dessins(), dessins + 1);
  // Back to a size already drawn at: nothing more.
  b->resize(b->size());
  test::attendre(150);
  EXPECT_EQ(b->nombre_dessins(), dessins + 1);
}

TEST_F(BoardUi, CtrlZNAgitQueDansSaFenetre) {
  auto* premier = ouvrir();
  auto* second = ouvrir();
  // Activates the window before the key, since a shortcut goes to the active one.
  const auto ctrl_z = [](VisualisationTableau* b, Qt::KeyboardModifiers mods) {
    b->activateWindow();
    test::attendre(20);
    QTest::keyClick(b, Qt::Key_Z, mods);
  };
  ctrl_z(premier, Qt::ControlModifier);
  // The counter counts requests, so it moves even though there is no result to undo.
  EXPECT_EQ(premier->annulations_demandees(), 1);
  EXPECT_EQ(second->annulations_demandees(), 0);
  ctrl_z(second, Qt::ControlModifier);
  EXPECT_EQ(premier->annulations_demandees(), 1);
  EXPECT_EQ(second->annulations_demandees(), 1);
  // Ctrl+Shift+Z and Ctrl+Y redo, in their window alone.
  ctrl_z(second, Qt::ControlModifier | Qt::ShiftModifier);
  second->activateWindow();
  test::attendre(20);
  QTest::keyClick(second, Qt::Key_Y, Qt::ControlModifier);
  // One for Ctrl+Shift+Z and one for Ctrl+Y; the undo counter below shows that Shift keeps the
  // first from counting as an undo.
  EXPECT_EQ(second->retablissements_demandes(), 2);
  EXPECT_EQ(second->annulations_demandees(), 1);
  EXPECT_EQ(premier->retablissements_demandes(), 0);
  // The first board is destroyed here and must not be used again. The second has to keep its
  // shortcut without it.
  premier->close();
  test::detruire_fermees();
  ctrl_z(second, Qt::ControlModifier);
  EXPECT_EQ(second->annulations_demandees(), 2);
}

TEST_F(BoardUi, PleinEcranParF11EtEchap) {
  auto* b = ouvrir();
  b->activateWindow();
  test::attendre(20);
  QTest::keyClick(b, Qt::Key_F11);
  EXPECT_TRUE(b->fullscreen());
  QTest::keyClick(b, Qt::Key_Escape);
  EXPECT_FALSE(b->fullscreen());
}

// Tab walks the filters and the buttons that can act (a disabled one is
// skipped), Space runs the one reached, and the canvas takes the focus to scroll with the keys.
TEST_F(BoardUi, SeConduitAuClavier) {
  auto* b = ouvrir();
  b->activateWindow();
  b->findChild<QComboBox*>("choix_cage")->setFocus();
  test::attendre(20);
  std::vector<std::string> parcours;
  // The limit of 20 ends the walk if Tab never reaches the canvas; the comparison below then fails
  // instead of the test hanging.
  for (int i = 0; i < 20 && QApplication::focusWidget() != b->canvas(); ++i) {
    parcours.push_back(utf8(QApplication::focusWidget()->objectName()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // The undo button is skipped: nothing to undo yet.
  const std::vector<std::string> attendu = {"choix_cage",       "choix_categorie", "choix_mode",       "choix_pool",
                                            "bouton_relancer",  "bouton_imprimer", "bouton_recueil",   "bouton_quitter",
                                            "bouton_zoom_moins", "bouton_zoom_plus", "bouton_zoom_100", "bouton_precedent",
                                            "bouton_suivant"};
  EXPECT_EQ(parcours, attendu);
  ASSERT_EQ(QApplication::focusWidget(), b->canvas());

  // Space and Return both press the focused button: the first goes from pool 1 to pool 2, the
  // second on to the interpool final.
  b->findChild<QPushButton*>("bouton_suivant")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(b->navigation().pool_filter(), 2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(b->navigation().bracket_filter(), "INTERPOOL");
  b->findChild<QPushButton*>("bouton_zoom_plus")->setFocus();
  // At full zoom the drawing is taller than the canvas, which the page keys below need in order to
  // move it.
  for (int i = 0; i < 10; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(b->zoom_level(), 2.0);
  test::attendre(30);

  b->canvas()->setFocus();
  QScrollBar* barre = b->canvas()->verticalScrollBar();
  const int haut = barre->value();
  QTest::keyClick(b->canvas(), Qt::Key_PageDown);
  EXPECT_GT(barre->value(), haut);
  QTest::keyClick(b->canvas(), Qt::Key_PageUp);
  EXPECT_EQ(barre->value(), haut);
}

TEST_F(BoardUi, FiltreDAireGardeLaCategorieAffichee) {
  auto* b = ouvrir();
  auto* cage = b->findChild<QComboBox*>("choix_cage");
  // Changing the index in code does not emit activated, which Qt reserves for a choice by the
  // user, so the signal is sent by hand.
  const auto choisir = [&](int index) {
    cage->setCurrentIndex(index);
    emit cage->activated(index);
  };
  // Index 0 stands for both areas together, so area 1 is index 1.
  choisir(1);  // cage 1 keeps Vingt, shown again from its pool 1
  EXPECT_EQ(b->nom_cat_actuelle(), "Vingt");
  EXPECT_EQ(b->findChild<QComboBox*>("choix_categorie")->count(), 2);
  choisir(2);
  // "Vingt" is not in area 2, so the board moves to the first category that is.
  EXPECT_EQ(b->nom_cat_actuelle(), "Cinq");
  EXPECT_EQ(texte(b, "compteur_categorie"), "Cinq (1/1)");
  EXPECT_EQ(texte(b, "panneau_cage"), "AIRE 2");
}

TEST_F(BoardUi, TientDansLaZoneDeTravailMinimale) {
  auto* b = ouvrir();
  // The smallest size the layout accepts; a longer label or another button in the bar can push it
  // past these limits.
  const QSize minimum = b->minimumSizeHint();
  EXPECT_LE(minimum.width(), 1366);
  EXPECT_LE(minimum.height(), 720);
  // Every button of the tool bar fits inside the window at that size.
  for (QWidget* w : b->findChildren<QWidget*>()) {
    if (!w->objectName().startsWith(QLatin1String("bouton_")) || !w->isVisible()) continue;
    // A button's position is relative to its parent, so it is converted to the board's coordinates
    // before the comparison.
    const QRect r(w->mapTo(b, QPoint(0, 0)), w->size());
    EXPECT_TRUE(b->rect().contains(r)) << utf8(w->objectName());
  }
}

TEST_F(BoardUi, LeMenuPrincipalOuvreUnTableauParAcces) {
  test::FaussePlateforme plateforme;
  test::FauxDialogues dialogues;
  MenuPrincipal menu;
  menu.charger_env(c.db(), "Open test", "", "");
  menu.lancer_visualisation();
  menu.lancer_visualisation();
  // The boards are found as children of the menu, so they are destroyed with it and need no delete
  // here.
  const auto ouverts = menu.findChildren<VisualisationTableau*>();
  ASSERT_EQ(ouverts.size(), 2);  // each access opens its own board
  EXPECT_EQ(ouverts[0]->nom_cat_actuelle(), "Vingt");
  EXPECT_EQ(utf8(ouverts[1]->windowTitle()), "Visualisation des Arbres - Open test");
  EXPECT_TRUE(dialogues.appels().empty());
  // Lets the boards' pending events run while the menu and the database still exist.
  test::attendre(50);
}

}  // namespace
}  // namespace korvalis
