/*
 * Imports registration lists, workbooks or CSV files, through the two roads that lead to them: the
 * creation of a competition and the register of an existing one. importer_liste returns an outcome
 * holding the kind of result, the counts and any reason, and messages_import turns it into the
 * messages shown for that road. The tests therefore check the stored rows first and the exact
 * wording next. Only the register normalises the clubs and categories of a workbook. The fixture
 * points TMPDIR at a folder of its own and checks after each test that nothing is left there, so
 * leftovers of failed and cancelled imports are caught too.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "fighters/import_liste.h"
#include "formats/lecteur_xls.h"
#include "formats/limites_import.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "support/classeurs_test.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::CelluleTest;
using test::DateTest;
using test::DossierTemp;
using test::FeuilleTest;
using M = Message::Genre;
using G = IssueImportListe::Genre;

}  // namespace

// Must stay outside the unnamed namespace: GoogleTest finds PrintTo by argument-dependent lookup,
// which does not reach functions declared in there. Without it a failed comparison would not show
// the texts.
void PrintTo(const Message& m, std::ostream* os) { *os << '{' << m.titre << " | " << m.texte << '}'; }

namespace {

// Reads the rows in insertion order. The positions matter to the tests that change expected rows:
// 3 is the category and 5 the club.
std::vector<std::vector<std::string>> lignes_base(const fs::path& base) {
  auto db = ouvrir_base(base);
  SQLite::Statement q(db, "SELECT nom, prenom, date_naissance, categorie, licence, club FROM combattants ORDER BY rowid");
  std::vector<std::vector<std::string>> v;
  while (q.executeStep()) {
    std::vector<std::string> l;
    for (int i = 0; i < 6; ++i) l.push_back(q.getColumn(i).getString());
    v.push_back(l);
  }
  return v;
}

class ImportListe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(initialiser_structure_competition(base_, "Gala"));
    fs::create_directories(temporaires_);
    // The folder has to exist before the variable names it, since the import writes its temporary
    // CSV there.
    test::definir_env("TMPDIR", temporaires_.string());
  }
  void TearDown() override {
    // Whatever happened, the temporary CSV of a workbook is gone.
    EXPECT_TRUE(fs::is_empty(temporaires_));
    // The environment belongs to the whole process, so the former value is put back for the tests
    // that follow.
    test::definir_env("TMPDIR", ancien_tmpdir_);
  }

  // A registration workbook as clubs send it back: sheet "Inscription" after another one, a real
  // date cell, a licence in a number cell and one typed with ".0", names to clean.
  fs::path classeur_inscription(const std::string& nom = "inscription.xlsx") {
    FeuilleTest inscription{"Inscription", {}};
    const auto t = [](const char* s) { return CelluleTest(std::string(s)); };
    // Two of the three fighters can be imported, as the last one has no last name. The weight
    // column is not part of the list and must be ignored. The no-break space, the curly apostrophe
    // and the double blank are there to tell the two roads apart.
    inscription.lignes = {
        {t(" Nom"), t("PRENOM "), t("date_naissance"), t("categorie"), t("licence"), t("club"), t("Poids")},
        {t("dupont"), t(" jean-pierre "), DateTest{2001, 3, 15}, t("Senior\u00a0 -70 kg"), 123456.0,
         t("L\u2019Étoile  Lyon "), 70.5},
        {t("Martin"), t("Léa"), t("5/3/2001"), t("Junior -60 kg"), t("5555.0"), t("Club A")},
        {t(""), t("Sans nom"), t(""), t("x"), t("Z1"), t("Club A")},
    };
    const fs::path f = tmp_ / nom;
    // The instructions come first in the workbook, so reading simply the first sheet would find no
    // header.
    test::ecrire_xlsx(f, {test::feuille_textes("Consignes", {{"Remplir la feuille suivante"}}), inscription});
    return f;
  }

  DossierTemp tmp_;
  fs::path base_ = tmp_ / "Compétitions/Gala/Gala.db";
  fs::path temporaires_ = tmp_ / "temporaires";
  // Read while the fixture is being built, hence before SetUp changes the variable. getenv returns
  // a null pointer for an unset variable, which is kept as nullopt.
  std::optional<std::string> ancien_tmpdir_ =
      std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
};

// Creation cleans names, dates and the outer blanks but keeps the no-break space, the curly
// apostrophe and the double blank inside clubs and categories. The number 123456.0 and the text
// 5555.0 both lose their decimal part as licences.
TEST_F(ImportListe, CreationGardeLesDatesEtNeNormalisePas) {
  const auto issue = importer_liste(RouteImport::Creation, base_, classeur_inscription());
  EXPECT_EQ(issue.genre, G::Importe);
  EXPECT_EQ(issue.resultat, (ResultatImport{true, 2, 0}));
  EXPECT_EQ(lignes_base(base_), (std::vector<std::vector<std::string>>{
                                    {"DUPONT", "Jean-Pierre", "2001-03-15", "Senior\u00a0 -70 kg", "123456", "L\u2019Étoile  Lyon"},
                                    {"MARTIN", "Léa", "2001-03-05", "Junior -60 kg", "5555", "Club A"},
                                }));
  EXPECT_EQ(messages_import(RouteImport::Creation, issue),
            (std::vector<Message>{{M::Information, "Import terminé", "Combattants ajoutés : 2\nDoublons ignorés : 0"}}));
}

TEST_F(ImportListe, RegistreGardeLesDatesEtNormaliseClubsEtCategories) {
  const auto issue = importer_liste(RouteImport::Registre, base_, classeur_inscription());
  EXPECT_EQ(issue.resultat, (ResultatImport{true, 2, 0}));
  // Against the creation road, the blanks inside the category and the club shrink to one ordinary
  // space, and the curly apostrophe becomes a straight one.
  EXPECT_EQ(lignes_base(base_), (std::vector<std::vector<std::string>>{
                                    {"DUPONT", "Jean-Pierre", "2001-03-15", "Senior -70 kg", "123456", "L'Étoile Lyon"},
                                    {"MARTIN", "Léa", "2001-03-05", "Junior -60 kg", "5555", "Club A"},
                                }));
  // The same workbook again: both fighters are known by their licence.
  const auto encore = importer_liste(RouteImport::Registre, base_, classeur_inscription("encore.xlsx"));
  EXPECT_EQ(encore.resultat, (ResultatImport{true, 0, 2}));
  // The register writes "Ignorés" where creation writes "Doublons ignorés", so the wording has to
  // be checked for each road.
  EXPECT_EQ(messages_import(RouteImport::Registre, encore),
            (std::vector<Message>{{M::Information, "Import terminé", "Combattants ajoutés : 0\nIgnorés : 2"}}));
}

// The registration workbook as a club fills it (the club typed once in F2, the lines below
// repeating it by formula), saved by a tool that does not compute formulas: the clubs of the
// formula lines are those of F2 on both roads, the birth dates are kept, and a fighter left without
// a club is named in a warning.
TEST_F(ImportListe, FicheRemplieSansResultatsDeFormulesGardeClubsEtDates) {
  const auto t = [](const char* s) { return CelluleTest(std::string(s)); };
  // Builds the club formula of sheet row r with an empty stored result. For r = 3 it says: if A3
  // and B3 are filled, take F2, otherwise nothing. The import cannot rely on the stored result and
  // has to find the club from the formula.
  const auto formule = [](int r) {
    const std::string l = std::to_string(r);
    return CelluleTest(test::FormuleTexte{"=IF(AND($A" + l + "<>\"\",$B" + l + "<>\"\"),$F$2,\"\")", ""});
  };
  FeuilleTest inscription{"Inscription", {}};
  // Row 3 must get Team X through its formula. Petit, in row 4, has no club cell at all and ends
  // up in the warning. Row 5 holds a formula but no names, so it must give neither a fighter nor a
  // warning.
  inscription.lignes = {
      {t("nom"), t("prenom"), t("date_naissance"), t("categorie"), t("licence"), t("club")},
      {t("Dupont"), t("Jean"), DateTest{2001, 3, 15}, t("Senior -70 kg"), t("L1"), t("Team X")},
      {t("Martin"), t("Léa"), DateTest{2002, 6, 1}, t("Junior -60 kg"), t("L2"), formule(3)},
      {t("Petit"), t("Max"), t("04/07/2003"), t("Junior -60 kg"), t("L3")},
      {t(""), t(""), t(""), t(""), t(""), formule(5)},
  };
  for (const auto route : {RouteImport::Creation, RouteImport::Registre}) {
    SCOPED_TRACE(route == RouteImport::Creation ? "création" : "registre");
    // Each road starts from its own competition; in a shared one the second pass would find three
    // known licences and import nobody.
    DossierTemp tmp;
    const fs::path base = tmp / "Gala.db";
    ASSERT_TRUE(initialiser_structure_competition(base, "Gala"));
    const fs::path fichier = tmp / "fiche.xlsx";
    test::ecrire_xlsx(fichier, {inscription});
    const auto issue = importer_liste(route, base, fichier);
    EXPECT_EQ(issue.resultat, (ResultatImport{true, 3, 0}));
    EXPECT_EQ(lignes_base(base), (std::vector<std::vector<std::string>>{
                                     {"DUPONT", "Jean", "2001-03-15", "Senior -70 kg", "L1", "Team X"},
                                     {"MARTIN", "Léa", "2002-06-01", "Junior -60 kg", "L2", "Team X"},
                                     {"PETIT", "Max", "2003-07-04", "Junior -60 kg", "L3", ""},
                                 }));
    const auto messages = messages_import(route, issue);
    // Stops here if the warning is absent, because the next check reads the second message.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], (Message{M::Avertissement, "Combattants sans club",
                                    "1 combattant(s) importé(s) sans club :\nPETIT Max\n\n"
                                    "Renseignez leur club dans leur fiche."}));
  }
}

// Builds the outcome by hand, without any file. Ten names are listed and the rest is counted: with
// twelve, the line says that 2 others remain.
TEST(MessagesImport, SansClubAuDelaDeDixNoms) {
  IssueImportListe issue;
  issue.resultat = {true, 12, 0};
  for (int i = 1; i <= 12; ++i) issue.sans_club.push_back("NOM" + std::to_string(i) + " Jo");
  const auto messages = messages_import(RouteImport::Registre, issue);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].texte, "12 combattant(s) importé(s) sans club :\nNOM1 Jo\nNOM2 Jo\nNOM3 Jo\nNOM4 Jo\nNOM5 Jo\n"
                               "NOM6 Jo\nNOM7 Jo\nNOM8 Jo\nNOM9 Jo\nNOM10 Jo\n… et 2 autre(s)\n\n"
                               "Renseignez leur club dans leur fiche.");
}

// Reads a real .xls from the test files. The second import goes through the other road into the
// same competition, where both fighters are already known, hence 0 added and 2 ignored.
TEST_F(ImportListe, ClasseurXlsDuFichierDeTest) {
  const fs::path xls = test::fixtures("formats") / "inscription.xls";
  EXPECT_EQ(importer_liste(RouteImport::Registre, base_, xls).resultat, (ResultatImport{true, 2, 0}));
  EXPECT_EQ(lignes_base(base_), (std::vector<std::vector<std::string>>{
                                    {"DUPONT", "Jean-Pierre", "2001-03-15", "Senior -70 kg", "123456", "Étoile d'Or Lyon"},
                                    {"MARTIN", "Léa", "2001-03-05", "Junior -60 kg", "AB12", "Club A"},
                                }));
  EXPECT_EQ(importer_liste(RouteImport::Creation, base_, xls).resultat, (ResultatImport{true, 0, 2}));
}

// The reader program dies on this workbook; the import reports it and goes on living.
TEST_F(ImportListe, ClasseurXlsEndommageSurLesDeuxRoutes) {
  const fs::path xls = tmp_ / "endommage.xls";
  test::ecrire_fichier(xls, test::classeur_xls_endommage());
  // Both roads must give the same fixed explanation, since a reader that died has no message of
  // its own to pass on.
  for (const auto route : {RouteImport::Creation, RouteImport::Registre}) {
    const auto issue = importer_liste(route, base_, xls);
    EXPECT_EQ(issue.genre, G::ClasseurIllisible);
    EXPECT_EQ(issue.detail, MESSAGE_XLS_ILLISIBLE);
  }
  EXPECT_TRUE(lignes_base(base_).empty());
}

TEST_F(ImportListe, LecteurXlsAbsentCommeUneDependanceManquante) {
  // Puts the reader back when the test ends, even through an early exit. The path is a setting
  // shared by the process, and the later .xls tests would fail without it.
  struct RetourAuLecteur {
    ~RetourAuLecteur() { definir_programme_lecteur_xls(test::lecteur_xls_de_test()); }
  } retour;
  // Nothing was put at this path in the temporary folder, which stands for a reader that is not
  // installed.
  definir_programme_lecteur_xls(tmp_ / "korvalis_lecteur_xls");
  const fs::path xls = tmp_ / "liste.xls";
  // The workbook itself is a good one, so the outcome can only come from the absent reader.
  fs::copy_file(test::fixtures("formats") / "inscription.xls", xls);
  EXPECT_EQ(importer_liste(RouteImport::Registre, base_, xls).genre, G::DependanceManquante);
}

TEST_F(ImportListe, CsvDirectSansNormalisation) {
  // The capitals in the extension check that .CSV is accepted like .csv.
  const fs::path csv = tmp_ / "Liste.CSV";
  test::ecrire_fichier(csv, "nom;prenom;club;categorie\nDupont;Jean;Team\u00a0X ;Senior  -70 kg\n");
  // Both roads write to the same competition. The fighter has neither licence nor birth date, so
  // the second pass adds him again as a homonym, and the two equal rows show that the register
  // does not normalise a CSV either.
  for (const auto route : {RouteImport::Creation, RouteImport::Registre}) {
    const auto issue = importer_liste(route, base_, csv);
    EXPECT_TRUE(issue.reussi());
  }
  EXPECT_EQ(lignes_base(base_), (std::vector<std::vector<std::string>>{
                                    {"DUPONT", "Jean", "", "Senior  -70 kg", "", "Team\u00a0X"},
                                    {"DUPONT", "Jean", "", "Senior  -70 kg", "", "Team\u00a0X"},  // homonym
                                }));
}

// A sheet whose header is not on the first row (a title left out, blank rows above it) is read
// from its first non-empty row, and a header written twice takes its first column on both roads.
TEST_F(ImportListe, EnteteApresDesLignesVidesEtColonneRepetee) {
  const auto t = [](const char* s) { return CelluleTest(std::string(s)); };
  FeuilleTest inscription{"Inscription", {}};
  // The repeated headers differ by case or blanks, so they are the same column only once cleaned.
  // Taking the last one instead would store X9, Lyon and Paul in place of L1, Dojo Lyon and Jean.
  inscription.lignes = {
      {},
      {t(""), t("")},
      {t("nom"), t("prenom"), t("categorie"), t("licence"), t("club"), t("Licence "), t(" CLUB"), t("prenom")},
      {t("Dupont"), t("Jean"), t("Senior"), t("L1"), t("Dojo Lyon"), t("X9"), t("Lyon"), t("Paul")},
      {t("Martin"), t("Léa"), t("Junior"), t("L2"), t("Club A"), t("X8"), t("Paris"), t("Zoé")},
  };
  // Numbers the files of each pass, so the second road gets a new database and a new workbook.
  int k = 0;
  for (const auto route : {RouteImport::Creation, RouteImport::Registre}) {
    const fs::path base = tmp_ / ("route" + std::to_string(k) + ".db");
    ASSERT_TRUE(initialiser_structure_competition(base, "Gala"));
    const fs::path f = tmp_ / ("decale" + std::to_string(k++) + ".xlsx");
    test::ecrire_xlsx(f, {inscription});
    const auto issue = importer_liste(route, base, f);
    // On failure, prints the headers that were found, which shows at once whether the wrong row
    // was taken for the header.
    EXPECT_EQ(issue.genre, G::Importe) << liste_entre_crochets(issue.colonnes_trouvees);
    EXPECT_EQ(issue.resultat, (ResultatImport{true, 2, 0}));
    EXPECT_EQ(lignes_base(base), (std::vector<std::vector<std::string>>{
                                     {"DUPONT", "Jean", "", "Senior", "L1", "Dojo Lyon"},
                                     {"MARTIN", "Léa", "", "Junior", "L2", "Club A"},
                                 }));
  }
}

TEST_F(ImportListe, ColonneClubManquante) {
  // Catégorie with its accent does not count as categorie, so two columns are missing and not just
  // the club. The headers found are listed in small letters and without the empty one, and
  // l'équipe gets double quotes because it contains an apostrophe.
  const fs::path f = tmp_ / "sans_club.xlsx";
  test::ecrire_xlsx(f, {test::feuille_textes("Inscription", {{"Nom", "prenom", "", "Catégorie", "licence", "l'équipe"},
                                                             {"Dupont", "Jean", "", "Senior", "L1", "X"}})});
  const auto issue = importer_liste(RouteImport::Creation, base_, f);
  EXPECT_EQ(issue.genre, G::ColonnesManquantes);
  const std::string texte =
      "Colonnes manquantes dans l'Excel : ['categorie', 'club']\n"
      "Colonnes trouvées : ['nom', 'prenom', 'catégorie', 'licence', \"l'équipe\"]";
  // On the creation road a second message follows the error: the competition does exist, and the
  // user has to know that only the import failed.
  EXPECT_EQ(messages_import(RouteImport::Creation, issue),
            (std::vector<Message>{
                {M::Erreur, "Erreur", texte},
                {M::Avertissement, "Import combattants",
                 "La compétition a été créée, mais l'import a échoué (ou a importé 0 combattant)."}}));
  EXPECT_EQ(messages_import(RouteImport::Registre, importer_liste(RouteImport::Registre, base_, f)),
            (std::vector<Message>{{M::Erreur, "Erreur", texte}}));
  EXPECT_TRUE(lignes_base(base_).empty());
}

TEST_F(ImportListe, AucuneLigneValide) {
  const fs::path f = tmp_ / "vide.xlsx";
  // One row lacks the last name, the other has only blanks as first name; blanks must count as
  // empty.
  test::ecrire_xlsx(f, {test::feuille_textes("Inscription", {{"nom", "prenom", "categorie", "licence", "club"},
                                                             {"", "Jean", "Senior", "L1", "X"},
                                                             {"Dupont", "  ", "Senior", "L2", "X"}})});
  const auto creation = importer_liste(RouteImport::Creation, base_, f);
  EXPECT_EQ(creation.genre, G::AucuneLigneValide);
  // Only the first message is compared, as creation adds its closing warning after it. The wording
  // differs slightly from the register's below.
  EXPECT_EQ(messages_import(RouteImport::Creation, creation).front(),
            (Message{M::Avertissement, "Import Excel", "Aucune ligne valide trouvée (nom/prénom vides)."}));
  EXPECT_EQ(messages_import(RouteImport::Registre, importer_liste(RouteImport::Registre, base_, f)),
            (std::vector<Message>{
                {M::Avertissement, "Import Excel", "Aucune ligne valide trouvée (nom+prenom vides)."}}));
}

// A CSV of which no row is read writes nobody: both windows report a failure, not "Import terminé".
TEST_F(ImportListe, CsvSansAucuneLigneLueEstUnEchec) {
  // The accented headers make each row nameless, and the second list has no rows at all. The CSV
  // import itself calls both a success with zero fighters, and importer_liste is the level that
  // turns that into a failure.
  const struct {
    const char* nom;
    const char* contenu;
  } cas[] = {
      {"en-tetes accentues", "Nom;Prénom;Catégorie;Licence;Club\nDupont;Jean;Senior;L1;X\n"},
      {"en-tete seul", "nom;prenom;categorie;licence;club\n"},
  };
  for (const auto& c : cas) {
    // The same file name serves both cases. Nothing is stored by the first, so the second starts
    // from the same empty competition.
    const fs::path csv = tmp_ / "liste.csv";
    test::ecrire_fichier(csv, c.contenu);
    const auto creation = importer_liste(RouteImport::Creation, base_, csv);
    EXPECT_FALSE(creation.reussi()) << c.nom;
    EXPECT_EQ(messages_import(RouteImport::Creation, creation),
              (std::vector<Message>{{M::Avertissement, "Import combattants",
                                           "La compétition a été créée, mais l'import a échoué (ou a importé 0 "
                                           "combattant).\nAucune ligne valide trouvée (nom/prénom vides)."}}))
        << c.nom;
    EXPECT_EQ(messages_import(RouteImport::Registre, importer_liste(RouteImport::Registre, base_, csv)),
              (std::vector<Message>{
                  {M::Erreur, "Erreur", "L'import a échoué.\nAucune ligne valide trouvée (nom/prénom vides)."}}))
        << c.nom;
  }
  EXPECT_TRUE(lignes_base(base_).empty());
}

TEST_F(ImportListe, FormatNonSupporteEtClasseurIllisible) {
  // The content does not matter: the extension decides which reader is used, and this one has
  // none.
  test::ecrire_fichier(tmp_ / "liste.numbers", "x");
  const auto format = importer_liste(RouteImport::Creation, base_, tmp_ / "liste.numbers");
  EXPECT_EQ(format.genre, G::FormatNonSupporte);
  EXPECT_EQ(messages_import(RouteImport::Creation, format).front(),
            (Message{M::Avertissement, "Format non supporté", "Choisissez un fichier .csv, .xlsx, .xls ou .ods"}));
  EXPECT_EQ(messages_import(RouteImport::Registre, importer_liste(RouteImport::Registre, base_, tmp_ / "liste.numbers")),
            (std::vector<Message>{{M::Erreur, "Format non supporté", "Formats acceptés : .csv, .xlsx, .xls, .ods"}}));

  for (const char* nom : {"liste.xlsx", "liste.ods"}) {
    // Plain CSV text under a workbook's extension. It is not read as CSV after all, but reported
    // as an unreadable workbook.
    test::ecrire_fichier(tmp_ / nom, "nom;prenom\nDupont;Jean\n");
    const auto illisible = importer_liste(RouteImport::Creation, base_, tmp_ / nom);
    EXPECT_EQ(illisible.genre, G::ClasseurIllisible) << nom;
    EXPECT_FALSE(illisible.detail.empty()) << nom;
    EXPECT_EQ(messages_import(RouteImport::Creation, illisible).size(), 1u) << nom;  // only the closing warning
    // The detail depends on the reader and is taken from the outcome rather than written out; the
    // test only fixes the text around it.
    EXPECT_EQ(messages_import(RouteImport::Registre, importer_liste(RouteImport::Registre, base_, tmp_ / nom)),
              (std::vector<Message>{{M::Erreur, "Erreur", "L'import a échoué.\nClasseur illisible : " + illisible.detail}}))
        << nom;
  }
  EXPECT_TRUE(lignes_base(base_).empty());
}

// The example list saved by LibreOffice as .ods (birth dates as date cells) imports on both roads
// exactly as its CSV does, but that the register normalises the clubs and categories of a workbook
// (the list has clubs with doubled and surrounding blanks).
TEST_F(ImportListe, ListeExempleEnOdsCommeSonCsv) {
  // The folder name has accents and goes through depuis_utf8 to become a path from its UTF-8 text.
  const fs::path csv = fs::path(KORVALIS_TEST_RESOURCES) / depuis_utf8("Import des athlètes CSV-Excel") /
                       "import_200_athletes_exemple_MMA.csv";
  for (const auto route : {RouteImport::Creation, RouteImport::Registre}) {
    SCOPED_TRACE(route == RouteImport::Creation ? "création" : "registre");
    DossierTemp tmp;
    // Two databases, so that the rows of the .ods can be compared with those of the CSV without
    // either import seeing the other's fighters as duplicates.
    const fs::path depuis_csv = tmp / "csv.db";
    const fs::path depuis_ods = tmp / "ods.db";
    ASSERT_TRUE(initialiser_structure_competition(depuis_csv, "Gala"));
    ASSERT_TRUE(initialiser_structure_competition(depuis_ods, "Gala"));
    // The 193 added and the 7 ignored make up the 200 lines of the list.
    EXPECT_EQ(importer_liste(route, depuis_csv, csv).resultat, (ResultatImport{true, 193, 7}));
    const auto lue = importer_liste(route, depuis_ods, test::fixtures("formats") / "liste_exemple.ods");
    EXPECT_EQ(lue.genre, G::Importe);
    EXPECT_EQ(lue.resultat, (ResultatImport{true, 193, 7}));
    const auto lignes = lignes_base(depuis_ods);
    auto attendu = lignes_base(depuis_csv);
    // The expected rows come from the CSV, which is never normalised, so on this road the category
    // and the club are normalised here before comparing.
    if (route == RouteImport::Registre) {
      for (auto& l : attendu) {
        l[3] = normalize_club(l[3]);
        l[5] = normalize_club(l[5]);
      }
    }
    EXPECT_EQ(lignes, attendu);
    ASSERT_FALSE(lignes.empty());
    // A fixed first row guards against both imports being wrong in the same way, for instance with
    // the day and the month exchanged.
    EXPECT_EQ(lignes.front(), (std::vector<std::string>{"MOREL", "Théo", "1990-01-23", "Senior H -120 kg", "FR887856",
                                                        "Fight Academy Marseille"}));
  }
}

// The registration workbook as LibreOffice saves it, still empty: its sheet is read (a million
// repeated empty rows and all) and the import says no line has both names.
TEST_F(ImportListe, FicheInscriptionVideEnOds) {
  const fs::path ods = test::fixtures("formats") / "fiche_inscription.ods";
  // Formatted but empty rows are not fighters: the outcome has to be the same as for a list whose
  // names are blank.
  EXPECT_EQ(messages_import(RouteImport::Registre, importer_liste(RouteImport::Registre, base_, ods)),
            (std::vector<Message>{
                {M::Avertissement, "Import Excel", "Aucune ligne valide trouvée (nom+prenom vides)."}}));
  EXPECT_EQ(importer_liste(RouteImport::Creation, base_, ods).genre, G::AucuneLigneValide);
}

TEST_F(ImportListe, ErreurDeBaseAucunEssaiNEcrit) {
  {
    auto db = ouvrir_base(base_);
    // Dupont comes before Martin in the workbook, so he is already inserted when the trigger
    // refuses the second row. The empty table at the end shows that he was taken back as well.
    db.exec("CREATE TRIGGER refus BEFORE INSERT ON combattants WHEN NEW.nom = 'MARTIN' "
            "BEGIN SELECT RAISE(ABORT, 'refus'); END");
  }
  const auto issue = importer_liste(RouteImport::Registre, base_, classeur_inscription());
  EXPECT_EQ(issue.resultat, (ResultatImport{false, 0, 0}));
  // The text raised by the trigger reaches the user in parentheses, after the general sentence
  // about the database.
  EXPECT_EQ(messages_import(RouteImport::Registre, issue),
            (std::vector<Message>{{M::Erreur, "Erreur", "L'import a échoué.\nErreur de la base de données. (refus)"}}));
  EXPECT_TRUE(lignes_base(base_).empty());
  const auto creation = importer_liste(RouteImport::Creation, base_, classeur_inscription("c.xlsx"));
  // The last message is the closing warning of the creation road, whatever the reason of the
  // failure.
  EXPECT_EQ(messages_import(RouteImport::Creation, creation).back().titre, "Import combattants");
  EXPECT_TRUE(lignes_base(base_).empty());
}

TEST_F(ImportListe, MessageDependanceManquante) {
  // The outcome is made by hand, so the message can be checked without removing the reader
  // program.
  IssueImportListe issue;
  issue.genre = G::DependanceManquante;
  for (const auto route : {RouteImport::Creation, RouteImport::Registre}) {
    const auto m = messages_import(route, issue);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.front().genre, M::Erreur);
    EXPECT_EQ(m.front().titre, "Dépendance manquante");
    EXPECT_NE(m.front().texte.find("FreeXL"), std::string::npos);
    // Creation adds its closing warning to the error, while the register shows the error alone.
    EXPECT_EQ(m.size(), route == RouteImport::Creation ? 2u : 1u);
  }
}

// The names are all different, so only the licences repeat. They are i modulo 90 000, so the rows
// from 90 000 to 99 999 take up the licences 0 to 9 999 again: 90 000 fighters added, 10 000
// ignored.
TEST_F(ImportListe, FeuilleDeCentMilleLignes) {
  FeuilleTest f{"Inscription", {}};
  f.lignes.push_back({std::string("nom"), std::string("prenom"), std::string("categorie"), std::string("licence"),
                      std::string("club")});
  for (int i = 0; i < 100'000; ++i) {
    // The licence is written as a number cell, which has to become the same text each time for the
    // repeats to be recognised.
    f.lignes.push_back({"Nom" + std::to_string(i), std::string("Prénom"), std::string("Senior"),
                        static_cast<double>(i % 90'000), std::string("Club")});
  }
  const fs::path chemin = tmp_ / "grand.xlsx";
  test::ecrire_xlsx(chemin, {f}, true);
  const auto issue = importer_liste(RouteImport::Creation, base_, chemin);
  EXPECT_EQ(issue.resultat, (ResultatImport{true, 90'000, 10'000}));
}

TEST_F(ImportListe, ClasseurTropVolumineuxRefuseSurLesDeuxRoutes) {
  // A registration sheet whose first row is followed by millions of empty cells: a few kilobytes
  // zipped.
  const test::PartiesZip paquet = {
      {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="Inscription" r:id="a"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="a" Type="x/worksheet" Target="f.xml"/></Relationships>)"},
  };
  // Ends with an open second row, which the repeated empty cells then fill. The header is complete
  // and valid, so the refusal cannot come from missing columns.
  const std::string entete =
      R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>nom</t></is></c><c t="inlineStr"><is><t>prenom</t></is></c>)"
      R"(<c t="inlineStr"><is><t>categorie</t></is></c><c t="inlineStr"><is><t>licence</t></is></c>)"
      R"(<c t="inlineStr"><is><t>club</t></is></c></row><row>)";
  const fs::path f = tmp_ / "bombe.xlsx";
  // The sheet is the header, then an empty cell repeated up to the limit, then the closing tags.
  // The five header cells come on top of that and take the total past what an import accepts.
  test::ecrire_fichier(f, test::zip_en_memoire(paquet, {{"xl/f.xml", entete, "<c/>", CELLULES_MAX_IMPORT, "</row></sheetData></worksheet>"}}));
  const std::string raison = "Classeur trop volumineux pour être importé.";
  // Creation shows a single message with the reason on a second line, not a separate error before
  // the closing warning.
  EXPECT_EQ(messages_import(RouteImport::Creation, importer_liste(RouteImport::Creation, base_, f)),
            (std::vector<Message>{{M::Avertissement, "Import combattants",
                                         "La compétition a été créée, mais l'import a échoué (ou a importé 0 combattant).\n" +
                                             raison}}));
  EXPECT_EQ(messages_import(RouteImport::Registre, importer_liste(RouteImport::Registre, base_, f)),
            (std::vector<Message>{{M::Erreur, "Erreur", "L'import a échoué.\n" + raison}}));
  EXPECT_TRUE(lignes_base(base_).empty());
}

// A line break inside a club must not split one fighter into two rows.
TEST_F(ImportListe, SautDeLigneDansUnClubDuClasseur) {
  const fs::path f = tmp_ / "club.xlsx";
  test::ecrire_xlsx(f, {test::feuille_textes("Inscription", {{"nom", "prenom", "categorie", "licence", "club"},
                                                             {"Dupont", "Jean", "Senior", "L1", "Team\nX"}})});
  // The workbook goes through a temporary CSV, where a bare line break would end the row. One
  // fighter added, with the break still in the club, shows that it survived the passage.
  EXPECT_EQ(importer_liste(RouteImport::Creation, base_, f).resultat, (ResultatImport{true, 1, 0}));
  EXPECT_EQ(lignes_base(base_), (std::vector<std::vector<std::string>>{{"DUPONT", "Jean", "", "Senior", "L1", "Team\nX"}}));
}

TEST_F(ImportListe, AnnulationDuClasseurNEcritRien) {
  OptionsImport options;
  // Refuses to go on at the first call, so the import is cancelled at the earliest point where it
  // can be.
  options.suivi = [](std::size_t) { return false; };
  for (const auto route : {RouteImport::Creation, RouteImport::Registre}) {
    // The check of the temporary folder after the test also covers this path: a cancelled workbook
    // must not leave its CSV behind.
    const auto issue = importer_liste(route, base_, classeur_inscription(), options);
    EXPECT_TRUE(issue.annule);
    EXPECT_FALSE(issue.reussi());
  }
  EXPECT_TRUE(lignes_base(base_).empty());
}

// Sets the outcomes by hand to fix the wording. A cancellation is the user's own choice, so the
// register shows it as information and not as an error, while creation still warns that the
// competition exists without its fighters.
TEST(MessagesImport, RaisonEtAnnulation) {
  IssueImportListe echec;
  echec.resultat = {false, 0, 0};
  echec.raison = "Disque plein. (database or disk is full)";
  IssueImportListe annule;
  annule.resultat = {false, 0, 0};
  annule.annule = true;
  const std::string creation = "La compétition a été créée, mais l'import a échoué (ou a importé 0 combattant).";
  const std::string texte_annule = "Import annulé : aucun combattant n'a été enregistré.";
  EXPECT_EQ(messages_import(RouteImport::Registre, echec),
            (std::vector<Message>{{M::Erreur, "Erreur", "L'import a échoué.\nDisque plein. (database or disk is full)"}}));
  EXPECT_EQ(messages_import(RouteImport::Creation, echec),
            (std::vector<Message>{{M::Avertissement, "Import combattants", creation + "\n" + echec.raison}}));
  EXPECT_EQ(messages_import(RouteImport::Registre, annule),
            (std::vector<Message>{{M::Information, "Import combattants", texte_annule}}));
  EXPECT_EQ(messages_import(RouteImport::Creation, annule),
            (std::vector<Message>{{M::Avertissement, "Import combattants", creation + "\n" + texte_annule}}));
}

TEST(ListeEntreCrochets, CommeUneListePython) {
  EXPECT_EQ(liste_entre_crochets({}), "[]");
  EXPECT_EQ(liste_entre_crochets({"licence", "club"}), "['licence', 'club']");
  // Follows Python's quoting: double quotes if the text has an apostrophe and no double quote,
  // otherwise single quotes with the apostrophe escaped. Backslashes are doubled and a line break
  // is written as \n, so the list stays on one line.
  EXPECT_EQ(liste_entre_crochets({"l'a", "b\"'c", "d\\e", "f\ng"}), "[\"l'a\", 'b\"\\'c', 'd\\\\e', 'f\\ng']");
  EXPECT_EQ(sans_point_zero("123456.0"), "123456");
  // Only one ending is removed, and only at the very end of the text: 12.0.0 keeps its first .0,
  // and 12.05 is left alone.
  EXPECT_EQ(sans_point_zero("12.0.0"), "12.0");
  EXPECT_EQ(sans_point_zero(".0"), "");
  EXPECT_EQ(sans_point_zero("12.05"), "12.05");
}

}  // namespace
}  // namespace korvalis
