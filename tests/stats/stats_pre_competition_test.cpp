// The pre-competition figures over a real competition database and a copy of the shipped
// configuration database, in a temporary folder.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <string>

#include "stats/disposition_stats.h"
#include "stats/stats_pre_competition.h"
#include "support/competition_registre.h"

namespace korvalis {
namespace {

// A competition of the shipped MMA discipline, with categories of known rules added to its
// configuration.
struct Competition : ::testing::Test {
  test::CompetitionRegistre c;

  void SetUp() override {
    SQLite::Database config(vers_utf8(c.config()), SQLite::OPEN_READWRITE);
    config.exec(
        "INSERT INTO categories_maitres (libelle, rounds, duree_round, repos) VALUES "
        "('Elite -70', 3, 300, 60), ('Court A', 2, 45, 0), ('Court B', 2, 45, 0), ('Incomplete', NULL, 300, 60)");
  }

  // n fighters of the category, the first `valides` of them with file and weight validated; a few
  // more with only one of the two checks passed, who count as registered only.
  void inscrire(const std::string& categorie, int n, int valides, const std::string& club = "Club") {
    for (int i = 0; i < n; ++i) {
      const bool valide = i < valides;
      test::Inscrit f{"NOM" + std::to_string(i), "Prenom", categorie, club};
      f.dossier_valide = (valide || i == valides) ? 1LL : 0LL;
      f.poids_valide = valide ? 1LL : 0LL;
      c.ajouter(f);
    }
  }

  StatsPreCompetition lire() {
    ReglesStatistiques regles(c.config());
    StatsPreCompetition s;
    std::string erreur;
    EXPECT_TRUE(calculer_stats_pre_competition(c.db(), regles, s, &erreur)) << erreur;
    return s;
  }

  static std::map<std::string, LigneCategorie> par_nom(const StatsPreCompetition& s) {
    std::map<std::string, LigneCategorie> m;
    for (const auto& l : s.categories) m.emplace(l.nom, l);
    return m;
  }
};

TEST(FormaterTemps, HeuresEtMinutesSansFraction) {
  const std::pair<double, const char*> cas[] = {
      {0.0, "0 min"},   {8.0, "8 min"},       {3.5, "3 min"},         {59.99, "59 min"}, {60.0, "1h 0min"},
      {140.0, "2h 20min"}, {139.999, "2h 19min"}, {1500.5, "25h 0min"}, {-4.0, "0 min"},
  };
  for (const auto& [minutes, texte] : cas) EXPECT_EQ(formater_temps(minutes), texte) << minutes;
}

TEST(NbPoules, SeizeParPoule) {
  const std::pair<int, int> cas[] = {{-3, 0}, {0, 0}, {1, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3}, {48, 3}, {49, 4}};
  for (const auto& [n, poules] : cas) EXPECT_EQ(_nb_poules(n), poules) << n;
  EXPECT_EQ(_nb_poules(10, 4), 3);
  EXPECT_EQ(_nb_poules(5, 0), 5);  // a pool size below 1 counts as 1
}

TEST_F(Competition, ChiffresParCategorieEtTotaux) {
  inscrire("Solo", 1, 1);
  inscrire("Grande", 20, 15);
  inscrire("Elite -70", 8, 8);
  inscrire("Inconnue", 2, 2);
  inscrire("Enorme", 49, 0);
  inscrire("Incomplete", 3, 0);
  const auto s = lire();

  std::vector<std::string> ordre;
  for (const auto& l : s.categories) ordre.push_back(l.nom);
  EXPECT_EQ(ordre, (std::vector<std::string>{"Elite -70", "Enorme", "Grande", "Incomplete", "Inconnue", "Solo"}));

  auto m = par_nom(s);
  // 1 fighter: nothing to fight, one pool.
  EXPECT_EQ(m["Solo"].prevu, (ChiffresCote{1, 0, 0, 1}));
  EXPECT_EQ(m["Solo"].reel, (ChiffresCote{1, 0, 0, 1}));
  EXPECT_EQ(m["Solo"].prevu.duree(), "-");
  EXPECT_EQ(m["Solo"].reel.duree(), "-");
  // 20 registered, 15 validated, rules from the defaults (2 x 120 s + 60 s): 480 s a fight.
  EXPECT_EQ(m["Grande"].prevu, (ChiffresCote{20, 19, 19 * 480, 2}));
  EXPECT_EQ(m["Grande"].reel, (ChiffresCote{15, 14, 14 * 480, 1}));
  // 3 rounds of 300 s with 60 s of rest: 7 fights of 1200 s.
  EXPECT_DOUBLE_EQ(m["Elite -70"].reel.minutes(), 140.0);
  EXPECT_EQ(m["Elite -70"].reel.duree(), "2h 20min");
  // Missing from the configuration: (120 + 60) x 2 + 120 = 480 s.
  EXPECT_EQ(m["Inconnue"].reel.secondes, 480);
  EXPECT_EQ(m["Inconnue"].reel.duree(), "8 min");
  // An incomplete row is read as missing.
  EXPECT_EQ(m["Incomplete"].prevu.secondes, 2 * 480);
  EXPECT_EQ(m["Enorme"].prevu.poules, 4);
  EXPECT_EQ(m["Enorme"].reel, (ChiffresCote{0, 0, 0, 0}));

  EXPECT_EQ(s.total_prevu, (ChiffresCote{83, 19 + 7 + 1 + 48 + 2, (19 + 1 + 48 + 2) * 480 + 7 * 1200, 0}));
  EXPECT_EQ(s.total_reel, (ChiffresCote{26, 14 + 7 + 1, (14 + 1) * 480 + 7 * 1200, 0}));
}

TEST_F(Competition, FractionsSommeesDansLesTotaux) {
  // One fight of (45 + 0) x 2 + 120 = 210 s: 3.5 minutes in each category.
  inscrire("Court A", 2, 2);
  inscrire("Court B", 2, 2);
  const auto s = lire();
  ASSERT_EQ(s.categories.size(), 2u);
  for (const auto& l : s.categories) {
    EXPECT_DOUBLE_EQ(l.reel.minutes(), 3.5);
    EXPECT_EQ(l.reel.duree(), "3 min");
  }
  EXPECT_EQ(s.total_reel.duree(), "7 min");
  EXPECT_EQ(s.total_prevu.duree(), "7 min");
}

TEST_F(Competition, SansCategoriePremierEtClubsDistincts) {
  inscrire("Solo", 1, 1, "Alpha");
  inscrire("Grande", 3, 1, "Beta");
  inscrire("", 1, 1, "alpha");
  {
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READWRITE);
    d.exec("INSERT INTO combattants (nom, categorie, club, dossier_valide, poids_valide) VALUES ('X', NULL, NULL, 1, 1)");
    d.exec("INSERT INTO combattants (nom, categorie, club, dossier_valide, poids_valide) VALUES ('Y', 'Solo', '', 1, 1)");
  }
  const auto s = lire();
  ASSERT_EQ(s.categories.size(), 3u);
  // A NULL and an empty category are one row, shown as "-", before the others.
  EXPECT_EQ(s.categories[0].nom, "-");
  EXPECT_EQ(s.categories[0].prevu.combattants, 2);
  EXPECT_EQ(s.categories[0].reel.secondes, 480);
  // Clubs by their key ("alpha" is "Alpha"); a missing or empty club is none.
  EXPECT_EQ(s.clubs_inscrits, 2);
  EXPECT_EQ(s.clubs_valides, 2);
  EXPECT_EQ(s.total_prevu.combattants, 7);
  EXPECT_EQ(s.total_reel.combattants, 5);
}

// A fighter counts as validated, and makes the club a validated one, only with both the file and
// the weigh-in validated; one check alone counts as registered.
TEST_F(Competition, ValideSeulementAvecDossierEtPoids) {
  struct Cas {
    const char* club;
    long long dossier;
    long long poids;
  };
  const Cas cas[] = {{"Les deux", 1, 1}, {"Poids seul", 0, 1}, {"Dossier seul", 1, 0}, {"Aucun", 0, 0}};
  for (const auto& k : cas) {
    test::Inscrit f{std::string("NOM ") + k.club, "Prenom", "Elite -70", k.club};
    f.dossier_valide = k.dossier;
    f.poids_valide = k.poids;
    c.ajouter(f);
  }
  const auto s = lire();
  ASSERT_EQ(s.categories.size(), 1u);
  EXPECT_EQ(s.categories[0].prevu.combattants, 4);
  EXPECT_EQ(s.categories[0].reel, (ChiffresCote{1, 0, 0, 1}));
  EXPECT_EQ(s.total_reel.combattants, 1);
  EXPECT_EQ(s.clubs_inscrits, 4);
  EXPECT_EQ(s.clubs_valides, 1);
}

TEST_F(Competition, CompetitionVide) {
  const auto s = lire();
  EXPECT_TRUE(s.categories.empty());
  EXPECT_EQ(s.total_prevu, ChiffresCote{});
  EXPECT_EQ(s.total_prevu.duree(), "-");
  EXPECT_EQ(formater_temps(s.total_reel.minutes()), "0 min");
}

TEST_F(Competition, ConfigurationIllisibleDonneLesDefauts) {
  inscrire("Elite -70", 8, 8);
  std::filesystem::remove(c.config());
  ReglesStatistiques regles(c.config());
  StatsPreCompetition s;
  ASSERT_TRUE(calculer_stats_pre_competition(c.db(), regles, s));
  EXPECT_EQ(s.categories.at(0).reel.secondes, 7 * 480);
  EXPECT_EQ(regles.get_cat_rules("Elite -70"), REGLES_DEFAUT_STATISTIQUES);
  EXPECT_DOUBLE_EQ(regles.calculer_duree_estimee_minutes("Elite -70", 8), 56.0);
  EXPECT_FALSE(std::filesystem::exists(c.config()));  // never created by a read
}

TEST_F(Competition, ReglesLuesEnUneFois) {
  ReglesStatistiques regles(c.config());
  regles.charger({"Elite -70", "Court A", "Inconnue"});
  // The file taken away after the reading: the rules loaded together are still there.
  std::filesystem::rename(c.config(), c.dossier() / "ailleurs.db");
  EXPECT_EQ(regles.get_cat_rules("Elite -70"), (ReglesCombat{3, 300, 60}));
  EXPECT_EQ(regles.get_cat_rules("Court A"), (ReglesCombat{2, 45, 0}));
  EXPECT_EQ(regles.get_cat_rules("Inconnue"), REGLES_DEFAUT_STATISTIQUES);
  EXPECT_DOUBLE_EQ(regles.calculer_duree_estimee_minutes("Elite -70", 8), 140.0);
  EXPECT_DOUBLE_EQ(regles.calculer_duree_estimee_minutes("Elite -70", 1), 0.0);
  // A label that was not loaded is read on its own (here from a file no longer there).
  EXPECT_EQ(regles.get_cat_rules("Court B"), REGLES_DEFAUT_STATISTIQUES);
}

TEST_F(Competition, BaseIllisibleToutAZero) {
  inscrire("Grande", 20, 15);
  const auto pas_une_base = c.dossier() / "texte.db";
  test::ecrire_fichier(pas_une_base, "ceci n'est pas une base SQLite, mais un texte assez long pour l'en-tete");
  const auto sans_table = c.dossier() / "sans_table.db";
  { SQLite::Database d(vers_utf8(sans_table), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE); d.exec("CREATE TABLE t (x)"); }

  for (const auto& chemin : {c.dossier() / "absente.db", pas_une_base, sans_table}) {
    ReglesStatistiques regles(c.config());
    StatsPreCompetition s;
    s.total_prevu.combattants = 99;  // whatever was there before is cleared
    std::string erreur;
    EXPECT_FALSE(calculer_stats_pre_competition(chemin, regles, s, &erreur)) << chemin;
    EXPECT_FALSE(erreur.empty());
    EXPECT_TRUE(s.categories.empty());
    EXPECT_EQ(s.total_prevu, ChiffresCote{});
    EXPECT_EQ(s.total_reel, ChiffresCote{});
  }
  EXPECT_FALSE(std::filesystem::exists(c.dossier() / "absente.db"));
}

TEST(ResumeCompetition, TiretPourCeQuiManque) {
  test::CompetitionRegistre avec;  // "Open test", 12/04/2026, Lyon, MMA
  auto r = lire_resume_competition(avec.db(), avec.config());
  EXPECT_EQ(r.nom, "Open test");
  EXPECT_EQ(r.date, "12/04/2026");
  EXPECT_EQ(r.lieu, "Lyon");
  EXPECT_EQ(r.discipline, "MMA");

  // A discipline the configuration does not know, a blank place, no date.
  avec.definir_discipline(9999);
  {
    SQLite::Database d(vers_utf8(avec.db()), SQLite::OPEN_READWRITE);
    d.exec("UPDATE info_competition SET lieu = '  ', date = NULL");
  }
  r = lire_resume_competition(avec.db(), avec.config());
  EXPECT_EQ(r.nom, "Open test");
  EXPECT_EQ(r.discipline, "-");
  EXPECT_EQ(r.date, "-");
  EXPECT_EQ(r.lieu, "-");

  // No discipline column, then no identity table at all, then no file.
  test::CompetitionRegistre sans_discipline(std::nullopt);
  EXPECT_EQ(lire_resume_competition(sans_discipline.db(), sans_discipline.config()).discipline, "-");
  {
    SQLite::Database d(vers_utf8(sans_discipline.db()), SQLite::OPEN_READWRITE);
    d.exec("DROP TABLE info_competition");
  }
  for (const auto& chemin : {sans_discipline.db(), sans_discipline.dossier() / "absente.db"}) {
    r = lire_resume_competition(chemin, sans_discipline.config());
    EXPECT_EQ(r.nom + r.discipline + r.date + r.lieu, "----") << chemin;
  }
}

TEST(DispositionTables, LargeursDesColonnes) {
  struct Cas {
    int largeur;
    std::optional<int> barre;
    int categorie, retour, groupe, combattants, combats, duree, poules;
  };
  const Cas cas[] = {
      {1346, 18, 396, 376, 463, 111, 130, 122, 100},           // a 1366-pixel screen
      {900, std::nullopt, 200, 242, 360, 90, 110, 90, 70},      // narrow: minimum widths, the category gives way
      {700, 18, 200, 180, 360, 90, 110, 90, 70},               // the category column never below 200
      {1174, 18, 330, 325, 410, 90, 130, 90, 100},             // raised groups: the category column gives way
      {2000, 20, 592, 572, 691, 221, 130, 240, 100},
  };
  for (const auto& k : cas) {
    const auto d = calculer_disposition_tables(k.largeur, k.barre);
    ASSERT_TRUE(d) << k.largeur;
    EXPECT_EQ(d->categorie, k.categorie) << k.largeur;
    EXPECT_EQ(d->retour_ligne, k.retour) << k.largeur;
    EXPECT_EQ(d->groupe, k.groupe) << k.largeur;
    EXPECT_EQ(d->combattants, k.combattants) << k.largeur;
    EXPECT_EQ(d->combats, k.combats) << k.largeur;
    EXPECT_EQ(d->duree, k.duree) << k.largeur;
    EXPECT_EQ(d->poules, k.poules) << k.largeur;
  }
  EXPECT_FALSE(calculer_disposition_tables(1));
  EXPECT_FALSE(calculer_disposition_tables(0));
}

}  // namespace
}  // namespace korvalis
