// A row of buttons in each state, as a person sees them. With KORVALIS_APERCU set to a file path,
// the picture is saved there as PNG so that it can be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>

#include <cstdlib>
#include <vector>

#include "ui_outils.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

struct Etiquette {
  const char* kind;
  const char* texte;
};

const std::vector<Etiquette> ETIQUETTES = {
    {"valid", "✅ VALIDER"},
    {"quit", "❌ ANNULER"},
    {"reset", "🗑 SUPPRIMER"},
    {"auto", "📂 OUVRIR LE DOSSIER DES FICHES"},
    {"default", "✏️ Consulter / Modifier"},
};

TEST(ApercuBoutons, RangeesParEtatAvecSymboles) {
  QWidget planche;
  planche.setAutoFillBackground(true);
  QPalette palette = planche.palette();
  palette.setColor(QPalette::Window, QColor("#FFFFFF"));
  planche.setPalette(palette);
  auto* grille = new QGridLayout(&planche);
  grille->setContentsMargins(12, 12, 12, 12);
  grille->setHorizontalSpacing(10);
  grille->setVerticalSpacing(10);
  const char* etats[] = {"normal", "survol", "désactivé"};
  std::vector<std::vector<GradientCanvasButton*>> boutons(3);
  for (int ligne = 0; ligne < 3; ++ligne) {
    grille->addWidget(new QLabel(qstr(etats[ligne]), &planche), ligne, 0);
    for (std::size_t i = 0; i < ETIQUETTES.size(); ++i) {
      const int largeur = i == 3 ? 22 : 14;
      auto* b = make_action_button(&planche, ETIQUETTES[i].texte, {.kind = ETIQUETTES[i].kind, .width = largeur});
      grille->addWidget(b, ligne, static_cast<int>(i) + 1);
      boutons[ligne].push_back(b);
    }
  }
  auto* habille = make_action_button(&planche, "💾 CRÉER LA COMPÉTITION ET OUVRIR LE REGISTRE",
                                     {.width = 14, .height = 3, .wrap = true});
  grille->addWidget(habille, 0, 6, 3, 1);
  const QPoint pointeur = QCursor::pos();
  planche.move(pointeur.x() + 50, pointeur.y() + 50);
  planche.show();
  test::attendre(10);
  for (auto* b : boutons[1]) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(b, &e);
  }
  for (auto* b : boutons[2]) b->config({.state = "disabled"});
  for (const auto& ligne : boutons)
    for (auto* b : ligne) test::attendre_dessin(b);
  test::attendre(40);

  const QImage image = planche.grab().toImage();
  if (const char* chemin = std::getenv("KORVALIS_APERCU")) EXPECT_TRUE(image.save(QString::fromLocal8Bit(chemin), "PNG"));

  // The colour symbols come from the emoji font: the "✅" of an enabled button has green in it,
  // which no grey gradient or dark label has.
  GradientCanvasButton* valider = boutons[0][0];
  const QImage bouton = valider->grab().toImage();
  int verts = 0;
  for (int x = 0; x < bouton.width() / 2; ++x)
    for (int y = 0; y < bouton.height(); ++y) {
      const QColor c = bouton.pixelColor(x, y);
      if (c.green() > c.red() + 40 && c.green() > c.blue() + 40) ++verts;
    }
  EXPECT_GT(verts, 10) << "the emoji font (fonts-noto-color-emoji) does not draw the button symbols";
}

}  // namespace
}  // namespace korvalis
