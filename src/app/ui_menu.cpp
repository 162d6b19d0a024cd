#include "app/ui_menu.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "app/menu_geometrie.h"
#include "app/qt_demarrage.h"
#include "widgets/qt_texte.h"

namespace korvalis {

MenuPrincipal::MenuPrincipal(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("KORVALIS - Gestion de recontres en sports de combat"));
  appliquer_geometrie();
  dossiers_ = preparer_dossiers_menu();
  construire_interface();
}

void MenuPrincipal::appliquer_geometrie() {
  const GeometrieFenetre g = geometrie_menu_principal(get_work_area());
  setMinimumSize(g.largeur_min, g.hauteur_min);
  setGeometry(g.x, g.y, g.largeur, g.hauteur);
}

void MenuPrincipal::construire_interface() {
  auto* centre = new QWidget(this);
  auto* disposition = new QVBoxLayout(centre);
  auto* titre = new QLabel(QStringLiteral("KORVALIS"), centre);
  titre->setAlignment(Qt::AlignCenter);
  QFont f = titre->font();
  f.setPointSize(24);
  f.setBold(true);
  titre->setFont(f);
  statut_ = new QLabel(QStringLiteral("Aucune compétition chargée"), centre);
  statut_->setObjectName(QStringLiteral("statut"));
  statut_->setAlignment(Qt::AlignCenter);
  disposition->addWidget(titre);
  disposition->addWidget(statut_);
  disposition->addStretch(1);
  setCentralWidget(centre);
}

void MenuPrincipal::closeEvent(QCloseEvent* event) { event->accept(); }

}  // namespace korvalis
