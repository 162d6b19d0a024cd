// Pictures of the register, a card and the correction dialog, to look at them. Only when the
// environment variable KORVALIS_CAPTURES names a folder; skipped otherwise.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPixmap>
#include <QTableView>

#include <cstdlib>

#include "fighters/import_combattants.h"
#include "fighters/registre.h"
#include "fighters/ui_combattants.h"
#include "fighters/ui_fiche_combattant.h"
#include "support/competition_registre.h"
#include "support/fausse_plateforme.h"
#include "ui_registre_outils.h"

namespace korvalis {
namespace {

// Loads the example list, alters some rows so that different states are visible, then opens each
// window in turn and saves what it draws as a PNG file: the register, a fighter's card, the weight
// and seed prompts, and the correction dialog. Each window is closed before the next one opens
// over the register, which stays up to the end.
TEST(RegistreCaptures, RegisterCardAndCorrection) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  // A variable set to an empty string counts as not set. The skip returns before any folder,
  // database or window is created.
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const std::filesystem::path sortie = depuis_utf8(dossier);
  std::filesystem::create_directories(sortie);

  test::CompetitionRegistre c;
  test::FauxDialogues dialogues;
  test::FaussePlateforme plateforme;
  plateforme.zone = {0, 0, 1366, 720};  // the smallest screen the program accepts, less a task bar

  // The example list shipped with the program.
  ASSERT_TRUE(importer_combattants_csv_sans_doublons(
                  c.db(), test::ressources_de_test() / depuis_utf8(NOM_DOSSIER_IMPORT) / NOM_LISTE_EXEMPLE)
                  .succes);
  {
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READWRITE);
    // Rows 3, 6, 9 and so on are fully validated; the next statement validates only the file of
    // rows 1, 6, 11 and so on, leaving row 6 with both.
    d.exec("UPDATE combattants SET dossier_valide = 1, poids_valide = 1, poids_reel = 65.4 WHERE rowid % 3 = 0");
    d.exec("UPDATE combattants SET dossier_valide = 1 WHERE rowid % 5 = 1");
    // The missing space before "kg" gives the correction dialog something to list, and row 4 is
    // also the card opened below.
    d.exec("UPDATE combattants SET categorie = 'Senior H -70kg' WHERE rowid = 4");
    d.exec("UPDATE combattants SET observations = 'Certificat médical à fournir' WHERE rowid = 2");
    d.exec("UPDATE combattants SET tete_de_serie = 1 WHERE rowid = 4");
    d.exec("UPDATE combattants SET tete_de_serie = 2 WHERE rowid = 6");
  }

  auto* f = new GestionCombattants(nullptr, c.db(), "Open de Lyon 2026");
  f->showNormal();
  f->setGeometry(0, 0, plateforme.zone.largeur, plateforme.zone.hauteur);  // what maximising gives
  test::attendre(200);
  ASSERT_TRUE(f->grab().save(QString::fromStdString(vers_utf8(sortie / "registre.png"))));

  QWidget* carte = popup_fiche_combattant(f, c.db(), 4, {});
  ASSERT_NE(carte, nullptr);
  test::attendre(100);
  ASSERT_TRUE(carte->grab().save(QString::fromStdString(vers_utf8(sortie / "fiche.png"))));
  carte->close();
  test::purger();

  // Registered before the double click, because the prompt blocks that call until it is closed.
  test::quand_visible(f, "demander_valeur", [&](QWidget* p) {
    // EXPECT rather than ASSERT: a failed save must still reach the cancel click, or the prompt
    // would stay open.
    EXPECT_TRUE(p->grab().save(QString::fromStdString(vers_utf8(sortie / "poids.png"))));
    test::cliquer_bouton(p, "bouton_annuler");
  });
  f->on_double_click(0, COL_POIDS);
  test::purger();
  test::quand_visible(f, "demander_valeur", [&](QWidget* p) {
    EXPECT_TRUE(p->grab().save(QString::fromStdString(vers_utf8(sortie / "tete_de_serie.png"))));
    test::cliquer_bouton(p, "bouton_annuler");
  });
  f->on_double_click(0, COL_TDS);
  test::purger();

  test::cliquer_bouton(f, "bouton_corriger");
  QWidget* d = test::fenetre("correction_categories");
  ASSERT_NE(d, nullptr);
  test::enfant<QListWidget>(d, "liste_groupes")->setCurrentRow(0);
  test::attendre(100);
  ASSERT_TRUE(d->grab().save(QString::fromStdString(vers_utf8(sortie / "correction.png"))));
  d->close();
  // The register has no parent to delete it, and it must go before the local database and fakes
  // do.
  delete f;
  test::purger();
}

}  // namespace
}  // namespace korvalis
