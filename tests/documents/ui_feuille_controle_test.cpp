/*
 * Drives the popup that asks for a number of control posts and writes the sheets as a PDF, through
 * its real widgets. Each test opens it on a temporary competition database, types a number,
 * triggers a button and then reads what the fake dialogues and fake platform recorded. Answers to
 * dialogues have to be queued before the click that needs them. Whether the popup closed is read
 * through a QPointer after pending deletions have run. The cases cover the number's limits,
 * refused input, a cancelled save, success, a missing viewer and a failed write.
 */
#include "documents/ui_feuille_controle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

#include "base/utils_paths.h"
#include "documents/feuille_controle.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/lecture_pdf.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::Genre;

// Members are destroyed in reverse order, so parent goes first and takes any popup it still owns
// with it, while the fakes and the temporary folder still exist.
struct Postes : ::testing::Test {
  test::DossierTemp tmp;
  test::FaussePlateforme plateforme;
  test::FauxDialogues dialogues;
  QWidget parent;
  fs::path base;

  void SetUp() override {
    parent.resize(1366, 720);
    parent.show();
    base = tmp / "Compétitions" / "Open" / "Open.db";
    ASSERT_TRUE(initialiser_structure_competition(base, "Open de Lyon", "15/03/2026", "Lyon"));
  }

  // Clubs alternate, starting with Gym: 5 fighters give 3 in Gym and 2 in Team. Names restart at
  // N0 on each call, so a second call in one test would repeat them.
  void inscrire(int n) {
    auto db = ouvrir_base_existante(base);
    for (int i = 0; i < n; ++i) {
      SQLite::Statement q(db, "INSERT INTO combattants (nom, prenom, club, categorie) VALUES (?, 'P', ?, 'K')");
      q.bind(1, "N" + std::to_string(i));
      q.bind(2, i % 2 ? "Team" : "Gym");
      q.exec();
    }
  }

  // The name passed here differs from the "Open de Lyon" stored in the database, which lets a test
  // tell which of the two reaches the PDF.
  PopupNombrePostes* ouvrir(const fs::path& chemin) { return new PopupNombrePostes(&parent, chemin, "Nom donné"); }

  // Writes into the spin box's inner line edit because setValue would clamp the number to the
  // box's range, and entries such as "0", "150" or an empty text would never reach the popup's own
  // checks.
  static void saisir(PopupNombrePostes* p, const std::string& texte) {
    p->nombre_postes()->findChild<QLineEdit*>()->setText(qstr(texte));
  }
  // A failed ASSERT leaves only this helper, not the calling test, which then carries on without
  // the click.
  static void cliquer(QWidget* p, const char* nom) {
    auto* b = p->findChild<GradientCanvasButton*>(nom);
    ASSERT_NE(b, nullptr) << nom;
    b->invoke();
  }
};

TEST_F(Postes, OuvertureEtFleches) {
  QPointer<PopupNombrePostes> p = ouvrir(base);
  EXPECT_EQ(utf8(p->windowTitle()), "Feuilles de contrôle PDF");
  EXPECT_GE(p->width(), 400);
  EXPECT_GE(p->height(), 300);
  EXPECT_EQ(utf8(p->nombre_postes()->text()), "2");
  std::vector<std::string> textes;
  for (auto* l : p->findChildren<QLabel*>()) textes.push_back(utf8(l->text()));
  EXPECT_NE(std::find(textes.begin(), textes.end(), "Nombre de postes de contrôle disponibles :"), textes.end());
  EXPECT_NE(std::find(textes.begin(), textes.end(), "Répartition équitable des combattants sur les différents postes."),
            textes.end());
  // Steps stop at the bounds: 2 + 50 gives 20, then 20 - 50 gives 1.
  p->nombre_postes()->stepBy(50);
  EXPECT_EQ(p->nombre_postes()->value(), 20);
  p->nombre_postes()->stepBy(-50);
  EXPECT_EQ(p->nombre_postes()->value(), 1);
  cliquer(p, "annuler");
  test::detruire_fermees();
  EXPECT_FALSE(p);
}

TEST_F(Postes, RefusLaissentLePopupOuvert) {
  struct Cas {
    std::string saisie;
    bool base_absente;
    Genre genre;
    const char* titre;
    const char* texte;
  };
  // No fighter is registered in this test, so "25" passes the checks on the number and is stopped
  // by the empty database. It also shows that typing may exceed the arrows' limit of 20, up to
  // 100.
  const Cas cas[] = {
      {"", false, Genre::Avertissement, "Saisie invalide", "Veuillez saisir un nombre de postes valide."},
      {"0", false, Genre::Avertissement, "Saisie invalide", "Le nombre de postes doit être supérieur à 0."},
      {"-3", false, Genre::Avertissement, "Saisie invalide", "Le nombre de postes doit être supérieur à 0."},
      {"25", false, Genre::Avertissement, "Aucun combattant", "Aucun combattant trouvé dans la base."},
      {"150", false, Genre::Avertissement, "Saisie invalide", "Le nombre de postes ne peut pas dépasser 100."},
      {"2", true, Genre::Erreur, "Erreur", "Base de données introuvable."},
  };
  for (const auto& c : cas) {
    QPointer<PopupNombrePostes> p = ouvrir(c.base_absente ? tmp / "absente.db" : base);
    saisir(p, c.saisie);
    // Forgets the previous case's dialogues, so the count of one below belongs to this case alone.
    dialogues.effacer();
    cliquer(p, "generer");
    ASSERT_EQ(dialogues.appels().size(), 1u) << c.saisie;
    EXPECT_EQ(dialogues.dernier()->genre, c.genre) << c.saisie;
    EXPECT_EQ(dialogues.dernier()->titre, c.titre) << c.saisie;
    EXPECT_EQ(dialogues.dernier()->texte, c.texte) << c.saisie;
    // Pending deletions run before the check; otherwise a popup that had closed itself could still
    // look alive.
    test::detruire_fermees();
    ASSERT_TRUE(p) << c.saisie;
    EXPECT_TRUE(p->isVisible());
    // A refused popup stays open, so each pass removes its own before the next one opens.
    delete p.data();
  }
}

TEST_F(Postes, GenereOuvreEtFerme) {
  inscrire(50);
  fs::create_directories(base.parent_path() / "PDF");
  QPointer<PopupNombrePostes> p = ouvrir(base);
  saisir(p, "3");

  cliquer(p, "generer");  // the chooser is cancelled: nothing written, the popup stays
  ASSERT_EQ(dialogues.appels(Genre::Enregistrer).size(), 1u);
  EXPECT_EQ(dialogues.dernier()->titre, "Enregistrer les feuilles de contrôle");
  EXPECT_EQ(dialogues.dernier()->texte, vers_utf8(base.parent_path() / "PDF") + "|feuilles_controle.pdf");
  test::detruire_fermees();
  ASSERT_TRUE(p);

  const fs::path choisi = base.parent_path() / "PDF" / "controle";  // typed without extension
  // Queued before the click, since the file chooser opens and is answered during it.
  dialogues.repondre(vers_utf8(choisi));
  cliquer(p, "generer");
  const fs::path pdf = base.parent_path() / "PDF" / "controle.pdf";
  ASSERT_EQ(dialogues.dernier()->titre, "Succès");
  EXPECT_EQ(dialogues.dernier()->texte, "PDF généré avec succès.\n" + vers_utf8(pdf));
  EXPECT_EQ(plateforme.ouverts, std::vector<fs::path>{pdf});
  const auto doc = test::lire_pdf(pdf);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->pages.size(), 6u) << "3 clubs pages, 3 sheets";
  EXPECT_TRUE(doc->pages[0].contient("Open de Lyon")) << "the database's name before the caller's";
  EXPECT_TRUE(doc->pages[0].contient("15/03/2026 - Lyon"));
  test::detruire_fermees();
  EXPECT_FALSE(p);
}

// Written, but no viewer: the user is told where the file is and offered its folder.
TEST_F(Postes, SansVisionneuseLeCheminEstDitEtLeDossierPropose) {
  inscrire(5);
  const fs::path pdf = tmp / "controle.pdf";
  plateforme.sans_visionneuse = {pdf};
  QPointer<PopupNombrePostes> p = ouvrir(base);
  saisir(p, "2");
  // The replies follow the order of the dialogues: the path for the file chooser, then yes to
  // opening the folder.
  dialogues.repondre(vers_utf8(pdf));
  dialogues.repondre(true);
  cliquer(p, "generer");
  ASSERT_EQ(dialogues.appels(Genre::Question).size(), 1u);
  EXPECT_EQ(dialogues.appels(Genre::Question)[0].texte,
            "Impossible d'ouvrir le fichier :\n" + vers_utf8(pdf) + "\n\nOuvrir le dossier qui le contient ?");
  // The fake also records the refused attempt, so the PDF comes first and its folder second.
  EXPECT_EQ(plateforme.ouverts, (std::vector<fs::path>{pdf, pdf.parent_path()}));
  EXPECT_TRUE(fs::is_regular_file(pdf));
  test::detruire_fermees();
  EXPECT_FALSE(p);
}

// Return in the number box confirms it; the message says where the file is.
TEST_F(Postes, EntreeValideEtLeCheminEstDit) {
  inscrire(4);
  QPointer<PopupNombrePostes> p = ouvrir(base);
  saisir(p, "2");
  const fs::path pdf = tmp / "postes.pdf";
  dialogues.repondre(vers_utf8(pdf));
  QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // The event goes to the spin box itself and is handled before sendEvent returns, so it can live
  // on the stack.
  QApplication::sendEvent(p->nombre_postes(), &entree);
  // Exactly one chooser: Return must not start the generation twice.
  ASSERT_EQ(dialogues.appels(Genre::Enregistrer).size(), 1u);
  ASSERT_EQ(dialogues.appels(Genre::Information).size(), 1u);
  EXPECT_EQ(dialogues.appels(Genre::Information)[0].texte, "PDF généré avec succès.\n" + vers_utf8(pdf));
  EXPECT_EQ(plateforme.ouverts, (std::vector<fs::path>{pdf}));
  EXPECT_TRUE(fs::is_regular_file(pdf));
  test::detruire_fermees();
  EXPECT_FALSE(p);
}

TEST_F(Postes, EchecDEcritureDitErreurPdfEtGardeLeFichier) {
  inscrire(5);
  // A folder where the file should go: the write fails, nothing is replaced, no success is told.
  const fs::path bloque = tmp / "bloque.pdf";
  // The inner folder keeps the obstacle non-empty, so a plain remove cannot clear it, and its
  // survival is checked at the end.
  fs::create_directories(bloque / "contenu");
  QPointer<PopupNombrePostes> p = ouvrir(base);
  dialogues.repondre(vers_utf8(bloque));
  cliquer(p, "generer");
  // The error is the last dialogue shown, so nothing follows it.
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Erreur);
  EXPECT_EQ(dialogues.dernier()->titre, "Erreur PDF");
  EXPECT_FALSE(dialogues.dernier()->texte.empty());
  EXPECT_TRUE(dialogues.appels(Genre::Information).empty());
  EXPECT_TRUE(plateforme.ouverts.empty());
  EXPECT_TRUE(fs::is_directory(bloque / "contenu"));
  test::detruire_fermees();
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->isVisible());
  delete p.data();
}

}  // namespace
}  // namespace korvalis
