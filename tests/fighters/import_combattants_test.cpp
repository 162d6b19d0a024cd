/*
 * Feeds CSV files to the fighters' import and checks both the result it returns and the rows left
 * in the competition. The fixture creates a database in a temporary folder, importer writes the
 * text to a file and runs the import, and stockes reads the table back in insertion order. inserer
 * goes around the import to plant rows that were not cleaned. Tests that need the reason of a
 * refusal, the progress callback or the lock delay call importer_fichier_sans_doublons directly.
 * Failure tests compare the table before and after, since an import is stored whole or not at all.
 * The last two hold the duplicate index to the answers of the table scan.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <random>

#include "fighters/import_combattants.h"
#include "formats/limites_import.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

// One stored row as text. The defaulted comparison covers all six fields, so a test cannot
// overlook a column it did not expect to change.
struct Stocke {
  std::string nom, prenom, date, categorie, licence, club;
  bool operator==(const Stocke&) const = default;
};

// Lets GoogleTest print the rows of a failed comparison as text instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Stocke& s) {
  return os << '{' << s.nom << '|' << s.prenom << '|' << s.date << '|' << s.categorie << '|' << s.licence << '|'
            << s.club << '}';
}

class ImportCsv : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(initialiser_structure_competition(base_, "Gala", "01/06/2027", "Lyon")); }

  ResultatImport importer(const std::string& contenu, const std::string& nom = "liste.csv") {
    const fs::path csv = tmp_ / nom;
    test::ecrire_fichier(csv, contenu);
    return importer_combattants_csv_sans_doublons(base_, csv);
  }

  // NULL is shown as <NULL>, which keeps it apart from an empty text: the import is expected to
  // write empty texts for missing values.
  std::vector<Stocke> stockes() {
    auto db = ouvrir_base(base_);
    SQLite::Statement q(db, "SELECT nom, prenom, date_naissance, categorie, licence, club FROM combattants ORDER BY rowid");
    std::vector<Stocke> v;
    while (q.executeStep()) {
      Stocke s;
      // These pointers follow the column order of the SELECT above; changing one without the other
      // would put values in the wrong fields.
      std::string* champs[] = {&s.nom, &s.prenom, &s.date, &s.categorie, &s.licence, &s.club};
      for (int i = 0; i < 6; ++i) *champs[i] = q.getColumn(i).isNull() ? "<NULL>" : q.getColumn(i).getString();
      v.push_back(s);
    }
    return v;
  }

  // Stores the values exactly as given. A null date or licence leaves its parameter unbound, which
  // SQLite stores as NULL.
  void inserer(const std::string& nom, const std::string& prenom, const char* date, const char* licence) {
    auto db = ouvrir_base(base_);
    SQLite::Statement ins(db, "INSERT INTO combattants (nom, prenom, date_naissance, licence) VALUES (?, ?, ?, ?)");
    ins.bind(1, nom);
    ins.bind(2, prenom);
    if (date) ins.bind(3, date);
    if (licence) ins.bind(4, licence);
    ins.exec();
  }

  DossierTemp tmp_;
  fs::path base_ = tmp_ / "Compétitions/Gala/Gala.db";
};

// Two header names lead to the birth date: the first row fills the third column, the second row
// only the seventh. The last row stops after two fields, and the rest reads as empty. ß becomes SS
// in capitals, and the double blank inside the club is kept.
TEST_F(ImportCsv, ChampsNettoyesEtValidationsAZero) {
  const auto r = importer(
      " NOM ; Prenom ;date de naissance;Licence;Categorie;Club;datenaissance\n"
      "  dupont ; jean-pierre ; 5/3/2001 ; AB12 ; Senior -70 kg ;  Team  X ;\n"
      "o'neil;MARY-ANNE;;;;;31/12/1999\n"
      "straße;élodie\n");
  EXPECT_EQ(r, (ResultatImport{true, 3, 0}));
  EXPECT_EQ(stockes(), (std::vector<Stocke>{
                           {"DUPONT", "Jean-Pierre", "2001-03-05", "Senior -70 kg", "AB12", "Team  X"},
                           {"O'NEIL", "Mary-Anne", "1999-12-31", "", "", ""},
                           {"STRASSE", "Élodie", "", "", "", ""},
                       }));
  auto db = ouvrir_base(base_);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM combattants WHERE dossier_valide = 0 AND poids_valide = 0 "
                          "AND poids_reel IS NULL AND observations IS NULL").getInt(), 3);
}

// The accented Prénom is not taken for prenom, so each row lacks a first name and is skipped. At
// this level that is still a success with zero fighters.
TEST_F(ImportCsv, EnteteAccentueNonReconnu) {
  EXPECT_EQ(importer("Nom;Prénom;Club\nDupont;Jean;Team X\nMartin;Léa;Team Y\n"), (ResultatImport{true, 0, 0}));
  EXPECT_TRUE(stockes().empty());
}

TEST_F(ImportCsv, VirguleBomEtPointVirguleDonnentLeMemeResultat) {
  const std::vector<Stocke> attendu = {
      {"DUPONT", "Jean", "2001-03-15", "Senior", "L1", "Club; Nord"},
      {"MARTIN", "Léa", "", "Junior", "", "Sud"},
  };
  // The same list three ways: semicolons, commas with CRLF line ends, and a byte order mark
  // without a final line break. In the comma form the club holds an unquoted semicolon, which must
  // not mislead the choice of separator.
  const char* contenus[] = {
      "nom;prenom;date_naissance;categorie;licence;club\nDupont;Jean;15/03/2001;Senior;L1;\"Club; Nord\"\nMartin;Léa;;Junior;;Sud\n",
      "nom,prenom,date_naissance,categorie,licence,club\r\nDupont,Jean,15/03/2001,Senior,L1,Club; Nord\r\nMartin,Léa,,Junior,,Sud\r\n",
      "\xEF\xBB\xBFnom;prenom;date_naissance;categorie;licence;club\nDupont;Jean;15/03/2001;Senior;L1;\"Club; Nord\"\nMartin;Léa;;Junior;;Sud",
  };
  // The table is emptied before each form; otherwise the second list would be counted as
  // duplicates of the first.
  for (const char* contenu : contenus) {
    { auto db = ouvrir_base(base_); db.exec("DELETE FROM combattants"); }
    EXPECT_EQ(importer(contenu), (ResultatImport{true, 2, 0})) << contenu;
    EXPECT_EQ(stockes(), attendu) << contenu;
  }
}

// Day-first dates with slashes, dashes or dots become year-month-day. 2001/03/05 and the
// impossible 31/02/2001 are kept as written, and their rows are still imported.
TEST_F(ImportCsv, DatesDeNaissance) {
  ASSERT_EQ(importer("nom;prenom;date_naissance\nA;a;5/3/2001\nB;b;05-03-2001\nC;c;2001-03-05\nD;d;05.03.2001\n"
                     "E;e;2001/03/05\nF;f;31/02/2001\nG;g; 1/1/1990 \n"),
            (ResultatImport{true, 7, 0}));
  std::vector<std::string> dates;
  for (const auto& s : stockes()) dates.push_back(s.date);
  EXPECT_EQ(dates, (std::vector<std::string>{"2001-03-05", "2001-03-05", "2001-03-05", "2001-03-05", "2001/03/05",
                                             "31/02/2001", "1990-01-01"}));
}

TEST_F(ImportCsv, DoublonsDansLeMemeFichierEtLignesSansNom) {
  const auto r = importer(
      "nom;prenom;date_naissance;licence\n"
      "Dupont;Jean;;AB12\n"
      "Durand;Paul;;ab12\n"              // same licence, other case: ignored
      "Martin;Léa;2001-03-05;\n"
      "MARTIN; léa ;5/3/2001;\n"        // same names and date once cleaned: ignored
      "Martin;Léa;2002-01-01;\n"         // homonym with another date: added
      "Petit;Luc;;\n"
      "petit;luc;;\n"                    // no date, no licence: homonym, added
      ";Sans;;X1\n"
      "Sans; ;;X2\n");                   // no name: neither counted
  // Of nine rows, five are added and two ignored. The two without a first or last name appear in
  // neither count, so the counts need not add up to the rows of the file.
  EXPECT_EQ(r, (ResultatImport{true, 5, 2}));
  std::vector<std::string> noms;
  for (const auto& s : stockes()) noms.push_back(s.nom + " " + s.prenom + " " + s.date);
  EXPECT_EQ(noms, (std::vector<std::string>{"DUPONT Jean ", "MARTIN Léa 2001-03-05", "MARTIN Léa 2002-01-01",
                                            "PETIT Luc ", "PETIT Luc "}));
}

TEST_F(ImportCsv, DoublonsDeLaCompetitionExistante) {
  // Blanks and small letters are stored on purpose: existing rows must be cleaned for the
  // comparison just as the imported ones are.
  inserer(" Dupont ", "jean", "2001-03-05", " L-1 ");
  inserer("MARTIN", "LÉA", nullptr, nullptr);
  const auto r = importer(
      "nom;prenom;date_naissance;licence\n"
      "Autre;Nom;;l-1\n"              // licence of the stored fighter
      "Dupont;Jean;5/3/2001;L-2\n"    // licence unknown but names and date match: ignored
      "Martin;Léa;1990-01-01;L-3\n"   // the stored one has no date: homonym, added
      "Dupont;Jean;;L-4\n");          // homonym without date: added
  EXPECT_EQ(r, (ResultatImport{true, 2, 2}));
  // A second import of the same list: licences now all known.
  EXPECT_EQ(importer("nom;prenom;licence\nX;Y;L-3\nZ;W;l-4\n"), (ResultatImport{true, 0, 2}));
}

TEST_F(ImportCsv, ErreursSansRienEcrire) {
  // With one fighter already there, an import that emptied the table would be told apart from one
  // that left it alone.
  inserer("DEJA", "La", nullptr, "D1");
  const std::vector<Stocke> avant = stockes();
  // Three kinds of unreadable content: bytes that are not UTF-8, a binary file, and a quote that
  // is never closed. The binary text is given its length of 16 because it contains zero bytes,
  // where a plain C string would end.
  const std::pair<const char*, std::string> cas[] = {
      {"latin1.csv", "nom;prenom\nDupont;Jean\nJ\xE9r\xF4me;Luc\n"},
      {"binaire.csv", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
      {"guillemet.csv", "nom;prenom\nDupont;\"Jean\nMartin;Léa\n"},
  };
  for (const auto& [nom, contenu] : cas) {
    EXPECT_EQ(importer(contenu, nom), (ResultatImport{false, 0, 0})) << nom;
    EXPECT_EQ(stockes(), avant) << nom;
  }
  EXPECT_EQ(importer_combattants_csv_sans_doublons(base_, tmp_ / "absent.csv"), (ResultatImport{false, 0, 0}));
  // A missing competition is not created by the import.
  test::ecrire_fichier(tmp_ / "ok.csv", "nom;prenom\nA;B\n");
  EXPECT_EQ(importer_combattants_csv_sans_doublons(tmp_ / "autre.db", tmp_ / "ok.csv"), (ResultatImport{false, 0, 0}));
  EXPECT_FALSE(fs::exists(tmp_ / "autre.db"));
}

// Files that are not registration lists, or beyond what an import takes: refused as a whole with
// the reason the user reads, the competition unchanged.
TEST_F(ImportCsv, FichiersRefusesAvecLeurRaison) {
  inserer("DEJA", "La", nullptr, "D1");
  const std::vector<Stocke> avant = stockes();
  const std::string trop_volumineux = "Fichier CSV trop volumineux pour être importé.";
  const std::string utf16 = "Fichier en UTF-16 : enregistrez-le en UTF-8.";
  std::string lignes = "nom;prenom\n";
  // One row more than the limit, the header not counted.
  for (std::size_t i = 0; i < LIGNES_MAX_IMPORT + 1; ++i) lignes += "N;P\n";
  std::string champs = "nom;prenom\nA;B";
  // Puts the excess in a single row, so the limit on cells is reached with only one line of data.
  for (std::size_t i = 0; i < CELLULES_MAX_IMPORT; ++i) champs += ";x";
  struct Cas {
    const char* nom;
    std::string contenu;
    std::string raison;
  };
  // Each case breaks one rule, and the three limits on rows, cells and file size share one
  // message. The UTF-16 texts are given their length, two bytes of mark and six characters of two
  // bytes, hence 14, because they are full of zero bytes.
  const Cas cas[] = {
      {"euro_1252.csv", "nom;prenom;club\nDupont;Jean;Team \x80\n",
       "Le fichier n'est pas un texte UTF-8 valide : enregistrez-le en UTF-8."},
      {"utf16le.csv", std::string("\xFF\xFEn\0o\0m\0;\0p\0\n\0", 14), utf16},
      {"utf16be.csv", std::string("\xFE\xFF\0n\0o\0m\0;\0p\0\n", 14), utf16},
      {"champ_100_kio.csv", "nom;prenom;club\nDupont;Jean;" + std::string(100 * 1024, 'x') + "\n",
       "Une valeur de la liste dépasse 64 Kio : ce fichier n'est pas une liste d'inscription."},
      {"lignes.csv", lignes, trop_volumineux},
      {"champs.csv", champs, trop_volumineux},
      {"taille.csv", "nom;prenom\n" + std::string(TAILLE_MAX_CSV, ' '), trop_volumineux},
  };
  for (const auto& c : cas) {
    const fs::path csv = tmp_ / c.nom;
    test::ecrire_fichier(csv, c.contenu);
    const auto compte_rendu = importer_fichier_sans_doublons(base_, csv);
    EXPECT_EQ(compte_rendu.resultat, (ResultatImport{false, 0, 0})) << c.nom;
    EXPECT_EQ(compte_rendu.raison, c.raison) << c.nom;
    // A refusal must not pass for a cancellation, since the user is told something different in
    // each case.
    EXPECT_FALSE(compte_rendu.annule) << c.nom;
    EXPECT_EQ(stockes(), avant) << c.nom;
  }
}

// The separator has to be chosen from the first line with text: the blank lines above the header
// say nothing about it.
TEST_F(ImportCsv, VirgulesApresUneLigneVide) {
  EXPECT_EQ(importer("\n\r\nnom,prenom,club\nDupont,Jean,Team X\nMartin,Léa,Sud\n"), (ResultatImport{true, 2, 0}));
  EXPECT_EQ(stockes(), (std::vector<Stocke>{{"DUPONT", "Jean", "", "", "", "Team X"}, {"MARTIN", "Léa", "", "", "", "Sud"}}));
}

TEST_F(ImportCsv, BaseVerrouilleeParUnAutreProgramme) {
  test::ecrire_fichier(tmp_ / "liste.csv", "nom;prenom\nDupont;Jean\n");
  auto autre = ouvrir_base(base_);
  // A second connection holds the exclusive lock for the whole import. The wait is cut to 50 ms so
  // that the test does not sit through a longer one.
  autre.exec("BEGIN EXCLUSIVE");
  const auto compte_rendu = importer_fichier_sans_doublons(base_, tmp_ / "liste.csv", {.attente_verrou_ms = 50});
  EXPECT_EQ(compte_rendu.resultat, (ResultatImport{false, 0, 0}));
  // Only the beginning is compared; the detail in parentheses is left free.
  EXPECT_TRUE(compte_rendu.raison.starts_with("Base de données verrouillée par un autre programme. ("))
      << compte_rendu.raison;
  // The lock must be released before stockes reads the table.
  autre.exec("ROLLBACK");
  EXPECT_TRUE(stockes().empty());
}

// Cancelling from the progress callback, while the file is read or while rows are written, leaves
// the competition as it was; the counts it is given only grow.
TEST_F(ImportCsv, ImportAnnuleNEcritRien) {
  std::string contenu = "nom;prenom\n";
  for (int i = 0; i < 20'000; ++i) contenu += "N" + std::to_string(i) + ";P\n";
  test::ecrire_fichier(tmp_ / "liste.csv", contenu);
  for (const std::size_t arret : {std::size_t{0}, std::size_t{1}, std::size_t{5'000}, std::size_t{20'000}}) {
    // 0 stops at the first call, while the file is read; 20 000 at the last one, before the commit.
    std::vector<std::size_t> vus;
    OptionsImport options;
    options.suivi = [&](std::size_t lues) {
      vus.push_back(lues);
      // Returning false cancels. With a limit of 1, the import stops at the first call that
      // reports at least one row.
      return lues < arret;
    };
    const auto compte_rendu = importer_fichier_sans_doublons(base_, tmp_ / "liste.csv", options);
    EXPECT_TRUE(compte_rendu.annule) << arret;
    EXPECT_EQ(compte_rendu.resultat, (ResultatImport{false, 0, 0})) << arret;
    EXPECT_TRUE(std::is_sorted(vus.begin(), vus.end())) << arret;
    EXPECT_TRUE(stockes().empty()) << arret;
  }
  // Going on to the end imports everything.
  OptionsImport jusquau_bout;
  std::size_t derniere = 0;
  jusquau_bout.suivi = [&](std::size_t lues) { derniere = lues; return true; };
  EXPECT_EQ(importer_fichier_sans_doublons(base_, tmp_ / "liste.csv", jusquau_bout).resultat,
            (ResultatImport{true, 20'000, 0}));
  // The last call reports the full count, so a progress display ends on the real total.
  EXPECT_EQ(derniere, 20'000u);
}

TEST_F(ImportCsv, ErreurDeBaseEnCoursDImportNAjouteRien) {
  {
    auto db = ouvrir_base(base_);
    // The condition is on PANNE in capitals because the trigger sees the name after cleaning,
    // while the file says panne.
    db.exec("CREATE TRIGGER refus BEFORE INSERT ON combattants WHEN NEW.nom = 'PANNE' "
            "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  }
  std::string contenu = "nom;prenom\n";
  // Fifty good rows come before the failing one. RAISE(ABORT) undoes only the statement that
  // failed, so an empty table proves that the import rolled back the earlier rows itself.
  for (int i = 0; i < 50; ++i) contenu += "N" + std::to_string(i) + ";P\n";
  contenu += "panne;x\nApres;y\n";
  EXPECT_EQ(importer(contenu), (ResultatImport{false, 0, 0}));
  EXPECT_TRUE(stockes().empty());
}

// An empty file, a lone byte order mark and a header without rows all count as successful imports
// of nobody.
TEST_F(ImportCsv, FichierVideOuEnteteSeul) {
  for (const char* contenu : {"", "\xEF\xBB\xBF", "nom;prenom;club\n"}) {
    EXPECT_EQ(importer(contenu), (ResultatImport{true, 0, 0})) << contenu;
  }
  EXPECT_TRUE(stockes().empty());
}

TEST_F(ImportCsv, DetectionDesRaisonsDansLOrdre) {
  inserer(" DUPONT ", "Jean", " 2001-03-05 ", " Ab12 ");
  inserer("STRASSE", "Élodie", nullptr, nullptr);
  {
    auto db = ouvrir_base(base_);
    db.exec("INSERT INTO combattants (nom, prenom, licence) VALUES (NULL, NULL, 777)");  // a number licence
  }
  struct Cas {
    const char *nom, *prenom, *date, *licence;
    RaisonDoublon attendu;
  };
  // The order of the reasons matters when several apply: Ab12 with Dupont's names and date gives
  // Licence. A birth date that differs does not clear a homonym, it only rules out the stronger
  // reason.
  const Cas cas[] = {
      {"x", "y", "", "ab12", RaisonDoublon::Licence},
      {"dupont", "JEAN", "2001-03-05", "ZZ", RaisonDoublon::IdentiteDateNaissance},
      {"dupont", "jean", "2001-03-05", "aB12", RaisonDoublon::Licence},  // licence is tested first
      {"dupont", "jean", "1990-01-01", "", RaisonDoublon::Homonyme},
      {"dupont", "jean", "", "", RaisonDoublon::Homonyme},
      {"Straße", "élodie", "", "", RaisonDoublon::Homonyme},  // full case folding
      {"", "", "", "777", RaisonDoublon::Licence},
      {"", "", "", "", RaisonDoublon::Homonyme},  // the stored NULL names read as empty
      {"dupond", "jean", "2001-03-05", "", RaisonDoublon::Aucune},
  };
  auto db = ouvrir_base(base_);
  // The index reads the table when it is built, so it has to come after the rows planted above.
  const IndexDoublons index(db);
  for (const auto& c : cas) {
    EXPECT_EQ(_detecter_doublon_combattant_import(db, c.nom, c.prenom, c.date, c.licence), c.attendu) << c.nom;
    EXPECT_EQ(index.raison(c.nom, c.prenom, c.date, c.licence), c.attendu) << c.nom;
  }
  EXPECT_STREQ(code_raison_doublon(RaisonDoublon::IdentiteDateNaissance), "identite_date_naissance");
}

// The index must give the table scan's answers on any data, including while rows are added.
TEST_F(ImportCsv, IndexDonneLesReponsesDuBalayage) {
  // The seed changes at each run and is not printed. A failure shows the four values asked for
  // instead.
  std::mt19937_64 alea(std::random_device{}());
  // Short lists make collisions frequent, and their entries differ by case, outer blanks or ß
  // against SS, where the scan and the index could disagree.
  const std::vector<std::string> noms = {"Dupont", "DUPONT ", " dupont", "Straße", "STRASSE", "Élodie", "élodie", ""};
  const std::vector<std::string> dates = {"", "2001-03-05", " 2001-03-05", "1990-01-01"};
  const std::vector<std::string> licences = {"", "ab12", "AB12 ", "x", "X", " "};
  const auto tirer = [&](const std::vector<std::string>& v) { return v[alea() % v.size()]; };
  auto db = ouvrir_base(base_);
  for (int i = 0; i < 30; ++i) inserer(tirer(noms), tirer(noms), tirer(dates).c_str(), tirer(licences).c_str());
  IndexDoublons index(db);
  SQLite::Statement ins(db, "INSERT INTO combattants (nom, prenom, date_naissance, licence) VALUES (?, ?, ?, ?)");
  for (int i = 0; i < 400; ++i) {
    const std::string n = tirer(noms), p = tirer(noms), d = tirer(dates), l = tirer(licences);
    ASSERT_EQ(index.raison(n, p, d, l), _detecter_doublon_combattant_import(db, n, p, d, l))
        << '[' << n << "][" << p << "][" << d << "][" << l << ']';
    // About one row in three is added, to the table and to the index alike and with the raw
    // values. Updating only one of them would make the next comparisons fail.
    if (alea() % 3 == 0) {
      ins.bind(1, n);
      ins.bind(2, p);
      ins.bind(3, d);
      ins.bind(4, l);
      ins.exec();
      // A statement that has run must be reset before new values can be bound to it.
      ins.reset();
      index.ajouter(n, p, d, l);
    }
  }
}

}  // namespace
}  // namespace korvalis
