// The category correction dialog driven from the register as a user would.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include "fighters/ui_combattants.h"
#include "fighters/ui_correction_categories.h"
#include "support/competition_registre.h"
#include "support/fausse_plateforme.h"
#include "ui_registre_outils.h"

namespace korvalis {
namespace {

using test::Appel;
using test::CompetitionRegistre;
using test::Genre;

// Each test stores fighters under chosen category labels, builds the register over that database,
// clicks its correction button and works the dialog through its named widgets. Messages shown by
// the program are recorded in dialogues_, which also supplies the answers to questions, and what
// gets written is read back through c_. ajouter() comes before ouvrir_dialogue(), because the
// dialog is opened on rows already stored. ids_ keeps rows reachable by their first label after a
// correction has changed it.
class CorrectionUi : public testing::Test {
 protected:
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->close();
    // QPointer turns null if the window has already been destroyed, so the register is deleted
    // here only when it still exists. This runs before the fixture's members go, while the
    // database is still there.
    if (registre_) delete registre_.data();
    test::purger();
  }

  // Names run N0, N1, N2 across calls because compte_ is not reset within a test, so no two
  // fighters are homonyms. ajouter("Senior -75", 2) as the first call gives N0 and N1.
  void ajouter(const std::string& categorie, int n) {
    for (int i = 0; i < n; ++i)
      ids_[categorie].push_back(c_->ajouter({.nom = "N" + std::to_string(compte_++), .prenom = "P", .categorie = categorie}));
  }

  // Returns null when the click ends in a message instead of a dialog, so tests that need the
  // dialog assert on the result first. A second call overwrites registre_, so the earlier register
  // has to be deleted before it.
  QWidget* ouvrir_dialogue() {
    registre_ = new GestionCombattants(nullptr, c_->db(), "Open");
    test::cliquer_bouton(registre_, "bouton_corriger");
    return test::fenetre("correction_categories");
  }

  std::vector<std::string> lignes(QWidget* d) const {
    std::vector<std::string> v;
    auto* l = test::enfant<QListWidget>(d, "liste_groupes");
    for (int i = 0; i < l->count(); ++i) v.push_back(utf8(l->item(i)->text()));
    return v;
  }

  static int selection(QWidget* d) {
    auto* l = test::enfant<QListWidget>(d, "liste_groupes");
    const auto items = l->selectedItems();
    return items.isEmpty() ? -1 : l->row(items.front());
  }

  static std::string choix(QWidget* d) { return utf8(test::enfant<QComboBox>(d, "choix_remplacement")->currentText()); }
  static std::string info(QWidget* d) { return utf8(test::enfant<QLabel>(d, "info_correction")->text()); }

  // Held by pointer so that a test can destroy one competition and build another. Declared first,
  // it is also destroyed last.
  std::unique_ptr<CompetitionRegistre> c_ = std::make_unique<CompetitionRegistre>();
  test::FauxDialogues dialogues_;
  test::FaussePlateforme plateforme_;
  QPointer<GestionCombattants> registre_;
  std::map<std::string, std::vector<long long>> ids_;
  int compte_ = 0;
};

TEST_F(CorrectionUi, NothingToCorrectOrNoReference) {
  ajouter("Senior H -70 kg", 2);
  EXPECT_EQ(ouvrir_dialogue(), nullptr);
  EXPECT_EQ(*dialogues_.dernier(), (Appel{Genre::Information, "Aucune catégorie invalide",
                                          "Toutes les catégories correspondent au référentiel."}));
  delete registre_.data();
  c_.reset();  // first, so that the next temporary folder's LOCALAPPDATA stays in force
  c_ = std::make_unique<CompetitionRegistre>(std::nullopt);
  ajouter("Senior -75", 1);
  EXPECT_EQ(ouvrir_dialogue(), nullptr);
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Avertissement, "Référentiel indisponible",
                   "Impossible de corriger : discipline non définie ou config_globale.db indisponible."}));
}

TEST_F(CorrectionUi, GroupsSuggestionsAndProgressionToTheEnd) {
  ajouter("Junior H -66", 3);       // suggestion Junior H -66 kg
  ajouter("senior h -70kg", 5);     // suggestion Senior H -70 kg
  ajouter("-70 Senior H", 3);       // no suggestion
  ajouter("Senior H -70 kg", 2);    // known
  QWidget* d = ouvrir_dialogue();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(utf8(d->windowTitle()), "Correction en masse — Catégories invalides");
  EXPECT_GE(d->width(), 800);
  EXPECT_GE(d->height(), 600);
  EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
  // Largest group first. Between the two groups of 3, "-70 Senior H" comes before "Junior H -66"
  // though it was added later, so insertion order does not decide. The 2 fighters with a known
  // label are absent.
  EXPECT_EQ(lignes(d), (std::vector<std::string>{"senior h -70kg   (5 combattant(s))", "-70 Senior H   (3 combattant(s))",
                                                 "Junior H -66   (3 combattant(s))"}));
  EXPECT_EQ(info(d), "Sélectionne une catégorie invalide à gauche.");
  EXPECT_EQ(test::enfant<QComboBox>(d, "choix_remplacement")->count(), 16);
  EXPECT_EQ(choix(d), "");

  test::enfant<QListWidget>(d, "liste_groupes")->setCurrentRow(1);
  EXPECT_EQ(choix(d), "") << "no suggestion for -70 Senior H";
  EXPECT_EQ(info(d), "Sélection :\n- -70 Senior H\n- 3 combattant(s)\n\nSuggestion : (aucune)");
  test::cliquer_bouton(d, "bouton_appliquer");
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Avertissement, "Choix requis", "Choisissez la catégorie officielle de remplacement."}));

  test::enfant<QListWidget>(d, "liste_groupes")->setCurrentRow(0);
  EXPECT_EQ(choix(d), "Senior H -70 kg");
  EXPECT_EQ(info(d), "Sélection :\n- senior h -70kg\n- 5 combattant(s)\n\nSuggestion : Senior H -70 kg");
  // The answer is queued before the click, because the question is asked and answered while the
  // click is being handled.
  dialogues_.repondre(true);
  test::cliquer_bouton(d, "bouton_appliquer");
  EXPECT_EQ(dialogues_.appels(Genre::Question).back().texte,
            "Remplacer la catégorie :\n\nsenior h -70kg\n\npar :\n\nSenior H -70 kg\n\npour 5 combattant(s) ?");
  for (const auto id : ids_["senior h -70kg"]) EXPECT_EQ(c_->texte(id, "categorie"), "Senior H -70 kg");
  // The register now shows only the fighters still carrying an unknown category.
  EXPECT_TRUE(test::enfant<QCheckBox>(registre_, "filtre_invalides")->isChecked());
  // 3 + 3 fighters remain invalid; the 5 just corrected and the 2 known from the start are
  // filtered out.
  EXPECT_EQ(registre_->modele().rowCount(), 6);
  // The list holds the two groups left, the first selected with its own suggestion.
  EXPECT_EQ(lignes(d), (std::vector<std::string>{"-70 Senior H   (3 combattant(s))", "Junior H -66   (3 combattant(s))"}));
  EXPECT_EQ(selection(d), 0);
  // The "Senior H -70 kg" applied a moment ago must not linger as the choice for a group that has
  // no suggestion.
  EXPECT_EQ(choix(d), "");

  test::enfant<QListWidget>(d, "liste_groupes")->setCurrentRow(1);
  EXPECT_EQ(choix(d), "Junior H -66 kg");
  dialogues_.repondre(true);
  test::cliquer_bouton(d, "bouton_appliquer");
  for (const auto id : ids_["Junior H -66"]) EXPECT_EQ(c_->texte(id, "categorie"), "Junior H -66 kg");
  EXPECT_EQ(lignes(d), (std::vector<std::string>{"-70 Senior H   (3 combattant(s))"}));

  // "No" changes nothing; then the last group, chosen by hand.
  auto* boite = test::enfant<QComboBox>(d, "choix_remplacement");
  boite->setCurrentIndex(boite->findText(QString::fromUtf8("Senior H -70 kg")));
  dialogues_.repondre(false);
  test::cliquer_bouton(d, "bouton_appliquer");
  EXPECT_EQ(c_->texte(ids_["-70 Senior H"][0], "categorie"), "-70 Senior H");
  dialogues_.repondre(true);
  test::cliquer_bouton(d, "bouton_appliquer");
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Information, "Terminé", "Toutes les catégories invalides ont été corrigées."}));
  test::purger();
  EXPECT_EQ(test::fenetre("correction_categories"), nullptr) << "the dialog closed";
  // All 13 fighters now carry a known category, so the filter, still on, leaves no row.
  EXPECT_EQ(registre_->modele().rowCount(), 0) << "filtered on unknown categories, showing nothing";
}

TEST_F(CorrectionUi, ApplyWithoutSelectionAndLosingTheSelection) {
  ajouter("Senior -75", 2);
  QWidget* d = ouvrir_dialogue();
  ASSERT_NE(d, nullptr);
  // Neither a group nor a replacement is chosen here, and the message is about the group: the
  // selection is checked first.
  test::cliquer_bouton(d, "bouton_appliquer");
  EXPECT_EQ(*dialogues_.dernier(), (Appel{Genre::Avertissement, "Sélection",
                                          "Choisissez d'abord une catégorie invalide dans la liste."}));
  auto* liste = test::enfant<QListWidget>(d, "liste_groupes");
  liste->setCurrentRow(0);
  EXPECT_NE(info(d), "Sélectionne une catégorie invalide à gauche.");
  // clearSelection() leaves the current row at 0, so the panel has to follow the selection to
  // empty itself.
  liste->clearSelection();
  EXPECT_EQ(info(d), "Sélectionne une catégorie invalide à gauche.");
  EXPECT_EQ(choix(d), "");
}

// A discipline that exists but has no categories still opens the dialog, unlike a missing one.
// Even "Senior H -70 kg" then counts as invalid, and with an empty replacement list no correction
// can be applied.
TEST_F(CorrectionUi, DisciplineWithoutCategoriesOffersNothing) {
  c_->definir_discipline(c_->ajouter_discipline_vide());
  ajouter("Senior H -70 kg", 1);
  QWidget* d = ouvrir_dialogue();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(lignes(d), (std::vector<std::string>{"Senior H -70 kg   (1 combattant(s))"}));
  EXPECT_EQ(test::enfant<QComboBox>(d, "choix_remplacement")->count(), 0);
  test::enfant<QListWidget>(d, "liste_groupes")->setCurrentRow(0);
  test::cliquer_bouton(d, "bouton_appliquer");
  EXPECT_EQ(dialogues_.dernier()->titre, "Choix requis");
}

TEST_F(CorrectionUi, WriteErrorReachesTheButtonAndTheDialogStays) {
  ajouter("Senior -75", 2);
  QWidget* d = ouvrir_dialogue();
  ASSERT_NE(d, nullptr);
  {
    SQLite::Database db(vers_utf8(c_->db()), SQLite::OPEN_READWRITE);
    // Only N1, the second of the two fighters, is refused. ABORT undoes just the failing
    // statement, so if N0 had been updated by an earlier one, its change would survive unless the
    // whole correction is rolled back; the last loop checks both rows.
    db.exec("CREATE TRIGGER refus BEFORE UPDATE ON combattants WHEN OLD.nom = 'N1' "
            "BEGIN SELECT RAISE(ABORT, 'refus du test'); END");
  }
  auto* boite = test::enfant<QComboBox>(d, "choix_remplacement");
  test::enfant<QListWidget>(d, "liste_groupes")->setCurrentRow(0);
  boite->setCurrentIndex(boite->findText(QString::fromUtf8("Senior H -77 kg")));
  dialogues_.repondre(true);
  test::cliquer_bouton(d, "bouton_appliquer");
  EXPECT_EQ(dialogues_.dernier()->genre, Genre::Erreur);
  EXPECT_EQ(dialogues_.dernier()->titre, "Erreur");
  EXPECT_NE(dialogues_.dernier()->texte.find("refus du test"), std::string::npos);
  EXPECT_EQ(test::fenetre("correction_categories"), d);
  for (const auto id : ids_["Senior -75"]) EXPECT_EQ(c_->texte(id, "categorie"), "Senior -75") << "nothing changed";
}

}  // namespace
}  // namespace korvalis
