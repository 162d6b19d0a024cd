/*
 * Checks how Excel workbooks, .xlsx and .xls, become rows of text, starting with the number and
 * date conversions that cell values go through. The workbooks are written by test::ecrire_xlsx,
 * zipped in memory from hand-written parts, or read from a fixture. Several tests take the package
 * of classeur_fait_main and replace or inflate a part of it, so that the rest stays readable. The
 * same contract runs through them: a sheet is found by its exact name, otherwise the first one is
 * given; empty cells at the end of a row are dropped; an unusable file raises ErreurTableur and an
 * oversized one ClasseurTropVolumineux.
 */
#include <gtest/gtest.h>

#include "formats/lecture_tableur.h"
#include "support/classeurs_test.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::CelluleTest;
using test::DateTest;
using test::DossierTemp;
using test::FeuilleTest;
using test::FormuleNombre;
using test::FormuleTexte;
using test::Vide;

// Numbers are written with as few digits as give the same double back: 72.5 stays short, whole
// values have no decimal part, and the sum 0.1 + 0.2, which is not the double nearest to 0.3,
// needs 17 digits. Negative zero loses its sign, and very large values take an exponent.
TEST(CellulesTableur, NombresEtDates) {
  EXPECT_EQ(texte_nombre(123456), "123456");
  EXPECT_EQ(texte_nombre(123456.0), "123456");
  EXPECT_EQ(texte_nombre(72.5), "72.5");
  EXPECT_EQ(texte_nombre(-0.25), "-0.25");
  EXPECT_EQ(texte_nombre(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(texte_nombre(-0.0), "0");
  EXPECT_EQ(texte_nombre(1e20), "1e+20");

  // A serial counts days, and its fraction is the time of day: 0.75 is 18:00 and 0.5 is noon. The
  // 1904 system starts 1462 days later, so the same day has the serial 35503 there. Excel's 1900
  // calendar has a 29 February that never existed, at serial 60, which is why 59 is 28 February
  // and 61 is 1 March.
  EXPECT_EQ(texte_date_excel(36965, false, GenreDate::Date), "2001-03-15");
  EXPECT_EQ(texte_date_excel(36965 - 1462, true, GenreDate::Date), "2001-03-15");  // 1904 system
  EXPECT_EQ(texte_date_excel(1, false, GenreDate::Date), "1900-01-01");
  EXPECT_EQ(texte_date_excel(59, false, GenreDate::Date), "1900-02-28");
  EXPECT_EQ(texte_date_excel(61, false, GenreDate::Date), "1900-03-01");
  EXPECT_EQ(texte_date_excel(36965.75, false, GenreDate::DateHeure), "2001-03-15 18:00:00");
  EXPECT_EQ(texte_date_excel(0.5, false, GenreDate::Heure), "12:00:00");
  // The last day that can be written, with the next serial and a negative one just outside the
  // range. Out of range gives an empty string, not an exception.
  EXPECT_EQ(texte_date_excel(2958465, false, GenreDate::Date), "9999-12-31");
  EXPECT_EQ(texte_date_excel(2958466, false, GenreDate::Date), "");
  EXPECT_EQ(texte_date_excel(-1, false, GenreDate::Date), "");

  // The genre counts only when date is true; the other rows carry a filler value that is not
  // compared.
  struct Cas {
    const char* code;
    bool date;
    GenreDate genre;
  };
  // A letter makes a date format only where it acts as a code. The d of [Red], the quoted "kg" and
  // the escaped d in 0\d do not count, nor does the locale prefix [$-40C]. [h] is elapsed hours
  // and still a time, and in h:mm the m means minutes, so that format is a time and not a date
  // with a time.
  const Cas cas[] = {
      {"dd/mm/yyyy", true, GenreDate::Date},
      {"[$-40C]d mmmm yyyy;@", true, GenreDate::Date},
      {"h:mm:ss", true, GenreDate::Heure},
      {"[h]:mm", true, GenreDate::Heure},
      {"yyyy-mm-dd hh:mm", true, GenreDate::DateHeure},
      {"General", false, GenreDate::Date},
      {"0.00", false, GenreDate::Date},
      {"#,##0 \"kg\"", false, GenreDate::Date},
      {"[Red]0.00;[Blue]-0.00", false, GenreDate::Date},
      {"0\\d", false, GenreDate::Date},
      {"@", false, GenreDate::Date},
  };
  for (const auto& c : cas) {
    GenreDate g = GenreDate::Date;
    EXPECT_EQ(format_est_date(c.code, &g), c.date) << c.code;
    if (c.date) EXPECT_EQ(g, c.genre) << c.code;
  }
}

// "Inscription" is second on purpose: were it first, a failed lookup by name would go unnoticed,
// since the fallback gives the first sheet. The rows mix the kinds of cells the writer can make,
// formulas with their stored results included, and the last row stops before the club.
std::vector<FeuilleTest> classeur_inscription() {
  FeuilleTest consignes = test::feuille_textes("Consignes", {{"Lisez-moi"}});
  FeuilleTest inscription{"Inscription", {}};
  inscription.lignes = {
      {std::string("nom"), std::string("prenom"), std::string("date_naissance"), std::string("licence"),
       std::string("poids"), std::string("valide"), std::string("club")},
      {std::string("Dupont"), std::string("Élodie"), DateTest{2001, 3, 15}, 123456.0, 72.5, true,
       FormuleTexte{"=\"Team \"&\"X\"", "Team X"}},
      {std::string("Martin"), Vide{}, DateTest{1999, 12, 31, "d mmmm yyyy"}, std::string("AB12"),
       FormuleNombre{"=60+5", 65}, false},
  };
  return {consignes, inscription};
}

// Dates come out as YYYY-MM-DD whatever their display format, and formulas as their stored result.
// The blank first name gives an empty string, which keeps later values in their columns, whereas
// the missing club at the end of the last row leaves only six cells.
const Feuille ATTENDU_INSCRIPTION = {
    {"nom", "prenom", "date_naissance", "licence", "poids", "valide", "club"},
    {"Dupont", "Élodie", "2001-03-15", "123456", "72.5", "TRUE", "Team X"},
    {"Martin", "", "1999-12-31", "AB12", "65", "FALSE"},
};

TEST(LectureXlsx, FeuilleNommeeEcriteParLibxlsxwriter) {
  DossierTemp tmp;
  // Strings can sit in the shared table, where a cell holds an index, or inside the cell itself.
  // Both forms must read the same.
  for (const bool chaines_en_ligne : {false, true}) {
    const fs::path f = tmp / (chaines_en_ligne ? "en_ligne.xlsx" : "partagees.xlsx");
    test::ecrire_xlsx(f, classeur_inscription(), chaines_en_ligne);
    EXPECT_EQ(lire_feuille(f, "Inscription"), ATTENDU_INSCRIPTION) << f;
    EXPECT_EQ(lire_feuille(f, "Absente"), (Feuille{{"Lisez-moi"}})) << f;  // first sheet
  }
}

TEST(LectureXlsx, LeTypeSeLitAuContenuPasAuNom) {
  DossierTemp tmp;
  const fs::path f = tmp / "classeur.xls";  // an .xlsx saved under the old extension
  test::ecrire_xlsx(f, classeur_inscription());
  EXPECT_EQ(lire_feuille(f, "Inscription"), ATTENDU_INSCRIPTION);
}

// It lists no part at all, so the hand-made package reads only if its parts are found through the
// relationships.
constexpr const char* TYPES_CONTENU = R"(<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";

// A package as some generators write it: absolute targets, the workbook outside xl/, prefixed
// elements, inline and rich-text strings, cells without references, the 1904 date system.
test::PartiesZip classeur_fait_main() {
  // A relative target is resolved from the folder of the part that names it:
  // "../donnees/./inscr%20iption.xml", seen from classeur/, leads to "donnees/inscr iption.xml",
  // with the dots removed and %20 decoded. Other tests replace parts by comparing these exact
  // names, and a name that matches nothing changes nothing without warning, so renaming a part
  // means updating those tests too.
  return {
      {"[Content_Types].xml", TYPES_CONTENU},
      {"_rels/.rels", R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/classeur/principal.xml"/>
</Relationships>)"},
      {"classeur/_rels/principal.xml.rels", R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rIdA" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/donnees/f1.xml"/>
  <Relationship Id="rIdB" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="../donnees/./inscr%20iption.xml"/>
  <Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="chaines.xml"/>
  <Relationship Id="rIdT" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/classeur/styles.xml"/>
  <Relationship Id="rIdX" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="http://example.invalid/" TargetMode="External"/>
</Relationships>)"},
      {"classeur/principal.xml", R"(<?xml version="1.0"?>
<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
  <x:workbookPr date1904="1"/>
  <x:sheets>
    <x:sheet name="Feuil1" sheetId="1" r:id="rIdA"/>
    <x:sheet name="Inscription" sheetId="2" r:id="rIdB"/>
  </x:sheets>
</x:workbook>)"},
      {"classeur/chaines.xml", R"(<?xml version="1.0"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
  <si><t>nom</t></si>
  <si><r><rPr><b/></rPr><t>Du</t></r><r><t xml:space="preserve">pont </t></r><rPh sb="0" eb="1"><t>ignoré</t></rPh></si>
  <si><t>ligne_x000D_brisée</t></si>
</sst>)"},
      {"classeur/styles.xml", R"(<?xml version="1.0"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
  <numFmts count="1"><numFmt numFmtId="164" formatCode="[$-40C]d\ mmmm\ yyyy;@"/></numFmts>
  <cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/><xf numFmtId="20"/></cellXfs>
</styleSheet>)"},
      {"donnees/f1.xml", R"(<?xml version="1.0"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
  <row r="1"><c r="A1" t="inlineStr"><is><t>première</t></is></c></row>
</sheetData></worksheet>)"},
      {"donnees/inscr iption.xml", R"(<?xml version="1.0"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>
  <x:row r="2">
    <x:c r="A2" t="s"><x:v>0</x:v></x:c>
    <x:c t="inlineStr"><x:is><x:t>pre</x:t><x:r><x:t>nom</x:t></x:r></x:is></x:c>
    <x:c r="D2" t="inlineStr"><x:is><x:t>naissance</x:t></x:is></x:c>
  </x:row>
  <x:row>
    <x:c r="A3" t="s"><x:v>1</x:v></x:c>
    <x:c r="B3" t="str"><x:f>CONCAT("Jo","")</x:f><x:v>Jo</x:v></x:c>
    <x:c r="D3" s="1"><x:v>35503</x:v></x:c>
    <x:c r="E3" s="2"><x:v>35503.5</x:v></x:c>
    <x:c r="F3" s="3"><x:v>0.25</x:v></x:c>
  </x:row>
  <x:row r="5">
    <x:c r="A5" t="s"><x:v>2</x:v></x:c>
    <x:c r="B5" t="e"><x:v>#N/A</x:v></x:c>
    <x:c r="C5" t="d"><x:v>2001-03-15T00:00:00Z</x:v></x:c>
    <x:c r="D5" t="b"><x:v>1</x:v></x:c>
    <x:c r="E5"><x:v>1.2345678E7</x:v></x:c>
    <x:c r="F5" t="inlineStr"><x:is><x:t></x:t></x:is></x:c>
  </x:row>
</x:sheetData></x:worksheet>)"},
  };
}

TEST(LectureXlsx, PaquetFaitMainCheminsAbsolusChainesEnLigne) {
  // The first row with a number is 2, so an empty row comes first; the row without a number
  // follows as 3, and row 5 leaves 4 empty. The cell without a reference lands in B2, right after
  // A2. Rich-text runs are joined and the phonetic text is ignored, giving "Dupont ", and _x000D_
  // becomes a carriage return. The attribute s indexes cellXfs: s="1" leads to the custom date
  // format, and 35503 in the 1904 system is 35503 + 1462 = 36965, hence 2001-03-15. The half day
  // of E3 adds 12:00:00 although its format is a plain date.
  const Feuille attendu = {
      {},
      {"nom", "prenom", "", "naissance"},
      {"Dupont ", "Jo", "", "2001-03-15", "2001-03-15 12:00:00", "06:00:00"},
      {},
      {"ligne\rbrisée", "#N/A", "2001-03-15", "TRUE", "12345678"},
  };
  const auto octets = test::zip_en_memoire(classeur_fait_main());
  EXPECT_EQ(lire_feuille_xlsx(octets, "Inscription"), attendu);
  // Names come in the order of the workbook's sheet list, whose first entry is also the sheet
  // given when a name is not found.
  EXPECT_EQ(noms_feuilles_xlsx(octets), (std::vector<std::string>{"Feuil1", "Inscription"}));
  EXPECT_EQ(lire_feuille_xlsx(octets, "inscription"), (Feuille{{"première"}}));  // sheet names are exact
}

TEST(LectureXlsx, PaquetMinimalSansRelationsAnnexes) {
  // No package relationships (the workbook is at its usual place) and no relationship to the
  // shared strings, which sit beside the workbook.
  const test::PartiesZip parties = {
      {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="Inscription" r:id="a"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="a" Type="x/worksheet" Target="f.xml"/></Relationships>)"},
      {"xl/sharedStrings.xml", "<sst><si><t>nom</t></si><si><t>Dupont</t></si></sst>"},
      {"xl/f.xml", R"(<worksheet><sheetData><row><c t="s"><v>0</v></c></row><row><c t="s"><v>1</v></c></row></sheetData></worksheet>)"},
  };
  // The namespace and relationship type are made up and shortened, so the reader cannot depend on
  // their full addresses. Rows and cells have no references and are placed in the order they come.
  EXPECT_EQ(lire_feuille_xlsx(test::zip_en_memoire(parties), "Inscription"), (Feuille{{"nom"}, {"Dupont"}}));
}

// The registration workbook saved by a tool that does not compute formulas: the club cells of its
// lines keep their formula and lose their result. Our own formula is worked out from the cells it
// names (the club of F2 where both names are there); a result that is there is kept; any other
// formula without a result stays empty.
TEST(LectureXlsx, FormuleDuClubSansResultatPrendLeClubDeF2) {
  // The comparison signs are escaped because this text goes straight into an XML element; once
  // parsed, the formula reads $A3<>"" and so on.
  const std::string club = R"(IF(AND($A{r}&lt;&gt;"",$B{r}&lt;&gt;""),$F$2,""))";
  const auto formule = [&](int r) {
    std::string f = club;
    // Replaces every {r} by the row number. The loop ends because the digits put in never contain
    // {r} themselves.
    for (std::size_t p; (p = f.find("{r}")) != std::string::npos;) f.replace(p, 3, std::to_string(r));
    return f;
  };
  // Each line from 3 on is one case: no result element, a leading = with an empty result, a
  // missing first name that makes the condition false, a stored result, and a formula that names
  // $F$2 without being ours.
  const std::string feuille =
      "<worksheet><sheetData>"
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>nom</t></is></c><c r="B1" t="inlineStr"><is><t>prenom</t></is></c>)"
      R"(<c r="F1" t="inlineStr"><is><t>club</t></is></c></row>)"
      R"(<row r="2"><c r="A2" t="inlineStr"><is><t>Dupont</t></is></c><c r="B2" t="inlineStr"><is><t>Jo</t></is></c>)"
      R"(<c r="F2" t="inlineStr"><is><t>Team X</t></is></c></row>)"
      R"(<row r="3"><c r="A3" t="inlineStr"><is><t>Martin</t></is></c><c r="B3" t="inlineStr"><is><t>Léa</t></is></c>)"
      R"(<c r="F3" t="str"><f>)" + formule(3) + "</f></c></row>"
      R"(<row r="4"><c r="A4" t="inlineStr"><is><t>Petit</t></is></c><c r="B4" t="inlineStr"><is><t>Max</t></is></c>)"
      R"(<c r="F4" t="str"><f>=)" + formule(4) + "</f><v></v></c></row>"
      R"(<row r="5"><c r="A5" t="inlineStr"><is><t>Seul</t></is></c><c r="F5" t="str"><f>)" + formule(5) + "</f></c></row>"
      R"(<row r="6"><c r="A6" t="inlineStr"><is><t>Roux</t></is></c><c r="B6" t="inlineStr"><is><t>Ana</t></is></c>)"
      R"(<c r="F6" t="str"><f>)" + formule(6) + "</f><v>Club B</v></c></row>"
      R"(<row r="7"><c r="A7" t="inlineStr"><is><t>Noir</t></is></c><c r="B7" t="inlineStr"><is><t>Zoé</t></is></c>)"
      R"(<c r="F7" t="str"><f>$F$2</f></c></row>)"
      "</sheetData></worksheet>";
  const test::PartiesZip parties = {
      {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="Inscription" r:id="a"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="a" Type="x/worksheet" Target="f.xml"/></Relationships>)"},
      {"xl/f.xml", feuille},
  };
  EXPECT_EQ(lire_feuille_xlsx(test::zip_en_memoire(parties), "Inscription"),
            (Feuille{{"nom", "prenom", "", "", "", "club"},
                     {"Dupont", "Jo", "", "", "", "Team X"},
                     {"Martin", "Léa", "", "", "", "Team X"},
                     {"Petit", "Max", "", "", "", "Team X"},
                     {"Seul"},
                     {"Roux", "Ana", "", "", "", "Club B"},
                     {"Noir", "Zoé"}}));
}

TEST(LectureXlsx, FeuilleNommeeIllisibleDonneLaPremiere) {
  auto parties = classeur_fait_main();
  // Leaves the named sheet in the workbook's list but with XML that never closes. A damaged sheet
  // is treated like a missing one, unlike an oversized one, which is refused outright.
  for (auto& [nom, contenu] : parties) {
    if (nom == "donnees/inscr iption.xml") contenu = "<worksheet><sheetData><row>";
  }
  EXPECT_EQ(lire_feuille_xlsx(test::zip_en_memoire(parties), "Inscription"), (Feuille{{"première"}}));
}

TEST(LectureXlsx, FichiersQuiNeSontPasDesClasseurs) {
  DossierTemp tmp;
  // Starts from a fresh package at each call and changes one part, so each case has a single
  // defect.
  const auto casse = [](std::string partie, std::string contenu) {
    auto parties = classeur_fait_main();
    for (auto& [nom, c] : parties) {
      if (nom == partie) c = contenu;
    }
    return test::zip_en_memoire(parties);
  };
  // Failures at successive depths: not an archive, an archive without a workbook, a broken
  // workbook, then a broken first sheet. String index 99 points past a table of three strings, and
  // column ZZZZ lies beyond XFD, the last column of a sheet. The sheet asked for, "Feuil1", is
  // also the first, so there is no other sheet to fall back on.
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"texte.xlsx", "nom;prenom\nDupont;Jean\n"},
      {"vide.xlsx", ""},
      {"tronque.xlsx", test::zip_en_memoire(classeur_fait_main()).substr(0, 300)},
      {"zip_sans_classeur.xlsx", test::zip_en_memoire({{"a.txt", "bonjour"}})},
      {"classeur_casse.xlsx", casse("classeur/principal.xml", "<x:workbook><x:sheets>")},
      {"sans_feuille.xlsx", casse("classeur/principal.xml", "<workbook><sheets/></workbook>")},
      {"premiere_cassee.xlsx", casse("donnees/f1.xml", "\x01\x02 pas du XML")},
      {"index_chaine.xlsx", casse("donnees/f1.xml", R"(<worksheet><sheetData><row><c t="s"><v>99</v></c></row></sheetData></worksheet>)")},
      {"hors_feuille.xlsx", casse("donnees/f1.xml", R"(<worksheet><sheetData><row><c r="ZZZZ1"><v>1</v></c></row></sheetData></worksheet>)")},
      {"faux.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\x07')},
  };
  for (const auto& [nom, octets] : cas) {
    const fs::path f = tmp / nom;
    test::ecrire_fichier(f, octets);
    // "Inscription" of the hand-made package is made unreadable too, so the first sheet decides.
    EXPECT_THROW(lire_feuille(f, "Feuil1"), ErreurTableur) << nom;
  }
  // A missing file and a directory given as a file must raise the same error type as bad content,
  // so a caller has one exception to catch.
  EXPECT_THROW(lire_feuille(tmp / "absent.xlsx", "Inscription"), ErreurTableur);
  EXPECT_THROW(lire_feuille(tmp.chemin(), "Inscription"), ErreurTableur);
}

TEST(LectureXlsx, TresGrandeCelluleEtCentMilleLignes) {
  DossierTemp tmp;
  // An XML parser may hand over a long text in several pieces; the size check below shows that
  // they are all put together.
  const std::string grande(3'000'000, 'x');
  auto parties = classeur_fait_main();
  for (auto& [nom, c] : parties) {
    if (nom == "donnees/f1.xml") {
      c = "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>" + grande + "</t></is></c></row></sheetData></worksheet>";
    }
  }
  const auto f = lire_feuille_xlsx(test::zip_en_memoire(parties), "Feuil1");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0][0].size(), grande.size());

  FeuilleTest beaucoup{"Inscription", {}};
  beaucoup.lignes.push_back({std::string("nom"), std::string("licence")});
  // The counter is written as a number, not as text, so the last row also checks that 100000 comes
  // back in plain digits and not as 1e+05. With the header, 100 001 rows are expected.
  for (int i = 1; i <= 100'000; ++i) beaucoup.lignes.push_back({"N" + std::to_string(i), static_cast<double>(i)});
  const fs::path chemin = tmp / "cent_mille.xlsx";
  test::ecrire_xlsx(chemin, {beaucoup}, true);
  const auto lu = lire_feuille(chemin, "Inscription");
  ASSERT_EQ(lu.size(), 100'001u);
  EXPECT_EQ(lu.back(), (std::vector<std::string>{"N100000", "100000"}));
}

// Small archives that inflate beyond what an import takes: each is refused with the same message,
// and a named sheet beyond the bounds is not followed by a second costly read of the first one.
TEST(LectureXlsx, ClasseursTropVolumineux) {
  const std::string feuille = "<worksheet><sheetData>";
  const std::string fin_feuille = "</sheetData></worksheet>";
  const std::size_t mio = 1024 * 1024;
  // The repeated parts are given as a pattern and a count, so the test never has to spell out the
  // 65 MiB of XML in its own source.
  struct Cas {
    const char* nom;
    std::vector<test::PartieRepetee> parties;
    const char* feuille_demandee;
  };
  // The first sheet of the package as `motif` × `n` between the sheet's opening and closing tags.
  const auto premiere = [&](std::string motif, std::size_t n, std::string avant = "", std::string apres = "") {
    return test::PartieRepetee{"donnees/f1.xml", feuille + avant, std::move(motif), n, apres + fin_feuille};
  };
  // A single row whose number alone puts it too far: the bound concerns the position reached, not
  // just how many row elements are present, since the rows before it would have to exist as empty
  // ones.
  const std::string ligne_lointaine = R"(<row r="200001"><c r="A200001" t="inlineStr"><is><t>x</t></is></c></row>)";
  // Cases that count go one past the constant, so they follow it if it changes. In "parties
  // ensemble" each part is 50 MiB, less than the 65 MiB refused alone, and it is their 100 MiB
  // total that is too much. In the last case "Feuil1" is still readable, so falling back to it
  // would end in a normal read and fail the test.
  const Cas cas[] = {
      {"partie de 65 Mio", {premiere(" ", 65 * mio)}, "Feuil1"},
      {"cellules vides", {premiere("<c/>", CELLULES_MAX_IMPORT + 1, "<row>", "</row>")}, "Feuil1"},
      {"lignes vides", {premiere("<row/>", LIGNES_MAX_IMPORT + 1)}, "Feuil1"},
      {"ligne lointaine", {premiere("", 0, ligne_lointaine)}, "Feuil1"},
      {"chaines partagees", {{"classeur/chaines.xml", "<sst>", "<si/>", CHAINES_PARTAGEES_MAX + 1, "</sst>"}}, "Feuil1"},
      {"parties ensemble", {{"classeur/chaines.xml", "<sst>", " ", 50 * mio, "</sst>"}, premiere(" ", 50 * mio)}, "Feuil1"},
      {"feuille nommee sans repli",
       {{"donnees/inscr iption.xml", feuille + "<row>", "<c/>", CELLULES_MAX_IMPORT + 1, "</row>" + fin_feuille}},
       "Inscription"},
  };
  for (const auto& c : cas) {
    const std::string octets = test::zip_en_memoire(classeur_fait_main(), c.parties);
    // Keeps each archive small, so that a limit on the size of the file itself could not explain
    // the refusal.
    EXPECT_LT(octets.size(), 1024u * 1024u) << c.nom;
    try {
      lire_feuille_xlsx(octets, c.feuille_demandee);
      ADD_FAILURE() << c.nom << " : lu sans erreur";
    } catch (const ClasseurTropVolumineux& e) {
      EXPECT_STREQ(e.what(), "Classeur trop volumineux pour être importé.") << c.nom;
    }
  }
  // At the bound, the same shape still reads.
  const auto lignes = test::zip_en_memoire(
      classeur_fait_main(), {premiere("<row><c t=\"inlineStr\"><is><t>x</t></is></c></row>", LIGNES_MAX_IMPORT)});
  // Exactly LIGNES_MAX_IMPORT filled rows are accepted, which together with the "lignes vides"
  // case fixes the limit as inclusive.
  const Feuille lue = lire_feuille_xlsx(lignes, "Feuil1");
  EXPECT_EQ(lue.size(), LIGNES_MAX_IMPORT);
  EXPECT_EQ(lue.back(), std::vector<std::string>{"x"});
}

TEST(LectureXls, FeuilleInscriptionDuFichierDeTest) {
  // Text comes back untouched: the spaces around " jean-pierre " and the double spaces stay, so
  // any tidying is left to the caller. One date is given as YYYY-MM-DD, while "5/3/2001" keeps its
  // own form. In the last row the empty name holds its place, and the row ends at the licence
  // because nothing follows it.
  const Feuille attendu = {
      {"Nom", "Prenom", "date_naissance", "Categorie", "Licence", "Club"},
      {"dupont", " jean-pierre ", "2001-03-15", "Senior  -70 kg", "123456", "Étoile d’Or  Lyon"},
      {"Martin", "léa", "5/3/2001", "Junior -60 kg", "AB12", "Club A"},
      {"", "Sans Nom", "", "", "ZZ99"},
  };
  const fs::path xls = test::fixtures("formats") / "inscription.xls";
  EXPECT_EQ(lire_feuille(xls, "Inscription"), attendu);
  EXPECT_EQ(lire_feuille(xls, "Autre"), (Feuille{{"Remplissez la feuille Inscription"}}));
}

}  // namespace
}  // namespace korvalis
