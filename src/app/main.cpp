// Entry point: configuration database, DPI awareness, scaling, screen check, main window, event loop.
#include <QApplication>
#include <QStyleFactory>

#include "app/demarrage.h"
#include "app/qt_demarrage.h"
#include "app/ui_menu.h"
#include "base/locale_numerique.h"
#include "platform/plateforme.h"
#include "widgets/dialogues.h"

using namespace korvalis;

int main(int argc, char** argv) {
  // Before the first window: Windows ties DPI awareness to the process at its first window.
  plateforme().activer_dpi();
  QApplication app(argc, argv);
  // Qt has just taken LC_NUMERIC from the environment: numbers written through printf (the
  // workbook's column widths) must keep their decimal point on a French desktop.
  fixer_locale_numerique();
  QApplication::setApplicationName(QStringLiteral("KORVALIS"));
  QApplication::setApplicationVersion(QStringLiteral(KORVALIS_VERSION));
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
  installer_traductions_qt();

  const PreparationConfig config = preparer_configuration();
  if (config.erreur) {
    dialogues().erreur(nullptr, "Erreur", *config.erreur);
    return 1;
  }
  if (config.information) dialogues().information(nullptr, TITRE_CONFIGURATION_REPAREE, *config.information);

  apply_tk_scaling();
  if (!check_min_work_area()) return 1;
  apply_app_icon();

  MenuPrincipal menu;
  menu.show();
  menu.raise();
  menu.activateWindow();
  return app.exec();
}
