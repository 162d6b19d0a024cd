// The fighter register window driven as a user would: typing, choosing filters, clicking headings
// and buttons, double-clicking cells, answering its prompts, over a real competition database and
// the seed configuration database in a temporary folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

#include "fighters/ui_combattants.h"
#include "support/classeurs_test.h"
#include "bracket/tete_de_serie.h"
#include "support/competition_registre.h"
#include "support/fausse_plateforme.h"
#include "ui_registre_outils.h"

namespace korvalis {
namespace {

using test::Appel;
using test::CompetitionRegistre;
using test::Genre;
using test::Inscrit;

// Drives the register window through synthetic Qt events, then compares what its model shows, what
// the SQLite file holds and which message boxes the fake dialogues recorded. SetUp stores three
// fighters before any window exists, ouvrir() loads them, and TearDown closes whatever a test left
// on screen. Extra fighters and seeds are written before ouvrir(), while later outside writes go
// through a second connection to act as another user. The weight and seed prompts block the event
// that opens them, so their answer is armed beforehand with quand_visible; the other popups return
// at once and are looked up by name. Rows move with filters, sorts and reloads, so tests locate a
// fighter by rowid.
class RegistreUi : public testing::Test {
 protected:
  // One fighter per status: file and weigh-in both validated, file only, and neither. Their
  // insertion order is also the order the window shows before any sort, which many expectations
  // below rely on.
  void SetUp() override {
    valide_ = c_.ajouter({.nom = "DURAND", .prenom = "Marc", .categorie = "Senior H -70 kg", .club = "Team X",
                          .licence = "FR1", .dossier_valide = 1LL, .poids_valide = 1LL, .poids_reel = 69.5});
    // The club has a double inner space and a trailing one, so the club filter has to group it
    // with "Team X" while the cell keeps the stored spelling. No weight is given, so poids_reel
    // stays NULL, the case used for an empty prompt and for sorting unweighed fighters last.
    partiel_ = c_.ajouter({.nom = "MARTIN", .prenom = "Léa", .categorie = "Senior F -57 kg", .club = "Team  X ",
                           .licence = "FR2", .dossier_valide = 1LL, .poids_valide = 0LL,
                           .observations = std::string("Certificat médical à fournir avant la pesée")});
    // "Senior -75" is the category that earns the ⚠ mark, and no note is given, so observations
    // starts as NULL rather than as an empty string.
    rien_ = c_.ajouter({.nom = "PETIT", .prenom = "Hugo", .categorie = "Senior -75", .club = "Brest Combat",
                        .licence = "FR3", .poids_reel = 100.0});
  }

  // Must come before any of the helpers below, since they read fenetre_ without a null check. The
  // raw pointer returned is for the test's convenience; fenetre_ is what tells whether the window
  // still exists.
  GestionCombattants* ouvrir() {
    auto* f = new GestionCombattants(nullptr, c_.db(), "Open de Lyon");
    fenetre_ = f;
    f->resize(1600, 900);
    // Lets the event loop show and lay out the window before clicks are aimed by cell coordinates.
    // The 60 ms column debounce may still be pending afterwards, so tests about widths wait
    // longer.
    test::attendre(20);
    return f;
  }

  // Popups and window are closed first, then the window is deleted if closing did not already do
  // it, and purger() delivers the remaining deletions so that no widget reaches the next test's
  // name lookups.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->close();
    // The QPointer reads null once the window has been destroyed, which prevents a second delete
    // after a test that closed it.
    if (fenetre_) delete fenetre_.data();
    test::purger();
  }

  // Reads the rows through the model, so the result reflects the filters and the sort in force and
  // its order is the order on screen.
  std::vector<long long> rowids_affiches() const {
    std::vector<long long> v;
    for (int r = 0; r < fenetre_->modele().rowCount(); ++r) v.push_back(fenetre_->modele().ligne(r)->rowid);
    return v;
  }

  // Gives the text as displayed, not the stored value: a weight of 69.5 comes back as "69,5" and a
  // flag as an icon.
  std::string cellule(int rangee, int colonne) const {
    return utf8(fenetre_->modele().index(rangee, colonne).data().toString());
  }

  // The label must exist, as a wrong name would dereference null. The text includes its
  // surrounding spaces and its icon, so expectations have to carry them too.
  std::string compteur(const char* nom) const { return utf8(test::enfant<QLabel>(fenetre_, nom)->text()); }

  // Returns the number of displayed rows when the fighter is not shown, which is one past the last
  // valid row. The result is stale as soon as a filter, a sort or a reload changes the table.
  int rangee_de(long long rowid) const {
    const auto v = rowids_affiches();
    return static_cast<int>(std::find(v.begin(), v.end(), rowid) - v.begin());
  }

  // Members are destroyed in reverse order, so the competition and its database outlive the fakes
  // declared after it.
  CompetitionRegistre c_;
  test::FauxDialogues dialogues_;
  test::FaussePlateforme plateforme_;
  // Follows the window without owning it and turns null when it is deleted, whether by TearDown or
  // by its own closing.
  QPointer<GestionCombattants> fenetre_;
  long long valide_ = 0, partiel_ = 0, rien_ = 0;
};

TEST_F(RegistreUi, OpensLoadedWithStatusesColoursAndCounters) {
  auto* f = ouvrir();
  EXPECT_EQ(utf8(f->windowTitle()), "Open de Lyon - Gestion des combattants");
  EXPECT_TRUE(f->isVisible());
  // Either state is accepted: & binds tighter than ||, so this reads as maximized or full screen.
  EXPECT_TRUE(f->windowState() & Qt::WindowMaximized || f->isFullScreen());
  EXPECT_FALSE(f->isModal());
  EXPECT_EQ(utf8(f->findChild<QGroupBox*>()->title()), " Filtres et Recherche ");
  EXPECT_EQ(utf8(test::enfant<QLabel>(f, "astuce")->text()),
            "Astuce : Dans la ligne d'un combattant, double-clic sur Catégorie, Poids réel, Dossier, Pesée ou "
            "Observations pour modifier.");
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{valide_, partiel_, rien_}));
  EXPECT_EQ(compteur("compteur_affiches"), " Affichés: 3 ");
  EXPECT_EQ(compteur("compteur_valides"), " ✅ Validés: 1 ");
  EXPECT_EQ(compteur("compteur_partiels"), " ⚠️ Partiels: 1 ");
  EXPECT_EQ(compteur("compteur_incomplets"), " ❌ Incomplets: 1 ");

  const auto& m = f->modele();
  EXPECT_EQ(utf8(m.headerData(COL_POIDS, Qt::Horizontal).toString()), "Poids réel ↕");
  EXPECT_EQ(cellule(0, COL_STATUT), "Validé");
  EXPECT_EQ(cellule(1, COL_STATUT), "PARTIEL");
  EXPECT_EQ(cellule(2, COL_STATUT), "INVALIDE");
  // The warning sign belongs to the display only: SetUp stored the plain "Senior -75".
  EXPECT_EQ(cellule(2, COL_CAT), "⚠ Senior -75");
  EXPECT_EQ(cellule(0, COL_POIDS), "69,5");
  EXPECT_EQ(cellule(1, COL_DOSSIER), "✅");
  EXPECT_EQ(cellule(1, COL_PESEE), "❌");
  // QColor::name() gives the lower-case #rrggbb form, so the row colours can be compared as text.
  const auto fond = [&](int r) { return m.index(r, COL_NOM).data(Qt::BackgroundRole).value<QColor>().name(); };
  EXPECT_EQ(fond(0), "#c3e6cb");
  EXPECT_EQ(fond(1), "#f9ffa0");
  EXPECT_EQ(fond(2), "#ef9a9a");

  auto* club = test::enfant<QComboBox>(f, "filtre_club");
  ASSERT_EQ(club->count(), 3);  // Tous, Brest Combat, Team X (both spellings of Team X)
  EXPECT_EQ(utf8(club->currentText()), "Tous");
  // The list offers one clean spelling for the group, although one of its two fighters is stored
  // as "Team  X ".
  EXPECT_EQ(utf8(club->itemText(2)), "Team X");
  EXPECT_EQ(utf8(test::enfant<QComboBox>(f, "filtre_categorie")->currentText()), "Toutes");
}

TEST_F(RegistreUi, SearchFiltersOnEveryKeystroke) {
  auto* f = ouvrir();
  auto* recherche = test::enfant<QLineEdit>(f, "recherche");
  test::taper(recherche, "p");
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{partiel_, rien_}));  // "PARTIEL", "PETIT", "pesée"
  // The strokes add to the "p" already there, making "par". That is found in the status word
  // "PARTIEL" but not in "PETIT", so the search ignores case and looks at displayed text, not only
  // at stored columns.
  test::taper(recherche, "ar");
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{partiel_}));
  EXPECT_EQ(compteur("compteur_affiches"), " Affichés: 1 ");
  EXPECT_EQ(compteur("compteur_partiels"), " ⚠️ Partiels: 1 ");
  recherche->clear();
  // The cross is a single UTF-16 unit, so taper sends it as one stroke. It matches the icons of
  // the Dossier and Pesée cells: partiel_ lacks the weigh-in, rien_ lacks both, valide_ has none.
  test::taper(recherche, "❌");
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{partiel_, rien_}));
  recherche->clear();
  // Only the mark the model puts before an unknown category contains this sign, so the search must
  // run on the cell as shown.
  test::taper(recherche, "⚠");
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{rien_}));
}

TEST_F(RegistreUi, ClubCategoryAndInvalidFiltersThenReset) {
  auto* f = ouvrir();
  auto* club = test::enfant<QComboBox>(f, "filtre_club");
  // findText needs the clean spelling the list shows, yet the filter has to return both stored
  // spellings.
  club->setCurrentIndex(club->findText("Team X"));
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{valide_, partiel_}));
  EXPECT_EQ(cellule(1, COL_CLUB), "Team  X ");
  auto* cat = test::enfant<QComboBox>(f, "filtre_categorie");
  // The filters add up: the club leaves two fighters and the category then cuts them to one.
  cat->setCurrentIndex(cat->findText(QString::fromUtf8("Senior F -57 kg")));
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{partiel_}));
  test::cliquer_bouton(f, "bouton_reinitialiser");
  EXPECT_EQ(rowids_affiches().size(), 3u);
  EXPECT_EQ(utf8(club->currentText()), "Tous");
  EXPECT_EQ(utf8(cat->currentText()), "Toutes");

  // rien_ is the one fighter with both the INVALIDE status and a marked category, so it alone
  // remains.
  test::enfant<QCheckBox>(f, "filtre_invalides")->setChecked(true);
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{rien_}));
  // The search combines with the check box, and an empty table is a valid result. The reset that
  // follows has to clear both.
  test::taper(test::enfant<QLineEdit>(f, "recherche"), "zzz");
  EXPECT_TRUE(rowids_affiches().empty());
  test::cliquer_bouton(f, "bouton_reinitialiser");
  EXPECT_FALSE(test::enfant<QCheckBox>(f, "filtre_invalides")->isChecked());
  EXPECT_TRUE(test::enfant<QLineEdit>(f, "recherche")->text().isEmpty());
  EXPECT_EQ(rowids_affiches().size(), 3u);
}

TEST_F(RegistreUi, StaleClubChoiceStaysInForceAfterAReload) {
  auto* f = ouvrir();
  auto* club = test::enfant<QComboBox>(f, "filtre_club");
  club->setCurrentIndex(club->findText("Brest Combat"));
  ASSERT_EQ(rowids_affiches(), (std::vector<long long>{rien_}));
  {
    // A second connection changes the club without the window knowing. The block closes it before
    // the reload, so the file is not held open twice.
    SQLite::Database d(vers_utf8(c_.db()), SQLite::OPEN_READWRITE);
    d.exec("UPDATE combattants SET club = 'Autre club' WHERE club = 'Brest Combat'");
  }
  // After the reload no fighter belongs to "Brest Combat" any more. Dropping the filter silently
  // would show all three fighters while the user believes the list is still narrowed.
  f->charger_donnees();
  EXPECT_TRUE(rowids_affiches().empty()) << "the chosen club is still the filter";
  // A choice that is no longer in the list may be shown as the placeholder of a combo box without
  // a current entry, so the text is taken from whichever of the two is filled.
  EXPECT_EQ(utf8(club->currentText().isEmpty() ? club->placeholderText() : club->currentText()), "Brest Combat");
}

TEST_F(RegistreUi, HeadingClicksSortWithOneSharedDirection) {
  // Added before opening, with the highest rowid, the lowest weight and the first name in the
  // alphabet, so each sort below puts it at a different end from the one it held before.
  const auto dix = c_.ajouter({.nom = "AAA", .prenom = "Z", .poids_reel = 65.0});
  auto* f = ouvrir();
  auto* t = f->table();
  test::clic_entete(t, COL_ID);  // ascending
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{valide_, partiel_, rien_, dix}));
  test::clic_entete(t, COL_ID);  // descending
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{dix, rien_, partiel_, valide_}));
  // Each click sorts with the current flag and then flips it. Two clicks bring it back to false,
  // so the next heading starts ascending even though it is another column.
  EXPECT_FALSE(f->sort_reverse());
  test::clic_entete(t, COL_POIDS);  // ascending again (the flag is shared), by value, not weighed last
  // The order is 65, 69.5, 100, then the fighter without a weight. Sorted as text, "100" would
  // come before "65".
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{dix, valide_, rien_, partiel_}));
  test::clic_entete(t, COL_NOM);  // the flag flipped: descending
  // PETIT, MARTIN, DURAND, AAA: the first click on this heading is descending, because the weight
  // click left the flag set.
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{rien_, partiel_, valide_, dix}));
  f->charger_donnees();
  // The order returns to that of insertion, as when the window opened.
  EXPECT_EQ(rowids_affiches(), (std::vector<long long>{valide_, partiel_, rien_, dix})) << "reload drops the sort";
}

TEST_F(RegistreUi, DoubleClickTogglesValidations) {
  auto* f = ouvrir();
  auto* t = f->table();
  // The row is looked up again before each double click, because the toggle can change the table.
  // The helper sends press, release, double click and release, the sequence Qt delivers for a real
  // one.
  test::double_clic_cellule(t, rangee_de(rien_), COL_DOSSIER);
  EXPECT_EQ(c_.valeur(rien_, "dossier_valide"), test::Valeur(1LL));
  EXPECT_EQ(cellule(rangee_de(rien_), COL_STATUT), "PARTIEL");
  // rien_ now has its file validated but not its weigh-in, so it joins partiel_ in this counter.
  EXPECT_EQ(compteur("compteur_partiels"), " ⚠️ Partiels: 2 ");
  test::double_clic_cellule(t, rangee_de(rien_), COL_PESEE);
  EXPECT_EQ(cellule(rangee_de(rien_), COL_STATUT), "Validé");
  // Both flags go back to 0, which shows that a double click flips the stored value instead of
  // just setting it.
  test::double_clic_cellule(t, rangee_de(rien_), COL_DOSSIER);
  test::double_clic_cellule(t, rangee_de(rien_), COL_PESEE);
  EXPECT_EQ(c_.valeur(rien_, "dossier_valide"), test::Valeur(0LL));
  EXPECT_EQ(c_.valeur(rien_, "poids_valide"), test::Valeur(0LL));
  EXPECT_EQ(cellule(rangee_de(rien_), COL_STATUT), "INVALIDE");
  // Other columns do nothing.
  test::double_clic_cellule(t, rangee_de(rien_), COL_NOM);
  // Neither the name nor the status column may open the fighter's card or raise a message.
  test::double_clic_cellule(t, rangee_de(rien_), COL_STATUT);
  EXPECT_EQ(test::fenetre("popup_fiche_combattant"), nullptr);
  EXPECT_TRUE(dialogues_.appels().empty());
}

// The weigh-in without the mouse: the arrow keys move to the cell, Return does its double click.
TEST_F(RegistreUi, EntreeSurLaCelluleCouranteFaitLeDoubleClic) {
  auto* f = ouvrir();
  auto* t = f->table();
  const int rangee = rangee_de(rien_);
  // A single click only makes the cell current. The arrow keys then move from there, one column
  // per stroke, and the assertion after the loop confirms that they end on the Dossier cell.
  test::clic_cellule(t, rangee, COL_NOM);
  for (int k = COL_NOM; k < COL_DOSSIER; ++k) test::touche(t, Qt::Key_Right);
  ASSERT_EQ(t->currentIndex().column(), COL_DOSSIER);
  test::touche(t, Qt::Key_Return);
  EXPECT_EQ(c_.valeur(rien_, "dossier_valide"), test::Valeur(1LL));
  test::touche(t, Qt::Key_Right);
  // Key_Enter is the numeric keypad's key and Key_Return the main one; both have to toggle.
  test::touche(t, Qt::Key_Enter);
  EXPECT_EQ(c_.valeur(rien_, "poids_valide"), test::Valeur(1LL));
  // Reads the status from the current row, so it also needs the two toggles to have kept the
  // current cell on the same fighter.
  EXPECT_EQ(cellule(t->currentIndex().row(), COL_STATUT), "Validé");
  test::touche(t, Qt::Key_Left);
  test::touche(t, Qt::Key_Return);  // and back
  EXPECT_EQ(c_.valeur(rien_, "dossier_valide"), test::Valeur(0LL));
  EXPECT_TRUE(dialogues_.appels().empty());
}

TEST_F(RegistreUi, BasculeMetLaLigneAJourSurPlaceSansPerdreTriSelectionNiDefilement) {
  // Numbering from 100 keeps three digits, so the names sort as text in the same order as by
  // number. Eighty rows are enough to make the table scroll.
  for (int i = 0; i < 80; ++i) c_.ajouter({.nom = "NOM" + std::to_string(100 + i), .prenom = "P", .club = "C"});
  auto* f = ouvrir();
  auto* t = f->table();
  test::clic_entete(t, COL_NOM);
  test::clic_entete(t, COL_NOM);  // by name, descending: the table order is gone
  const auto ordre = rowids_affiches();
  // Descending by name, PETIT comes before the NOM rows. Row 1 is NOM179, so row 60, used below,
  // is NOM120.
  ASSERT_EQ(ordre.front(), rien_);
  const int rangee = 60;
  const long long id = ordre[rangee];
  test::clic_cellule(t, rangee, COL_NOM);
  // Read after the click, since clic_cellule scrolls the row into view first. From here on the row
  // is already visible, so any later change of this value would come from the toggle.
  const int defilement = t->verticalScrollBar()->value();
  // With a scroll position of zero, the later comparison would pass even if the toggle sent the
  // table back to the top.
  ASSERT_GT(defilement, 0);
  {
    // Written behind the window's back: shown with the toggle, since the row is read again.
    SQLite::Database d(vers_utf8(c_.db()), SQLite::OPEN_READWRITE);
    // The new note can reach the cell only if the toggle reads the row from the database again
    // instead of just flipping the icon in memory.
    d.exec("UPDATE combattants SET observations = 'vu au guichet' WHERE rowid = " + std::to_string(id));
  }
  test::double_clic_cellule(t, rangee, COL_DOSSIER);
  EXPECT_EQ(c_.valeur(id, "dossier_valide"), test::Valeur(1LL));
  EXPECT_EQ(rowids_affiches(), ordre) << "the sort stays";
  EXPECT_EQ(cellule(rangee, COL_DOSSIER), "✅");
  EXPECT_EQ(cellule(rangee, COL_STATUT), "PARTIEL");
  EXPECT_EQ(cellule(rangee, COL_OBS), "vu au guichet");
  // The toggled fighter and partiel_: the counters must follow although the table was not loaded
  // again.
  EXPECT_EQ(compteur("compteur_partiels"), " ⚠️ Partiels: 2 ");
  EXPECT_EQ(t->verticalScrollBar()->value(), defilement);
  // One selected row at the same position shows that the row was updated in place, since a model
  // reset would clear the selection.
  const auto selection = t->selectionModel()->selectedRows();
  ASSERT_EQ(selection.size(), 1);
  EXPECT_EQ(selection.front().row(), rangee);

  // A row that no longer passes the search leaves the table; the others stay in their order.
  test::taper(test::enfant<QLineEdit>(f, "recherche"), "❌");
  // 82 rows carry a cross: the 80 added fighters, partiel_ and rien_. The one toggled above still
  // lacks its weigh-in, so it stays in.
  const auto avec_manque = rowids_affiches();
  const int r = rangee_de(partiel_);
  // Validating the weigh-in removes the last cross of partiel_, so it stops matching the search
  // and has to leave the table, bringing it to 81 rows.
  test::double_clic_cellule(t, r, COL_PESEE);
  // The expected list is the earlier one minus that single row, which checks the order of the
  // others as well as their number.
  auto attendus = avec_manque;
  attendus.erase(attendus.begin() + r);
  EXPECT_EQ(rowids_affiches(), attendus);
  EXPECT_EQ(compteur("compteur_affiches"), " Affichés: " + std::to_string(attendus.size()) + " ");

  // A fighter removed meanwhile: everything is read again.
  {
    SQLite::Database d(vers_utf8(c_.db()), SQLite::OPEN_READWRITE);
    d.exec("DELETE FROM combattants WHERE rowid = " + std::to_string(rien_));
  }
  // The table still shows rien_ because nothing has told it of the deletion. The double click
  // finds no row to read again, and the full reload drops it.
  test::double_clic_cellule(t, rangee_de(rien_), COL_DOSSIER);
  EXPECT_EQ(rangee_de(rien_), static_cast<int>(rowids_affiches().size())) << "gone from the table";
}

TEST_F(RegistreUi, DoubleClickOnWeightAsksAndStoresTheTypedText) {
  auto* f = ouvrir();
  std::string initiale;
  // Must be armed before the double click below, which does not return until the prompt is
  // answered. For the same reason the lambda can capture the test's locals by reference.
  test::quand_visible(f, "demander_valeur", [&](QWidget* p) {
    EXPECT_EQ(utf8(p->windowTitle()), "Saisie du poids");
    EXPECT_EQ(p->height(), p->sizeHint().height()) << "no empty band under the buttons";
    auto* champ = test::enfant<QLineEdit>(p, "champ_valeur");
    initiale = utf8(champ->text());
    // The whole text is selected, so a user's first key replaces the old weight.
    EXPECT_EQ(champ->selectedText(), champ->text());
    champ->clear();
    test::taper(champ, " 72,5 ");
    test::touche(champ, Qt::Key_Return);
  });
  test::double_clic_cellule(f->table(), rangee_de(rien_), COL_POIDS);
  // The stored 100.0 is offered without decimals.
  EXPECT_EQ(initiale, "100");
  // The surrounding spaces are dropped and the comma is read as a decimal separator, so " 72,5 "
  // is stored as the number 72.5.
  EXPECT_EQ(c_.valeur(rien_, "poids_reel"), test::Valeur(72.5)) << "the decimal comma is a decimal point";
  EXPECT_EQ(cellule(rangee_de(rien_), COL_POIDS), "72,5");
  EXPECT_TRUE(dialogues_.appels().empty());

  test::quand_visible(f, "demander_valeur", [&](QWidget* p) {
    auto* champ = test::enfant<QLineEdit>(p, "champ_valeur");
    champ->clear();
    // A decimal point is accepted as well as a comma, and the button gives the same result as
    // Return.
    test::taper(champ, "72.5");
    test::cliquer_bouton(p, "bouton_valider");
  });
  test::double_clic_cellule(f->table(), rangee_de(rien_), COL_POIDS);
  EXPECT_EQ(c_.valeur(rien_, "poids_reel"), test::Valeur(72.5));

  test::quand_visible(f, "demander_valeur", [&](QWidget* p) {
    auto* champ = test::enfant<QLineEdit>(p, "champ_valeur");
    // A changed text is needed here, or a cancel that stored the field would go unnoticed.
    champ->setText("999");
    const bool active = test::attendre_active(p);  // Escape answers in the active window
    EXPECT_TRUE(active);
    test::touche(champ, Qt::Key_Escape);
    if (!active) p->close();  // never left waiting
  });
  test::double_clic_cellule(f->table(), rangee_de(rien_), COL_POIDS);
  EXPECT_EQ(c_.valeur(rien_, "poids_reel"), test::Valeur(72.5)) << "Escape cancels";

  test::quand_visible(f, "demander_valeur", [&](QWidget* p) {
    initiale = utf8(test::enfant<QLineEdit>(p, "champ_valeur")->text());
    test::cliquer_bouton(p, "bouton_annuler");
  });
  test::double_clic_cellule(f->table(), rangee_de(partiel_), COL_POIDS);
  EXPECT_EQ(initiale, "") << "no weight yet";
  // Cancelling writes nothing: the weight stays NULL, not 0 or an empty text.
  EXPECT_EQ(c_.valeur(partiel_, "poids_reel"), test::Valeur(std::monostate{}));
}

TEST_F(RegistreUi, PoidsInvalideRefuseEtRedemande) {
  auto* f = ouvrir();
  // Each refused entry is warned about and asked again, starting from what was typed.
  std::vector<std::string> initiales;
  // A std::function, so that the lambda can call itself by name. Each watch answers one prompt
  // with the first remaining entry and arms a watch for the rest; reste is copied into it because
  // the parameter is gone by the time the timer fires.
  std::function<void(std::vector<std::string>)> saisir = [&](std::vector<std::string> reste) {
    test::quand_visible(f, "demander_valeur", [&, reste](QWidget* p) {
      auto* champ = test::enfant<QLineEdit>(p, "champ_valeur");
      initiales.push_back(utf8(champ->text()));
      // The new watch cannot answer the prompt at hand, as its timer needs the event loop and
      // Return is sent before this lambda gives control back. The last entry arms none, because no
      // further prompt is expected.
      if (reste.size() > 1) saisir({reste.begin() + 1, reste.end()});
      champ->setText(qstr(reste.front()));
      test::touche(champ, Qt::Key_Return);
    });
  };
  // Not a number, below 20, above 250, then a valid weight: three refusals, so three identical
  // warnings and four prompts, all within the single double click that follows.
  saisir({"abc", "-5", "6600", "72,5"});
  test::double_clic_cellule(f->table(), rangee_de(rien_), COL_POIDS);
  // The first prompt starts from the stored weight, and each later one from the entry just
  // refused, so that the user can correct it.
  EXPECT_EQ(initiales, (std::vector<std::string>{"100", "abc", "-5", "6600"}));
  const Appel refus{Genre::Avertissement, "Saisie invalide",
                    "Poids invalide : saisissez un poids entre 20 et 250 kg (ex. 72,5)."};
  EXPECT_EQ(dialogues_.appels(), (std::vector<Appel>{refus, refus, refus}));
  EXPECT_EQ(c_.valeur(rien_, "poids_reel"), test::Valeur(72.5));

  // Cancelling after a refusal leaves the stored weight alone.
  dialogues_.effacer();
  test::quand_visible(f, "demander_valeur", [&](QWidget* p) {
    // Armed inside the first watch because both prompts have the same name: this one is for the
    // prompt that returns after "soixante" is refused.
    test::quand_visible(f, "demander_valeur", [](QWidget* q) { test::cliquer_bouton(q, "bouton_annuler"); });
    auto* champ = test::enfant<QLineEdit>(p, "champ_valeur");
    champ->setText("soixante");
    test::touche(champ, Qt::Key_Return);
  });
  test::double_clic_cellule(f->table(), rangee_de(rien_), COL_POIDS);
  EXPECT_EQ(dialogues_.appels(), (std::vector<Appel>{refus}));
  EXPECT_EQ(c_.valeur(rien_, "poids_reel"), test::Valeur(72.5));
}

// The seed cell from the keyboard: Right from Pesée reaches it, Return asks; a bad entry is warned
// about and asked again, a number another fighter of the category holds is refused naming them.
TEST_F(RegistreUi, TeteDeSerieAuClavierRefuseeOuEnregistree) {
  c_.definir_tete_de_serie(valide_, 1LL);
  // Same category as valide_, which already holds number 1, so asking for 1 is a conflict.
  const long long nouveau = c_.ajouter({.nom = "ROY", .prenom = "Luc", .categorie = "Senior H -70 kg", .club = "C"});
  auto* f = ouvrir();
  auto* t = f->table();
  // Compares positions on screen, as the logical index of this column does not follow that of
  // Pesée. The arrow keys move by position on screen, which is what makes a single Right enough
  // below.
  EXPECT_EQ(t->horizontalHeader()->visualIndex(COL_TDS), t->horizontalHeader()->visualIndex(COL_PESEE) + 1);
  EXPECT_EQ(utf8(f->modele().headerData(COL_TDS, Qt::Horizontal).toString()), "TdS ↕");
  EXPECT_EQ(cellule(rangee_de(valide_), COL_TDS), "1");
  // The watches hold suite by reference although it is local to this lambda. That holds because
  // the final Return blocks until the last prompt is answered, so suite is still alive when they
  // run.
  const auto saisir = [&](std::vector<std::string> textes) {
    std::function<void(std::vector<std::string>)> suite = [&, f](std::vector<std::string> reste) {
      test::quand_visible(f, "demander_valeur", [&, reste](QWidget* p) {
        EXPECT_EQ(utf8(p->windowTitle()), TITRE_TETE_DE_SERIE);
        auto* champ = test::enfant<QLineEdit>(p, "champ_valeur");
        if (reste.size() > 1) suite({reste.begin() + 1, reste.end()});
        champ->setText(qstr(reste.front()));
        test::touche(champ, Qt::Key_Return);
      });
    };
    suite(std::move(textes));
    test::clic_cellule(t, rangee_de(nouveau), COL_PESEE);
    test::touche(t, Qt::Key_Right);
    // Inside a lambda, a failed ASSERT leaves only the lambda; the test itself goes on.
    ASSERT_EQ(t->currentIndex().column(), COL_TDS);
    test::touche(t, Qt::Key_Return);
  };
  // A single entry is armed because a taken number is refused without asking again. The message
  // names the fighter who holds it.
  saisir({"1"});
  EXPECT_EQ(dialogues_.appels(), (std::vector<Appel>{{Genre::Avertissement, TITRE_TETE_DE_SERIE,
                                                      "Tête de série 1 déjà attribuée à DURAND Marc dans cette catégorie."}}));
  // The refusal leaves the seed NULL.
  EXPECT_EQ(c_.valeur(nouveau, "tete_de_serie"), test::Valeur(std::monostate{}));
  dialogues_.effacer();
  saisir({"5", "a", "3"});
  const Appel invalide{Genre::Avertissement, "Saisie invalide", TEXTE_TETE_DE_SERIE_INVALIDE};
  // "5" and "a" get the same warning and a new prompt each; "3" is then stored.
  EXPECT_EQ(dialogues_.appels(), (std::vector<Appel>{invalide, invalide}));
  EXPECT_EQ(c_.valeur(nouveau, "tete_de_serie"), test::Valeur(3LL));
  EXPECT_EQ(cellule(rangee_de(nouveau), COL_TDS), "3");
}

// A weight above the limit its category label carries is stored all the same, then warned about.
TEST_F(RegistreUi, PoidsAuDessusDeLaCategorieEnregistreEtSignale) {
  auto* f = ouvrir();
  test::quand_visible(f, "demander_valeur", [](QWidget* p) {
    auto* champ = test::enfant<QLineEdit>(p, "champ_valeur");
    champ->setText("71,2");
    test::touche(champ, Qt::Key_Return);
  });
  test::double_clic_cellule(f->table(), rangee_de(valide_), COL_POIDS);
  // 71.2 is over the 70 kg of "Senior H -70 kg" but within the general 20 to 250 range, so it is
  // stored. The warning comes on top and the prompt is not shown again.
  EXPECT_EQ(c_.valeur(valide_, "poids_reel"), test::Valeur(71.2));
  EXPECT_EQ(dialogues_.appels(),
            (std::vector<Appel>{{Genre::Avertissement, "Poids au-dessus de la catégorie",
                                 "Le poids saisi (71,2 kg) dépasse la limite de la catégorie « Senior H -70 kg » "
                                 "(70 kg).\nLe poids est enregistré : vérifiez la pesée ou corrigez la catégorie."}}));
}

TEST_F(RegistreUi, ObservationsPopupSavesExactlyAndClearsAfterConfirmation) {
  auto* f = ouvrir();
  test::double_clic_cellule(f->table(), rangee_de(rien_), COL_OBS);
  // This popup does not block the double click, so it can be fetched directly afterwards, unlike
  // the weight prompt.
  QWidget* p = test::fenetre("popup_observations");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(utf8(p->windowTitle()), "Édition des Observations");
  EXPECT_EQ(p->size(), QSize(550, 400));
  EXPECT_EQ(p->windowModality(), Qt::ApplicationModal);
  auto* zone = test::enfant<QPlainTextEdit>(p, "zone_observations");
  // The outer spaces and the line break have to survive: a note is stored as typed, without
  // trimming.
  zone->setPlainText("  Blessure au genou\nà surveiller  ");
  test::cliquer_bouton(p, "bouton_enregistrer");
  // Closed windows are deleted later, from the event loop. Without this call they could linger
  // into the lookups that follow.
  test::purger();
  EXPECT_EQ(c_.texte(rien_, "observations"), "  Blessure au genou\nà surveiller  ");
  EXPECT_EQ(test::fenetre("popup_observations"), nullptr);
  EXPECT_EQ(cellule(rangee_de(rien_), COL_OBS), "  Blessure au genou\nà surveiller  ");

  // Clear: "Non" closes the confirmation only, "Oui" clears and closes both.
  test::double_clic_cellule(f->table(), rangee_de(rien_), COL_OBS);
  p = test::fenetre("popup_observations");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(utf8(test::enfant<QPlainTextEdit>(p, "zone_observations")->toPlainText()), "  Blessure au genou\nà surveiller  ");
  test::cliquer_bouton(p, "bouton_effacer");
  QWidget* conf = test::fenetre("confirmation_effacer_note");
  ASSERT_NE(conf, nullptr);
  EXPECT_EQ(conf->size(), QSize(300, 130));
  test::cliquer_bouton(conf, "bouton_non");
  test::purger();
  EXPECT_EQ(test::fenetre("confirmation_effacer_note"), nullptr);
  ASSERT_NE(test::fenetre("popup_observations"), nullptr);
  // p is still usable, as the assertion just above found the popup open after "Non".
  test::cliquer_bouton(p, "bouton_effacer");
  test::cliquer_bouton(test::fenetre("confirmation_effacer_note"), "bouton_oui_effacer");
  test::purger();
  // A cleared note becomes an empty string, which differs from the NULL of a note never written.
  EXPECT_EQ(c_.valeur(rien_, "observations"), test::Valeur(std::string()));
  EXPECT_EQ(test::fenetre("popup_observations"), nullptr);
  EXPECT_EQ(test::fenetre("confirmation_effacer_note"), nullptr);
}

TEST_F(RegistreUi, NoteDUnCombattantSupprimeEntreTempsEstUnEchecSignale) {
  auto* f = ouvrir();
  test::double_clic_cellule(f->table(), rangee_de(rien_), COL_OBS);
  QWidget* p = test::fenetre("popup_observations");
  ASSERT_NE(p, nullptr);
  {
    SQLite::Database d(vers_utf8(c_.db()), SQLite::OPEN_READWRITE);
    // The popup is already open when its fighter disappears, so the update matches no row. SQLite
    // does not report that as an error, so it has to be detected to give the message below.
    d.exec("DELETE FROM combattants WHERE rowid = " + std::to_string(rien_));
  }
  test::enfant<QPlainTextEdit>(p, "zone_observations")->setPlainText("note perdue");
  test::cliquer_bouton(p, "bouton_enregistrer");
  test::purger();
  ASSERT_NE(dialogues_.dernier(), nullptr);
  EXPECT_EQ(dialogues_.dernier()->titre, "Erreur");
  EXPECT_EQ(dialogues_.dernier()->texte,
            "Impossible d'enregistrer la note : Combattant introuvable (il a peut-être été supprimé).");
  // The popup closes here, as there is no fighter left to save the note for.
  EXPECT_EQ(test::fenetre("popup_observations"), nullptr);
}

TEST_F(RegistreUi, ObservationWriteErrorIsShownByTheButtonAndTheWindowStays) {
  auto* f = ouvrir();
  {
    SQLite::Database d(vers_utf8(c_.db()), SQLite::OPEN_READWRITE);
    // The trigger makes SQLite abort any update of the observations column, a way to get a real
    // write failure with a message of known text. Updates of other columns still work.
    d.exec("CREATE TRIGGER refus BEFORE UPDATE OF observations ON combattants "
           "BEGIN SELECT RAISE(ABORT, 'base verrouillée par le test'); END");
  }
  test::double_clic_cellule(f->table(), rangee_de(rien_), COL_OBS);
  QWidget* p = test::fenetre("popup_observations");
  ASSERT_NE(p, nullptr);
  test::enfant<QPlainTextEdit>(p, "zone_observations")->setPlainText("note");
  test::cliquer_bouton(p, "bouton_enregistrer");
  ASSERT_NE(dialogues_.dernier(), nullptr);
  EXPECT_EQ(dialogues_.dernier()->titre, "Erreur");
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with this prefix. The database's own message follows it.
  EXPECT_EQ(dialogues_.dernier()->texte.rfind("Erreur lors de l'action du bouton :\n", 0), 0u);
  EXPECT_NE(dialogues_.dernier()->texte.find("base verrouillée par le test"), std::string::npos);
  // Staying open keeps the typed note available for another attempt.
  EXPECT_NE(test::fenetre("popup_observations"), nullptr) << "the popup stays open";
  EXPECT_EQ(c_.valeur(rien_, "observations"), test::Valeur(std::monostate{}));

  // A toggle refused from a double click goes to the console only.
  {
    SQLite::Database d(vers_utf8(c_.db()), SQLite::OPEN_READWRITE);
    // A second trigger is needed, as the first one fires only for observations.
    d.exec("CREATE TRIGGER refus2 BEFORE UPDATE OF dossier_valide ON combattants "
           "BEGIN SELECT RAISE(ABORT, 'refus'); END");
  }
  p->close();
  test::purger();
  // Forgets the error recorded for the note, so that the empty list below speaks for the toggle
  // alone.
  dialogues_.effacer();
  test::double_clic_cellule(f->table(), rangee_de(rien_), COL_DOSSIER);
  EXPECT_TRUE(dialogues_.appels().empty());
  EXPECT_EQ(c_.valeur(rien_, "dossier_valide"), test::Valeur(0LL));
  EXPECT_TRUE(f->isVisible());
}

TEST_F(RegistreUi, ValidateAllProposesValiderThenInvalider) {
  auto* f = ouvrir();
  // Answers are queued before the click that asks for them, since the fake replies at once. Here
  // true stands for yes.
  dialogues_.repondre(true);
  test::cliquer_bouton(f, "bouton_valider_tout");
  ASSERT_EQ(dialogues_.appels().size(), 1u);
  EXPECT_EQ(dialogues_.appels()[0],
            (Appel{Genre::Question, "Confirmation",
                   "Vous êtes sur le point de VALIDER TOUS les combattants.\n\n"
                   "Cela va écraser les statuts actuels (pesée + dossier) pour toute la base.\n"
                   "Cette action est irréversible.\n\nContinuer ?"}));
  // All three fighters are now validated, which is what turns the button's next proposal into the
  // opposite action.
  EXPECT_EQ(compteur("compteur_valides"), " ✅ Validés: 3 ");
  // The filter does not matter: everybody is concerned.
  test::taper(test::enfant<QLineEdit>(f, "recherche"), "PETIT");
  dialogues_.repondre(false);
  test::cliquer_bouton(f, "bouton_valider_tout");
  EXPECT_NE(dialogues_.dernier()->texte.find("INVALIDER TOUS"), std::string::npos);
  EXPECT_EQ(c_.valeur(valide_, "poids_valide"), test::Valeur(1LL)) << "no: nothing changes";
  dialogues_.repondre(true);
  test::cliquer_bouton(f, "bouton_valider_tout");
  // Checked in the database rather than in the table, because the search for "PETIT" hides the
  // other two fighters.
  for (const auto id : {valide_, partiel_, rien_}) {
    EXPECT_EQ(c_.valeur(id, "dossier_valide"), test::Valeur(0LL));
    EXPECT_EQ(c_.valeur(id, "poids_valide"), test::Valeur(0LL));
  }
}

TEST_F(RegistreUi, ConsultWithoutSelectionWarnsWithSelectionOpensTheCard) {
  auto* f = ouvrir();
  test::cliquer_bouton(f, "bouton_consulter");
  ASSERT_NE(dialogues_.dernier(), nullptr);
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Avertissement, "Sélection", "Veuillez sélectionner un combattant dans la liste."}));
  // The click selects the row, which is what the button acts on.
  test::clic_cellule(f->table(), rangee_de(partiel_), COL_NOM);
  test::cliquer_bouton(f, "bouton_consulter");
  QWidget* carte = test::fenetre("popup_fiche_combattant");
  ASSERT_NE(carte, nullptr);
  EXPECT_EQ(utf8(test::enfant<QLineEdit>(carte, "champ_nom")->text()), "MARTIN");
  test::cliquer_bouton(carte, "bouton_annuler");
  test::purger();
  // A double click on the category opens the card too.
  test::double_clic_cellule(f->table(), rangee_de(rien_), COL_CAT);
  carte = test::fenetre("popup_fiche_combattant");
  ASSERT_NE(carte, nullptr);
  EXPECT_EQ(utf8(test::enfant<QLineEdit>(carte, "champ_nom")->text()), "PETIT");
}

TEST_F(RegistreUi, PointerFeedbackAndObservationTip) {
  auto* f = ouvrir();
  auto* t = f->table();
  QWidget* vp = t->viewport();
  // The hand marks the cells where a double click does something, such as the category; the name
  // keeps the arrow.
  test::deplacer(vp, test::centre_cellule(t, rangee_de(valide_), COL_CAT));
  EXPECT_EQ(vp->cursor().shape(), Qt::PointingHandCursor);
  test::deplacer(vp, test::centre_cellule(t, rangee_de(valide_), COL_NOM));
  EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(t->horizontalHeader()->cursor().shape(), Qt::PointingHandCursor);

  test::deplacer(vp, test::centre_cellule(t, rangee_de(partiel_), COL_OBS));
  QWidget* tip = test::fenetre("infobulle_observations");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(utf8(static_cast<QLabel*>(tip)->text()), "Certificat médical à fournir avant la pesée");
  // At most 450 pixels of text plus 22 around it, so 472.
  EXPECT_LE(tip->width(), 450 + 2 * 10 + 2);
  EXPECT_LE(tip->geometry().right(), tip->screen()->geometry().width());
  const QPoint place = tip->pos();
  // A move within the same cell must neither rebuild nor shift the tip, or it would flicker under
  // the pointer. Both the widget and its position are compared.
  test::deplacer(vp, test::centre_cellule(t, rangee_de(partiel_), COL_OBS) + QPoint(5, 2));
  EXPECT_EQ(test::fenetre("infobulle_observations"), tip) << "the tip stays as it is";
  EXPECT_EQ(tip->pos(), place);
  test::deplacer(vp, test::centre_cellule(t, rangee_de(rien_), COL_OBS));  // blank note
  test::purger();
  EXPECT_EQ(test::fenetre("infobulle_observations"), nullptr);
  test::deplacer(vp, test::centre_cellule(t, rangee_de(partiel_), COL_OBS));
  ASSERT_NE(test::fenetre("infobulle_observations"), nullptr);
  // Leaving the viewport sends no further move, so the tip has to be closed on this event.
  QEvent quitte(QEvent::Leave);
  QApplication::sendEvent(vp, &quitte);
  test::purger();
  EXPECT_EQ(test::fenetre("infobulle_observations"), nullptr);
}

TEST_F(RegistreUi, LongNoteTipWrapsAndStaysOnScreen) {
  std::string longue;
  // Forty sentences are far wider than one line of 450 pixels, so the tip has to wrap.
  for (int i = 0; i < 40; ++i) longue += "Observation très détaillée numéro " + std::to_string(i) + ". ";
  const auto id = c_.ajouter({.nom = "LONG", .prenom = "Note", .observations = longue});
  auto* f = ouvrir();
  auto* t = f->table();
  const QPoint cell = test::centre_cellule(t, rangee_de(id), COL_OBS);
  test::deplacer(t->viewport(), cell);
  QWidget* tip = test::fenetre("infobulle_observations");
  ASSERT_NE(tip, nullptr);
  // Lines wrap at 450 pixels of text: the tip is as wide as its widest line plus the padding.
  EXPECT_LE(tip->width(), 450 + 2 * 10 + 2);
  // Together with the upper bound, this shows that the lines fill the allowed width instead of
  // breaking early.
  EXPECT_GT(tip->width(), 400);
  EXPECT_GT(tip->height(), 100) << "wrapped over many lines";
  const int ecran = tip->screen()->geometry().width();
  // The horizontal place depends on the tip's own width and the screen's, so it is computed with
  // the function the code provides for it. The vertical one is 20 pixels below the pointer.
  EXPECT_EQ(tip->pos(), QPoint(position_infobulle(t->viewport()->mapToGlobal(cell).x(),
                                                  t->viewport()->mapToGlobal(cell).y(), tip->width(), ecran)
                                   .x,
                               t->viewport()->mapToGlobal(cell).y() + 20));
  EXPECT_LE(tip->geometry().x() + tip->width(), ecran);
}

TEST_F(RegistreUi, ColumnWidthsFollowTheContainerAfterTheDebounce) {
  auto* f = ouvrir();
  // Longer than the 60 ms debounce, so the first widths are in place before they are measured.
  test::attendre(100);
  auto* h = f->table()->horizontalHeader();
  const QWidget* conteneur = f->table()->parentWidget();
  const int visible = f->table()->viewport()->width();
  // The seed column's fixed width is taken first; the eleven others share the rest.
  const int tds = COLONNE_TDS.largeur;
  EXPECT_EQ(h->sectionSize(COL_TDS), tds);
  // Two steps: target widths from the container, then a fit to the viewport's visible width. The
  // seed column is subtracted from both, as it takes no part in the sharing.
  const auto attendues = ajuster_largeurs(*largeurs_colonnes(conteneur->width() - tds), visible - tds);
  for (int k = 0; k < NB_COLONNES; ++k) EXPECT_EQ(h->sectionSize(k), attendues[static_cast<std::size_t>(k)]) << k;
  // The window opens maximized, so it is put back to normal before being given an explicit size.
  f->showNormal();
  f->resize(1940, 900);
  // Posted events only, no timers: on a loaded machine a 20 ms wait could already let the debounce fire.
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(f->redimensionnement_en_attente()) << "resizing waits 60 ms after the last change";
  // Twice the debounce, to leave it time to fire.
  test::attendre(120);
  const auto nouvelles =
      ajuster_largeurs(*largeurs_colonnes(conteneur->width() - tds), f->table()->viewport()->width() - tds);
  for (int k = 0; k < NB_COLONNES; ++k) EXPECT_EQ(h->sectionSize(k), nouvelles[static_cast<std::size_t>(k)]) << k;
  EXPECT_GT(h->sectionSize(COL_OBS), 220);
  // Starts from the seed column because the loop up to NB_COLONNES does not include it.
  int total = h->sectionSize(COL_TDS);
  for (int k = 0; k < NB_COLONNES; ++k) total += h->sectionSize(k);
  EXPECT_LE(total, f->table()->viewport()->width()) << "no horizontal scrolling at this width";
  EXPECT_EQ(h->sectionResizeMode(COL_ID), QHeaderView::Fixed);
}

TEST_F(RegistreUi, FlexibleColumnsCannotBeNarrowedBelowTheirMinimum) {
  auto* f = ouvrir();
  f->showNormal();
  f->resize(1600, 900);
  test::attendre(100);
  auto* h = f->table()->horizontalHeader();
  ASSERT_EQ(h->sectionResizeMode(COL_NOM), QHeaderView::Interactive);
  // What a drag of the heading's edge does: the header resizes the section.
  for (const int k : {COL_NOM, COL_PRENOM, COL_CAT, COL_CLUB, COL_OBS}) {
    h->resizeSection(k, 60);
    // The requested 60 pixels are refused and the section returns to the width given in the column
    // table, which serves as its minimum.
    EXPECT_EQ(h->sectionSize(k), COLONNES_REGISTRE[static_cast<std::size_t>(k)].largeur) << k;
  }
  h->resizeSection(COL_OBS, 400);
  EXPECT_EQ(h->sectionSize(COL_OBS), 400) << "widening stays free";

  // A window too narrow for the minimums narrows the columns itself; a drag springs back to that.
  f->resize(1100, 700);
  // Gives the resize time to arrive and start the debounce; otherwise the loop below could find
  // nothing pending and end too early.
  test::attendre(20);
  while (f->redimensionnement_en_attente()) test::attendre(10);
  const int serree = h->sectionSize(COL_NOM);
  EXPECT_LT(serree, 160);
  h->resizeSection(COL_NOM, 40);
  // The floor is now the narrowed width the window chose, not the usual minimum, so a drag cannot
  // push the columns out of the window again.
  EXPECT_EQ(h->sectionSize(COL_NOM), serree);
}

TEST_F(RegistreUi, ImportFromTheRegisterThenOffersTheCorrection) {
  auto* f = ouvrir();
  const auto csv = c_.dossier() / "liste.csv";
  std::string contenu = "nom;prenom;date_naissance;categorie;licence;club\n";
  for (int i = 0; i < 12; ++i)
    contenu += "nom" + std::to_string(i) + ";jean;01/02/2000;Senior H -70kg;LIC" + std::to_string(i) + ";Club A\n";
  // The licence is that of valide_, so this line accounts for the one ignored entry.
  contenu += "DURAND;Marc;;Senior H -70 kg;FR1;Team X\n";  // same licence: ignored
  test::ecrire_fichier(csv, contenu);
  // Answers are used in order: first the chosen file, then yes to the question about categories.
  dialogues_.repondre(vers_utf8(csv));
  dialogues_.repondre(true);  // show the list now
  test::cliquer_bouton(f, "bouton_importer");
  const auto appels = dialogues_.appels();
  ASSERT_GE(appels.size(), 3u);
  EXPECT_EQ(appels[0].genre, Genre::Ouvrir);
  EXPECT_EQ(appels[0].titre, "Choisir un fichier CSV ou Excel");
  EXPECT_EQ(appels[1], (Appel{Genre::Information, "Import terminé", "Combattants ajoutés : 12\nIgnorés : 1"}));
  // The 12 imported fighters have "-70kg" without the space, and rien_ already had an unknown
  // category, which makes 13.
  EXPECT_EQ(appels[2], (Appel{Genre::Question, "Catégories invalides détectées",
                              "13 combattant(s) ont une catégorie inconnue.\nAfficher la liste maintenant ?"}));
  // 3 fighters from SetUp plus the 12 imported.
  EXPECT_EQ(compteur("compteur_affiches"), " Affichés: 15 ") << "the register reloaded before the message";
  EXPECT_TRUE(std::filesystem::is_directory(c_.dossier().app_data() / depuis_utf8(NOM_DOSSIER_IMPORT)));
  QWidget* d = test::fenetre("correction_categories");
  ASSERT_NE(d, nullptr);
  auto* liste = test::enfant<QListWidget>(d, "liste_groupes");
  // Fighters are grouped by category text: the 12 imported ones, then "Senior -75".
  ASSERT_EQ(liste->count(), 2);
  EXPECT_EQ(utf8(liste->item(0)->text()), "Senior H -70kg   (12 combattant(s))");
  liste->setCurrentRow(0);
  // Selecting a group proposes a known category close to it, here the one that differs by a single
  // space.
  EXPECT_EQ(utf8(test::enfant<QComboBox>(d, "choix_remplacement")->currentText()), "Senior H -70 kg");
}

TEST_F(RegistreUi, ImportFailureAndCancelledChooser) {
  auto* f = ouvrir();
  // No answer is queued, which the fake treats as a cancelled chooser.
  test::cliquer_bouton(f, "bouton_importer");  // chooser cancelled: nothing else
  ASSERT_EQ(dialogues_.appels().size(), 1u);
  const auto csv = c_.dossier() / "latin1.csv";
  // The byte E9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence that the next letters
  // do not complete.
  test::ecrire_fichier(csv, "nom;prenom;categorie\nL\xe9on;Andr\xe9;Senior\n");  // not UTF-8
  dialogues_.effacer();
  dialogues_.repondre(vers_utf8(csv));
  test::cliquer_bouton(f, "bouton_importer");
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Erreur, "Erreur",
                   "L'import a échoué.\nLe fichier n'est pas un texte UTF-8 valide : enregistrez-le en UTF-8."}));
  // The import is refused as a whole, so only the fighters from SetUp remain.
  EXPECT_EQ(c_.nombre(), 3);
  dialogues_.effacer();
  // This file is never created: the extension alone gets it refused.
  dialogues_.repondre(vers_utf8(c_.dossier() / "liste.txt"));
  test::cliquer_bouton(f, "bouton_importer");
  EXPECT_EQ(*dialogues_.dernier(), (Appel{Genre::Erreur, "Format non supporté", "Formats acceptés : .csv, .xlsx, .xls, .ods"}));
}

// A LibreOffice list chosen in the register: the chooser offers .ods, the list imports as its CSV
// would, and the register shows the fighters.
TEST_F(RegistreUi, ImportOfALibreOfficeList) {
  auto* f = ouvrir();
  const auto ods = c_.dossier() / "liste.ods";
  // Copied into the temporary folder, so that the import works on the copy and not on the shared
  // fixture.
  std::filesystem::copy_file(test::fixtures("formats") / "liste_exemple.ods", ods);
  dialogues_.repondre(vers_utf8(ods));
  test::cliquer_bouton(f, "bouton_importer");
  EXPECT_EQ((std::vector<FiltreFichier>{{"CSV", "*.csv"}, {"Excel", "*.xlsx *.xls"}, {"LibreOffice", "*.ods"},
                                        {"Tous les fichiers", "*.*"}}),
            dialogues_.derniers_filtres());
  const auto appels = dialogues_.appels();
  // At least two, as a question about unknown categories can follow the summary.
  ASSERT_GE(appels.size(), 2u);
  EXPECT_EQ(appels[1], (Appel{Genre::Information, "Import terminé", "Combattants ajoutés : 193\nIgnorés : 7"}));
  // 3 fighters from SetUp plus the 193 imported.
  EXPECT_EQ(compteur("compteur_affiches"), " Affichés: 196 ");
}

TEST_F(RegistreUi, AddButtonOpensTheNewFighterPopupAndQuitCloses) {
  auto* f = ouvrir();
  test::cliquer_bouton(f, "bouton_ajouter");
  QWidget* p = test::fenetre("popup_ajouter_combattant");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(utf8(p->windowTitle()), "Nouveau Combattant");
  p->close();
  test::purger();
  test::cliquer_bouton(f, "bouton_quitter");
  test::purger();
  // TearDown relies on this same null to skip its own delete.
  EXPECT_TRUE(fenetre_.isNull()) << "closing the window deletes it";
}

TEST_F(RegistreUi, LoadErrorIsShownAndThePreviousRowsStay) {
  auto* f = ouvrir();
  std::filesystem::remove(c_.db());
  // The text in place of the database makes the next load fail on a file that exists but is not
  // SQLite.
  test::ecrire_fichier(c_.db(), "plus une base");
  f->charger_donnees();
  ASSERT_NE(dialogues_.dernier(), nullptr);
  EXPECT_EQ(dialogues_.dernier()->genre, Genre::Erreur);
  EXPECT_EQ(dialogues_.dernier()->titre, "Erreur");
  // The old rows may be cleared only once the new ones have been read, so a failed reload leaves
  // the table as it was.
  EXPECT_EQ(rowids_affiches().size(), 3u);
}

}  // namespace
}  // namespace korvalis
