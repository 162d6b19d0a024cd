// The post-competition window over a real competition database: its tabs, the debounced fighter
// filter and its details, the sorting of rates, the charts, the exports through its buttons (files
// read back) and what it says when the figures or an export fail.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include "app/ui_menu.h"
#include "competition_resultats.h"
#include "stats/ui_stats_post_competition.h"
#include "platform/dossiers_application.h"
#include "store/config_globale.h"
#include "store/gestion_bdd.h"
#include "support/disque_plein.h"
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

// The details pane must show this exact text whenever no row is selected: on opening, and again
// after a filter refill has dropped the selection.
constexpr const char* SELECTIONNEZ = "Sélectionnez un combattant pour voir les détails.";

// Combines a real competition database, inherited from CompetitionResultats (db, tmp, ids), with
// fake dialogs that record each box for the tests to read back. SetUp fills the database before a
// window exists, because the window reads its figures while opening.
struct FenetrePost : ::testing::Test, test::CompetitionResultats {
  test::FauxDialogues dialogues;
  test::FaussePlateforme plateforme;
  // Empties itself when the window is destroyed, so TearDown can delete it whether or not a test
  // already closed it, and a test can assert isNull() to prove the destruction.
  QPointer<FenetreStatsPostCompetition> f;

  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body; TearDown still runs, with f null.
    ASSERT_TRUE(initialiser_structure_competition(db, "Open", "12/04/2026", "Lyon"));
    evenement();
  }
  // The window goes here, while the fake dialogs and platform are still alive: members are
  // destroyed only after TearDown.
  void TearDown() override {
    delete f.data();
    test::detruire_fermees();
  }

  // The default name holds ":" and "/" on purpose: file names must turn both into "_", while PDF
  // titles keep them. Assigning f does not delete a window opened earlier, so a test that opens
  // two must delete the first itself.
  FenetreStatsPostCompetition* ouvrir(const std::string& nom = "Open: Lyon/2026") {
    f = new FenetreStatsPostCompetition(nullptr, db, nom);
    test::attendre(30);
    return f;
  }

  // Looks a widget up by its Qt object name. The name must match exactly, since findChild gives
  // null otherwise and the helpers below use the result directly.
  template <typename T>
  T* enfant(const char* nom) const {
    return f->findChild<T*>(QLatin1String(nom));
  }
  std::string texte(const char* nom) const { return utf8(enfant<QPlainTextEdit>(nom)->toPlainText()); }
  GradientCanvasButton* bouton(const char* nom) const { return enfant<GradientCanvasButton>(nom); }

  // One column of a table, row by row.
  std::vector<std::string> colonne(const char* table, int c) const {
    // Reads the rows in the order the tree holds them, so the result reflects sorting. Hidden rows
    // would still be counted: the filter passes only if it takes rows out of the tree.
    std::vector<std::string> r;
    QTreeWidget* t = enfant<QTreeWidget>(table);
    for (int i = 0; i < t->topLevelItemCount(); ++i) r.push_back(utf8(t->topLevelItem(i)->text(c)));
    return r;
  }

  // File names only, sorted because directory_iterator promises no order. The list is empty when
  // "Stats" is missing or is not a folder.
  std::vector<fs::path> fichiers_stats() const {
    std::vector<fs::path> r;
    if (fs::is_directory(tmp / "Stats"))
      for (const auto& e : fs::directory_iterator(tmp / "Stats")) r.push_back(e.path().filename());
    std::sort(r.begin(), r.end());
    return r;
  }
};

TEST_F(FenetrePost, OngletsEtTables) {
  ouvrir();
  EXPECT_EQ(utf8(f->windowTitle()), "Statistiques post-compétition");
  EXPECT_FALSE(f->isModal());
  auto* onglets = enfant<QTabWidget>("onglets");
  std::vector<std::string> titres;
  for (int i = 0; i < onglets->count(); ++i) titres.push_back(utf8(onglets->tabText(i)));
  // The order matters beyond this test: ToutAuClavier and Capture pick tabs by index (5 for
  // "Combattants", 9 for "Palmarès"), so moving a tab means changing them too.
  EXPECT_EQ(titres, (std::vector<std::string>{"Résumé", "Tournoi", "Clubs", "Catégories", "Méthodes", "Combattants",
                                              "Graphiques", "Vainqueurs (finales)", "Athlètes uniques",
                                              "Palmarès"}));
  // The expected text is 22 bytes long, all ASCII, so the cut cannot split an accented character.
  EXPECT_EQ(texte("texte_resume").substr(0, 22), "Combattants total : 15");
  // 2 of 6: the method counts expected in the next test add up to 2 + 2 + 1 + 1 = 6, and 2 / 6
  // gives 33.3%.
  EXPECT_NE(texte("texte_tournoi").find("- KO/TKO : 2 (33.3%)"), std::string::npos);
  EXPECT_EQ(colonne("table_clubs", 0), (std::vector<std::string>{"Beta", "Alpha", "Gamma"}));
  // Beta's 60.0% agrees with the 3 wins its bar shows in GraphiquesDuDernierBilan: 3 out of 5.
  EXPECT_EQ(colonne("table_clubs", 4), (std::vector<std::string>{"60.0%", "50.0%", "25.0%"}));
  EXPECT_EQ(colonne("table_categories", 2), (std::vector<std::string>{"3", "", "1", "1", "1", "1"}));
  EXPECT_EQ(colonne("table_methodes", 0).front(), "KO/TKO");
  EXPECT_EQ(colonne("table_vainqueurs", 0),
            (std::vector<std::string>{"Jean E2", "Jean G2", "Jean A1", "Jean V1"}));
  EXPECT_EQ(colonne("table_uniques", 2), (std::vector<std::string>{"Femmes -57"}));
  EXPECT_TRUE(dialogues.appels().empty());
}

// The window counts methods by the families of the user's configuration database: there, the
// "Forfait" of the Espoir final was filed under the decisions.
TEST_F(FenetrePost, MethodesParFamilleDeLaConfiguration) {
  // Must be in place before ouvrir(): the window receives only the competition database and finds
  // the configuration by itself.
  const fs::path config = get_config_db_path();
  fs::create_directories(config.parent_path());
  ASSERT_TRUE(initialiser_db_globale(config));
  {
    // The braces close this write connection before the window reads the configuration.
    SQLite::Database d(vers_utf8(config), SQLite::OPEN_READWRITE);
    d.exec("UPDATE methode_victoire SET famille = 'Décision' WHERE libelle = 'Forfait'");
  }
  ouvrir();
  // Rows go by falling count, equal counts alphabetically: "Décision" and "KO/TKO" with 2 each,
  // then "Non renseignée" and "Soumission" with 1.
  EXPECT_EQ(colonne("table_methodes", 0), (std::vector<std::string>{"Décision", "KO/TKO", "Non renseignée", "Soumission"}));
  EXPECT_EQ(colonne("table_methodes", 1), (std::vector<std::string>{"2", "2", "1", "1"}));
}

TEST_F(FenetrePost, TauxTriesSurLeurValeur) {
  ouvrir();
  QTreeWidget* t = enfant<QTreeWidget>("table_combattants");
  ASSERT_EQ(colonne("table_combattants", 5).front(), "100.0%");
  // Emits the header's signal directly, which runs the sort as a click would without needing mouse
  // coordinates.
  t->header()->sectionClicked(5);  // rates: the largest first
  std::vector<std::string> taux = colonne("table_combattants", 5);
  // Proves that numbers are compared, not text: in a descending text sort "50.0%" would come
  // before "100.0%", since "5" is greater than "1".
  EXPECT_EQ(std::vector<std::string>(taux.begin(), taux.begin() + 6),
            (std::vector<std::string>{"100.0%", "100.0%", "100.0%", "100.0%", "50.0%", "0.0%"}));
  // A fighter without a rate ranks below 0.0%, so the blank comes last in descending order and
  // first once reversed.
  EXPECT_EQ(taux.back(), "");
  t->header()->sectionClicked(5);  // reversed
  taux = colonne("table_combattants", 5);
  EXPECT_EQ(taux.front(), "");
  EXPECT_EQ(taux.back(), "100.0%");
  // The sort holds through a refill of the filter.
  enfant<QLineEdit>("filtre")->setText(QStringLiteral("jean"));
  // Called directly to refill at once instead of waiting for the filter's delay.
  f->_apply_fighter_filter();
  EXPECT_EQ(colonne("table_combattants", 5).back(), "100.0%");
}

TEST_F(FenetrePost, FiltreDiffereEtDetails) {
  // Both are enrolled before opening so that the window loads them: 15 + 2 = 17 rows. "Dupont"
  // matches the filter by name, while "Z" matches only through its category, as "Durand" does not
  // contain "dup".
  inscrire("Dupont", "Club Dupré", "Lourds");
  inscrire("Z", "Durand", "Senior DUP");
  ouvrir();
  QTreeWidget* t = enfant<QTreeWidget>("table_combattants");
  const std::vector<std::string> tous = colonne("table_combattants", 0);
  ASSERT_EQ(tous.size(), 17u);
  EXPECT_EQ(texte("details"), SELECTIONNEZ);

  t->setCurrentItem(t->topLevelItem(0));
  // rfind with position 0 tries only the start of the string, so a result of 0 means "begins
  // with". The same idiom checks the dialog texts below.
  EXPECT_EQ(texte("details").rfind("Jean A1\nClub : Alpha\nCatégorie : Senior -70\nRecord : 2-0 (100.0%)", 0), 0u);
  // Column 0 carries the fighter's database id under Qt::UserRole, next to the name it displays.
  EXPECT_EQ(t->topLevelItem(0)->data(0, Qt::UserRole).toLongLong(), ids["A1"]);

  auto* filtre = enfant<QLineEdit>("filtre");
  // This text is never applied: it is replaced after 60 ms, before its delay has run out.
  filtre->setText(QStringLiteral("  dUp "));
  EXPECT_EQ(colonne("table_combattants", 0).size(), 17u);  // not before 120 ms
  test::attendre(60);
  filtre->setText(QStringLiteral("DUP"));  // restarts the wait
  test::attendre(80);
  // 140 ms after the first text but only 80 ms after the second. Without the restart the filter
  // would have run at 120 ms and the rows would already be fewer.
  EXPECT_EQ(colonne("table_combattants", 0).size(), 17u);
  test::attendre(80);
  // About 220 ms in, past the 180 ms at which the second text falls due. Upper case "DUP" finding
  // "Dupont" shows that case is ignored.
  EXPECT_EQ(colonne("table_combattants", 0), (std::vector<std::string>{"Jean Dupont", "Jean Z"}));
  EXPECT_EQ(texte("details"), SELECTIONNEZ);

  // From the keyboard: the arrow selects, the details follow.
  t->setFocus();
  // With no current row after the refill, Down lands on a match. Both were enrolled after the
  // results were recorded, hence the 0-0 record.
  QKeyEvent bas(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(t, &bas);
  EXPECT_FALSE(t->selectedItems().isEmpty());
  EXPECT_NE(texte("details").find("Record : 0-0"), std::string::npos);

  filtre->clear();
  f->_apply_fighter_filter();
  EXPECT_EQ(colonne("table_combattants", 0), tous);  // all rows, in their stored order
}

// Tab walks from the notebook to the filter, the table, the details and the four buttons.
TEST_F(FenetrePost, ToutAuClavier) {
  ouvrir();
  // Tab reaches only visible widgets, so the fighters' page must be the current one.
  enfant<QTabWidget>("onglets")->setCurrentIndex(5);
  // focusWidget() is null as long as no window of the application is active.
  ASSERT_TRUE(test::attendre_active(f));
  std::vector<std::string> atteints;
  QWidget* depart = QApplication::focusWidget();
  ASSERT_NE(depart, nullptr);
  // Stops once the focus is back where it started; the limit of 12 ends the loop if the focus gets
  // stuck.
  for (int i = 0; i < 12; ++i) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
    QWidget* w = QApplication::focusWidget();
    atteints.push_back(utf8(w->objectName()));
    if (w == depart) break;
  }
  // Checks that each is reached, not in what order. An editable QPlainTextEdit keeps Tab as text
  // by default, so reaching the buttons also shows that "details" lets the key through.
  for (const char* nom : {"filtre", "table_combattants", "details", "bouton_csv", "bouton_pdf", "bouton_rafraichir",
                          "bouton_quitter"})
    EXPECT_NE(std::find(atteints.begin(), atteints.end(), nom), atteints.end()) << nom;
}

TEST_F(FenetrePost, GraphiquesDuDernierBilan) {
  ouvrir();
  std::vector<GraphiqueStats*> g;
  // The temporary string lives until the end of the full expression, so its c_str() stays valid
  // during the lookup.
  for (int i = 0; i < 8; ++i) g.push_back(enfant<GraphiqueStats>(("graphique_" + std::to_string(i)).c_str()));
  const char* titres[] = {"Top catégories (combattants)", "Catégories (Top 10 + Autres)", "Top clubs (combattants)",
                          "Clubs (combattants)",          "Top clubs (victoires)",        "Clubs (victoires)",
                          "Méthodes de victoire",         "Méthodes (Top 10 + Autres)"};
  for (int i = 0; i < 8; ++i) {
    ASSERT_NE(g[i], nullptr) << i;
    EXPECT_EQ(g[i]->titre(), titres[i]);
  }
  // One item for each of the six categories listed in "table_categories".
  EXPECT_EQ(g[0]->items().size(), 6u);
  EXPECT_EQ(g[4]->items().front(), (ItemGraphique{"Beta", 3}));
  // Painted at any size, even a tiny one, without waiting for anything.
  for (GraphiqueStats* x : g) {
    // grab() paints synchronously, including charts on tabs that were never shown, so a drawing
    // that cannot cope with 30 x 20 pixels fails here.
    x->resize(30, 20);
    EXPECT_FALSE(x->grab().isNull());
  }
}

TEST_F(FenetrePost, ExportsCsvEtPdfParLesBoutons) {
  ouvrir();
  bouton("bouton_csv")->click();
  const std::vector<fs::path> csv = fichiers_stats();
  ASSERT_EQ(csv.size(), 5u);
  // ":" and "/" become "_" while the space stays: "Open: Lyon/2026" gives "Open_ Lyon_2026".
  const std::regex nom(R"(Open_ Lyon_2026_(resume|clubs|categories|methodes|combattants)_(\d{8}_\d{6})\.csv)");
  std::set<std::string> horodatages;
  for (const fs::path& p : csv) {
    std::smatch m;
    // Kept in a variable because the match results point into the string; regex_match refuses a
    // temporary for that reason.
    const std::string n = vers_utf8(p);
    ASSERT_TRUE(std::regex_match(n, m, nom)) << n;
    horodatages.insert(m[2]);
  }
  EXPECT_EQ(horodatages.size(), 1u);  // one stamp for the five
  const std::string ts = *horodatages.begin();
  const std::string dossier = vers_utf8(fs::absolute(tmp / "Stats"));
  ASSERT_EQ(dialogues.appels().size(), 1u);
  // The box lists the files in export order, not in the alphabetical order of fichiers_stats().
  EXPECT_EQ(dialogues.appels()[0],
            (test::Appel{Genre::Information, "Export CSV",
                         "Exports CSV terminés.\nDossier: " + dossier + "\n- Open_ Lyon_2026_resume_" + ts +
                             ".csv\n- Open_ Lyon_2026_clubs_" + ts + ".csv\n- Open_ Lyon_2026_categories_" + ts +
                             ".csv\n- Open_ Lyon_2026_methodes_" + ts + ".csv\n- Open_ Lyon_2026_combattants_" + ts +
                             ".csv"}));

  dialogues.effacer();
  bouton("bouton_pdf")->click();
  ASSERT_EQ(dialogues.appels().size(), 1u);
  const test::Appel a = dialogues.appels()[0];
  EXPECT_EQ(a.genre, Genre::Information);
  EXPECT_EQ(a.titre, "Export PDF");
  ASSERT_EQ(a.texte.rfind("Export PDF terminé.\nFichier: ", 0), 0u) << a.texte;
  // "Fichier: " is 9 characters long, and the path runs from there to the end of the text.
  const fs::path pdf = depuis_utf8(a.texte.substr(a.texte.find("Fichier: ") + 9));
  EXPECT_TRUE(std::regex_match(vers_utf8(pdf.filename()), std::regex(R"(Open_ Lyon_2026_stats_\d{8}_\d{6}\.pdf)")));
  const auto doc = test::lire_pdf(pdf);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->pages[0].contient("Statistiques - Open: Lyon/2026"));
}

TEST_F(FenetrePost, ExportsVersUnDossierStatsImpossible) {
  ouvrir("");
  // A plain file holding the folder's name makes it impossible to create the folder or write
  // inside it.
  test::ecrire_fichier(tmp / "Stats", "un fichier, pas un dossier");
  bouton("bouton_csv")->click();
  bouton("bouton_pdf")->click();
  ASSERT_EQ(dialogues.appels().size(), 2u);
  for (const auto& [a, debut] : {std::pair{dialogues.appels()[0], "Erreur export CSV:\n"},
                                 std::pair{dialogues.appels()[1], "Erreur export PDF:\n"}}) {
    EXPECT_EQ(a.genre, Genre::Erreur);
    EXPECT_EQ(a.texte.rfind(debut, 0), 0u) << a.texte;
    // Longer than its heading, so some cause follows it.
    EXPECT_GT(a.texte.size(), std::string(debut).size());
  }
  EXPECT_EQ(dialogues.appels()[0].titre, "Export CSV");
  EXPECT_EQ(dialogues.appels()[1].titre, "Export PDF");
  EXPECT_EQ(test::lire_fichier(tmp / "Stats"), "un fichier, pas un dossier");
}

#if !defined(_WIN32)
// A disk too full for the report: the error box, never "terminé", and no file left behind.
TEST_F(FenetrePost, PdfNonEnregistreDitLErreur) {
  ouvrir();
  // Created beforehand so that the failure comes from writing the report, not from creating the
  // folder.
  fs::create_directories(tmp / "Stats");
  {
    // The full disk lasts only for this block, so the checks after it run under normal conditions.
    test::DisquePlein plein(200);
    bouton("bouton_pdf")->click();
  }
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.appels()[0].genre, Genre::Erreur);
  EXPECT_EQ(dialogues.appels()[0].titre, "Export PDF");
  EXPECT_EQ(dialogues.appels()[0].texte.rfind("Erreur export PDF:\n", 0), 0u) << dialogues.appels()[0].texte;
  EXPECT_TRUE(fichiers_stats().empty());
}
#endif

TEST_F(FenetrePost, BaseIllisibleALOuvertureEtAuRafraichissement) {
  // At opening: an error box, and the window stays with empty tabs.
  const fs::path absente = tmp / "absente.db";
  // Built without ouvrir() so that the box is checked before any waiting: the error must be
  // reported during construction.
  f = new FenetreStatsPostCompetition(nullptr, absente, "Open");
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.appels()[0].genre, Genre::Erreur);
  const std::string ouverture = "Calcul des statistiques impossible :\nBase de données impossible à ouvrir";
  EXPECT_EQ(dialogues.appels()[0].texte.rfind(ouverture, 0), 0u) << dialogues.appels()[0].texte;
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(colonne("table_clubs", 0).empty());
  // ouvrir() would overwrite the pointer and leave this first window alive.
  delete f.data();

  // On "RAFRAÎCHIR": the button reports the error, the tabs keep their figures.
  dialogues.effacer();
  ouvrir();
  fs::remove(db);
  // The text must not be empty: SQLite accepts a zero-length file as a new, empty database instead
  // of reporting damage.
  test::ecrire_fichier(db, "pas une base SQLite, assez longue pour être lue comme un en-tête invalide........");
  bouton("bouton_rafraichir")->click();
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.appels()[0].titre, "Erreur");
  const std::string endommagee = "Erreur lors de l'action du bouton :\nBase de données endommagée.";
  EXPECT_EQ(dialogues.appels()[0].texte.rfind(endommagee, 0), 0u) << dialogues.appels()[0].texte;
  // The old figures remain only if a refresh reads the database successfully before it clears the
  // tables.
  EXPECT_EQ(colonne("table_clubs", 0), (std::vector<std::string>{"Beta", "Alpha", "Gamma"}));
}

// The "Palmarès" tab: the podiums under their category (an undecided final said so), the medal
// table, and its two exports through its own buttons, read back; a full disk says it failed.
TEST_F(FenetrePost, PalmaresEtSesExports) {
  ouvrir();
  auto* onglets = enfant<QTabWidget>("onglets");
  // The tree counts as visible only when its tab is the current one.
  onglets->setCurrentIndex(onglets->count() - 1);
  QTreeWidget* arbre = enfant<QTreeWidget>("arbre_podiums");
  ASSERT_TRUE(arbre->isVisible());
  std::vector<std::string> lignes;
  for (int i = 0; i < arbre->topLevelItemCount(); ++i) {
    QTreeWidgetItem* cat = arbre->topLevelItem(i);
    // Category rows become "name|note" and podium rows, indented by two spaces,
    // "place|fighter|club", so a single list checks both nesting and order.
    lignes.push_back(utf8(cat->text(0)) + "|" + utf8(cat->text(1)));
    for (int k = 0; k < cat->childCount(); ++k)
      lignes.push_back("  " + utf8(cat->child(k)->text(0)) + "|" + utf8(cat->child(k)->text(1)) + "|" +
                       utf8(cat->child(k)->text(2)));
  }
  // "Cadet" has a note and no podium rows, "Senior -70" has two third places, and "Femmes -57",
  // listed in "table_uniques", does not appear at all.
  EXPECT_EQ(lignes, (std::vector<std::string>{
                        "Cadet|Finale à disputer", "Espoir|", "  1er|Jean E2|Beta", "  2e|Jean E1|Gamma",
                        "Junior -60|", "  1er|Jean G2|Gamma", "  2e|Jean B2|Beta", "Senior -70|",
                        "  1er|Jean A1|Alpha", "  2e|Jean B1|Beta", "  3e|Jean A2|Alpha", "  3e|Jean G1|Gamma",
                        "Vétéran|", "  1er|Jean V1|Beta", "  2e|Jean V2|Alpha"}));
  EXPECT_EQ(colonne("table_medailles", 1), (std::vector<std::string>{"Beta", "Alpha", "Gamma"}));
  // Counted from the podiums above, Beta has 2 golds and 2 silvers; Alpha and Gamma each have 1
  // gold, 1 silver and 1 bronze, so they share rank 2.
  EXPECT_EQ(colonne("table_medailles", 0), (std::vector<std::string>{"1", "2", "2"}));

  // Every control of the tab is reached with Tab.
  ASSERT_TRUE(test::attendre_active(f));
  arbre->setFocus();
  std::set<std::string> atteints;
  // No early stop here: the tree, where the focus starts, is recorded only when Tab comes round to
  // it again.
  for (int i = 0; i < 12; ++i) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
    atteints.insert(utf8(QApplication::focusWidget()->objectName()));
  }
  for (const char* nom : {"arbre_podiums", "table_medailles", "bouton_palmares_csv", "bouton_palmares_pdf"})
    EXPECT_TRUE(atteints.count(nom)) << nom;

  bouton("bouton_palmares_csv")->click();
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.appels()[0].titre, "Export CSV");
  const std::string ok = dialogues.appels()[0].texte;
  ASSERT_EQ(ok.rfind("Exports CSV du palmarès terminés.\nDossier: ", 0), 0u) << ok;
  const std::vector<fs::path> csv = fichiers_stats();
  ASSERT_EQ(csv.size(), 2u);
  for (const fs::path& p : csv) {
    EXPECT_NE(ok.find("\n- " + vers_utf8(p)), std::string::npos) << ok;
    EXPECT_TRUE(std::regex_match(vers_utf8(p), std::regex(R"(Open_ Lyon_2026_(podiums|medailles)_\d{8}_\d{6}\.csv)")));
  }

  dialogues.effacer();
  bouton("bouton_palmares_pdf")->click();
  ASSERT_EQ(dialogues.appels().size(), 1u);
  const test::Appel a = dialogues.appels()[0];
  EXPECT_EQ(a.titre, "Export PDF");
  ASSERT_EQ(a.texte.rfind("Export PDF du palmarès terminé.\nFichier: ", 0), 0u) << a.texte;
  const auto doc = test::lire_pdf(depuis_utf8(a.texte.substr(a.texte.find("Fichier: ") + 9)));
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->pages[0].contient("Palmarès - Open: Lyon/2026"));
  EXPECT_TRUE(doc->pages[0].contient("Jean A1"));

#if !defined(_WIN32)
  // Removes the successful exports so that the final check for an empty folder concerns only the
  // failed ones.
  for (const fs::path& p : fichiers_stats()) fs::remove(tmp / "Stats" / p);
  dialogues.effacer();
  {
    test::DisquePlein plein(200);
    // PDF first, then CSV: the expected messages below are matched by position.
    bouton("bouton_palmares_pdf")->click();
    bouton("bouton_palmares_csv")->click();
  }
  ASSERT_EQ(dialogues.appels().size(), 2u);
  for (const auto& [appel, debut] : {std::pair{dialogues.appels()[0], "Erreur export PDF du palmarès:\n"},
                                     std::pair{dialogues.appels()[1], "Erreur export CSV du palmarès:\n"}}) {
    EXPECT_EQ(appel.genre, Genre::Erreur);
    EXPECT_EQ(appel.texte.rfind(debut, 0), 0u) << appel.texte;
  }
  EXPECT_TRUE(fichiers_stats().empty());
#endif
}

TEST_F(FenetrePost, OuverteParLeMenuEtFermeeParQuitter) {
  MenuPrincipal menu;
  menu.show();
  menu.charger_env(db, "Open", "12/04/2026", "Lyon");
  menu.bouton("📈 STATISTIQUES POST-COMPÉTITION")->click();
  // The menu does not hand back the window it opens, so it is searched for among the visible
  // top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<FenetreStatsPostCompetition*>(w); s && s->isVisible()) f = s;
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // not modal
  bouton("bouton_quitter")->click();
  // Closing and destruction are separate steps: only after this call can the QPointer show that
  // the window is really gone.
  test::detruire_fermees();
  EXPECT_TRUE(f.isNull());
}

// Pictures of the window at the smallest screen, one per tab that draws. Only when
// KORVALIS_CAPTURES names a folder.
TEST_F(FenetrePost, Capture) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  // Twelve fighters give twelve distinct categories, more than the ten that "Top 10 + Autres"
  // shows singly, and seven clubs, since number 7 returns to "Club 0".
  for (int i = 0; i < 12; ++i)
    inscrire("N" + std::to_string(i), "Club " + std::to_string(i % 7), "Catégorie " + std::to_string(i % 12));
  const fs::path sortie = depuis_utf8(dossier);
  fs::create_directories(sortie);
  plateforme.zone = {0, 0, 1366, 720};
  ouvrir();
  f->showNormal();
  f->setGeometry(0, 0, 1366, 720);
  auto* onglets = enfant<QTabWidget>("onglets");
  auto* graphiques = enfant<QTabWidget>("onglets_graphiques");
  // Each picture is a main tab, a chart sub-tab and a file name; the sub-tab matters only for main
  // tab 6.
  const struct {
    int onglet;
    int graphique;
    const char* nom;
  } vues[] = {{0, 0, "resume"}, {5, 0, "combattants"}, {6, 0, "graphiques_categories"}, {6, 1, "graphiques_clubs"},
              {6, 2, "graphiques_methodes"}, {2, 0, "clubs"}, {9, 0, "palmares"}};
  for (const auto& v : vues) {
    onglets->setCurrentIndex(v.onglet);
    graphiques->setCurrentIndex(v.graphique);
    // Selects a fighter so that the picture shows filled details rather than the prompt.
    if (v.onglet == 5) enfant<QTreeWidget>("table_combattants")->setCurrentItem(
        enfant<QTreeWidget>("table_combattants")->topLevelItem(0));
    test::attendre(100);
    ASSERT_TRUE(f->grab().save(qstr(sortie / (std::string("stats_post_") + v.nom + ".png"))));
  }
  bouton("bouton_pdf")->click();
  bouton("bouton_palmares_pdf")->click();
  for (const fs::path& p : fichiers_stats()) {
    // Only the two PDF exports were run, so this marker is enough to tell them apart. The copies
    // get fixed names and overwrite those of an earlier run.
    const bool palmares = vers_utf8(p).find("_palmares_") != std::string::npos;
    fs::copy_file(tmp / "Stats" / p, sortie / (palmares ? "palmares.pdf" : "stats_post.pdf"),
                  fs::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace korvalis
