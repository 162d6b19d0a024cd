#include "board/navigation_tableau.h"

#include <gtest/gtest.h>

#include <tuple>

#include "competition_tableau.h"
#include "store/ordre_categories.h"

namespace korvalis {
namespace {

using test::CompetitionTableau;

// (category, bracket, pool) of what the board shows.
std::tuple<std::string, std::string, int> vue(const NavigationTableau& n) {
  return {n.categorie(), n.bracket_filter(), n.pool_filter()};
}

TEST(OrdreCategories, ParAirePuisPremierCombatPuisNomSansCategorieDUnSeul) {
  CompetitionTableau c;
  c.inscrire("Bravo", 3);
  c.inscrire("Alpha", 4);
  c.inscrire("Seul", 1);
  c.inscrire("Delta", 5);
  c.inscrire("Charlie", 2);
  // Cage 1: Delta (quarter-finals, fought first) then Bravo (semi-final); cage 2: Alpha and
  // Charlie, Alpha's semi-finals numbered before Charlie's final.
  c.dispatcher({{"Bravo", "Delta"}, {"Charlie", "Alpha"}});
  const auto nav = c.navigation("Bravo");
  EXPECT_EQ(nav._liste_categories_rencontres(), (std::vector<std::string>{"Delta", "Bravo", "Alpha", "Charlie"}));
  EXPECT_EQ(nav.categorie(), "Delta");  // opens on the first in fighting order, not on the caller's
  EXPECT_EQ(cle_tri_pages_par_cage_et_combat(c.db(), "Bravo"), (CleOrdreCategorie{1, 2, "bravo"}));
  EXPECT_EQ(cle_tri_pages_par_cage_et_combat(c.db(), "Seul"), cle_tri_par_defaut("Seul"));

  // A row added later without a number never makes its category the first of its cage.
  c.executer("INSERT INTO combats (categorie, niveau, cage, num_combat) VALUES ('Bravo', 'D2', 1, 0)");
  EXPECT_EQ(c.navigation()._liste_categories_rencontres().front(), "Delta");
  EXPECT_EQ(cle_tri_pages_par_cage_et_combat(c.db(), "Bravo").premier_combat, 2);
}

TEST(OrdreCategories, ToutesListeesQuandAucuneNaDeuxCombattants) {
  CompetitionTableau c;
  c.inscrire("Zoulou", 1);
  c.inscrire("alpha", 1);
  EXPECT_EQ(c.navigation()._liste_categories_rencontres(), (std::vector<std::string>{"alpha", "Zoulou"}));
}

TEST(OrdreCategories, FiltreDAireEtAireSansCategorie) {
  CompetitionTableau c;
  c.inscrire("A", 3);
  c.inscrire("B", 3);
  c.inscrire("C", 3);
  c.dispatcher({{"A", "C"}, {"B"}});
  auto nav = c.navigation();
  EXPECT_EQ(nav.choix_cages(), (std::vector<std::string>{"Toutes les aires", "1", "2"}));
  nav.on_cage_selected("2");
  EXPECT_EQ(nav._liste_categories_rencontres(), (std::vector<std::string>{"B"}));
  nav.on_cage_selected("7");  // no category there: the whole list
  EXPECT_EQ(nav._liste_categories_rencontres().size(), 3u);
  EXPECT_EQ(nav.on_cage_selected("aire ?"), std::optional<std::string>("Toutes les aires"));
  EXPECT_FALSE(nav.cage_filter());
  nav.on_cage_selected("TOUTES les aires");
  EXPECT_FALSE(nav.cage_filter());
}

TEST(NavigationTableau, SuivantEtPrecedentATraversPoolsFinaleEtCategories) {
  CompetitionTableau c;
  c.inscrire("A", 20);
  c.inscrire("B", 5);
  c.dispatcher({{"B", "A"}});
  auto nav = c.navigation("B");
  using V = std::tuple<std::string, std::string, int>;
  const std::vector<V> avant = {{"A", "POOL", 1}, {"A", "POOL", 2}, {"A", "INTERPOOL", 0}, {"B", "POOL", 1}, {"A", "POOL", 1}};
  const std::vector<std::string> compteurs = {"A (Pool 1/2) (1/2)", "A (Pool 2/2) (1/2)",
                                              "A (Finale Pool 1 et 2) (1/2)", "B (2/2)", "A (Pool 1/2) (1/2)"};
  const std::vector<int> tailles = {10, 10, 2, 5, 10};
  for (std::size_t i = 0; i < avant.size(); ++i) {
    if (i > 0) ASSERT_TRUE(nav.next_category());
    EXPECT_EQ(vue(nav), avant[i]) << i;
    EXPECT_EQ(nav.texte_compteur(), compteurs[i]) << i;
    EXPECT_EQ(nav._n_affichage(), tailles[i]) << i;
  }
  // Backwards: the first wraps to the last, then B back to A's final, its pools, and A again.
  const std::vector<V> arriere = {{"B", "POOL", 1}, {"A", "INTERPOOL", 0}, {"A", "POOL", 2}, {"A", "POOL", 1}};
  for (const auto& attendu : arriere) {
    ASSERT_TRUE(nav.prev_category());
    EXPECT_EQ(vue(nav), attendu);
  }
}

TEST(NavigationTableau, LaListeDAnnulationSuitLaCategorieSeule) {
  CompetitionTableau c;
  c.inscrire("A", 20);
  c.inscrire("B", 5);
  c.dispatcher({{"A"}, {"B"}});
  auto nav = c.navigation();
  const int g = nav.generation_categorie();
  nav.next_category();  // pool 2 of the same category
  nav._set_affichage_interpool();
  EXPECT_EQ(nav.generation_categorie(), g);
  // A cage filter that keeps the shown category keeps it too.
  nav.on_cage_selected("1");
  EXPECT_TRUE(nav.refresh_liste_categories_ui(false, true).dessiner);
  EXPECT_EQ(nav.categorie(), "A");
  EXPECT_EQ(nav.generation_categorie(), g);
  nav.on_cage_selected("2");
  nav.refresh_liste_categories_ui(false, true);
  EXPECT_EQ(nav.categorie(), "B");
  EXPECT_NE(nav.generation_categorie(), g);
}

TEST(NavigationTableau, BoitesDeModeEtDePool) {
  CompetitionTableau c;
  c.inscrire("Trois pools", 40);
  c.inscrire("Simple", 6);
  c.inscrire("Trop", 49);
  c.inscrire("Deux pools", 20);
  c.dispatcher({{"Trois pools", "Simple", "Trop", "Deux pools"}});
  auto nav = c.navigation();
  ASSERT_EQ(nav.categorie(), "Trois pools");
  EXPECT_EQ(nav._tailles_pools("Trois pools"), (std::vector<int>{14, 13, 13}));
  EXPECT_EQ(nav.etat_boites_pool(), (EtatBoitesPool{true, {"POOL", "INTERPOOL"}, "POOL", {"1", "2", "3"}, "1", true}));
  nav.on_pool_selected("3");
  EXPECT_EQ(nav._n_affichage(), 13);
  EXPECT_EQ(nav.label_pool_ui(), " (Pool 3/3)");
  nav.on_bracket_selected("interpool");
  EXPECT_EQ(nav.etat_boites_pool(), (EtatBoitesPool{true, {"POOL", "INTERPOOL"}, "INTERPOOL", {"0"}, "0", false}));
  EXPECT_EQ(nav.label_pool_ui(), " (Finale Pool 1, 2 et 3)");
  EXPECT_EQ(nav._n_affichage(), 3);
  nav.on_bracket_selected("POOL");
  EXPECT_EQ(nav.pool_filter(), 1);
  nav.on_pool_selected("x");
  EXPECT_EQ(nav.pool_filter(), 1);

  // Another category picked while the final is shown: its final when it has pools too, "POOL"
  // pool 1 when it has none.
  nav._set_affichage_interpool();
  nav.charger_categorie("Deux pools");
  EXPECT_EQ(vue(nav), std::make_tuple(std::string("Deux pools"), std::string("INTERPOOL"), 0));
  EXPECT_EQ(nav.label_pool_ui(), " (Finale Pool 1 et 2)");
  nav.charger_categorie("Trois pools");
  nav._set_affichage_pool(3);
  nav.charger_categorie("Deux pools");  // pool 3 is beyond its two pools
  EXPECT_EQ(vue(nav), std::make_tuple(std::string("Deux pools"), std::string("POOL"), 1));
  nav._set_affichage_interpool();
  nav.charger_categorie("Simple");
  EXPECT_EQ(vue(nav), std::make_tuple(std::string("Simple"), std::string("POOL"), 1));
  EXPECT_FALSE(nav.etat_boites_pool().actives);
  EXPECT_EQ(nav.label_pool_ui(), "");

  // 49 fighters: no pool sizes, so one bracket of 49 that no template fits.
  nav.charger_categorie("Trop");
  EXPECT_EQ(nav._n_affichage(), 49);
  EXPECT_FALSE(nav.etat_boites_pool().actives);
}

// Fighters validated or withdrawn since the dispatch: the board counts as many pools as the
// written fights hold or the count now calls for, whichever is more, so that no written pool is
// out of reach and the label tells how many there are.
TEST(NavigationTableau, NombreDePoolsEcritesOuAttenduesLePlusGrand) {
  CompetitionTableau c;
  c.inscrire("Trois", 40);
  c.inscrire("Deux", 20);
  c.dispatcher({{"Trois", "Deux"}});
  c.executer("UPDATE combattants SET poids_valide = 0 WHERE categorie = 'Trois' AND rowid > 30");  // 30 left: 2 pools
  c.inscrire("Deux", 20);                                                                          // 40: 3 pools
  auto nav = c.navigation("Trois");
  ASSERT_EQ(nav._tailles_pools("Trois").size(), 2u);
  ASSERT_EQ(nav._tailles_pools("Deux").size(), 3u);
  const std::vector<std::string> trois_pools = {"1", "2", "3"};
  EXPECT_EQ(nav.etat_boites_pool().pools, trois_pools);
  EXPECT_EQ(nav.label_pool_ui(), " (Pool 1/3)");
  nav.charger_categorie("Deux");
  EXPECT_EQ(nav.etat_boites_pool().pools, trois_pools);
  EXPECT_EQ(nav.label_pool_ui(), " (Pool 1/3)");
}

TEST(NavigationTableau, SansColonnesDePoolToutLeTableau) {
  CompetitionTableau c;
  c.executer("DROP TABLE combats");
  c.executer("CREATE TABLE combats (id_combat INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, niveau TEXT, "
             "numcombat INTEGER DEFAULT 0, idrouge INTEGER, idbleu INTEGER, vainqueur INTEGER, methode TEXT, "
             "cage INTEGER DEFAULT 0, slot TEXT)");
  c.inscrire("A", 6);
  c.executer("INSERT INTO combats (categorie, niveau, numcombat, idrouge, idbleu, cage, slot) "
             "VALUES ('A', 'Q1', 1, 1, 2, 3, 'QR1'), ('A', 'F', 5, NULL, NULL, 3, 'FR1')");
  auto nav = c.navigation();
  EXPECT_FALSE(nav.lecture().pools());
  EXPECT_EQ(nav.lecture().colonnes.id_rouge, "idrouge");
  EXPECT_EQ(nav.numero_cage(), std::optional<int>(3));
  EXPECT_FALSE(nav.etat_boites_pool().actives);
  const auto b = nav.relire_pour_dessin();
  EXPECT_EQ(b.fighter_id_slot("QB1"), std::optional<long long>(2));
  EXPECT_EQ(b.numero_niveau("F"), std::optional<long long>(5));
  EXPECT_EQ(nav._n_affichage(), 6);
}

TEST(PanneauTableau, LignesEtDuree) {
  CompetitionTableau c;
  c.inscrire("A", 3);
  {
    SQLite::Database cfg(vers_utf8(c.config()), SQLite::OPEN_READWRITE);
    cfg.exec("INSERT INTO categories_maitres (libelle, rounds, duree_round, repos) VALUES ('Long', 3, 300, 60), "
             "('Court', 2, 90, 45)");
  }
  const auto l = lire_competition(c.db(), {{"A", 3}});
  const auto cfg = lire_configuration(c.config(), c.db(), l.discipline_id, "A");
  EXPECT_FALSE(cfg.discipline.empty());
  EXPECT_EQ(cfg.regles, REGLES_DEFAUT_DISPATCH);
  struct Cas { const char* categorie; int n; long long minutes; };
  for (const Cas& cas : {Cas{"Aucune", 2, 10}, Cas{"Long", 3, 40}, Cas{"Court", 2, 6}, Cas{"Court", 4, 20}, Cas{"Long", 1, 0}}) {
    EXPECT_EQ(calculer_duree_estimee_min(lire_configuration(c.config(), c.db(), {}, cas.categorie).regles, cas.n), cas.minutes)
        << cas.categorie << " " << cas.n;
  }
  const auto lignes = lignes_panneau(std::nullopt, "", "A", " (Pool 1/2)", 1, 0);
  EXPECT_EQ(lignes.cage, "AIRE ?");
  EXPECT_EQ(lignes.discipline, "Discipline : ?");
  EXPECT_EQ(lignes.categorie, "Catégorie A (Pool 1/2)");
  EXPECT_EQ(lignes.combats, "Combats : 0");
  EXPECT_EQ(lignes_panneau(std::nullopt, "", "A", "", 0, 0).combats, "Combats : 0");  // no fighter left
  EXPECT_EQ(lignes_panneau(4, "MMA", "A", "", 5, 40).cage, "AIRE 4");
}

}  // namespace
}  // namespace korvalis
