// Pictures of the main window, the creation popup and the date picker on the smallest screen the
// program accepts, to look at them. Only when the environment variable KORVALIS_CAPTURES names a
// folder; skipped otherwise.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPixmap>

#include <cstdlib>

#include "app/ui_calendrier.h"
#include "app/ui_menu.h"
#include "base/utils_paths.h"
#include "support/dossier_temp.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

void enregistrer(QWidget* w, const std::filesystem::path& fichier) {
  ASSERT_TRUE(w->grab().save(qstr(vers_utf8(fichier)))) << vers_utf8(fichier);
}

TEST(MenuCaptures, FenetrePrincipaleCreationEtCalendrier) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const std::filesystem::path sortie = depuis_utf8(dossier);
  std::filesystem::create_directories(sortie);

  test::DossierTemp tmp;
  test::FaussePlateforme plateforme;
  test::FauxDialogues dialogues;
  plateforme.zone = {0, 0, 1366, 720};
  get_config_db_path();
  auto menu = std::make_unique<MenuPrincipal>();
  menu->show();
  test::attendre(200);
  enregistrer(menu.get(), sortie / "menu.png");

  QWidget* popup = menu->popup_creation();
  popup->findChild<QLineEdit*>("date")->setText("15/03/2026");
  test::attendre(100);
  enregistrer(popup, sortie / "creation.png");

  popup->findChild<GradientCanvasButton*>("calendrier")->invoke();
  auto* calendrier = popup->findChild<CalendarDialog*>("calendrier");
  ASSERT_NE(calendrier, nullptr);
  test::attendre(100);
  enregistrer(calendrier, sortie / "calendrier.png");

  delete popup;  // and the picker it owns
  menu.reset();
}

}  // namespace
}  // namespace korvalis
