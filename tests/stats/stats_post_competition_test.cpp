// The results in figures over real competition databases in a temporary folder: one of this
// program's layout, and small ones of other layouts written by the tests.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/utils_paths.h"
#include "stats/stats_post_competition.h"
#include "store/config_globale.h"
#include "store/gestion_bdd.h"
#include "support/competition_registre.h"
#include "support/dossier_temp.h"
#include "competition_resultats.h"

namespace korvalis {
namespace {

// Checks the results figures by building small SQLite databases, running _compute_stats on them
// and comparing the returned structure with hand-counted values. The first tests call the reading,
// percentage and naming helpers directly. The Resultats tests then fill a database of this
// program's layout through the fixture's inscrire, combat and executer, whose fighter codes lead
// to row ids through ids. The ResultatsAutresBases tests write foreign layouts from SQL text and
// look at what is still computed and which remarks are given. Remarks are compared whole and in
// order, so these constants must match the produced texts to the letter.
const std::string SANS_CATEGORIE = "Colonne 'categorie' absente dans 'combattants'.";
const std::string SANS_VAINQUEUR = "Colonne 'vainqueur' introuvable dans 'combats'.";
// This remark means the table is there but its query failed, whereas SANS_COMBATS means there is
// no such table.
const std::string LECTURE_COMBATS = "Impossible de lire les combats (requête SQL).";
const std::string SANS_COMBATS = "Table 'combats' introuvable.";
const std::string SANS_VALIDATION =
    "Colonnes de validation absentes (poids_valide/dossier_valide) : onglet Athlètes uniques indisponible.";
const std::string SANS_NIVEAU = "Colonne 'niveau' absente dans 'combats' : impossible d'identifier les finales.";
// Expected not only when no known pair of corner columns is found, but also when the fights table
// is empty or could not be read.
const std::string SANS_PARTICIPANTS =
    "Colonnes participants (id_rouge/id_bleu, etc.) non détectées : stats W/L, taux club et vs clubs indisponibles.";

// A database of another layout, made from its SQL text in the test's folder.
std::filesystem::path base_depuis_sql(const test::DossierTemp& tmp, const std::string& sql) {
  // The file name is fixed, so a second call in the same folder would meet the tables of the
  // first; each database needs its own DossierTemp.
  const auto chemin = tmp / "autre.db";
  // The connection is closed when the function returns, so the caller reads a finished file that
  // nothing else holds open.
  SQLite::Database d(vers_utf8(chemin), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  d.exec(sql);
  return chemin;
}

TEST(OutilsResultats, EntiersEtTextesLus) {
  // Reals are cut towards zero (3.9 gives 3, -2.5 gives -2), and texts may carry blanks or a sign.
  // A text must be a whole integer to count: "1.0" falls back to 0 instead of being read as 1.
  const std::pair<ValeurLue, long long> entiers[] = {
      {ValeurLue{42LL}, 42}, {ValeurLue{3.9}, 3},          {ValeurLue{-2.5}, -2},   {ValeurLue{std::string(" 12 ")}, 12},
      {ValeurLue{std::string("+5")}, 5}, {ValeurLue{std::string("-7")}, -7}, {ValeurLue{std::string("1.0")}, 0},
      {ValeurLue{std::string("abc")}, 0}, {ValeurLue{std::string("")}, 0},   {ValeurLue{}, 0},
  };
  for (const auto& [v, n] : entiers) EXPECT_EQ(_safe_int(v), n) << v.index();
  // The second argument replaces 0 as the value for what cannot be read.
  EXPECT_EQ(_safe_int(ValeurLue{std::string("x")}, 9), 9);

  EXPECT_EQ(_clean_str(ValeurLue{std::string("  Lyon \t")}), "Lyon");
  // A text of blanks alone is treated like a null: both give the fallback, never an empty-looking
  // value.
  EXPECT_EQ(_clean_str(ValeurLue{std::string("   ")}, "vide"), "vide");
  EXPECT_EQ(_clean_str(ValeurLue{}, "vide"), "vide");
  EXPECT_EQ(_clean_str(ValeurLue{70LL}), "70");
  // A real keeps its decimal part even when it is whole, so 70.0 and the integer 70 give different
  // texts.
  EXPECT_EQ(_clean_str(ValeurLue{70.0}), "70.0");
  EXPECT_EQ(_clean_str(ValeurLue{70.5}), "70.5");

  // A zero denominator gives an empty text rather than "0.0%", which keeps "nothing to measure"
  // apart from "none out of four". Rounding is to one decimal: 2/3 is 66.66... and becomes 66.7%.
  const std::pair<std::pair<long long, long long>, const char*> pourcentages[] = {
      {{1, 3}, "33.3%"}, {{2, 3}, "66.7%"}, {{3, 3}, "100.0%"}, {{0, 4}, "0.0%"}, {{1, 0}, ""}};
  for (const auto& [nd, texte] : pourcentages) EXPECT_EQ(_format_pct(nd.first, nd.second), texte);
}

TEST(OutilsResultats, MethodesNormalisees) {
  // Families are recognised from words inside a longer label, in any case. A blank label and an
  // unknown one must stay apart: the first is "Non renseignée", the second "Autre".
  const std::pair<const char*, const char*> cas[] = {
      {"TKO (coups)", "KO/TKO"},
      {"Soumission - clé de bras", "Soumission"},
      {"Décision unanime", "Décision"},
      {"Disqualification", "Disqualification"},
      {"Forfait", "Forfait"},
      {"Arrêt médecin", "Arrêt médical"},  // whole words: "médecin" is no decision
      {"Arrêt médical", "Arrêt médical"},
      {"", "Non renseignée"},
      {"   ", "Non renseignée"},
      {"K.O. debout", "KO/TKO"},  // KO tested first, whatever follows
      {"DQ", "Disqualification"},
      {"  Autre chose ", "Autre"},
  };
  for (const auto& [brute, famille] : cas) EXPECT_EQ(_normalize_method(brute), famille) << brute;

  // The configuration's stored family wins over the rule, found whatever the case and the blanks.
  FamillesMethodes familles;
  // The map is keyed by cle_methode, not by the raw label; an entry stored under its typed
  // spelling would be missed by the lookup below.
  familles.par_cle[cle_methode("Arrêt arbitre")] = "KO/TKO";
  EXPECT_EQ(_normalize_method("  arrêt   ARBITRE ", familles), "KO/TKO");
  // A label absent from the map still gets the rule, and a blank one stays "Non renseignée" even
  // when a map is given.
  EXPECT_EQ(_normalize_method("Arrêt médecin", familles), "Arrêt médical");
  EXPECT_EQ(_normalize_method(" ", familles), "Non renseignée");
}

TEST(OutilsResultats, ColonnesCandidatesEtPremiers) {
  const std::set<std::string> colonnes = {"phase", "round", "a", "b", "seed1"};
  constexpr const char* niveaux[] = {"niveau", "phase", "round"};
  // The order of the candidates decides, not that of the set: "phase" and "round" both exist, and
  // "phase" is listed first.
  EXPECT_EQ(_detect_column(colonnes, niveaux), "phase");
  // Column names are compared with their case, so "Phase" does not find "phase".
  constexpr const char* absents[] = {"niveau", "Phase"};
  EXPECT_EQ(_detect_column(colonnes, absents), std::nullopt);
  // A pair counts only when both columns exist: "seed1" is there without "seed2", so the search
  // goes on to a and b.
  constexpr PaireColonnes paires[] = {{"id_rouge", "id_bleu"}, {"seed1", "seed2"}, {"a", "b"}};
  EXPECT_EQ(_detect_pair(colonnes, paires), (std::pair<std::string, std::string>("a", "b")));

  // Alpha and beta tie at 2 and come out by name although beta was given first; delta, with 1, is
  // cut by the limit of 3.
  const auto top = _top_n({{"beta", 2}, {"Alpha", 2}, {"zero", 0}, {"gamma", 5}, {"moins", -1}, {"delta", 1}}, 3);
  EXPECT_EQ(top, (std::vector<std::pair<std::string, double>>{{"gamma", 5}, {"Alpha", 2}, {"beta", 2}}));
}

// A competition of this program's layout (see competition_resultats.h).
struct Resultats : ::testing::Test, test::CompetitionResultats {
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a half-made
  // database.
  void SetUp() override { ASSERT_TRUE(initialiser_structure_competition(db, "Open", "12/04/2026", "Lyon")); }

  // Keeps the order of the rows, so comparing the result checks the sorting as well as the
  // content.
  static std::vector<std::string> noms(const std::vector<LigneCombattantResultats>& lignes) {
    std::vector<std::string> r;
    for (const auto& l : lignes) r.push_back(l.nom);
    return r;
  }
};

TEST_F(Resultats, EvenementTermine) {
  evenement();
  const StatsPostCompetition s = _compute_stats(db);
  EXPECT_EQ(s.nb_combattants, 15);
  EXPECT_EQ(s.nb_clubs, 3);
  // Seven fights fill fourteen corners. The clubs' fights below add up to 5 + 4 + 4 = 13, because
  // the meeting of two Alpha fighters counts once for their club.
  EXPECT_EQ(s.nb_combats_total, 7);
  EXPECT_EQ(s.nb_combats_termines, 6);
  EXPECT_EQ(s.top_categorie, "Senior -70 (4)");
  EXPECT_EQ(s.top_methode, "KO/TKO (2)");
  // Early finishes are the knock-outs and submissions, 2 + 1, over the six fights with a winner.
  // The seventh fight, still without one, is left out of the denominator.
  EXPECT_EQ(s.taux_fin_prece_txt, "50.0% (3/6)");
  EXPECT_EQ(s.nb_upsets_txt, "");  // no seeds in this layout
  EXPECT_TRUE(s.has_participants);
  EXPECT_TRUE(s.note_limites.empty());

  // Shares are of the six finished fights, so one fight is 16.7%. The winner recorded without a
  // method has a row of its own, which keeps the total at six.
  EXPECT_EQ(s.methodes_rows, (std::vector<LigneMethode>{{"KO/TKO", 2, "33.3%"},
                                                         {"Décision", 1, "16.7%"},
                                                         {"Forfait", 1, "16.7%"},
                                                         {"Non renseignée", 1, "16.7%"},
                                                         {"Soumission", 1, "16.7%"}}));
  // Alpha's club-mates meeting count one fight and one win.
  EXPECT_EQ(s.clubs_rows, (std::vector<LigneClubResultats>{
                              {"Beta", 5, 5, 3, "60.0%"}, {"Alpha", 5, 4, 2, "50.0%"}, {"Gamma", 5, 4, 1, "25.0%"}}));
  // The fights of a category include those without a winner: 3 + 1 + 1 + 1 + 1 = 7. Cadet
  // therefore shows one fight but no leading method, while Femmes -57, which has no fight at all,
  // has no value instead of 0.
  EXPECT_EQ(s.categories_rows, (std::vector<LigneCategorieResultats>{
                                   {"Senior -70", 4, 3, "Décision (1)"},  // a tie goes to the first in lower case
                                   {"Femmes -57", 3, std::nullopt, ""},
                                   {"Cadet", 2, 1, ""},
                                   {"Espoir", 2, 1, "Forfait (1)"},
                                   {"Junior -60", 2, 1, "KO/TKO (1)"},
                                   {"Vétéran", 2, 1, "Non renseignée (1)"}}));
  // Rows come in category order. Cadet is missing because its fight has no winner, and Femmes -57
  // because it has none to win.
  EXPECT_EQ(s.vainqueurs_finales_rows, (std::vector<LigneAthlete>{{"Jean E2", "Beta", "Espoir"},
                                                                  {"Jean G2", "Gamma", "Junior -60"},
                                                                  {"Jean A1", "Alpha", "Senior -70"},
                                                                  {"Jean V1", "Beta", "Vétéran"}}));
  EXPECT_EQ(s.athletes_uniques_rows, (std::vector<LigneAthlete>{{"Jean G3", "Gamma", "Femmes -57"}}));

  // By win rate, then fights, then name; those without a fight last.
  EXPECT_EQ(noms(s.fighters_rows),
            (std::vector<std::string>{"Jean A1", "Jean E2", "Jean G2", "Jean V1", "Jean B1", "Jean A2", "Jean B2",
                                      "Jean E1", "Jean G1", "Jean V2", "Jean A3", "Jean B3", "Jean C1", "Jean C2",
                                      "Jean G3"}));
  const auto& a1 = s.fighters_rows[0];
  EXPECT_EQ(a1.id, ids["A1"]);
  EXPECT_EQ(a1.club + "|" + a1.categorie + "|" + a1.pourcentage, "Alpha|Senior -70|100.0%");
  EXPECT_EQ(a1.victoires, 2);
  EXPECT_EQ(a1.defaites, 0);
  // details takes a position in fighters_rows, not a fighter id. The shares of the methods are of
  // the fighter's wins, so one knock-out out of two wins is 50.0%.
  EXPECT_EQ(s.details(0),
            "Jean A1\nClub : Alpha\nCatégorie : Senior -70\nRecord : 2-0 (100.0%)\n\n"
            "Méthodes de victoire\n- KO/TKO : 1 (50.0%)\n- Soumission : 1 (50.0%)\n\n"
            "Performance vs clubs (top 5 par nb de combats)\n- vs Alpha : 1/1 (100.0%)\n- vs Beta : 1/1 (100.0%)");
  // Each club line reads wins over meetings: the loss to Alpha appears as 0/1, yet it adds nothing
  // to the methods, where the single win makes 100.0%.
  EXPECT_EQ(s.details(4),
            "Jean B1\nClub : Beta\nCatégorie : Senior -70\nRecord : 1-1 (50.0%)\n\n"
            "Méthodes de victoire\n- Décision : 1 (100.0%)\n\n"
            "Performance vs clubs (top 5 par nb de combats)\n- vs Alpha : 0/1 (0.0%)\n- vs Gamma : 1/1 (100.0%)");
  // Without a decided fight the details stop at the record: no rate, no methods and no clubs
  // section. The empty percentage checked next is what tells this fighter from one who lost every
  // fight.
  EXPECT_EQ(s.details(12), "Jean C1\nClub : Alpha\nCatégorie : Cadet\nRecord : 0-0");
  EXPECT_EQ(s.fighters_rows[12].pourcentage, "");
}

TEST_F(Resultats, CombatsSansVainqueur) {
  evenement();
  // The rows stay in place and only their outcome is erased, which separates "drawn up but not
  // fought" from the empty table of the next test.
  executer("UPDATE combats SET vainqueur = NULL, methode = NULL");
  const StatsPostCompetition s = _compute_stats(db);
  EXPECT_EQ(s.nb_combats_total, 7);
  EXPECT_EQ(s.nb_combats_termines, 0);
  EXPECT_TRUE(s.methodes_rows.empty());
  EXPECT_EQ(s.top_methode, "");
  EXPECT_EQ(s.taux_fin_prece_txt, "");
  EXPECT_TRUE(s.vainqueurs_finales_rows.empty());
  for (const auto& f : s.fighters_rows) {
    EXPECT_EQ(f.victoires + f.defaites, 0) << f.nom;
    EXPECT_EQ(f.pourcentage, "") << f.nom;
  }
  // The fights are still counted for the clubs, none of them won.
  EXPECT_EQ(s.clubs_rows.at(0), (LigneClubResultats{"Alpha", 5, 4, 0, "0.0%"}));
  // Fights waiting for a result are a normal state of this layout, so they bring no remark.
  EXPECT_TRUE(s.note_limites.empty());
}

TEST_F(Resultats, AvantLeDispatch) {
  evenement();
  // The table and its corner columns remain, but without a row has_participants is false. A club's
  // fights then have no value, unlike the 4 with "0.0%" of the previous test, where the fights
  // existed.
  executer("DELETE FROM combats");
  const StatsPostCompetition s = _compute_stats(db);
  EXPECT_EQ(s.nb_combattants, 15);
  EXPECT_EQ(s.nb_clubs, 3);
  EXPECT_EQ(s.nb_combats_total, 0);
  EXPECT_FALSE(s.has_participants);
  EXPECT_EQ(s.note_limites, std::vector<std::string>{SANS_PARTICIPANTS});
  ASSERT_EQ(s.clubs_rows.size(), 3u);
  EXPECT_EQ(s.clubs_rows[0], (LigneClubResultats{"Alpha", 5, std::nullopt, 0, ""}));
  EXPECT_EQ(s.categories_rows.at(0), (LigneCategorieResultats{"Senior -70", 4, std::nullopt, ""}));
  EXPECT_EQ(s.fighters_rows.size(), 15u);
}

// A split category is won by the final between the pool winners: before it is fought, no pool
// final's winner is the category's.
TEST_F(Resultats, CategorieEnPoulesEnCoursPuisTerminee) {
  for (const char* code : {"P1", "P2", "P3", "P4"}) inscrire(code, std::string("Club ") + code, "Lourds");
  combat("Lourds", "F", 10, "P1", "P2", "P1", "KO");  // final of pool 1
  combat("Lourds", "F", 11, "P3", "P4", "P4", "Décision");  // final of pool 2
  combat("Lourds", "F", 12, "P1", "P4");  // between the pool winners, still to fight
  // Three fights share the level "F", and the one with the highest number decides. As number 12
  // has no winner the category has no row, although 10 and 11 are already won.
  EXPECT_TRUE(_compute_stats(db).vainqueurs_finales_rows.empty());

  executer("UPDATE combats SET vainqueur = " + std::to_string(ids["P4"]) + ", methode = 'Soumission' WHERE num_combat = 12");
  EXPECT_EQ(_compute_stats(db).vainqueurs_finales_rows, (std::vector<LigneAthlete>{{"Jean P4", "Club P4", "Lourds"}}));

  // A winner who is not a fighter of the register is named by id.
  executer("UPDATE combats SET vainqueur = 999 WHERE num_combat = 12");
  // The unknown id keeps its row, with the club shown as not given; the category still comes from
  // the fight.
  EXPECT_EQ(_compute_stats(db).vainqueurs_finales_rows,
            (std::vector<LigneAthlete>{{"ID 999", "Non renseigné", "Lourds"}}));
}

TEST_F(Resultats, CategoriesEtClubsLusSansLesBlancs) {
  // Blanks surround the club, the category, or are all there is, so trimming has to happen before
  // grouping and before matching the fight's " Senior".
  inscrire("S1", " Alpha", "Senior");
  inscrire("S2", "Alpha ", " Senior ");
  inscrire("S3", "  ", "Senior");
  inscrire("S4", "Beta", "   ");
  combat(" Senior", "F", 1, "S1", "S2", "S2", "KO");
  const StatsPostCompetition s = _compute_stats(db);
  // The fighter with a blank club gets a "Non renseigné" row below, but that row is not counted as
  // a club. A blank category gets no row at all, which leaves three fighters in Senior.
  EXPECT_EQ(s.nb_clubs, 2);
  EXPECT_EQ(s.top_categorie, "Senior (3)");
  EXPECT_EQ(s.categories_rows, (std::vector<LigneCategorieResultats>{{"Senior", 3, 1, "KO/TKO (1)"}}));
  EXPECT_EQ(s.clubs_rows, (std::vector<LigneClubResultats>{{"Alpha", 2, 1, 1, "100.0%"},
                                                           {"Beta", 1, 0, 0, ""},
                                                           {"Non renseigné", 1, 0, 0, ""}}));
  // S4 is last because neither S3 nor S4 has fought and the tie goes by name.
  EXPECT_EQ(s.fighters_rows.back().categorie, "Non renseignée");
  EXPECT_EQ(s.vainqueurs_finales_rows, (std::vector<LigneAthlete>{{"Jean S2", "Alpha", "Senior"}}));
}

// One club typed three ways is one club everywhere, shown as it is stored most often.
TEST_F(Resultats, ClubEcritDeDeuxFaconsUnSeulClub) {
  // The spellings differ by a double blank, by case and by a trailing blank. "Dojo des Lilas" is
  // stored twice and the two others once, so it is the one shown.
  inscrire("L1", "Dojo  des Lilas", "Senior");
  inscrire("L2", "Dojo des Lilas", "Senior");
  inscrire("L3", "dojo des lilas ", "Junior");
  inscrire("L4", "Dojo des Lilas", "Junior");
  inscrire("R1", "Ring Nord", "Senior");
  inscrire("R2", "RING NORD", "Junior");  // a tie: the first spelling met is shown
  combat("Senior", "F", 1, "L1", "R1", "L1", "KO");
  combat("Junior", "F", 2, "L3", "R2", "R2", "Décision");
  const StatsPostCompetition s = _compute_stats(db);
  EXPECT_EQ(s.nb_clubs, 2);
  EXPECT_EQ(s.clubs_rows, (std::vector<LigneClubResultats>{{"Dojo des Lilas", 4, 2, 1, "50.0%"},
                                                           {"Ring Nord", 2, 2, 1, "50.0%"}}));
  for (const auto& f : s.fighters_rows)
    EXPECT_TRUE(f.club == "Dojo des Lilas" || f.club == "Ring Nord") << f.nom << " : " << f.club;
  EXPECT_EQ(s.vainqueurs_finales_rows, (std::vector<LigneAthlete>{{"Jean R2", "Ring Nord", "Junior"},
                                                                  {"Jean L1", "Dojo des Lilas", "Senior"}}));
  // The position depends on the sorting, and details needs that position, so the row is looked up
  // by name instead of assuming its place.
  const auto l1 = std::find_if(s.fighters_rows.begin(), s.fighters_rows.end(), [](const auto& f) { return f.nom == "Jean L1"; });
  ASSERT_NE(l1, s.fighters_rows.end());
  const std::string details_l1 = s.details(static_cast<std::size_t>(l1 - s.fighters_rows.begin()));
  EXPECT_NE(details_l1.find("\n- vs Ring Nord : 1/1 (100.0%)"), std::string::npos) << details_l1;
}

// The single athletes are the validated fighters alone in their category: a fighter with only the
// file or only the weigh-in validated neither counts nor keeps a validated one from being alone.
TEST_F(Resultats, AthletesUniquesParmiLesSeulsValides) {
  struct Cas {
    const char* code;
    const char* categorie;
    long long dossier;
    long long poids;
  };
  // T1 and T3 are each alone once the half-validated T2 and T4 are set aside. Partiels and Aucun
  // have no fully validated fighter, and Deux has two, so none of these gives a row.
  const Cas cas[] = {{"T1", "Poids", 1, 1},    {"T2", "Poids", 0, 1},    {"T3", "Dossier", 1, 1},
                     {"T4", "Dossier", 1, 0},  {"T5", "Partiels", 0, 1}, {"T6", "Partiels", 1, 0},
                     {"T7", "Deux", 1, 1},     {"T8", "Deux", 1, 1},     {"T9", "Aucun", 0, 0}};
  for (const auto& k : cas) {
    // Inserted directly because the two validation flags have to differ from one fighter to the
    // next.
    ids[k.code] = inserer("INSERT INTO combattants (nom, prenom, club, categorie, dossier_valide, poids_valide) "
                          "VALUES (?, 'Jean', 'Club', ?, ?, ?)",
                          {std::string(k.code), std::string(k.categorie), k.dossier, k.poids});
  }
  const StatsPostCompetition s = _compute_stats(db);
  EXPECT_EQ(s.athletes_uniques_rows,
            (std::vector<LigneAthlete>{{"Jean T3", "Club", "Dossier"}, {"Jean T1", "Club", "Poids"}}));
}

// A fighter's details list the five clubs met most often, the most met first, a tie by name.
TEST_F(Resultats, DetailsCinqClubsLesPlusRencontres) {
  inscrire("Z1", "Zeta", "Open");
  // Opponents' clubs: K1 met three times, K2 twice, K3 to K7 once.
  const std::vector<std::string> clubs = {"K1", "K1", "K1", "K2", "K2", "K7", "K6", "K5", "K4", "K3"};
  for (std::size_t k = 0; k < clubs.size(); ++k) {
    const std::string code = "O" + std::to_string(k + 1);
    inscrire(code, clubs[k], "Open");
    // Only the second fight (k == 1) is lost, and it is against K1: three meetings and two wins
    // give the 2/3 expected below.
    combat("Open", "D1", static_cast<long long>(k) + 1, "Z1", code, k == 1 ? code : "Z1", "KO");
  }
  const StatsPostCompetition s = _compute_stats(db);
  const auto z1 = std::find_if(s.fighters_rows.begin(), s.fighters_rows.end(), [](const auto& f) { return f.nom == "Jean Z1"; });
  ASSERT_NE(z1, s.fighters_rows.end());
  const std::string details_z1 = s.details(static_cast<std::size_t>(z1 - s.fighters_rows.begin()));
  const auto debut = details_z1.find("Performance vs clubs");
  ASSERT_NE(debut, std::string::npos) << details_z1;
  EXPECT_EQ(details_z1.substr(debut),
            "Performance vs clubs (top 5 par nb de combats)\n- vs K1 : 2/3 (66.7%)\n- vs K2 : 2/2 (100.0%)\n"
            "- vs K3 : 1/1 (100.0%)\n- vs K4 : 1/1 (100.0%)\n- vs K5 : 1/1 (100.0%)");
}

// The figures count by the family the configuration stores for each method, looked up by the label
// the fight stores; a label the configuration does not know gets the whole-word rule.
TEST_F(Resultats, ComptesParFamilleDeLaConfiguration) {
  const auto config = tmp / "config_globale.db";
  ASSERT_TRUE(initialiser_db_globale(config));
  {
    // The inner block closes this connection before _compute_stats opens the same configuration
    // file.
    SQLite::Database d(vers_utf8(config), SQLite::OPEN_READWRITE);
    d.exec("INSERT INTO methode_victoire (libelle, actif, ordre, famille) VALUES "
           "('Arrêt arbitre', 1, 0, 'KO/TKO'), ('Jeté de l''éponge', 1, 0, 'Forfait')");
    // The new family contradicts the whole-word rule, which gives Forfait for "Abandon"; without
    // that contrast the test could not tell which of the two was used.
    d.exec("UPDATE methode_victoire SET famille = 'Décision' WHERE libelle = 'Abandon'");  // chosen in the editor
  }
  for (const char* code : {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10"}) inscrire(code, "Club", "Open");
  combat("Open", "H1", 1, "R1", "R2", "R1", "Arrêt médecin");        // not in the configuration: the rule
  combat("Open", "H2", 2, "R3", "R4", "R3", "  arrêt   ARBITRE ");   // stored KO/TKO, found without case or blanks
  combat("Open", "H3", 3, "R5", "R6", "R5", "Jeté de l'éponge");     // stored Forfait
  combat("Open", "H4", 4, "R7", "R8", "R7", "Abandon");              // stored Décision, not the rule's Forfait
  combat("Open", "D1", 5, "R9", "R10", "R9", "Coup de pied retourné");  // unknown: Autre
  const StatsPostCompetition s = _compute_stats(db, config);
  EXPECT_EQ(s.methodes_rows, (std::vector<LigneMethode>{{"Arrêt médical", 1, "20.0%"},
                                                         {"Autre", 1, "20.0%"},
                                                         {"Décision", 1, "20.0%"},
                                                         {"Forfait", 1, "20.0%"},
                                                         {"KO/TKO", 1, "20.0%"}}));
  // Only the KO/TKO family counts here out of five fights. The medical stop is not an early
  // finish.
  EXPECT_EQ(s.taux_fin_prece_txt, "20.0% (1/5)");  // the referee's stop counts as a knock-out

  // Without a readable configuration every label gets the rule.
  const StatsPostCompetition sans = _compute_stats(db, tmp / "absente.db");
  // Without the stored families, the referee's stop and the thrown sponge join the unknown kick in
  // "Autre", making 3 out of 5, and "Abandon" returns to Forfait.
  EXPECT_EQ(sans.methodes_rows, (std::vector<LigneMethode>{{"Autre", 3, "60.0%"},
                                                            {"Arrêt médical", 1, "20.0%"},
                                                            {"Forfait", 1, "20.0%"}}));
  // A missing configuration must stay missing: reading it may not leave an empty database behind.
  EXPECT_FALSE(std::filesystem::exists(tmp / "absente.db"));
}

// Databases of other layouts: what each lacks is said in its remarks, in their order.
TEST(ResultatsAutresBases, RemarquesSelonLesColonnes) {
  struct Cas {
    const char* nom;
    const char* sql;
    std::vector<std::string> remarques;
  };
  // Without the fighters' table a single remark is given, whatever else is missing. Without a
  // category the validation remark appears even though both validation columns exist. In the last
  // case, a WITHOUT ROWID table has no rowid column: the reading fails although the usual columns
  // are there, and no participant is known as a result.
  const Cas cas[] = {
      {"sans table des combattants", "CREATE TABLE combats (vainqueur INTEGER)", {"Table 'combattants' introuvable."}},
      {"sans combats ni validation",
       "CREATE TABLE combattants (nom TEXT, club TEXT, categorie TEXT)", {SANS_COMBATS, SANS_VALIDATION}},
      {"sans catégorie, combats sans vainqueur ni niveau",
       "CREATE TABLE combattants (nom TEXT, poids_valide INTEGER, dossier_valide INTEGER);"
       "CREATE TABLE combats (id_rouge INTEGER, id_bleu INTEGER);"
       "INSERT INTO combattants (nom) VALUES ('A'), ('B');"
       "INSERT INTO combats VALUES (1, 2)",
       {SANS_CATEGORIE, SANS_VAINQUEUR, SANS_VALIDATION, SANS_NIVEAU}},
      {"combats illisibles dans l'ordre de lecture",
       "CREATE TABLE combattants (nom TEXT, club TEXT, categorie TEXT, dossier_valide INTEGER, poids_valide INTEGER);"
       "CREATE TABLE combats (code TEXT PRIMARY KEY, niveau TEXT, vainqueur INTEGER, id_rouge INTEGER, "
       "id_bleu INTEGER) WITHOUT ROWID;"
       "INSERT INTO combats VALUES ('x', 'F', 1, 1, 2)",
       {LECTURE_COMBATS, SANS_PARTICIPANTS}},
  };
  for (const auto& k : cas) {
    // A new folder for each case, since base_depuis_sql reuses one file name.
    test::DossierTemp tmp;
    const StatsPostCompetition s = _compute_stats(base_depuis_sql(tmp, k.sql));
    EXPECT_EQ(s.note_limites, k.remarques) << k.nom;
  }
}

TEST(ResultatsAutresBases, CornersIdrougeIdbleuSansBilan) {
  test::DossierTemp tmp;
  const StatsPostCompetition s = _compute_stats(base_depuis_sql(
      tmp,
      "CREATE TABLE combattants (nom TEXT, prenom TEXT, club TEXT, categorie TEXT, dossier_valide INTEGER, "
      "poids_valide INTEGER);"
      "CREATE TABLE combats (categorie TEXT, niveau TEXT, num_combat INTEGER, idrouge INTEGER, idbleu INTEGER, "
      "vainqueur INTEGER, methode TEXT);"
      "INSERT INTO combattants VALUES ('A', 'Jo', 'X', 'C', 1, 1), ('B', 'Al', 'Y', 'C', 1, 1);"
      "INSERT INTO combats VALUES ('C', 'F', 1, 1, 2, 1, 'KO')"));
  // "idrouge" and "idbleu" lack the underscore and are not an accepted pair, so the fight exists
  // but nobody is known to have fought it.
  EXPECT_EQ(s.note_limites, std::vector<std::string>{SANS_PARTICIPANTS});
  EXPECT_FALSE(s.has_participants);
  for (const auto& f : s.fighters_rows) EXPECT_EQ(f.victoires + f.defaites, 0) << f.nom;
  for (const auto& c : s.clubs_rows) EXPECT_EQ(c.combats, std::nullopt) << c.club;
  // The fight carries the category "C", yet the count has no value: the fights of a category are
  // given only when participants are known.
  EXPECT_EQ(s.categories_rows, (std::vector<LigneCategorieResultats>{{"C", 2, std::nullopt, ""}}));
  // What needs no participant is still there.
  EXPECT_EQ(s.top_methode, "KO/TKO (1)");
  EXPECT_EQ(s.vainqueurs_finales_rows, (std::vector<LigneAthlete>{{"Jo A", "X", "C"}}));
}

// Ids far apart or below 1 are found as rowids from 1 are: the same event gives the same record.
TEST(ResultatsAutresBases, IdsEparpillesCommeIdsSuivis) {
  // The same three fights for whatever ids are given: the first fighter beats the second, the
  // third beats the fourth, then the first beats the third in the final.
  const auto evenement = [](const test::DossierTemp& tmp, const std::array<long long, 4>& ids) {
    const auto id = [&](int k) { return std::to_string(ids[static_cast<std::size_t>(k)]); };
    return _compute_stats(base_depuis_sql(
        tmp, "CREATE TABLE combattants (id INTEGER PRIMARY KEY, nom TEXT, prenom TEXT, club TEXT, categorie TEXT);"
             "INSERT INTO combattants VALUES (" + id(0) + ", 'A', 'Jo', 'X', 'W'), (" + id(1) + ", 'B', 'Bo', 'Y', 'W'), (" +
             id(2) + ", 'C', 'Cy', 'X', 'W'), (" + id(3) + ", 'D', 'Di', 'Y', 'W');"
             "CREATE TABLE combats (categorie TEXT, niveau TEXT, num_combat INTEGER, id_rouge INTEGER, id_bleu INTEGER, "
             "vainqueur INTEGER, methode TEXT);"
             "INSERT INTO combats VALUES ('W', 'D1', 1, " + id(0) + ", " + id(1) + ", " + id(0) + ", 'KO'), ('W', 'D1', 2, " +
             id(2) + ", " + id(3) + ", " + id(2) + ", 'Décision'), ('W', 'F', 3, " + id(0) + ", " + id(2) + ", " + id(0) +
             ", 'Soumission')"));
  };
  // Leaves the ids out on purpose: they differ between the databases, while records, names and
  // details must be identical.
  const auto bilans = [](const StatsPostCompetition& s) {
    std::vector<std::string> r;
    for (std::size_t k = 0; k < s.fighters_rows.size(); ++k) {
      const auto& f = s.fighters_rows[k];
      r.push_back(std::to_string(f.victoires) + "-" + std::to_string(f.defaites) + " " + s.details(k));
    }
    return r;
  };
  test::DossierTemp suivis;
  const StatsPostCompetition attendu = evenement(suivis, {1, 2, 3, 4});
  ASSERT_EQ(attendu.fighters_rows.size(), 4u);
  EXPECT_EQ(attendu.fighters_rows[0].nom + " " + std::to_string(attendu.fighters_rows[0].victoires), "Jo A 2");
  EXPECT_EQ(attendu.vainqueurs_finales_rows, (std::vector<LigneAthlete>{{"Jo A", "X", "W"}}));
  // The first set has a negative id and one beyond the signed 32-bit range; the second runs
  // downwards, so id order is the reverse of the order in which the fighters are inserted.
  for (const std::array<long long, 4> ids : {std::array<long long, 4>{-3, 7, 1000000, 4000000000LL},
                                             std::array<long long, 4>{40, 30, 20, 10}}) {
    test::DossierTemp tmp;
    const StatsPostCompetition s = evenement(tmp, ids);
    EXPECT_EQ(bilans(s), bilans(attendu)) << ids[0];
    EXPECT_EQ(s.clubs_rows, attendu.clubs_rows) << ids[0];
    EXPECT_EQ(s.vainqueurs_finales_rows, attendu.vainqueurs_finales_rows) << ids[0];
  }
}

// Another program's names: full names, "winner", "method", "division", "phase", corners a / b and seeds.
TEST(ResultatsAutresBases, NomsCandidatsEtSurprises) {
  test::DossierTemp tmp;
  const StatsPostCompetition s = _compute_stats(base_depuis_sql(
      tmp,
      "CREATE TABLE combattants (id INTEGER PRIMARY KEY, full_name TEXT, prénom TEXT, nom TEXT, club TEXT, "
      "categorie TEXT);"
      "INSERT INTO combattants VALUES (1, 'Ann Lee', NULL, NULL, 'K', 'W'), (2, '  ', 'Bo', 'Kim', 'L', 'W'), "
      "(3, NULL, NULL, NULL, 'M', 'W'), (4, NULL, NULL, 'Dee', 'K', 'W');"
      "CREATE TABLE combats (ordre INTEGER, phase TEXT, numero INTEGER, winner INTEGER, method TEXT, "
      "division TEXT, a INTEGER, b INTEGER, seed_a INTEGER, seed_b INTEGER);"
      // The final "F2" outranks the final "f" whatever their numbers.
      "INSERT INTO combats VALUES (3, 'f', 9, 3, 'submission', 'W', 3, 4, 4, 3),"
      " (1, 'D1', 1, 2, 'dec', 'W', 1, 2, 1, 2), (2, 'F2', 2, 2, 'ko', 'W', 2, 3, 2, 3)"));
  // Keyed by id because the rows are sorted by results. A blank full name gives way to first name
  // and name, a lone name stands by itself, and with nothing the id is used.
  std::map<long long, std::string> noms;
  for (const auto& f : s.fighters_rows) noms[f.id] = f.nom;
  EXPECT_EQ(noms, (std::map<long long, std::string>{{1, "Ann Lee"}, {2, "Bo Kim"}, {3, "Combattant 3"}, {4, "Dee"}}));
  // Won by the greater seed number: the fight 1 (seed 2 over 1) and the fight 3 (seed 4 over 3).
  EXPECT_EQ(s.nb_upsets_txt, "2");
  EXPECT_EQ(s.vainqueurs_finales_rows, (std::vector<LigneAthlete>{{"Bo Kim", "L", "W"}}));
  // "submission" and "ko" count as early finishes and "dec" does not, hence 2 out of 3.
  EXPECT_EQ(s.taux_fin_prece_txt, "66.7% (2/3)");
  // The only remark is about validation, which shows that the other foreign column names were all
  // recognised.
  EXPECT_EQ(s.note_limites, std::vector<std::string>{SANS_VALIDATION});
}

TEST(ResultatsAutresBases, FichierIllisibleRemonte) {
  test::DossierTemp tmp;
  const auto absente = tmp / "absente.db";
  // An unreadable competition file raises an exception; remarks are for databases that open but
  // lack something.
  EXPECT_ANY_THROW(_compute_stats(absente));
  EXPECT_FALSE(std::filesystem::exists(absente));  // never created by a read
  const auto texte = tmp / "texte.db";
  test::ecrire_fichier(texte, "pas une base de données, rien qu'un texte assez long pour un en-tête SQLite");
  // SQLite checks a file's header at the first access rather than on opening, so the error may
  // come from the first query.
  EXPECT_ANY_THROW(_compute_stats(texte));
}

}  // namespace
}  // namespace korvalis
