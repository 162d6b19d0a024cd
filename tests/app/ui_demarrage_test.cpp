/*
 * Checks what happens as the program starts: the refusal of a work area that is too small, the
 * folders and sizes the main window begins with, and the icon its windows share. A fake platform
 * stands in for the real one, its `zone` being the usable screen. Temporary folders and recorded
 * dialogs are added where a test needs them. These helpers are declared before the window, so they
 * are in place when it is built and outlive it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "base/utils_paths.h"
#include "app/qt_demarrage.h"
#include "app/ui_menu.h"
#include "support/dossier_temp.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

TEST(VerificationEcran, ZoneTropPetiteRefuseeAvecLeMessage) {
  test::FaussePlateforme plateforme;
  test::FauxDialogues dialogues;
  plateforme.zone = {0, 0, 1366, 720};
  EXPECT_TRUE(check_min_work_area());
  EXPECT_TRUE(dialogues.appels().empty());

  // The height is ample, but 1280 is under 1366: one short dimension is enough. Exactly 1366 × 720
  // passed above, so both limits are inclusive.
  plateforme.zone = {0, 0, 1280, 984};
  EXPECT_FALSE(check_min_work_area());
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.dernier()->genre, test::Genre::Erreur);
  EXPECT_EQ(dialogues.dernier()->titre, "Résolution non supportée");
  EXPECT_EQ(dialogues.dernier()->texte,
            "Korvalis nécessite au minimum une zone utile de 1366×720.\nZone utile détectée : 1280×984.");
}

TEST(MenuPrincipal, DossiersEtGeometrieAuDemarrage) {
  test::DossierTemp tmp;
  test::FaussePlateforme plateforme;
  plateforme.zone = {0, 0, 1920, 1040};
  MenuPrincipal menu;
  EXPECT_EQ(menu.windowTitle(), QStringLiteral("KORVALIS - Gestion de rencontres en sports de combat"));
  EXPECT_TRUE(fs::is_directory(tmp.app_data() / depuis_utf8("Compétitions")));
  EXPECT_TRUE(fs::exists(tmp.app_data() / depuis_utf8("Import des athlètes CSV-Excel") / "import_200_athletes_exemple_MMA.csv"));
  EXPECT_EQ(menu.minimumWidth(), 900);
  EXPECT_EQ(menu.minimumHeight(), 650);
  EXPECT_TRUE(menu.db_path().empty());
  EXPECT_TRUE(menu.nom_competition().empty());
}

// The shipped icon, drawn at each size, becomes the icon of every window: the main window and the
// popups it opens.
TEST(IconeProgramme, ToutesLesTaillesSurChaqueFenetre) {
  test::DossierTemp tmp;
  test::FaussePlateforme plateforme;
  test::FauxDialogues dialogues;
  // Start without an icon, so that the sizes found below can only come from apply_app_icon().
  QApplication::setWindowIcon(QIcon());
  apply_app_icon();
  const QIcon icone = QApplication::windowIcon();
  for (const int taille : {16, 24, 32, 48, 64, 128, 256}) {
    EXPECT_TRUE(icone.availableSizes().contains(QSize(taille, taille))) << taille;
  }
  // The small sizes are drawn for themselves, not a reduced copy of the large one: never blank.
  EXPECT_NE(icone.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8).alpha(), 0);

  MenuPrincipal menu;
  QWidget* popup = menu.popup_creation();
  for (const QWidget* fenetre : {static_cast<const QWidget*>(&menu), static_cast<const QWidget*>(popup)}) {
    EXPECT_EQ(fenetre->windowIcon().cacheKey(), icone.cacheKey());
  }
  delete popup;
  // The icon belongs to the whole application and would outlive this test.
  QApplication::setWindowIcon(QIcon());
}

}  // namespace
}  // namespace korvalis
