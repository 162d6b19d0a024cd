// Pictures of the documents' windows on the smallest screen the program accepts, to look at them.
// Only when the environment variable KORVALIS_CAPTURES names a folder; skipped otherwise.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

#include "base/utils_paths.h"
#include "documents/ui_fiche_inscription.h"
#include "store/gestion_bdd.h"
#include "support/dossier_temp.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

void enregistrer(QWidget* w, const fs::path& fichier) {
  ASSERT_TRUE(w->grab().save(qstr(vers_utf8(fichier)))) << vers_utf8(fichier);
}

struct DocumentsCaptures : ::testing::Test {
  void SetUp() override {
    const char* dossier = std::getenv("KORVALIS_CAPTURES");
    if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
    sortie = depuis_utf8(dossier);
    fs::create_directories(sortie);
    plateforme.zone = {0, 0, 1366, 720};
    get_config_db_path();
    parent.resize(1366, 720);
    parent.show();
  }

  test::DossierTemp tmp;
  test::FaussePlateforme plateforme;
  test::FauxDialogues dialogues;
  fs::path sortie;
  QWidget parent;
};

TEST_F(DocumentsCaptures, FicheCreee) {
  const fs::path base = tmp / "c/Open de Lyon.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "Open de Lyon"));
  bool vu = false;
  QTimer::singleShot(100, [&] {
    auto* d = parent.findChild<QDialog*>("fiche_creee");
    ASSERT_NE(d, nullptr);
    vu = true;
    enregistrer(d, sortie / "fiche_creee.png");
    d->findChild<QPushButton*>("fermer")->click();
  });
  EXPECT_TRUE(creer_fiche_inscription("Club", &parent, tmp.app_data(), base).reussie());
  EXPECT_TRUE(vu);
}

}  // namespace
}  // namespace korvalis
