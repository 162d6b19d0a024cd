// Pictures of the documents' windows on the smallest screen the program accepts, to look at them.
// Only when the environment variable KORVALIS_CAPTURES names a folder; skipped otherwise.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

#include "base/utils_paths.h"
#include "documents/feuille_controle.h"
#include "documents/ui_feuille_controle.h"
#include "documents/ui_fiche_inscription.h"
#include "platform/dossiers_application.h"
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
  QObject contexte;  // the timer below ends with this test, never firing in a later one
  QTimer::singleShot(100, &contexte, [&] {
    auto* d = parent.findChild<QDialog*>("fiche_creee");
    ASSERT_NE(d, nullptr);
    vu = true;
    enregistrer(d, sortie / "fiche_creee.png");
    d->findChild<QPushButton*>("fermer")->click();
  });
  EXPECT_TRUE(creer_fiche_inscription("Club", &parent, tmp.app_data(), base).reussie());
  EXPECT_TRUE(vu);
}

TEST_F(DocumentsCaptures, PopupNombrePostes) {
  auto* popup = new PopupNombrePostes(&parent, tmp / "c.db", "Open");
  test::attendre(100);
  enregistrer(popup, sortie / "popup_postes.png");
  delete popup;
}

// The control sheets themselves, to turn into pictures (pdftoppm): two posts, a long club name, a
// post over two pages.
TEST_F(DocumentsCaptures, FeuillesDeControle) {
  std::vector<CombattantControle> combattants;
  const char* clubs[] = {"Team Lyon", "Association Sportive des Arts Martiaux Mixtes de la Vallée", "", "Gym Nord"};
  for (int i = 0; i < 60; ++i) {
    CombattantControle c;
    c.nom = "NOM" + std::to_string(i);
    c.prenom = "Prénom";
    c.club = clubs[i % 4][0] ? clubs[i % 4] : SANS_CLUB;
    c.categorie = i % 3 ? "Senior -70kg" : "Senior Masculin Poids Welters Professionnels -77kg";
    combattants.push_back(c);
  }
  std::string erreur;
  EXPECT_TRUE(genererpdffeuillescontrole(sortie / "feuilles_controle.pdf", "Open de Lyon", "15/03/2026", "Lyon",
                                         repartircombattantsparposte(combattants, 2), &erreur))
      << erreur;
}

}  // namespace
}  // namespace korvalis
