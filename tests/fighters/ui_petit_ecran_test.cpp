// The register and its popups on the smallest screen the program accepts: a 1366 × 720 work area
// (1366 × 768 less a task bar), with the example list loaded. Every window fits, and every control
// of it lies inside it at no less than its own minimum size.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include <functional>

#include "fighters/import_combattants.h"
#include "fighters/ui_combattants.h"
#include "fighters/ui_fiche_combattant.h"
#include "support/competition_registre.h"
#include "support/fausse_plateforme.h"
#include "ui_registre_outils.h"

namespace korvalis {
namespace {

constexpr ZoneTravail PETIT_ECRAN{0, 0, 1366, 720};

// The window within the work area, its minimum size too, and each visible control inside the
// window, not squeezed below what it needs.
void verifier_tient(QWidget* fenetre, const ZoneTravail& zone) {
  ASSERT_NE(fenetre, nullptr);
  const QRect aire(zone.x, zone.y, zone.largeur, zone.hauteur);
  const std::string nom = utf8(fenetre->objectName());
  EXPECT_TRUE(aire.contains(fenetre->geometry())) << nom << " at " << fenetre->geometry().x() << ','
                                                  << fenetre->geometry().y() << ' ' << fenetre->width() << "×"
                                                  << fenetre->height();
  const QSize minimum = fenetre->minimumSize().expandedTo(fenetre->minimumSizeHint());
  EXPECT_LE(minimum.width(), zone.largeur) << nom;
  EXPECT_LE(minimum.height(), zone.hauteur) << nom;
  int controles = 0;
  for (QWidget* w : fenetre->findChildren<QWidget*>()) {
    const bool controle = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                          qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                          qobject_cast<GradientCanvasButton*>(w) || qobject_cast<QAbstractScrollArea*>(w);
    if (!controle || !w->isVisibleTo(fenetre) || w->window() != fenetre) continue;
    // Parts of a larger control: a combo box's entry, a table's headings.
    if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;
    if (qobject_cast<QHeaderView*>(w)) continue;
    ++controles;
    const QRect place(w->mapTo(fenetre, QPoint(0, 0)), w->size());
    const std::string quoi = nom + " / " + w->metaObject()->className() + " " + utf8(w->objectName());
    EXPECT_TRUE(fenetre->rect().contains(place)) << quoi;
    // As layouts read it: an explicit minimum width or height stands for the widget's own hint.
    const QSize besoin(w->minimumWidth() > 0 ? w->minimumWidth() : w->minimumSizeHint().width(),
                       w->minimumHeight() > 0 ? w->minimumHeight() : w->minimumSizeHint().height());
    EXPECT_GE(w->width(), besoin.width()) << quoi;
    EXPECT_GE(w->height(), besoin.height()) << quoi;
  }
  EXPECT_GT(controles, 3) << nom;
}

class PetitEcran : public testing::Test {
 protected:
  void SetUp() override {
    plateforme_.zone = PETIT_ECRAN;
    ASSERT_TRUE(importer_combattants_csv_sans_doublons(
                    c_.db(), test::ressources_de_test() / depuis_utf8(NOM_DOSSIER_IMPORT) / NOM_LISTE_EXEMPLE)
                    .succes);
    c_.ajouter({.nom = "HORS", .prenom = "Liste", .categorie = "Senior -75", .club = "C"});  // for the correction
    registre_ = new GestionCombattants(nullptr, c_.db(), "Open de Lyon");
    // What maximising does on a desktop; Qt's offscreen screen is smaller than the work area.
    registre_->showNormal();
    const QMargins cadre(registre_->geometry().x() - registre_->frameGeometry().x(),
                         registre_->geometry().y() - registre_->frameGeometry().y(),
                         registre_->frameGeometry().right() - registre_->geometry().right(),
                         registre_->frameGeometry().bottom() - registre_->geometry().bottom());
    registre_->setGeometry(
        QRect(PETIT_ECRAN.x, PETIT_ECRAN.y, PETIT_ECRAN.largeur, PETIT_ECRAN.hauteur).marginsRemoved(cadre));
    test::attendre(20);
    while (registre_->redimensionnement_en_attente()) test::attendre(10);
  }

  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->close();
    if (registre_) delete registre_.data();
    test::purger();
  }

  test::CompetitionRegistre c_;
  test::FauxDialogues dialogues_;
  test::FaussePlateforme plateforme_;
  QPointer<GestionCombattants> registre_;
};

TEST_F(PetitEcran, LeRegistreTientEtMontreToutesSesColonnes) {
  verifier_tient(registre_, PETIT_ECRAN);
  // Every column in view without scrolling sideways, down to Statut.
  QTableView* t = registre_->table();
  const QHeaderView* h = t->horizontalHeader();
  EXPECT_LE(h->sectionViewportPosition(COL_STATUT) + h->sectionSize(COL_STATUT), t->viewport()->width());
  EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0);
  // Where there is room, the filter fields keep their nominal widths.
  plateforme_.zone = {0, 0, 1920, 1040};
  registre_->setGeometry(0, 0, 1920, 1040);
  test::attendre(20);
  auto* recherche = test::enfant<QLineEdit>(registre_, "recherche");
  EXPECT_EQ(recherche->width(), recherche->fontMetrics().averageCharWidth() * 22 + 12);
  auto* club = test::enfant<QComboBox>(registre_, "filtre_club");
  EXPECT_EQ(club->width(), club->sizeHint().width());
}

TEST_F(PetitEcran, LesFenetresDuRegistreTiennent) {
  const long long premier = registre_->modele().ligne(0)->rowid;
  struct Cas {
    const char* nom;
    std::function<void()> ouvrir;
  };
  for (const Cas& cas : {
           Cas{"popup_fiche_combattant", [&] { popup_fiche_combattant(registre_, c_.db(), premier); }},
           Cas{"popup_ajouter_combattant", [&] { test::cliquer_bouton(registre_, "bouton_ajouter"); }},
           Cas{"correction_categories", [&] { test::cliquer_bouton(registre_, "bouton_corriger"); }},
           Cas{"popup_observations", [&] { registre_->on_double_click(0, COL_OBS); }},
       }) {
    cas.ouvrir();
    QWidget* w = test::fenetre(cas.nom);
    ASSERT_NE(w, nullptr) << cas.nom;
    verifier_tient(w, PETIT_ECRAN);
    w->close();
    test::purger();
  }
  // The weight prompt waits in its own loop: looked at while it runs.
  bool vue = false;
  test::quand_visible(registre_, "demander_valeur", [&](QWidget* p) {
    vue = true;
    verifier_tient(p, PETIT_ECRAN);
    test::cliquer_bouton(p, "bouton_annuler");
  });
  registre_->on_double_click(0, COL_POIDS);
  EXPECT_TRUE(vue);
}

}  // namespace
}  // namespace korvalis
