#include <gtest/gtest.h>

#include "formats/lecture_csv.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using Lignes = std::vector<std::vector<std::string>>;

TEST(DelimiteurCsv, ChoixEntrePointVirguleEtVirgule) {
  struct Cas {
    const char* echantillon;
    char attendu;
  };
  const Cas cas[] = {
      {"nom;prenom;club\nA;B;C\n", ';'},
      {"nom,prenom,club\nA,B,C\n", ','},
      {"nom;prenom;poids\nA;B;72,5\n", ';'},            // decimal commas inside a ; list
      {"nom,prenom,club\nA,B,\"Club; Lyon\"\n", ','},   // quoted ; is data
      {"\"nom;x\",prenom\n\"a;b\",c\n", ','},
      {"nom;prenom,x\nA;B,C\nD;E,F\n", ';'},            // both split every line alike: unsure
      {"nom;pre,nom\nA;B\nC;D\n", ';'},
      {"nom,pre;nom\nA,B\nC,D\n", ','},                 // only , keeps the header's count
      {"nom\nDupont\n", ';'},                            // single column: unsure
      {"", ';'},
  };
  for (const auto& c : cas) EXPECT_EQ(deviner_delimiteur(c.echantillon, true), c.attendu) << c.echantillon;
  // The cut last line of a sample does not count against a delimiter.
  EXPECT_EQ(deviner_delimiteur("nom,prenom,club\nA,B,C\nD,E", false), ',');
}

// The last line of a sample cut in the middle of the file tells nothing, and only that line: the
// same text read whole counts it. A sample cut inside its header still has the header to go by.
TEST(DelimiteurCsv, DerniereLigneDUnEchantillonCoupe) {
  struct Cas {
    const char* echantillon;
    bool complet;
    char attendu;
  };
  const Cas cas[] = {
      // Header and first line split alike by both; the last line keeps only the header's ",".
      {"nom;prenom,x\nA;B,C\nD,E", false, ';'},
      {"nom;prenom,x\nA;B,C\nD,E", true, ','},
      {"nom;prenom,x\nA;B,C\nD,E\n", false, ','},  // ends on a line break: the line is whole
      // Only a header, cut: it is all there is.
      {"nom,prenom,cl", false, ','},
      {"nom;prenom;cl", false, ';'},
      {"nom;pre,nom;x", false, ';'},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(deviner_delimiteur(c.echantillon, c.complet), c.attendu) << c.echantillon << " " << c.complet;
  }
}

TEST(AnalyseCsv, GuillemetsSautsDeLigneEtLignesVides) {
  const Lignes attendu = {
      {"nom", "club"},
      {"Dupont", "Club; \"Lyon\"\nNord"},
      {"", ""},
      {" Martin ", ""},
      {"O\"Neil", "x"},  // a quote inside an unquoted field is data
  };
  EXPECT_EQ(analyser_csv("nom;club\r\n\"Dupont\";\"Club; \"\"Lyon\"\"\nNord\"\r\n\r\n\n;\r Martin ;\nO\"Neil;x", ';'),
            attendu);
  EXPECT_THROW(analyser_csv("nom;club\n\"Dupont;x\n", ';'), ErreurCsv);
}

TEST(AnalyseCsv, TexteApresUnGuillemetFermantResteDansLeChamp) {
  // A blank typed after a quoted field must not reopen the quotes and swallow the rest of the line
  // and the next row into one field.
  EXPECT_EQ(analyser_csv("nom;prenom;club\n\"Dupont\" ;Jean;Club A\n\"Martin\";L\u00e9a;Club B\n", ';'),
            (Lignes{{"nom", "prenom", "club"}, {"Dupont ", "Jean", "Club A"}, {"Martin", "L\u00e9a", "Club B"}}));
  EXPECT_EQ(analyser_csv("\"Dup\"ont,\"a\"\"b\"c\n\"x\" ,\"y\"\n", ','), (Lignes{{"Dupont", "a\"bc"}, {"x ", "y"}}));
}

TEST(AnalyseCsv, EcritureRelueALIdentique) {
  const Lignes lignes = {
      {"nom", "prenom", "club"},
      {"a;b", "c,d", "e\"f"},
      {"ligne\r\nbrisée", " espaces ", ""},
      {""},
      {"é", "\u2019", "😀"},
  };
  for (const char d : {';', ','}) {
    std::string texte;
    for (const auto& l : lignes) texte += ligne_csv(l, d) + "\r\n";
    EXPECT_EQ(analyser_csv(texte, d), lignes) << d;
  }
}

TEST(LecteurDictCsv, ClesDuEnteteEtLignesCourtes) {
  const auto l = LecteurDictCsv::depuis_octets(" NOM ;Prénom;Club;nom\nDupont;Jean\nMartin;Léa;Team;Bis\n");
  EXPECT_EQ(l.delimiteur(), ';');
  EXPECT_EQ(l.cles(), (std::vector<std::string>{"nom", "prénom", "club", "nom"}));
  ASSERT_EQ(l.nombre_lignes(), 2u);
  EXPECT_EQ(l.valeur(0, "club"), "");           // short line
  EXPECT_EQ(l.valeur(0, "prénom"), "Jean");
  EXPECT_EQ(l.valeur(0, "prenom"), "");         // the accented header is another key
  EXPECT_EQ(l.valeur(1, "nom"), "Bis");         // a repeated key reads its last column
  EXPECT_EQ(l.valeur(1, "categorie"), "");      // missing column
}

TEST(LecteurDictCsv, BomEtVirgulesDonnentLeMemeResultat) {
  const std::string contenu = "nom;prenom;club\nDupont;Jean;\"A;B\"\n";
  const auto sans = LecteurDictCsv::depuis_octets(contenu);
  const auto avec = LecteurDictCsv::depuis_octets("\xEF\xBB\xBF" + contenu);
  const auto virgules = LecteurDictCsv::depuis_octets("nom,prenom,club\nDupont,Jean,A;B\n");
  for (const auto* l : {&sans, &avec, &virgules}) {
    EXPECT_EQ(l->cles(), (std::vector<std::string>{"nom", "prenom", "club"}));
    EXPECT_EQ(l->lignes(), (Lignes{{"Dupont", "Jean", "A;B"}}));
  }
}

TEST(LecteurDictCsv, EchantillonDe2048Caracteres) {
  // A header followed by 2048 characters of one long quoted field: the guess sees only the header
  // line and the start of that field, and must still find ",".
  std::string contenu = "nom,prenom,club\nA,B,\"" + std::string(3000, 'x') + "\"\nC,D,E\n";
  const auto l = LecteurDictCsv::depuis_octets(contenu);
  EXPECT_EQ(l.delimiteur(), ',');
  ASSERT_EQ(l.nombre_lignes(), 2u);
  EXPECT_EQ(l.valeur(0, "club").size(), 3000u);
  // Characters, not bytes: 2047 two-byte letters then ";" on the first line still fall in the sample.
  std::string large;
  for (int i = 0; i < 2040; ++i) large += "é";
  const auto l2 = LecteurDictCsv::depuis_octets("nom" + large + ",prenom;x\nA,B;C\n");
  EXPECT_EQ(l2.delimiteur(), ',');
}

TEST(LecteurDictCsv, TresGrandChamp) {
  const std::string grand(5'000'000, 'x');
  const auto l = LecteurDictCsv::depuis_octets("nom;prenom\n\"" + grand + "\";" + grand + "\n");
  ASSERT_EQ(l.nombre_lignes(), 1u);
  EXPECT_EQ(l.valeur(0, "nom").size(), grand.size());
  EXPECT_EQ(l.valeur(0, "prenom").size(), grand.size());
}

TEST(LecteurDictCsv, EntreesRefusees) {
  EXPECT_THROW(LecteurDictCsv::depuis_octets("nom;prenom\nDupont;J\xE9r\xF4me\n"), ErreurCsv);  // Latin-1
  EXPECT_THROW(LecteurDictCsv::depuis_octets(std::string("PK\x03\x04\0\0\x08\0", 8)), ErreurCsv);
  EXPECT_THROW(LecteurDictCsv::depuis_octets("nom;prenom\n\"Dupont;Jean\n"), ErreurCsv);
  test::DossierTemp tmp;
  EXPECT_THROW(_creer_dict_reader_auto(tmp / "absent.csv"), ErreurCsv);
  EXPECT_THROW(_creer_dict_reader_auto(tmp.chemin()), ErreurCsv);  // a folder
}

TEST(LecteurDictCsv, FichiersVidesEtEnteteSeul) {
  for (const char* contenu : {"", "\xEF\xBB\xBF", "\n\r\n", "nom;prenom\n"}) {
    const auto l = LecteurDictCsv::depuis_octets(contenu);
    EXPECT_EQ(l.nombre_lignes(), 0u) << contenu;
  }
}

TEST(EcritureCsv, BomEtFinsDeLigne) {
  test::DossierTemp tmp;
  const fs::path f = tmp / "sortie.csv";
  ecrire_csv(f, {{"nom", "club"}, {"A", "B;C"}}, ';', true);
  EXPECT_EQ(test::lire_fichier(f), "\xEF\xBB\xBFnom;club\r\nA;\"B;C\"\r\n");
  const auto relu = _creer_dict_reader_auto(f);
  EXPECT_EQ(relu.valeur(0, "club"), "B;C");
  EXPECT_THROW(ecrire_csv(tmp.chemin(), {{"x"}}, ';', false), std::runtime_error);
}

TEST(EcritureCsv, ChampQuiSeraitUneFormule) {
  const std::pair<const char*, const char*> cas[] = {
      {"=SOMME(A1:A9)", "'=SOMME(A1:A9)"}, {"+33 6 12", "'+33 6 12"}, {"-60 kg", "'-60 kg"},
      {"@Team", "'@Team"},                 {"Dojo = Lilas", "Dojo = Lilas"}, {" =x", " =x"},
      {"", ""},                            {"'déjà", "'déjà"},
  };
  for (const auto& [champ, ecrit] : cas) EXPECT_EQ(champ_sans_formule(champ), ecrit) << champ;
}

}  // namespace
}  // namespace korvalis
