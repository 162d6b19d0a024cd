// What the results window shows and writes: texts, chart plans, the fighter filter, export names,
// and the CSV files and PDF report read back from a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "base/utils_paths.h"
#include "competition_resultats.h"
#include "formats/lecture_csv.h"
#include "stats/rapport_stats_post.h"
#include "store/gestion_bdd.h"
#include "support/disque_plein.h"
#include "support/dossier_temp.h"
#include "support/lecture_pdf.h"
#include "support/locale_francaise.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

// A fixed clock makes the stamps predictable. std::tm counts years from 1900 and months from zero,
// so month 3 is April and the export stamp is 20260412_090507.
std::tm moment_fixe() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 3;
  t.tm_mday = 12;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

// Only the empty tables are made here. Tests that need fights call evenement() themselves, which
// lets the formula test work with exactly two fighters and one fight.
struct Rapport : ::testing::Test, test::CompetitionResultats {
  void SetUp() override { ASSERT_TRUE(initialiser_structure_competition(db, "Open", "12/04/2026", "Lyon")); }
};

TEST(NomsExport, NettoyageDuNom) {
  // A run of forbidden characters becomes one underscore and a run of blanks one space, with the
  // ends trimmed. "///" gives "_", which is not empty, so the fallback name is not used; a name of
  // blanks alone does take it. In "a/\x02/b" the control character has to go before runs are
  // merged, or two underscores would remain.
  const std::pair<std::string, std::string> cas[] = {
      {"Open / Lyon: 2026", "Open _ Lyon_ 2026"},
      {"  a\\/:*?\"<>|b  ", "a_b"},
      {"Grand\t\n  Open", "Grand Open"},
      {"Open\x01\x7f\xc2\x85 Lyon", "Open Lyon"},  // control characters (C0, DEL, C1) go
      {"a/\x02/b", "a_b"},                           // even inside a run
      {"   ", "competition"},
      {"///", "_"},
      {"", "competition"},
  };
  for (const auto& [nom, attendu] : cas) EXPECT_EQ(_sanitize_filename(nom), attendu) << nom;
  EXPECT_EQ(_sanitize_filename("", "autre"), "autre");

  // At most 100 bytes, never half a letter.
  std::string accents;
  for (int i = 0; i < 80; ++i) accents += "é";
  // The leading x puts each two-byte letter across an odd boundary: 1 + 49 * 2 = 99 bytes fit, and
  // the byte left under the limit of 100 would be half of the fiftieth letter.
  const std::string coupe = _sanitize_filename("x" + accents);
  EXPECT_LE(coupe.size(), LONGUEUR_MAX_BASE_EXPORT);
  EXPECT_EQ(coupe, "x" + accents.substr(0, 98));
}

TEST(NomsExport, BaseDossierEtHorodatage) {
  EXPECT_EQ(_export_basename("Open: Lyon", "/x/y/base.db"), "Open_ Lyon");
  // A blank title falls back on the database's file name without its extension.
  EXPECT_EQ(_export_basename("  ", "/x/y/Mon open.db"), "Mon open");
  EXPECT_EQ(_stats_dir("/x/y/base.db"), fs::path("/x/y/Stats"));
  // A bare file name has no folder of its own, yet the result must still be absolute.
  EXPECT_TRUE(_stats_dir("base.db").is_absolute());
  EXPECT_EQ(horodatage_export(moment_fixe()), "20260412_090507");
  EXPECT_EQ(date_generation(moment_fixe()), "12/04/2026 09:05:07");
}

TEST_F(Rapport, TextesResumeEtTournoi) {
  evenement();
  const StatsPostCompetition s = _compute_stats(db);
  // The 15 fighters include A3 and B3, whose files are not validated. The Cadet fight counts in
  // the 7 but not in the 6, having no winner. "KO" and "TKO (coups)" are one family, and with the
  // submission they make the 3 early finishes out of 6.
  EXPECT_EQ(texte_resume(s),
            "Combattants total : 15\nClubs distincts : 3\nCombats total : 7\n"
            "Combats terminés (vainqueur renseigné) : 6\nCatégorie la plus représentée : Senior -70 (4)\n"
            "Méthode la plus fréquente : KO/TKO (2)\nTaux de finition précoce (approx.) : 50.0% (3/6)");
  // Shares are taken over the 6 decided fights, so 2 give 33.3% and 1 gives 16.7%. The Vétéran
  // final has a winner but an empty method, and is listed as "Non renseignée". Families with the
  // same count follow in name order.
  EXPECT_EQ(texte_tournoi(s),
            "Statistiques globales du tournoi\n\nCombats total : 7\nCombats terminés : 6\n"
            "Finition précoce (approx.) : 50.0% (3/6)\n\nRépartition des méthodes (sur combats terminés)\n"
            "- KO/TKO : 2 (33.3%)\n- Décision : 1 (16.7%)\n- Forfait : 1 (16.7%)\n"
            "- Non renseignée : 1 (16.7%)\n- Soumission : 1 (16.7%)");
}

TEST_F(Rapport, SansCombatDecideNiCombat) {
  evenement();
  // The fighters stay in their fights, so the total remains 7 while no fight is decided. The early
  // finish line then disappears, as there is nothing to divide by.
  executer("UPDATE combats SET vainqueur = NULL, methode = NULL");
  StatsPostCompetition s = _compute_stats(db);
  EXPECT_EQ(texte_tournoi(s),
            "Statistiques globales du tournoi\n\nCombats total : 7\nCombats terminés : 0\n\n"
            "Répartition des méthodes (sur combats terminés)\n- Aucune donnée.");
  EXPECT_TRUE(donnees_graphiques(s).methodes.empty());

  executer("DELETE FROM combats");
  // The statistics are a snapshot of the database and have to be computed again after each change
  // made by SQL.
  s = _compute_stats(db);
  const std::string t = texte_tournoi(s);
  EXPECT_NE(t.find("- Aucune donnée.\n\nRemarques\n- Colonnes participants (id_rouge/id_bleu, etc.) non détectées"),
            std::string::npos)
      << t;
  // No fight names both fighters: no clubs by wins, though every club has fighters.
  const DonneesGraphiques d = donnees_graphiques(s);
  EXPECT_TRUE(d.clubs_victoires.empty());
  EXPECT_EQ(d.clubs_combattants.size(), 3u);
}

TEST(Graphiques, BarresDixAuPlusEtSelonLaHauteur) {
  std::vector<ItemGraphique> items;
  // Values go in ascending order, so the plan has to sort them itself: the ten bars kept run from
  // 12 down to 3.
  for (int i = 1; i <= 12; ++i) items.emplace_back("Cat " + std::to_string(i), i);
  items.emplace_back("Vide", 0);
  const std::vector<Barre> toutes = plan_barres(items, 600, 400);
  ASSERT_EQ(toutes.size(), 10u);
  EXPECT_EQ(toutes[0].libelle, "Cat 12");
  EXPECT_EQ(toutes[0].largeur, 520);
  EXPECT_EQ(toutes[0].y, 50);
  EXPECT_EQ(toutes[1].y, 76);
  // Widths are in proportion to the largest value and cut to whole pixels: 520 * 11 / 12 gives
  // 476.
  EXPECT_EQ(toutes[1].largeur, 520 * 11 / 12);
  EXPECT_EQ(toutes[9].valeur, "3");
  // 150 px high: bars stop before their bottom passes h - 40 = 110 (tops 50 and 76 fit, 102 does not).
  EXPECT_EQ(plan_barres(items, 600, 150).size(), 2u);
  // Narrower than its margins: empty bars, never negative ones.
  for (const Barre& b : plan_barres(items, 50, 400)) EXPECT_EQ(b.largeur, 0);
  // When all values are zero there is no largest value to scale by, and the plan is empty.
  EXPECT_TRUE(plan_barres({{"x", 0}}, 600, 400).empty());
}

TEST(Graphiques, CamembertDixPartsEtAutres) {
  std::vector<ItemGraphique> items;
  for (int i = 1; i <= 12; ++i) items.emplace_back("Cat " + std::to_string(i), i);
  const PlanCamembert p = plan_camembert(items, 600, 400);
  // The ten largest values have a slice each and the rest share an eleventh, always placed last.
  ASSERT_EQ(p.parts.size(), 11u);
  EXPECT_EQ(p.parts.back().legende, "Autres : 3 (3.8%)");  // 1 + 2 over 78
  EXPECT_EQ(p.parts.front().legende, "Cat 12 : 12 (15.4%)");
  EXPECT_EQ(p.parts.front().couleur, "#0984e3");
  EXPECT_EQ(p.parts[10].couleur, "#636e72");
  EXPECT_DOUBLE_EQ(p.parts.front().debut, 90);
  const double tour = std::accumulate(p.parts.begin(), p.parts.end(), 0.0,
                                      [](double t, const PartCamembert& x) { return t + x.etendue; });
  // The extents are negative and must close the circle; the tolerance only covers the rounding of
  // the floating-point sum.
  EXPECT_NEAR(tour, -360, 1e-9);
  // Pie in the left 55 % (330 px): radius min(330 - 60, 400 - 60) / 2.
  EXPECT_EQ(p.rayon, 135);
  // The centre is the middle of the left part, 330 / 2 and 400 / 2. The legend starts 10 px to the
  // right of that part, with 18 px between entries.
  EXPECT_EQ(p.cx, 165);
  EXPECT_EQ(p.cy, 200);
  EXPECT_EQ(p.legende_x, 340);
  EXPECT_EQ(p.parts[0].legende_y, 45);
  EXPECT_EQ(p.parts[1].legende_y, 63);
  // A short area: the legend stops after the entry that brings y past h - 20.
  const PlanCamembert court = plan_camembert(items, 600, 100);
  // The height decides here: (100 - 60) / 2 = 20. After the second legend entry, at 63, the next y
  // would be 81, past 100 - 20 = 80, so the third gets -1, meaning no place.
  EXPECT_EQ(court.rayon, 20);
  EXPECT_EQ(court.parts[1].legende_y, 63);
  EXPECT_EQ(court.parts[2].legende_y, -1);
  // Both sides are smaller than the margin of 60, which would give a negative radius; 10 is the
  // floor.
  EXPECT_EQ(plan_camembert(items, 80, 40).rayon, 10);
  EXPECT_TRUE(plan_camembert({{"x", 0}}, 600, 400).parts.empty());
  // Past the end of the palette the colours start over: rank 12 has the colour of the first slice.
  EXPECT_STREQ(couleur_de_rang(12), "#0984e3");
}

TEST(Tables, TriSurLaValeurEtLargeurs) {
  const std::vector<std::string> taux = {"66.7%", "100.0%", "", "9.0%", "50.0% (3/6)", "abc"};
  std::vector<std::string> tries = taux;
  // Sorting as text would put "100.0%" before "9.0%". The texts without a number share the lowest
  // value, and the stable sort keeps them in the order given, the empty one first.
  std::stable_sort(tries.begin(), tries.end(),
                   [](const auto& a, const auto& b) { return valeur_de_tri(a) < valeur_de_tri(b); });
  EXPECT_EQ(tries, (std::vector<std::string>{"", "abc", "9.0%", "50.0% (3/6)", "66.7%", "100.0%"}));

  const std::vector<ColonneTable> colonnes = {{260, 160}, {200, 120}, {160, 110}, {45, 45, true}, {80, 70, true}};
  // The preferred widths add up to exactly 745, so none changes.
  EXPECT_EQ(largeurs_colonnes_stats(colonnes, 745), (std::vector<int>{260, 200, 160, 45, 80}));
  // The two fixed columns keep their 125 px and the free ones share 745 in proportion to 620: 260
  // becomes 312.4, cut to 312. The pixel lost in rounding is not given to any column.
  EXPECT_EQ(largeurs_colonnes_stats(colonnes, 870), (std::vector<int>{312, 240, 192, 45, 80}));
  // Narrow: the free columns shrink, none below its minimum; the table then scrolls.
  const std::vector<int> etroit = largeurs_colonnes_stats(colonnes, 500);
  // 375 px are left for the free columns. Their shares of 157, 120 and 96 are raised to the
  // minimums where needed, and the total of 515 exceeds the 500 available.
  EXPECT_EQ(etroit, (std::vector<int>{160, 120, 110, 45, 80}));
  // Whole pixels, rounded down.
  EXPECT_EQ(largeurs_colonnes_stats(colonnes, 600), (std::vector<int>{199, 153, 122, 45, 80}));
}

TEST(FiltreCombattants, ReplieLaCasseEtGardeLOrdre) {
  std::vector<LigneCombattantResultats> lignes(4);
  lignes[0].nom = "Jean DUPONT";
  lignes[1].nom = "Paul Martin";
  lignes[1].club = "Club Dupré";
  lignes[2].nom = "Anne Roux";
  lignes[2].categorie = "Senior DUP";
  lignes[3].nom = "Straße Weiß";
  const FiltreCombattants f(lignes);
  // The three matches come from a name, a club and a category in turn. The filter returns
  // positions in the original list, not copies of the rows.
  EXPECT_EQ(f.filtrer("dup"), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(f.filtrer("  DUP "), (std::vector<std::size_t>{0, 1, 2}));
  // Full case folding turns ß into ss, which a plain lower-casing of each letter would not do.
  EXPECT_EQ(f.filtrer("STRASSE"), (std::vector<std::size_t>{3}));
  EXPECT_EQ(f.filtrer("martin club"), (std::vector<std::size_t>{1}));  // across name and club
  EXPECT_EQ(f.filtrer(""), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_TRUE(f.filtrer("zzz").empty());
}

TEST_F(Rapport, CinqFichiersCsvRelus) {
  evenement();
  const StatsPostCompetition s = _compute_stats(db);
  const fs::path dossier = tmp / "Stats";
  fs::create_directories(dossier);
  // The folder is created beforehand. The names come back in a fixed order, and the tests here use
  // their index to open each file.
  const auto noms = ecrire_exports_csv(s, dossier, "Open", "20260412_090507");
  EXPECT_EQ(noms, (std::vector<std::string>{"Open_resume_20260412_090507.csv", "Open_clubs_20260412_090507.csv",
                                            "Open_categories_20260412_090507.csv", "Open_methodes_20260412_090507.csv",
                                            "Open_combattants_20260412_090507.csv"}));
  const std::string resume = test::lire_fichier(dossier / noms[0]);
  EXPECT_EQ(resume,
            "\xEF\xBB\xBF"  // the byte-order mark by which a spreadsheet knows UTF-8
            "cle;valeur\r\nnb_combattants;15\r\nnb_clubs;3\r\nnb_combats_total;7\r\nnb_combats_termines;6\r\n"
            "top_categorie;Senior -70 (4)\r\ntop_methode;KO/TKO (2)\r\ntaux_fin_prece_txt;50.0% (3/6)\r\n"
            "nb_upsets_txt;\r\n");
  const std::string clubs = test::lire_fichier(dossier / noms[1]);
  // Alpha has 4 fights, not 5: the one between A1 and A2 counts once for the club. The undecided
  // Cadet fight counts too, which is why Alpha's rate is 2 / 4 and Gamma's 1 / 4.
  EXPECT_EQ(clubs, "\xEF\xBB\xBF" "club;combattants;combats;victoires;taux\r\nBeta;5;5;3;60.0%\r\nAlpha;5;4;2;50.0%\r\n"
                   "Gamma;5;4;1;25.0%\r\n");
  const std::string categories = test::lire_fichier(dossier / noms[2]);
  // The inner search finds the end of the header and the outer one the end of the first row, so
  // exactly two lines are compared. Three methods were used once each in Senior -70; the tie goes
  // to Décision, first by name.
  EXPECT_EQ(categories.substr(0, categories.find("\r\n", categories.find("\r\n") + 2) + 2),
            "\xEF\xBB\xBF" "categorie;combattants;combats;methode_dom\r\nSenior -70;4;3;Décision (1)\r\n");
  EXPECT_NE(categories.find("\r\nFemmes -57;3;;\r\n"), std::string::npos);  // empty values are nothing
  EXPECT_EQ(test::lire_fichier(dossier / noms[3]).substr(0, 35), "\xEF\xBB\xBFmethode;nb;pct\r\nKO/TKO;2;33.3%\r\n");

  // The details span several lines: one quoted field, read back whole by the program's CSV reader.
  const std::string combattants = test::lire_fichier(dossier / noms[4]);
  EXPECT_EQ(combattants.substr(0, combattants.find("\r\n")), "\xEF\xBB\xBFrowid;combattant;club;categorie;w;l;win_pct;details");
  const LecteurDictCsv lu = _creer_dict_reader_auto(dossier / noms[4]);
  ASSERT_EQ(lu.nombre_lignes(), s.fighters_rows.size());
  EXPECT_EQ(lu.valeur(0, "rowid"), std::to_string(s.fighters_rows[0].id));
  // Reading back must undo the quoting exactly, line breaks included.
  EXPECT_EQ(lu.valeur(0, "details"), s.details(0));
  EXPECT_NE(s.details(0).find('\n'), std::string::npos);
  // The raw bytes are checked as well, since a reader and a writer sharing the same mistake would
  // agree with each other.
  EXPECT_NE(combattants.find(";\"Jean A1\nClub : Alpha\n"), std::string::npos);
}

// Typed texts that a spreadsheet would run are written with a leading apostrophe.
TEST_F(Rapport, CsvSansFormuleExecutable) {
  // The fixture's inscrire() always writes the first name Jean, and the first name opens the
  // displayed name. This one sets it freely, so that the name itself can begin with an equals
  // sign.
  const auto inscrire_tel_quel = [&](const char* prenom, const char* club, const char* categorie) {
    return inserer("INSERT INTO combattants (nom, prenom, club, categorie, dossier_valide, poids_valide) "
                   "VALUES ('X', ?, ?, ?, 1, 1)",
                   {std::string(prenom), std::string(club), std::string(categorie)});
  };
  const long long a = inscrire_tel_quel("=HYPERLINK(\"http://x\")", "@Club", "-60 kg");
  const long long b = inscrire_tel_quel("Marc", "+Team", "-60 kg");
  inserer("INSERT INTO combats (categorie, niveau, num_combat, id_rouge, id_bleu, vainqueur, methode) "
          "VALUES ('-60 kg', 'F', 1, ?, ?, ?, '=1+1')",
          {a, b, a});
  const fs::path dossier = tmp / "Stats";
  fs::create_directories(dossier);
  const auto noms = ecrire_exports_csv(_compute_stats(db), dossier, "Open", "20260412_090507");
  const std::string clubs = test::lire_fichier(dossier / noms[1]);
  EXPECT_NE(clubs.find("\r\n'@Club;1;1;1;100.0%\r\n"), std::string::npos) << clubs;
  EXPECT_NE(clubs.find("\r\n'+Team;1;1;0;0.0%\r\n"), std::string::npos) << clubs;
  // A typed method reaches the export only as its family.
  EXPECT_NE(test::lire_fichier(dossier / noms[3]).find("\r\nAutre;1;100.0%\r\n"), std::string::npos);
  const LecteurDictCsv lu = _creer_dict_reader_auto(dossier / noms[4]);
  ASSERT_EQ(lu.nombre_lignes(), 2u);
  EXPECT_EQ(lu.valeur(0, "combattant"), "'=HYPERLINK(\"http://x\") X");
  EXPECT_EQ(lu.valeur(0, "club"), "'@Club");
  EXPECT_EQ(lu.valeur(0, "categorie"), "'-60 kg");
  // The details start with the fighter's name, so they need the apostrophe as well.
  EXPECT_EQ(lu.valeur(0, "details").substr(0, 2), "'=");
  // Ordinary text must come out unchanged, without an apostrophe.
  EXPECT_EQ(lu.valeur(1, "combattant"), "Marc X");
  const std::string resume = test::lire_fichier(dossier / noms[0]);
  // The guard applies to composed values too: the category followed by its count still begins with
  // a minus sign.
  EXPECT_NE(resume.find("\r\ntop_categorie;'-60 kg (2)\r\n"), std::string::npos) << resume;
}

// A French desktop writes numbers with a decimal comma; the figures, their sorting and the files
// keep a point all the same.
TEST_F(Rapport, ChiffresAvecUnPointSousUneLocaleFrancaise) {
  KORVALIS_SOUS_LOCALE_FRANCAISE(locale);
  // Without a comma in force here, the checks below would pass whether or not the code depends on
  // the locale.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");  // what the C library would write
  EXPECT_EQ(_format_pct(1, 8), "12.5%");
  EXPECT_EQ(_format_pct(2, 3), "66.7%");
  EXPECT_EQ(valeur_de_tri("12.5%"), 12.5);
  EXPECT_EQ(valeur_de_tri("50.0% (3/6)"), 50.0);
  EXPECT_EQ(valeur_de_tri("+7"), 7.0);
  // Text without a number sorts below any figure, negative ones included.
  EXPECT_EQ(valeur_de_tri("abc"), -HUGE_VAL);
  EXPECT_EQ(valeur_graphique(2.5), "2.5");
  // A whole value is written without a decimal part.
  EXPECT_EQ(valeur_graphique(4), "4");

  evenement();
  const StatsPostCompetition s = _compute_stats(db);
  EXPECT_EQ(s.taux_fin_prece_txt, "50.0% (3/6)");
  const fs::path dossier = tmp / "Stats";
  fs::create_directories(dossier);
  const auto noms = ecrire_exports_csv(s, dossier, "Open", "20260412_090507");
  EXPECT_NE(test::lire_fichier(dossier / noms[1]).find("\r\nBeta;5;5;3;60.0%\r\n"), std::string::npos);
  const fs::path pdf = dossier / "Open_stats.pdf";
  // The error text is optional and is left out here.
  ASSERT_TRUE(ecrire_rapport_pdf(s, {"Open", "Open.db", "12/04/2026 09:05:07"}, pdf));
  const auto doc = test::lire_pdf(pdf);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->pages.at(0).contient("Finition précoce (approx.): 50.0% (3/6)")) << doc->pages[0].texte;
}

#if !defined(_WIN32)
TEST_F(Rapport, CsvEchoueSansLaisserDeDemiExport) {
  evenement();
  const StatsPostCompetition s = _compute_stats(db);
  const fs::path dossier = tmp / "Stats";
  fs::create_directories(dossier);
  {
    // The first four small files fit, the fighters' file does not.
    test::DisquePlein plein(900);
    // The limit applies to the whole export, so the failure comes once earlier files are already
    // written.
    EXPECT_THROW(ecrire_exports_csv(s, dossier, "Open", "20260412_090507"), std::runtime_error);
  }
  // The files already finished have to be removed along with the one that failed; only the folder
  // itself stays.
  EXPECT_TRUE(fs::is_empty(dossier));
}
#endif

TEST_F(Rapport, PdfRelu) {
  evenement();
  // These 40 bring the total to 55, enough to go past the report's limit on listed fighters. They
  // have no fights, so Delta's line shows 0 V / 0 C without a percentage.
  for (int i = 0; i < 40; ++i) inscrire("X" + std::to_string(i), "Delta", "Lourds");
  const StatsPostCompetition s = _compute_stats(db);
  const fs::path chemin = tmp / "Stats" / "Open_stats_20260412_090507.pdf";
  std::string erreur;
  ASSERT_TRUE(ecrire_rapport_pdf(s, {"Open", "/x/Open.db", "12/04/2026 09:05:07"}, chemin, &erreur)) << erreur;
  const auto doc = test::lire_pdf(chemin);
  ASSERT_TRUE(doc);
  ASSERT_GE(doc->pages.size(), 3u);  // the report, then the winners and the lone athletes on pages of their own
  std::string tout;
  for (const auto& p : doc->pages) {
    EXPECT_NEAR(p.largeur, 595.3, 0.5);
    EXPECT_NEAR(p.hauteur, 841.9, 0.5);
    EXPECT_TRUE(p.contient("Statistiques - Open"));
    EXPECT_TRUE(p.contient("Généré le: 12/04/2026 09:05:07"));
    EXPECT_TRUE(p.contient("Base: /x/Open.db"));
    // The pages are joined so that the searches below do not depend on where the page breaks fall.
    tout += p.texte + "\n";
  }
  const auto titre = doc->pages[0].mot("Statistiques");
  ASSERT_TRUE(titre);
  EXPECT_NEAR(titre->x, 45, 1);
  // G3 is listed as a lone athlete because A3 and B3, the other two in Femmes -57, were entered as
  // not validated.
  for (const char* extrait : {"Combattants total: 55", "Finition précoce (approx.): 50.0% (3/6)",
                              "- KO/TKO: 2 (33.3%)", "- Beta: 3 V / 5 C | 5 combattants 60.0%",
                              "- Delta: 0 V / 0 C | 40 combattants", "- Jean A1 (Senior -70) [Alpha] : 2-0 100.0%",
                              "Vainqueurs de finales", "- Jean E2 (Espoir) [Beta]", "Athlètes uniques validés",
                              "- Jean G3 (Femmes -57) [Gamma]"})
    EXPECT_NE(tout.find(extrait), std::string::npos) << extrait;
  // The first 30 of 55 fighters, no more.
  const std::regex ligne_combattant(R"(- [^\n]+ \([^\n]*\) \[[^\n]*\] : \d+-\d+)");
  const auto n =
      std::distance(std::sregex_iterator(tout.begin(), tout.end(), ligne_combattant), std::sregex_iterator());
  EXPECT_EQ(n, 30);
  // The winners' heading is missing from the last page, so the lone athletes do not share a page
  // with it.
  EXPECT_EQ(doc->pages.back().texte.find("Vainqueurs"), std::string::npos);
}

TEST_F(Rapport, PdfRateGardeLAncienFichier) {
  evenement();
  const StatsPostCompetition s = _compute_stats(db);
  const fs::path chemin = tmp / "Open_stats.pdf";
  // Known content in the target, to be found unchanged after the failed save below.
  test::ecrire_fichier(chemin, "ancien");
  // The target is a folder's child whose folder is a file: the save cannot happen.
  std::string erreur;
  test::ecrire_fichier(tmp / "bloque", "x");
  EXPECT_FALSE(ecrire_rapport_pdf(s, {"Open", "b", "d"}, tmp / "bloque" / "r.pdf", &erreur));
  EXPECT_FALSE(erreur.empty());
#if !defined(_WIN32)
  {
    // The limit is lifted at the end of this block, before the old file is read again.
    test::DisquePlein plein(100);
    EXPECT_FALSE(ecrire_rapport_pdf(s, {"Open", "b", "d"}, chemin, &erreur));
  }
  EXPECT_EQ(test::lire_fichier(chemin), "ancien");
#endif
}

}  // namespace
}  // namespace korvalis
