// The action button from the keyboard and for assistive tools: Space and Return run its command,
// Tab reaches it, a ring shows its focus, and it is announced as a push button named by its label.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <memory>
#include <string>

#include "support/fausse_plateforme.h"
#include "ui_outils.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_popups.h"

namespace korvalis {
namespace {

using test::attendre_active;
using test::detruire_fermees;
using test::hex;

// Sends the press straight to the widget and returns once it has been handled, so callers can
// check the result on the next line. Qt offers a key press that a widget does not accept to its
// parent, up to the window, as with real typing.
void appuyer(QWidget* cible, int touche, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repetition = false) {
  QKeyEvent e(QEvent::KeyPress, touche, mods, QString(), repetition);
  QApplication::sendEvent(cible, &e);
}

void relacher(QWidget* cible, int touche) {
  QKeyEvent e(QEvent::KeyRelease, touche, Qt::NoModifier);
  QApplication::sendEvent(cible, &e);
}

// A shown, active window: an entry, then three buttons, the middle one disabled.
struct Fenetre {
  // Declared first because the initialisers below use it as parent, and members are initialised in
  // declaration order. It owns the entry and the buttons through Qt's parent link, so the raw
  // pointers must not be deleted.
  std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
  QLineEdit* saisie = new QLineEdit(w.get());
  int appels_un = 0;
  int appels_trois = 0;
  // The command captures this, so a Fenetre must stay where it was built: a moved one would still
  // count into the old object.
  GradientCanvasButton* un = make_action_button(w.get(), "✅ VALIDER", {.command = [this] { ++appels_un; }});
  GradientCanvasButton* deux = make_action_button(w.get(), "🗑 SUPPRIMER", {.command = [] {}});
  GradientCanvasButton* trois = make_action_button(w.get(), "❌ ANNULER", {.command = [this] { ++appels_trois; }});

  // The Tab order follows the order in which the widgets were created: entry, un, deux, trois. The
  // window must be active before the entry is given the focus, since the tests rely on hasFocus().
  Fenetre() {
    auto* ligne = new QHBoxLayout(w.get());
    for (QWidget* enfant : {static_cast<QWidget*>(saisie), static_cast<QWidget*>(un), static_cast<QWidget*>(deux),
                            static_cast<QWidget*>(trois)})
      ligne->addWidget(enfant);
    deux->config({.state = "disabled"});
    w->show();
    // EXPECT and not ASSERT: a fatal assertion returns from its function, which a constructor does
    // not allow.
    EXPECT_TRUE(attendre_active(w.get()));
    saisie->setFocus();
  }
};

TEST(BoutonClavier, EspaceEtEntreeLancentLaCommandeALAppui) {
  struct Cas {
    const char* nom;
    int touche;
    Qt::KeyboardModifiers mods;
    int appels;
  };
  const Cas cas[] = {
      {"Espace", Qt::Key_Space, Qt::NoModifier, 1},
      {"Entrée", Qt::Key_Return, Qt::NoModifier, 1},
      {"Entrée du pavé", Qt::Key_Enter, Qt::KeypadModifier, 1},
      {"Ctrl+Entrée", Qt::Key_Return, Qt::ControlModifier, 0},
      {"une lettre", Qt::Key_A, Qt::NoModifier, 0},
  };
  for (const auto& c : cas) {
    // A new window for each case, so the counters start from zero and no focus is left over.
    Fenetre f;
    f.un->setFocus(Qt::TabFocusReason);
    appuyer(f.un, c.touche, c.mods);
    EXPECT_EQ(f.appels_un, c.appels) << c.nom;
    relacher(f.un, c.touche);
    // The command belongs to the press. If it ran on release as well, the count would be 2 here.
    EXPECT_EQ(f.appels_un, c.appels) << c.nom << " : rien de plus au relâchement";
    // A key held down repeats its press; the command still ran once.
    appuyer(f.un, c.touche, c.mods, /*repetition=*/true);
    EXPECT_EQ(f.appels_un, c.appels) << c.nom;
  }
}

TEST(BoutonClavier, DesactiveRienNeSePasse) {
  Fenetre f;
  f.un->config({.state = "disabled"});
  appuyer(f.un, Qt::Key_Space);
  appuyer(f.un, Qt::Key_Return);
  EXPECT_EQ(f.appels_un, 0);
  f.un->config({.state = "normal"});
  // The same key works once the button is enabled again, which shows that the zero above came from
  // the state and not from presses that never arrived.
  appuyer(f.un, Qt::Key_Return);
  EXPECT_EQ(f.appels_un, 1);
}

TEST(BoutonClavier, TabPasseDeBoutonEnBoutonSansLesDesactivesEtLeClicNePrendPasLeFocus) {
  Fenetre f;
  ASSERT_TRUE(f.saisie->hasFocus());
  // A click runs the command without taking the focus from the entry being typed in.
  const QPointF centre(f.un->width() / 2.0, f.un->height() / 2.0);
  // Only the press is sent, with no release: the command runs as soon as the mouse button goes
  // down.
  QMouseEvent clic(QEvent::MouseButtonPress, centre, f.un->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(f.un, &clic);
  EXPECT_EQ(f.appels_un, 1);
  EXPECT_TRUE(f.saisie->hasFocus());

  appuyer(f.saisie, Qt::Key_Tab);
  EXPECT_TRUE(f.un->hasFocus());
  appuyer(f.un, Qt::Key_Tab);
  EXPECT_TRUE(f.trois->hasFocus()) << "the disabled button is skipped";
  appuyer(f.trois, Qt::Key_Space);
  EXPECT_EQ(f.appels_trois, 1);
  // Qt delivers Shift+Tab as its own key, Key_Backtab. Going backwards also steps over the
  // disabled button.
  appuyer(f.trois, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(f.un->hasFocus());
}

TEST(BoutonClavier, UnAnneauMontreLeFocusVenuDuClavier) {
  Fenetre f;
  // Reads one pixel near the left edge at mid-height, where the ring passes. Grabbing renders the
  // button at once, so no wait is needed after a focus change.
  const auto couleur_a_gauche = [](GradientCanvasButton* b) {
    const QImage img = b->grab().toImage();
    return hex(img, 4, img.height() / 2);
  };
  test::attendre_dessin(f.un);
  const std::string sans_focus = couleur_a_gauche(f.un);
  const QColor surligne = f.un->palette().color(QPalette::Active, QPalette::Highlight);
  const std::string anneau = couleur_hex(Rgb{surligne.red(), surligne.green(), surligne.blue()});
  // If the ring had the same colour as the unfocused pixel, the comparisons below would prove
  // nothing.
  ASSERT_NE(sans_focus, anneau);

  appuyer(f.saisie, Qt::Key_Tab);
  ASSERT_TRUE(f.un->hasFocus());
  EXPECT_EQ(couleur_a_gauche(f.un), anneau);
  // The reading taken from the first button also serves for the third: without focus, both look
  // the same at this pixel.
  EXPECT_EQ(couleur_a_gauche(f.trois), sans_focus) << "only the focused button shows the ring";
  appuyer(f.un, Qt::Key_Tab);
  EXPECT_EQ(couleur_a_gauche(f.un), sans_focus);
  EXPECT_EQ(couleur_a_gauche(f.trois), anneau);
}

TEST(BoutonClavier, AnnonceCommeBoutonPoussoirNommeParSonLibelle) {
  Fenetre f;
  QAccessibleInterface* acces = QAccessible::queryAccessibleInterface(f.un);
  ASSERT_NE(acces, nullptr);
  EXPECT_EQ(acces->role(), QAccessible::Button);
  EXPECT_EQ(acces->text(QAccessible::Name).toStdString(), "✅ VALIDER");
  EXPECT_FALSE(acces->state().disabled);
  f.un->config({.text = "💾 ENREGISTRER"});
  // The interface obtained before the change is used again on purpose: an assistive tool keeps it,
  // and must hear the new label through it.
  EXPECT_EQ(acces->text(QAccessible::Name).toStdString(), "💾 ENREGISTRER");
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(f.deux)->state().disabled);

  // Pressing it through the assistive tool runs the command, with the click's error handling.
  ASSERT_NE(acces->actionInterface(), nullptr);
  acces->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  test::attendre(250);  // the tool's press is an animated click
  EXPECT_EQ(f.appels_un, 1);
}

// Gives each popup test a fake platform of its own and a clean end. TearDown also runs after a
// failed ASSERT, so popups left open by an aborted test do not reach the next one.
class PopupAuClavier : public ::testing::Test {
 protected:
  void TearDown() override {
    // Closing such a window only schedules its deletion, so the pointers in this list stay valid
    // during the loop. The actual destruction is left to the call after it.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->testAttribute(Qt::WA_DeleteOnClose)) w->close();
    detruire_fermees();
  }
  test::FaussePlateforme plateforme_;
};

// A prepared popup holding one action button.
QWidget* popup_avec_bouton(QWidget* parent, int* appels) {
  // Qt::Window makes the popup a window of its own even with a parent, which still owns it and
  // destroys it along with itself.
  auto* popup = new QWidget(parent, Qt::Window);
  prepare_popup(popup, parent);
  auto* ligne = new QHBoxLayout(popup);
  // The command keeps the pointer, so the caller's counter must outlive any press on this button.
  auto* b = make_action_button(popup, "✅ VALIDER", {.command = [appels] { ++*appels; }});
  b->setObjectName("bouton");
  ligne->addWidget(b);
  finalize_popup(popup, parent);
  return popup;
}

// The popup's button, once the popup is active and Tab has given the button the focus; null when
// either failed.
GradientCanvasButton* bouton_au_focus(QWidget* popup) {
  if (!attendre_active(popup)) return nullptr;
  auto* bouton = popup->findChild<GradientCanvasButton*>("bouton");
  // The key goes to the popup itself, as no child needs to have the focus yet. Qt then moves the
  // focus to the first widget that accepts Tab.
  appuyer(popup, Qt::Key_Tab);
  return bouton && bouton->hasFocus() ? bouton : nullptr;
}

TEST_F(PopupAuClavier, EchapSurUnBoutonFermeLePopupEtSeulementLui) {
  int appels = 0;
  // A QPointer becomes null when its widget is destroyed, which lets the test tell a deleted popup
  // from one that is merely hidden.
  QPointer<QWidget> premier = popup_avec_bouton(nullptr, &appels);
  auto* bouton = bouton_au_focus(premier);
  ASSERT_NE(bouton, nullptr);
  appuyer(bouton, Qt::Key_Return);
  EXPECT_EQ(appels, 1);

  // The second popup is a child of the first and shares its counter, so the last check covers the
  // buttons of both.
  QPointer<QWidget> second = popup_avec_bouton(premier, &appels);
  auto* bouton_second = bouton_au_focus(second);
  ASSERT_NE(bouton_second, nullptr);
  appuyer(bouton_second, Qt::Key_Escape);
  detruire_fermees();
  EXPECT_FALSE(second);
  ASSERT_TRUE(premier);
  EXPECT_TRUE(premier->isVisible());

  // The first popup has to become active again before Escape is sent to its button, which is still
  // alive because its popup is.
  ASSERT_TRUE(attendre_active(premier));
  appuyer(bouton, Qt::Key_Escape);
  detruire_fermees();
  EXPECT_FALSE(premier);
  // Still the single call made by Return: neither Escape ran a command.
  EXPECT_EQ(appels, 1);
}

}  // namespace
}  // namespace korvalis
