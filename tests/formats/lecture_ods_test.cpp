// OpenDocument spreadsheets (.ods) read back: hand-made content.xml zipped here for what a tool
// may write, and files saved by LibreOffice itself (tests/formats/fixtures, made by
// creer_fixtures_ods.sh).
#include <gtest/gtest.h>

#include "base/utils_paths.h"
#include "formats/lecture_csv.h"
#include "formats/lecture_tableur.h"
#include "support/classeurs_test.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

// Text of the archive's mimetype member. An archive without that member is still recognised below
// from its content.xml, but one whose mimetype names another kind of OpenDocument file is refused,
// so changing this value to such a kind would turn the reading tests into refusals.
constexpr const char* TYPE_ODS = "application/vnd.oasis.opendocument.spreadsheet";

// Declares on the root element the prefixes that the sheet fragments use, so a fragment can be
// written alone; one that uses a further prefix needs it added here. An empty argument gives a
// well-formed spreadsheet document with no sheet in it, which the refusal tests use.
std::string contenu(const std::string& tables) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" office:version="1.3">
<office:body><office:spreadsheet>)" +
         tables + "</office:spreadsheet></office:body></office:document-content>";
}

// Builds an archive with these two members alone. The tests that read it show that no manifest,
// styles or settings are needed.
std::string ods(const std::string& tables) {
  return test::zip_en_memoire({{"mimetype", TYPE_ODS}, {"content.xml", contenu(tables)}});
}

// The text is pasted in as it stands, so it must already be valid XML: an & or a < has to be
// escaped by the caller. The cell has no office:value-type, which leaves its paragraph as the only
// source of its value.
std::string cellule_texte(const std::string& t) { return "<table:table-cell><text:p>" + t + "</text:p></table:table-cell>"; }

// Two sheets, the registration one second; cells of every kind LibreOffice writes, repeated
// empties as it leaves them after the last used cell and row.
const std::string TABLES_FAIT_MAIN =
    R"ods(<table:table table:name="Feuil1"><table:table-row>)ods" + cellule_texte("première") +
    R"ods(</table:table-row></table:table>
<table:table table:name="Inscription">
  <table:table-column table:number-columns-repeated="1024"/>
  <table:table-header-rows><table:table-row>)ods" +
    cellule_texte("nom") + cellule_texte("prenom") + cellule_texte("date") + cellule_texte("licence") +
    R"ods(<table:table-cell table:number-columns-repeated="16380"/></table:table-row></table:table-header-rows>
  <table:table-row>
    <table:table-cell office:value-type="string" calcext:value-type="string"><text:p>Du<text:span text:style-name="T1">pont</text:span><text:s/>de<text:s text:c="3"/>la</text:p></table:table-cell>
    <table:table-cell office:value-type="string"><text:p>Jean<text:tab/>Pierre</text:p><text:p>ligne 2<text:line-break/>ligne 3</text:p><office:annotation><text:p>note</text:p></office:annotation></table:table-cell>
    <table:table-cell office:value-type="date" office:date-value="2001-03-15" calcext:value-type="date"><text:p>15/03/01</text:p></table:table-cell>
    <table:table-cell office:value-type="float" office:value="123456" calcext:value-type="float"><text:p>123 456,00</text:p></table:table-cell>
    <table:table-cell office:value-type="float" office:value="72.5"><text:p>72,5</text:p></table:table-cell>
    <table:table-cell office:value-type="percentage" office:value="0.25"><text:p>25 %</text:p></table:table-cell>
    <table:table-cell office:value-type="currency" office:currency="EUR" office:value="-12"><text:p>-12,00 €</text:p></table:table-cell>
    <table:table-cell office:value-type="date" office:date-value="2001-03-15T18:30:00.000"/>
    <table:table-cell office:value-type="time" office:time-value="PT36H05M07S"><text:p>36:05:07</text:p></table:table-cell>
    <table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>VRAI</text:p></table:table-cell>
    <table:table-cell table:formula="of:=NA()" office:value-type="string" office:string-value="" calcext:value-type="error"><text:p>#N/A</text:p></table:table-cell>
    <table:table-cell office:value-type="string" office:string-value="sans paragraphe"/>
    <table:table-cell office:value-type="string"><text:p>
        Martin
        <text:span>Léa</text:span></text:p></table:table-cell>
  </table:table-row>
  <table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-spanned="2"><text:p>fusion</text:p></table:table-cell><table:covered-table-cell/><table:table-cell table:number-columns-repeated="2"><text:p>x</text:p></table:table-cell></table:table-row>
  <table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>
  <table:table-row-group><table:table-row><table:table-cell table:number-columns-repeated="16000"/><table:covered-table-cell><text:p>loin</text:p></table:covered-table-cell></table:table-row></table:table-row-group>
  <table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>
</table:table>)ods";

// Typed cells give their stored value, not what is displayed: 123456 rather than "123 456,00",
// 0.25 rather than "25 %", and PT36H05M07S as 36:05:07, hours past 24 included. The #N/A cell is
// the exception, as its string-value is empty and its paragraph supplies the text. Within text,
// line breaks and indentation of the XML collapse to single spaces, while text:s, text:tab and
// text:line-break give real characters. A second paragraph starts a new line, and the annotation's
// note is left out.
TEST(LectureOds, CellulesDeChaqueGenreEtRepetitions) {
  // The last used row starts with 16000 repeated empty cells, then a covered cell that holds text.
  // The empties must be expanded here, since a value follows them, and text in a covered cell is
  // kept.
  std::vector<std::string> loin(16000, "");
  loin.push_back("loin");
  // Empties count only when something follows them. The header ends with 16380 repeated blanks and
  // still has four cells; the three empty rows stay because the "loin" row comes after them, while
  // the 1048000 at the end vanish. That makes 1 + 1 + 2 + 3 + 1 = 8 rows. The covered cell under
  // "fusion" gives an empty string, which keeps both "x" in their columns.
  const Feuille attendu = {
      {"nom", "prenom", "date", "licence"},
      {"Dupont de   la", "Jean\tPierre\nligne 2\nligne 3", "2001-03-15", "123456", "72.5", "0.25", "-12",
       "2001-03-15 18:30:00", "36:05:07", "TRUE", "#N/A", "sans paragraphe", "Martin Léa"},
      {"fusion", "", "x", "x"},
      {"fusion", "", "x", "x"},
      {},
      {},
      {},
      loin,
  };
  const std::string octets = ods(TABLES_FAIT_MAIN);
  EXPECT_EQ(lire_feuille_ods(octets, "Inscription"), attendu);
  EXPECT_EQ(lire_feuille_ods(octets, "inscription"), (Feuille{{"première"}}));  // sheet names are exact

  // Through a file: the kind is told by what the archive holds, whatever its name says.
  DossierTemp tmp;
  for (const char* nom : {"liste.ods", "liste.xlsx", "LISTE.ODS"}) {
    test::ecrire_fichier(tmp / nom, octets);
    EXPECT_EQ(lire_feuille(tmp / nom, "Inscription"), attendu) << nom;
  }
  // Without a mimetype member, a content.xml and no [Content_Types].xml still tell an .ods.
  test::ecrire_fichier(tmp / "sans_type.ods", test::zip_en_memoire({{"content.xml", contenu(TABLES_FAIT_MAIN)}}));
  // The name asked for matches no sheet, so the first sheet is given instead of an error.
  EXPECT_EQ(lire_feuille(tmp / "sans_type.ods", "Absente"), (Feuille{{"première"}}));
  // An .xlsx saved as .ods reads as the workbook it is.
  test::ecrire_xlsx(tmp / "classeur.ods", {test::feuille_textes("Inscription", {{"nom"}, {"Dupont"}})});
  EXPECT_EQ(lire_feuille(tmp / "classeur.ods", "Inscription"), (Feuille{{"nom"}, {"Dupont"}}));
}

// Repeats are counted, not stored: what a sheet costs is what it holds. Beyond the bounds of an
// import, the same message as the other workbooks.
TEST(LectureOds, RepetitionsAuDelaDesBornes) {
  // The sheet carries the name asked for below, so the lookup finds it directly.
  const auto table = [](const std::string& lignes) { return "<table:table table:name=\"Inscription\">" + lignes + "</table:table>"; };
  const std::string ligne_x = "<table:table-row>" + cellule_texte("x") + "</table:table-row>";
  struct Cas {
    const char* nom;
    std::string lignes;
  };
  // A few hundred bytes of XML each, but huge once expanded: 200 rows of 16384 cells are 3 276 800
  // cells, and 100 000 rows of 10 cells of 1000 spaces are a thousand million characters. In the
  // second case the blank rows matter only because a filled row follows them: it would be row 1
  // 048 001 of the result.
  const Cas cas[] = {
      {"ligne pleine répétée", "<table:table-row table:number-rows-repeated=\"1048576\">" + cellule_texte("x") + "</table:table-row>"},
      {"ligne pleine après un million de vides",
       "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell/></table:table-row>" + ligne_x},
      {"cellules pleines répétées",
       "<table:table-row table:number-rows-repeated=\"200\"><table:table-cell table:number-columns-repeated=\"16384\"><text:p>x</text:p></table:table-cell></table:table-row>"},
      {"blancs sans fin", "<table:table-row><table:table-cell><text:p><text:s text:c=\"2000000000\"/></text:p></table:table-cell></table:table-row>"},
      {"texte long répété",
       "<table:table-row table:number-rows-repeated=\"100000\"><table:table-cell table:number-columns-repeated=\"10\"><text:p><text:s text:c=\"1000\"/></text:p></table:table-cell></table:table-row>"},
  };
  for (const auto& c : cas) {
    // ADD_FAILURE is not fatal, so the remaining cases still run after a sheet that reads without
    // error. An exception of another type is not caught here: it leaves the test body, fails the
    // test and skips the cases that follow.
    try {
      lire_feuille_ods(ods(table(c.lignes)), "Inscription");
      ADD_FAILURE() << c.nom << " : lu sans erreur";
    } catch (const ClasseurTropVolumineux& e) {
      EXPECT_STREQ(e.what(), "Classeur trop volumineux pour être importé.") << c.nom;
    }
  }
  // content.xml inflating beyond what one member may: refused before it is parsed.
  const std::string gonfle = test::zip_en_memoire(
      {{"mimetype", TYPE_ODS}},
      {{"content.xml", contenu("").substr(0, 300), " ", 65u * 1024u * 1024u, "</office:document-content>"}});
  // The archive itself stays under 1 MiB, so the refusal can only come from the inflated size. The
  // cut at 300 characters falls inside the root tag, so a parser would have complained of broken
  // XML instead.
  EXPECT_LT(gonfle.size(), 1024u * 1024u);
  EXPECT_THROW(lire_feuille_ods(gonfle, "Inscription"), ClasseurTropVolumineux);
  // Within them, the same shapes read.
  const Feuille lue = lire_feuille_ods(
      ods(table("<table:table-row table:number-rows-repeated=\"199999\">" + cellule_texte("x") + "</table:table-row>" +
                "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>")),
      "Inscription");
  // The 1 048 000 blank rows at the end are neither kept nor counted against the bound, although
  // the two repeats together come to 1 247 999 rows.
  EXPECT_EQ(lue.size(), 199'999u);
  EXPECT_EQ(lue.back(), std::vector<std::string>{"x"});
}

// Each bad file must fail with ErreurTableur and with the message for its own cause, since that
// message is what tells the causes apart. The cases go through lire_feuille on a real file, so
// telling the kind of file is tested along with the reading.
TEST(LectureOds, FichiersQuiNeSontPasDesClasseurs) {
  DossierTemp tmp;
  const std::string table = "<table:table table:name=\"Inscription\"><table:table-row>" + cellule_texte("x") +
                            "</table:table-row></table:table>";
  // The encryption-data element inside the entry for content.xml marks that member as encrypted.
  // The member's bytes in the case below are not XML, so the password message appears only if this
  // mark takes precedence over the parse error.
  const std::string manifeste_chiffre =
      R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)"
      R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml">)"
      R"(<manifest:encryption-data manifest:checksum-type="SHA1/1K"/></manifest:file-entry></manifest:manifest>)";
  struct Cas {
    const char* nom;
    std::string octets;
    const char* message;  // a piece of the error's text
  };
  // The 120-byte cut loses the ZIP central directory, which sits at the end, yet the message still
  // speaks of an .ods. The renamed text document and the file without a sheet have the same
  // content.xml; only the mimetype separates their messages. In the last case 16384 blanks fill
  // the whole width of a sheet, so the "x" after them would be in column 16385.
  const Cas cas[] = {
      {"texte.ods", "nom;prenom\nDupont;Jean\n", "n'est pas un classeur Excel ou LibreOffice (.xlsx, .xls ou .ods)"},
      {"vide.ods", "", "n'est pas un classeur Excel ou LibreOffice"},
      {"tronque.ods", ods(table).substr(0, 120), "n'est pas un classeur .ods lisible"},
      {"sans_contenu.ods", test::zip_en_memoire({{"mimetype", TYPE_ODS}, {"styles.xml", "<x/>"}}), "pas de content.xml"},
      {"texte_renomme.ods",
       test::zip_en_memoire({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", contenu("")}}),
       "document OpenDocument qui n'est pas un classeur"},
      {"chiffre.ods",
       test::zip_en_memoire({{"mimetype", TYPE_ODS}, {"META-INF/manifest.xml", manifeste_chiffre}, {"content.xml", "\x8f\x02\xa7"}}),
       "protégé par un mot de passe"},
      {"xml_casse.ods", test::zip_en_memoire({{"mimetype", TYPE_ODS}, {"content.xml", contenu(table).substr(0, 400)}}),
       "XML invalide dans content.xml"},
      {"sans_feuille.ods", test::zip_en_memoire({{"mimetype", TYPE_ODS}, {"content.xml", contenu("")}}), "aucune feuille"},
      {"spans_sans_fin.ods",
       ods("<table:table><table:table-row><table:table-cell><text:p>" + [] {
             // As many tags are closed as opened, so the XML is well formed and only its depth of
             // 100 000 can be at fault. A reader that recursed into each span without a limit
             // could exhaust the stack.
             std::string s;
             for (int i = 0; i < 100'000; ++i) s += "<text:span>";
             for (int i = 0; i < 100'000; ++i) s += "</text:span>";
             return s;
           }() + "</text:p></table:table-cell></table:table-row></table:table>"),
       "texte trop imbriqué"},
      {"hors_feuille.ods",
       ods("<table:table><table:table-row><table:table-cell table:number-columns-repeated=\"16384\"/>" +
           cellule_texte("x") + "</table:table-row></table:table>"),
       "colonne hors de la feuille"},
  };
  for (const auto& c : cas) {
    const fs::path f = tmp / c.nom;
    test::ecrire_fichier(f, c.octets);
    try {
      lire_feuille(f, "Inscription");
      ADD_FAILURE() << c.nom << " : lu sans erreur";
    } catch (const ErreurTableur& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.nom << " : " << e.what();
    }
  }
}

// The example list saved by LibreOffice (birth dates as date cells) reads as its CSV does, dates
// apart: the .ods gives them as YYYY-MM-DD, which the import stores as it stores the CSV's dd/mm/yyyy.
TEST(LectureOds, ListeExempleEnregistreeParLibreOffice) {
  const Feuille lue = lire_feuille(test::fixtures("formats") / "liste_exemple.ods", "Inscription");
  const auto csv = _creer_dict_reader_auto(fs::path(KORVALIS_TEST_RESOURCES) / depuis_utf8("Import des athlètes CSV-Excel") /
                                           "import_200_athletes_exemple_MMA.csv");
  // The CSV reader keeps the header apart in cles(), hence the extra row on the .ods side. The
  // check must stop the test on a mismatch, because the loop below indexes lue[k + 1] without
  // testing the size.
  ASSERT_EQ(lue.size(), csv.nombre_lignes() + 1);
  EXPECT_EQ(lue[0], csv.cles());
  for (std::size_t k = 0; k < csv.nombre_lignes(); ++k) {
    std::vector<std::string> attendu = csv.lignes()[k];
    std::string& d = attendu.at(2);  // dd/mm/yyyy
    // Turns "15/03/2001" into "2001-03-15": the year is the 4 characters from 6, the month the 2
    // from 3, the day the 2 from 0. A value of another length, such as an empty date, is compared
    // unchanged.
    if (d.size() == 10) d = d.substr(6, 4) + "-" + d.substr(3, 2) + "-" + d.substr(0, 2);
    EXPECT_EQ(lue[k + 1], attendu) << k;
  }
}

// The registration workbook this program writes, saved as .ods by LibreOffice: its "Inscription"
// sheet is found by name and its lines' club formulas, whose result is empty, add nothing.
TEST(LectureOds, FicheInscriptionEnregistreeParLibreOffice) {
  const fs::path f = test::fixtures("formats") / "fiche_inscription.ods";
  const Feuille inscription = lire_feuille(f, "Inscription");
  // Fatal on purpose: the next line reads row 0, which an empty sheet does not have.
  ASSERT_FALSE(inscription.empty());
  EXPECT_EQ(inscription[0], (std::vector<std::string>{"nom", "prenom", "date_naissance", "categorie", "licence", "club"}));
  // Only one of the two sheets can be the first of the file, so the fallback to the first sheet
  // cannot explain both results.
  EXPECT_EQ(lire_feuille(f, "Categories"), (Feuille{{"Junior -60 kg"}, {"Senior -70 kg"}}));
}

}  // namespace
}  // namespace korvalis
