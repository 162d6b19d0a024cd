// Pictures of a swap on the bracket board in the smallest work area (1366 × 720): the first box
// selected, both boxes outlined while the question is open, and the bracket after the exchange. Only
// when the environment variable KORVALIS_CAPTURES names a folder.
#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>

#include "board/ui_tableaux.h"
#include "competition_tableau.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"

namespace korvalis {
namespace {

// Says yes to the question after taking the board's picture behind it.
class OuiApresCapture : public test::FauxDialogues {
 public:
  OuiApresCapture(QWidget*& board, std::filesystem::path fichier) : board_(board), fichier_(std::move(fichier)) {}
  bool question_oui_non(QWidget* parent, const std::string& titre, const std::string& texte) override {
    FauxDialogues::question_oui_non(parent, titre, texte);
    if (board_) board_->grab().save(qstr(fichier_));
    return true;
  }

 private:
  QWidget*& board_;
  std::filesystem::path fichier_;
};

TEST(BoardCaptures, Interversion) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const std::filesystem::path sortie = depuis_utf8(dossier);
  std::filesystem::create_directories(sortie);

  test::CompetitionTableau c;
  c.inscrire("Senior H -77kg", 8);
  c.dispatcher({{"Senior H -77kg"}});
  QWidget* fenetre = nullptr;
  OuiApresCapture dialogues(fenetre, sortie / "interversion_question_1366x720.png");
  auto* b = new VisualisationTableau(nullptr, get_combattants_valides_par_categorie(c.db()), "", "Open de Lyon", c.db(),
                                     c.config());
  fenetre = b;
  b->showNormal();
  b->resize(1366, 720);
  test::attendre(150);
  const auto clic = [&](const std::string& slot, Qt::MouseButton bouton, Qt::KeyboardModifiers touches) {
    const BoiteDessinee* boite = b->plan().boite(slot);
    ASSERT_TRUE(boite) << slot;
    const QPoint p = b->canvas()->mapFromScene(QPointF(boite->x + boite->w / 2.0, boite->y + boite->h / 2.0));
    QTest::mouseClick(b->canvas()->viewport(), bouton, touches, p);
  };
  clic("QR1", Qt::RightButton, {});
  ASSERT_TRUE(b->grab().save(qstr(sortie / "interversion_selection_1366x720.png")));
  clic("QB3", Qt::LeftButton, Qt::ControlModifier);
  test::attendre(60);
  ASSERT_TRUE(b->grab().save(qstr(sortie / "interversion_apres_1366x720.png")));
  delete b;
}

}  // namespace
}  // namespace korvalis
