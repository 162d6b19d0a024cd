// The draw quality window from the bracket board: its button and its key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "board/ui_tableaux.h"
#include "resultats_tableau.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"

namespace korvalis {
namespace {

// Looks the window up by object name among Qt's top-level widgets. The visibility test skips a
// closed window still waiting to be deleted; null means that none is showing.
QPointer<QWidget> fenetre_qualite() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "fenetre_qualite_tirage" && w->isVisible()) return w;
  }
  return nullptr;
}

TEST(QualiteTirageTableau, BoutonEtCtrlTOuvrentLaFenetre) {
  test::CompetitionResultats c;
  test::FauxDialogues dialogues;
  c.inscrire("Huit", 8);
  c.inscrire("Quatre", 4);
  c.dispatcher({{"Huit", "Quatre"}});
  QPointer<VisualisationTableau> board = new VisualisationTableau(
      nullptr, get_combattants_valides_par_categorie(c.db()), "Huit", "Open test", c.db(), c.config());
  board->showNormal();
  board->resize(1366, 720);
  test::attendre(150);

  const auto lignes = [](QWidget* f) {
    auto* t = f->findChild<QTreeWidget*>("table_categories");
    std::vector<std::string> v;
    // A missing table gives an empty list, so the comparison fails instead of the test crashing on
    // a null pointer.
    for (int i = 0; t && i < t->topLevelItemCount(); ++i) v.push_back(utf8(t->topLevelItem(i)->text(0)));
    return v;
  };
  auto* bouton = board->findChild<QPushButton*>("bouton_qualite_tirage");
  ASSERT_NE(bouton, nullptr);
  EXPECT_TRUE(bouton->isEnabled());
  bouton->click();
  QPointer<QWidget> f = fenetre_qualite();
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(lignes(f), (std::vector<std::string>{"Huit", "Quatre", "Total"}));
  f->close();
  // The closed window is destroyed here, which empties the QPointer. The next lookup can then find
  // only a window opened by the key.
  test::detruire_fermees();
  EXPECT_TRUE(f.isNull());

  // The shortcut needs the board to be the active window again, and the quality window may have
  // taken that from it.
  ASSERT_TRUE(test::attendre_active(board));
  QTest::keyClick(board, Qt::Key_T, Qt::ControlModifier);
  f = fenetre_qualite();
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(lignes(f), (std::vector<std::string>{"Huit", "Quatre", "Total"}));
  f->close();
  EXPECT_TRUE(dialogues.appels().empty());
  delete board.data();
  test::detruire_fermees();
}

}  // namespace
}  // namespace korvalis
