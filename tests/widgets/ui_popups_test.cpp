// Placement of the popups on a chosen work area: size, minimum size, position, modality, and
// destruction by Escape or the close button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include "support/fausse_plateforme.h"
#include "ui_outils.h"
#include "widgets/popup_geometrie.h"
#include "widgets/ui_popups.h"

namespace korvalis {
namespace {

using test::detruire_fermees;

// Content asking for a given natural size.
class Contenu : public QWidget {
 public:
  Contenu(QWidget* parent, QSize taille) : QWidget(parent), taille_(taille) {}
  QSize sizeHint() const override { return taille_; }
  QSize minimumSizeHint() const override { return {10, 10}; }

 private:
  QSize taille_;
};

// A new popup whose content asks for `taille`, with a line entry to type into.
QWidget* nouveau_popup(QSize taille, QWidget* parent = nullptr) {
  auto* popup = new QWidget(parent, Qt::Window);
  auto* disposition = new QVBoxLayout(popup);
  disposition->setContentsMargins(0, 0, 0, 0);
  disposition->setSpacing(0);
  auto* saisie = new QLineEdit(popup);
  saisie->setObjectName("saisie");
  saisie->setFixedHeight(0);
  disposition->addWidget(saisie);
  disposition->addWidget(new Contenu(popup, taille));
  return popup;
}

void echap(QWidget* cible) {
  QKeyEvent appui(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(cible, &appui);
}

class Popups : public ::testing::Test {
 protected:
  void SetUp() override { plateforme_.zone = {0, 0, 1366, 728}; }
  void TearDown() override {
    // Every popup a test left open is closed, releasing its input grab.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->testAttribute(Qt::WA_DeleteOnClose)) w->close();
    detruire_fermees();
  }
  test::FaussePlateforme plateforme_;
};

// The arithmetic itself is tested without a display (popups_test.cpp); here, that the popup takes
// the size, minimum, position and modality the arithmetic gives for its content and work area.
TEST_F(Popups, LaGeometrieCalculeeEstAppliquee) {
  const OptionsGeometrie taille{.w_ratio = 0.25, .h_ratio = 0.6, .min_w = 400, .min_h = 500};
  const GeometriePopup g = calculer_geometrie_popup(plateforme_.zone, 380, 560, taille);
  QWidget* popup = nouveau_popup({380, 560});
  prepare_popup(popup);
  EXPECT_FALSE(popup->isVisible());
  finalize_popup(popup, nullptr, {.size = taille});
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->size(), QSize(g.largeur, g.hauteur));
  EXPECT_EQ(popup->minimumSize(), QSize(g.min_largeur, g.min_hauteur));
  const PositionFenetre p = centrer({g.largeur, g.hauteur}, plateforme_.zone);
  EXPECT_EQ(popup->pos(), QPoint(p.x, p.y));
  EXPECT_EQ(popup->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(QApplication::activeModalWidget(), popup);

  QWidget* libre = nouveau_popup({300, 200});
  prepare_popup(libre);
  finalize_popup(libre, nullptr, {.modal = false, .size = OptionsGeometrie{}});
  EXPECT_EQ(libre->windowModality(), Qt::NonModal);
}

TEST_F(Popups, SansTailleLaFenetreGardeSaTailleNaturelle) {
  QWidget* popup = nouveau_popup({300, 200});
  prepare_popup(popup);
  finalize_popup(popup);
  EXPECT_EQ(popup->size(), QSize(300, 200));
  EXPECT_EQ(popup->pos(), QPoint(533, 264));
}

TEST_F(Popups, LeParentSertDeReferenceSeulementHorsEcran) {
  plateforme_.zone = {0, 40, 1366, 688};
  QWidget parent;
  parent.setGeometry(100, 100, 600, 400);
  parent.show();
  test::attendre(5);
  const QPoint origine = parent.mapToGlobal(QPoint(0, 0));

  QWidget* sur_ecran = nouveau_popup({200, 100});
  prepare_popup(sur_ecran, &parent);
  EXPECT_EQ(sur_ecran->parentWidget(), &parent);
  EXPECT_TRUE(sur_ecran->isWindow());
  finalize_popup(sur_ecran, &parent, {.modal = false});
  EXPECT_EQ(sur_ecran->pos(), QPoint(583, 334));  // work area, not the parent

  QWidget* sur_parent = nouveau_popup({200, 100});
  prepare_popup(sur_parent, &parent);
  finalize_popup(sur_parent, &parent, {.modal = false, .on_screen = false});
  EXPECT_EQ(sur_parent->pos(), origine + QPoint(200, 150));
}

TEST_F(Popups, LaGeometrieSeLitSurLaZoneDuParent) {
  QWidget parent;
  parent.resize(300, 300);
  parent.show();
  QWidget* popup = nouveau_popup({10, 10});
  prepare_popup(popup, &parent);
  apply_popup_geometry(popup, &parent);
  EXPECT_EQ(popup->size(), QSize(614, 473));
  plateforme_.zone = {0, 0, 1000, 1000};
  apply_popup_geometry(popup, &parent, {.w_ratio = 0.5, .h_ratio = 0.5});
  EXPECT_EQ(popup->size(), QSize(500, 500));
  EXPECT_EQ(_get_work_area(popup), (ZoneTravail{0, 0, 1000, 1000}));
  popup->close();
}

TEST_F(Popups, EchapEtBoutonDeFermetureDetruisentLePopup) {
  QPointer<QWidget> popup = nouveau_popup({300, 200});
  prepare_popup(popup);
  finalize_popup(popup);
  ASSERT_TRUE(test::attendre_active(popup));
  auto* saisie = popup->findChild<QLineEdit*>("saisie");
  ASSERT_NE(saisie, nullptr);
  // Another key does nothing.
  QKeyEvent lettre(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(saisie, &lettre);
  detruire_fermees();
  ASSERT_TRUE(popup);
  echap(saisie);
  detruire_fermees();
  EXPECT_FALSE(popup);

  QPointer<QWidget> autre = nouveau_popup({300, 200});
  prepare_popup(autre);
  finalize_popup(autre);
  autre->close();  // what the window's close button does
  detruire_fermees();
  EXPECT_FALSE(autre);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Popups, UnDialogueAccepteEstDetruitAussi) {
  QPointer<QDialog> dialogue = new QDialog;
  new QLineEdit(dialogue);
  prepare_popup(dialogue);
  prepare_popup(dialogue);  // preparing twice is harmless
  finalize_popup(dialogue);
  // Without a layout the popup takes the area its children cover, never 0 x 0.
  EXPECT_GE(dialogue->width(), dialogue->findChild<QLineEdit*>()->width());
  EXPECT_GE(dialogue->height(), dialogue->findChild<QLineEdit*>()->height());
  EXPECT_EQ(QApplication::activeModalWidget(), dialogue);
  dialogue->accept();
  detruire_fermees();
  EXPECT_FALSE(dialogue);

  // Escape goes through the popup's own handling too: closed once, destroyed.
  QPointer<QDialog> autre = new QDialog;
  int fins = 0;
  QObject contexte;  // the count ends with this test even if the dialog outlives it
  QObject::connect(autre, &QDialog::finished, &contexte, [&fins] { ++fins; });
  prepare_popup(autre);
  finalize_popup(autre);
  ASSERT_TRUE(test::attendre_active(autre));
  echap(autre);
  detruire_fermees();
  EXPECT_FALSE(autre);
  EXPECT_EQ(fins, 1);
}

TEST_F(Popups, EchapDansUnPopupOuvertDepuisUnPopupNeFermeQueLui) {
  QPointer<QWidget> premier = nouveau_popup({300, 200});
  prepare_popup(premier);
  finalize_popup(premier);
  QPointer<QWidget> second = nouveau_popup({200, 100});
  prepare_popup(second, premier);
  finalize_popup(second, premier);
  EXPECT_EQ(QApplication::activeModalWidget(), second);
  ASSERT_TRUE(test::attendre_active(second));
  echap(second->findChild<QLineEdit*>("saisie"));
  detruire_fermees();
  EXPECT_FALSE(second);
  ASSERT_TRUE(premier);
  EXPECT_TRUE(premier->isVisible());
  ASSERT_TRUE(test::attendre_active(premier));
  echap(premier);
  detruire_fermees();
  EXPECT_FALSE(premier);
}

}  // namespace
}  // namespace korvalis
