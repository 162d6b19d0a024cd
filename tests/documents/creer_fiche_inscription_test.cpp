/*
 * Runs the registration workbook writer for real and checks what lands on disk. The fixture gives
 * each test a temporary folder with its own configuration database, so the expected labels depend
 * only on the rows inserted there. A test then creates a competition database if it needs one,
 * calls creer_fiche, and reads the saved workbook back either as XML through ClasseurLu or as
 * plain cell text through lire_feuille. The last test closes the loop: it fills the workbook as a
 * club would and passes it to the import, so the sheet's columns and formulas must stay readable
 * by that route.
 */
#include "documents/creer_fiche_inscription.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/utils_paths.h"
#include "documents/classeur_lu.h"
#include "fighters/import_liste.h"
#include "formats/lecture_tableur.h"
#include "platform/dossiers_application.h"
#include "store/config_globale.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "support/classeurs_test.h"
#include "support/disque_plein.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::ClasseurLu;
using test::DossierTemp;

// These must equal the ids SetUp inserts into disciplines. The value 3 also appears in the refusal
// message that one test expects word for word.
constexpr long long MMA = 1, K1 = 2, VIDE = 3;

// A configuration of our own: MMA with two categories, K1 with one, a discipline without any.
class Fiche : public ::testing::Test {
 protected:
  void SetUp() override {
    creer_dossier(tmp.app_data());
    ASSERT_TRUE(initialiser_db_globale(tmp.app_data() / NOM_CONFIG_DB));
    // The database was created under tmp.app_data() but is reopened through get_config_db_path(),
    // so the fixture relies on both naming the same file.
    auto db = ouvrir_base_existante(get_config_db_path());
    // Clears whatever the initialisation stored, so that ids 1 to 3 are free and no other label
    // can enter the expected lists. categories_maitres refers to disciplines by discipline_id and
    // is emptied before it.
    db.exec("DELETE FROM categories_maitres; DELETE FROM disciplines_methodes; DELETE FROM disciplines;");
    db.exec("INSERT INTO disciplines (id, code, nom) VALUES (1, 'MMA', 'MMA'), (2, 'K1', 'K1'), (3, 'VIDE', 'Vide')");
    // Senior is inserted before Junior on purpose for the tests: the lists expected later start
    // with Junior, so they cannot pass on insertion order alone.
    db.exec("INSERT INTO categories_maitres (discipline_id, libelle) VALUES "
            "(1, 'Senior -70kg'), (1, 'Junior -60kg'), (2, 'K1 -60kg')");
  }

  // The file is named after nom, and the workbook name expected later repeats it. Passing nullopt
  // leaves the competition without a discipline, a case of its own for the choice of labels.
  fs::path competition(const std::string& nom, std::optional<long long> discipline) {
    const fs::path base = tmp / ("c/" + nom + ".db");
    // EXPECT rather than ASSERT, because a GoogleTest ASSERT returns without a value and this
    // function has to return a path.
    EXPECT_TRUE(initialiser_structure_competition(base, nom));
    if (discipline) EXPECT_TRUE(definir_discipline_competition(base, *discipline));
    return base;
  }

  fs::path dossier_fiches() const { return tmp.app_data() / "Modele fiche inscription"; }

  DossierTemp tmp;
};

// A run of forbidden characters gives one underscore, so the four characters between a and b
// become "a_b", while the separate slashes of "A/B\C" give one each. Tabs and newlines count as
// spaces, and a run of spaces shrinks to one. The ends are trimmed after that, which is why a bare
// "Fiche inscription - " loses its last space.
TEST(NomFichierFiche, NettoyageDuNom) {
  const std::pair<const char*, const char*> cas[] = {
      {"  Open de Lyon  ", "Open de Lyon"},
      {"A/B\\C", "A_B_C"},
      {"Coupe: 2026 ?*", "Coupe_ 2026 _"},
      {"a<>|\"b", "a_b"},
      {"deux   mots\tet\nlignes", "deux mots et lignes"},
      {"Fiche inscription - ", "Fiche inscription -"},
      {"Évian ✓", "Évian ✓"},
  };
  for (const auto& [brut, attendu] : cas) EXPECT_EQ(_sanitize_filename(brut), attendu) << brut;
}

// Outer spaces are tolerated but a name made only of spaces is not. The accented letters accepted
// are not open-ended: É, Œ, Ç and à pass where Ñ is refused. A tab inside the name is refused
// although a space is allowed.
TEST(NomFichierFiche, NomsDeClub) {
  for (const char* bon : {"Club", "  Team Lyon  ", "Saint-Étienne MMA", "L'Œuvre 93", "Çà et là"}) {
    EXPECT_TRUE(nom_club_valide(bon)) << bon;
  }
  for (const char* mauvais : {"", "   ", "Club_1", "A/B", "Club!", "Ñandú", "Club\tA"}) {
    EXPECT_FALSE(nom_club_valide(mauvais)) << mauvais;
  }
}

TEST_F(Fiche, ClasseurDUneCompetition) {
  CreerFicheInscription createur(tmp.app_data());
  const auto fiche = createur.creer_fiche("Club", competition("Open de Lyon", MMA));
  ASSERT_TRUE(fiche.reussie()) << fiche.message;
  EXPECT_EQ(fiche.chemin_fichier, dossier_fiches() / "Fiche inscription - Open de Lyon.xlsx");
  ClasseurLu c(fiche.chemin_fichier);

  // Sheets: "Inscription" first and active, "Categories" hidden, holding the discipline's labels in order.
  std::vector<std::pair<std::string, std::string>> feuilles;
  // A visible sheet carries no state attribute, and pugixml reads a missing attribute as an empty
  // string, hence the "" expected for Inscription.
  for (auto s : c.partie("xl/workbook.xml").child("workbook").child("sheets").children("sheet")) {
    feuilles.emplace_back(s.attribute("name").value(), s.attribute("state").value());
  }
  EXPECT_EQ(feuilles, (std::vector<std::pair<std::string, std::string>>{{"Inscription", ""}, {"Categories", "hidden"}}));
  // The index counts from zero and the default of 0 covers a missing attribute, so both spellings
  // of "first sheet active" pass.
  EXPECT_EQ(c.partie("xl/workbook.xml").child("workbook").child("bookViews").child("workbookView")
                .attribute("activeTab").as_int(0), 0);
  // The K1 label must be absent: the competition's own discipline filters the list.
  EXPECT_EQ(lire_feuille(fiche.chemin_fichier, "Categories"),
            (Feuille{{"Junior -60kg"}, {"Senior -70kg"}}));

  // The drop-down of D2:D31 takes its list from the hidden sheet.
  const auto validation = c.feuille(1).child("dataValidations").child("dataValidation");
  EXPECT_STREQ(validation.attribute("type").value(), "list");
  EXPECT_STREQ(validation.attribute("sqref").value(), "D2:D31");
  // The range must end at the last label: two MMA categories give rows 1 to 2. A longer range
  // would offer blank choices, a shorter one would drop a category.
  EXPECT_STREQ(validation.child_value("formula1"), "Categories!$A$1:$A$2");
  EXPECT_FALSE(validation.attribute("allowBlank").as_bool());
  EXPECT_FALSE(validation.attribute("showDropDown").as_bool()) << "this attribute hides the drop-down";
  EXPECT_TRUE(validation.attribute("showErrorMessage").as_bool());
  EXPECT_TRUE(validation.attribute("showInputMessage").as_bool());
  EXPECT_STREQ(validation.attribute("errorTitle").value(), "Categorie invalide");
  EXPECT_STREQ(validation.attribute("error").value(), "Veuillez selectionner une categorie valide");
  EXPECT_STREQ(validation.attribute("promptTitle").value(), "Categorie");
  EXPECT_STREQ(validation.attribute("prompt").value(), "Selectionnez une categorie dans la liste");

  // Frozen header row, protection without password.
  const auto volet = c.feuille(1).child("sheetViews").child("sheetView").child("pane");
  EXPECT_STREQ(volet.attribute("state").value(), "frozen");
  EXPECT_STREQ(volet.attribute("topLeftCell").value(), "A2");
  EXPECT_EQ(volet.attribute("ySplit").as_int(), 1);
  const auto protection = c.feuille(1).child("sheetProtection");
  ASSERT_TRUE(protection);
  EXPECT_TRUE(protection.attribute("sheet").as_bool());
  // This tests that the attribute is absent, not that its value is empty.
  EXPECT_FALSE(protection.attribute("password"));
  // Printed one page wide, as many pages down as needed.
  EXPECT_TRUE(c.feuille(1).child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool());
  const auto mise_en_page = c.feuille(1).child("pageSetup");
  EXPECT_EQ(mise_en_page.attribute("fitToWidth").as_int(1), 1);
  // Zero means as many pages as needed. The default of 1 makes a missing attribute fail here,
  // whereas for fitToWidth a missing attribute already means one page.
  EXPECT_EQ(mise_en_page.attribute("fitToHeight").as_int(1), 0);

  // Column widths A to F, in characters (Excel adds its cell padding to the stored width).
  const double largeurs[] = {20, 20, 16, 18, 15, 25};
  int i = 0;
  for (auto col : c.feuille(1).child("cols").children("col")) {
    // Stops before largeurs would be read past its sixth entry.
    ASSERT_LT(i, 6);
    // Each column needs its own element: if A and B, both 20 wide, were merged into one, the next
    // element would start at 3 where 2 is expected.
    EXPECT_EQ(col.attribute("min").as_int(), i + 1);
    // A requested width of 20 is stored as about 20.71, the extra part being the cell padding.
    EXPECT_NEAR(col.attribute("width").as_double(), largeurs[i] + 0.71, 0.01) << "colonne " << i + 1;
    ++i;
  }
  EXPECT_EQ(i, 6);
}

TEST_F(Fiche, CellulesDeLaFeuilleInscription) {
  CreerFicheInscription createur(tmp.app_data());
  const auto fiche = createur.creer_fiche("Club", competition("Open", MMA));
  ASSERT_TRUE(fiche.reussie()) << fiche.message;
  ClasseurLu c(fiche.chemin_fichier);

  EXPECT_EQ(lire_feuille(fiche.chemin_fichier, "Inscription").at(0),
            (std::vector<std::string>{"nom", "prenom", "date_naissance", "categorie", "licence", "club"}));
  const auto entete = c.format(c.cellule(1, "A1"));
  EXPECT_STREQ(c.remplissage(entete).child("patternFill").attribute("patternType").value(), "solid");
  // The colour is written as alpha, red, green, blue, so the leading FF is full opacity.
  EXPECT_STREQ(c.remplissage(entete).child("patternFill").child("fgColor").attribute("rgb").value(), "FF4472C4");
  EXPECT_TRUE(c.police(entete).child("b"));
  EXPECT_STREQ(c.police(entete).child("color").attribute("rgb").value(), "FFFFFFFF");
  EXPECT_EQ(c.police(entete).child("sz").attribute("val").as_int(), 11);
  EXPECT_STREQ(entete.child("alignment").attribute("horizontal").value(), "center");
  EXPECT_STREQ(entete.child("alignment").attribute("vertical").value(), "center");

  const std::string colonnes = "ABCDEF";
  // Row 1 is the header, rows 2 to 31 are the thirty entry lines, and row 32 lies just past them
  // to prove that the unlocked area stops there.
  for (int ligne = 1; ligne <= 32; ++ligne) {
    for (char col : colonnes) {
      const std::string ref = col + std::to_string(ligne);
      // What a club may type: D7 and F2 are open, while A1, F3 and A32 stay locked. Column F is
      // open only in row 2, because the rows below take the club from it.
      const bool saisie = (ligne >= 2 && ligne <= 31 && col != 'F') || ref == "F2";
      EXPECT_EQ(c.verrouillee(1, ref), !saisie) << ref;
      // Row 32 is checked for its lock only, since the borders and alignment end with the entry
      // lines.
      if (ligne < 1 || ligne > 31) continue;
      for (const char* cote : {"left", "right", "top", "bottom"}) {
        EXPECT_STREQ(c.bordure(c.format(c.cellule(1, ref))).child(cote).attribute("style").value(), "thin") << ref;
      }
      if (ligne == 1) continue;
      const auto alignement = c.format(c.cellule(1, ref)).child("alignment");
      EXPECT_STREQ(alignement.attribute("horizontal").value(), (col >= 'C' && col <= 'E') ? "center" : "left") << ref;
      EXPECT_STREQ(alignement.attribute("vertical").value(), "center") << ref;
    }
  }
  // F3 to F31 repeat F2 once both names of their line are typed; their cached result is empty.
  EXPECT_FALSE(c.cellule(1, "F2").child("f"));
  for (int ligne = 3; ligne <= 31; ++ligne) {
    const auto f = c.cellule(1, "F" + std::to_string(ligne));
    const std::string r = std::to_string(ligne);
    // For row 5 this gives IF(AND($A5<>"",$B5<>""),$F$2,""). The names follow the row while F2
    // stays fixed.
    EXPECT_EQ(std::string(f.child_value("f")), "IF(AND($A" + r + "<>\"\",$B" + r + "<>\"\"),$F$2,\"\")");
    EXPECT_STREQ(f.child_value("v"), "");
  }
}

TEST_F(Fiche, NomDuFichierEtCategoriesSelonLaDiscipline) {
  struct Cas {
    const char* nom;
    std::optional<std::string> competition;  // the database file's name
    std::optional<long long> discipline_competition;
    std::optional<long long> discipline_choisie;
    const char* fichier;
    Feuille categories;
  };
  // The first row takes its discipline from the competition database, the second from the caller.
  // The last two have none, so the labels of all disciplines are listed together in alphabetical
  // order. With neither competition nor discipline there is nothing to put after the dash, and
  // trimming leaves "Fiche inscription -.xlsx".
  const Cas cas[] = {
      {"compétition", "Open de Lyon", K1, std::nullopt, "Fiche inscription - Open de Lyon.xlsx", {{"K1 -60kg"}}},
      {"discipline choisie", std::nullopt, std::nullopt, MMA, "Fiche inscription - MMA.xlsx",
       {{"Junior -60kg"}, {"Senior -70kg"}}},
      {"compétition sans discipline", "Gala", std::nullopt, std::nullopt, "Fiche inscription - Gala.xlsx",
       {{"Junior -60kg"}, {"K1 -60kg"}, {"Senior -70kg"}}},
      {"discipline inconnue", std::nullopt, std::nullopt, std::nullopt, "Fiche inscription -.xlsx",
       {{"Junior -60kg"}, {"K1 -60kg"}, {"Senior -70kg"}}},
  };
  for (const auto& c : cas) {
    std::optional<fs::path> base;
    if (c.competition) base = competition(*c.competition, c.discipline_competition);
    CreerFicheInscription createur(tmp.app_data());
    const auto fiche = createur.creer_fiche("Club", base, c.discipline_choisie);
    ASSERT_TRUE(fiche.reussie()) << c.nom << " : " << fiche.message;
    EXPECT_EQ(fiche.chemin_fichier, dossier_fiches() / c.fichier) << c.nom;
    EXPECT_EQ(lire_feuille(fiche.chemin_fichier, "Categories"), c.categories) << c.nom;
  }
}

TEST_F(Fiche, RefusSansCategorieNiNomDeClub) {
  CreerFicheInscription createur(tmp.app_data());
  // The discipline exists but has no category. That must be a refusal, not a fall back to the
  // labels of every discipline as when no discipline is known.
  auto fiche = createur.creer_fiche("Club", competition("Vide", VIDE));
  EXPECT_EQ(fiche.issue, FicheInscription::Issue::SansCategorie);
  EXPECT_EQ(fiche.message,
            "Aucune catégorie n'est définie pour la discipline 3.\n\n"
            "Ajoutez des catégories dans le référentiel de gestion des disciplines puis réessayez.");
  EXPECT_EQ(createur.derniere_erreur, std::optional<std::string>("NO_CATEGORIES"));
  EXPECT_EQ(message_sans_categorie(std::nullopt),
            "Aucune catégorie n'est définie.\n\n"
            "Ajoutez des catégories dans le référentiel de gestion des disciplines puis réessayez.");

  // MMA has categories, so the slash in the club name is the only reason left for refusing.
  fiche = createur.creer_fiche("Club/1", std::nullopt, MMA);
  EXPECT_EQ(fiche.issue, FicheInscription::Issue::NomClubInvalide);
  // std::filesystem::is_empty throws on a missing path, so this also requires the folder to exist
  // after two refusals.
  EXPECT_TRUE(fs::is_empty(dossier_fiches())) << "no file written";
}

TEST_F(Fiche, RecreerRemplaceEtUnEchecGardeLAncienFichier) {
  const fs::path base = competition("Open", MMA);
  CreerFicheInscription createur(tmp.app_data());
  const auto premiere = createur.creer_fiche("Club", base);
  ASSERT_TRUE(premiere.reussie());
  // Recognisable text replaces the workbook, so that any later write to this path would show.
  test::ecrire_fichier(premiere.chemin_fichier, "le fichier rempli par un club");

#if !defined(_WIN32)  // a full disk is made with a POSIX file-size limit
  {
    // The limit lasts as long as this object. The inner block ends it before the final creation,
    // which has to succeed.
    test::DisquePlein plein(2048);
    const auto ratee = createur.creer_fiche("Club", base);
    EXPECT_EQ(ratee.issue, FicheInscription::Issue::EchecSauvegarde);
    // The cause in French first, the library's text after it.
    EXPECT_TRUE(ratee.message.starts_with("Écriture du fichier impossible (disque plein, dossier en lecture seule ou "
                                          "fichier ouvert dans un autre programme)."))
        << ratee.message;
  }
#endif
  EXPECT_EQ(test::lire_fichier(premiere.chemin_fichier), "le fichier rempli par un club");
  // The one entry counted is the earlier workbook itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier_fiches()), fs::directory_iterator()), 1)
      << "no temporary file left";

  const auto seconde = createur.creer_fiche("Club", base);
  ASSERT_TRUE(seconde.reussie()) << seconde.message;
  EXPECT_EQ(seconde.chemin_fichier, premiere.chemin_fichier);
  EXPECT_EQ(lire_feuille(seconde.chemin_fichier, "Categories"), (Feuille{{"Junior -60kg"}, {"Senior -70kg"}}));
}

TEST_F(Fiche, UneCategorieRefuseeEstUnEchec) {
  // A label longer than a cell can hold is refused by the library: the writer says so instead of
  // saving a workbook with a hole in its list.
  std::string erreur;
  const std::vector<std::string> categories = {"Senior -70kg"};
  // Control case: the same columns and row count with an ordinary label succeed, so the refusal
  // below comes from the label's length. An Excel cell holds at most 32,767 characters, and 40,000
  // exceeds that.
  EXPECT_TRUE(ecrire_classeur_inscription(tmp / "bon.xlsx", categories, 30,
                                          {"nom", "prenom", "date_naissance", "categorie", "licence", "club"}, &erreur))
      << erreur;
  EXPECT_FALSE(ecrire_classeur_inscription(tmp / "trop.xlsx", {std::string(40000, 'x')}, 30,
                                           {"nom", "prenom", "date_naissance", "categorie", "licence", "club"},
                                           &erreur));
  EXPECT_FALSE(erreur.empty());
  EXPECT_FALSE(fs::exists(tmp / "trop.xlsx"));
}

// What a club's spreadsheet program saves: typed values as inline strings, the club formula with
// its computed result.
void remplir(const fs::path& classeur, const std::vector<std::pair<std::string, std::string>>& valeurs) {
  // The archive is read whole, only the Inscription sheet is changed in memory, then everything is
  // written back to the same path. A failed ASSERT leaves this function before that write, so the
  // workbook on disk keeps its content.
  auto parties = test::lire_zip(classeur);
  for (auto& [nom, octets] : parties) {
    if (nom != "xl/worksheets/sheet1.xml") continue;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(octets.data(), octets.size()));
    for (const auto& [ref, valeur] : valeurs) {
      auto c = ClasseurLu::cellule_de(doc.child("worksheet"), ref);
      ASSERT_TRUE(c) << ref;
      // A formula cell keeps its formula and only its cached result is replaced, since the import
      // reads stored results. The old value goes first so that the cell does not end up with two.
      if (c.child("f")) {
        c.remove_child("v");
        c.append_child("v").text().set(valeur.c_str());
      } else {
        c.append_attribute("t") = "inlineStr";
        c.append_child("is").append_child("t").text().set(valeur.c_str());
      }
    }
    std::ostringstream sortie;
    // Raw format adds no indentation or line breaks to the sheet's XML.
    doc.save(sortie, "", pugi::format_raw);
    octets = sortie.str();
  }
  test::ecrire_zip(classeur, parties);
}

TEST_F(Fiche, LaFicheRemplieRevientParLImportSansPerte) {
  const fs::path base = competition("Open", MMA);
  CreerFicheInscription createur(tmp.app_data());
  const auto fiche = createur.creer_fiche("Club", base);
  ASSERT_TRUE(fiche.reussie());
  // Rows 3 and 4 stay empty between the two fighters, and their club formulas have empty results,
  // so they must not be counted as entries. Row 2 takes its club from the typed F2, row 5 from the
  // result stored in F5.
  remplir(fiche.chemin_fichier, {{"F2", "Team Lyon"},
                                 {"A2", "DUPONT"}, {"B2", "Jean"}, {"C2", "05/04/2001"}, {"D2", "Junior -60kg"},
                                 {"E2", "L-001"},
                                 {"A5", "MARTIN"}, {"B5", "Léa"}, {"C5", "2003-11-30"}, {"D5", "Senior -70kg"},
                                 {"E5", "L-002"}, {"F5", "Team Lyon"}});
  const auto issue = importer_liste(RouteImport::Registre, base, fiche.chemin_fichier);
  ASSERT_TRUE(issue.reussi()) << issue.raison;
  EXPECT_EQ(issue.resultat.ajoutes, 2);

  auto db = ouvrir_base_existante(base, Acces::Lecture);
  // Ordering by rowid returns the fighters in the order they were inserted, which is the order of
  // the sheet.
  SQLite::Statement q(db, "SELECT nom, prenom, date_naissance, categorie, licence, club FROM combattants ORDER BY rowid");
  std::vector<std::vector<std::string>> lus;
  while (q.executeStep()) {
    std::vector<std::string> l;
    for (int i = 0; i < 6; ++i) l.push_back(texte_ou_vide(q.getColumn(i)));
    lus.push_back(l);
  }
  // Both date spellings end up in ISO form: 05/04/2001 is read day first and becomes 2001-04-05,
  // while 2003-11-30 is kept as typed.
  EXPECT_EQ(lus, (std::vector<std::vector<std::string>>{
                     {"DUPONT", "Jean", "2001-04-05", "Junior -60kg", "L-001", "Team Lyon"},
                     {"MARTIN", "Léa", "2003-11-30", "Senior -70kg", "L-002", "Team Lyon"}}));
}

}  // namespace
}  // namespace korvalis
