// The dispatch state without its window: balancing, signature, completeness, durations, the
// categories offered, and an earlier dispatch shown again in the order it was validated in.
#include <gtest/gtest.h>

#include "competition_dispatch.h"
#include "dispatch/dispatch_bdd.h"
#include "dispatch/etat_dispatch.h"
#include "dispatch/validation_dispatch.h"

namespace korvalis {
namespace {

std::vector<ItemCategorie> items(const std::vector<long long>& durees) {
  std::vector<ItemCategorie> v;
  for (std::size_t i = 0; i < durees.size(); ++i) v.push_back({"C" + std::to_string(i + 1), durees[i], 2});
  return v;
}

std::vector<long long> durees(const std::vector<ItemCategorie>& v) {
  std::vector<long long> d;
  for (const auto& i : v) d.push_back(i.duree);
  return d;
}

TEST(FormatDureeHm, ArrondiEtDeuxChiffres) {
  const std::vector<std::pair<double, std::string>> cas = {
      {0, "00h00"}, {75, "01h15"}, {140, "02h20"}, {6000, "100h00"}, {59.4, "00h59"}, {59.5, "01h00"}, {2.5, "00h02"}};
  for (const auto& [minutes, texte] : cas) EXPECT_EQ(format_duree_hm(minutes), texte) << minutes;
}

TEST(EtatDispatch, EquilibrageAutomatiqueDeLExemple) {
  EtatDispatch e(items({100, 90, 60, 50, 40}), 2);
  e.assigner(2, {0});  // discarded by the balancing
  e.dispatch_automatique();
  EXPECT_EQ(durees(e.cage(1)), (std::vector<long long>{100, 50, 40}));
  EXPECT_EQ(durees(e.cage(2)), (std::vector<long long>{90, 60}));
  EXPECT_EQ(format_duree_hm(double(e.total_cage(1))), "03h10");
  EXPECT_EQ(format_duree_hm(double(e.total_cage(2))), "02h30");
  EXPECT_TRUE(e.pool_attente().empty());
  EXPECT_TRUE(e._dispatch_est_complet());
}

TEST(EtatDispatch, DureesEgalesGardentLOrdreDeReference) {
  EtatDispatch e(items({30, 30, 30}), 1);
  e.dispatch_automatique();
  EXPECT_EQ(e.categories_par_cage(), (std::vector<std::vector<std::string>>{{"C1", "C2", "C3"}}));
}

TEST(EtatDispatch, SignatureEtCompletude) {
  EtatDispatch e(items({10, 20, 30}));
  EXPECT_EQ(e.nb_cages(), 3);
  EXPECT_FALSE(e._dispatch_est_complet());  // all waiting
  e.assigner(1, {2, 0});
  EXPECT_EQ(e.categories_par_cage()[0], (std::vector<std::string>{"C1", "C3"}));
  EXPECT_FALSE(e._dispatch_est_complet());  // C2 still waiting
  e.assigner(2, {0});
  ASSERT_TRUE(e._dispatch_est_complet());
  const auto sauvee = e._compute_dispatch_signature();

  // Out and back into the same cage: now last of its list, which is a change.
  e.retirer(1, {0});
  e.assigner(1, {0});
  EXPECT_EQ(e.categories_par_cage()[0], (std::vector<std::string>{"C3", "C1"}));
  EXPECT_NE(e._compute_dispatch_signature(), sauvee);

  // The same number of cages again sends everything back to waiting.
  e.update_cages(3);
  EXPECT_EQ(e.pool_attente(), e.toutes_les_cats());
  EXPECT_NE(e._compute_dispatch_signature(), sauvee);
  e.update_cages(0);
  EXPECT_EQ(e.nb_cages(), 1);
  e.update_cages(12);
  EXPECT_EQ(e.nb_cages(), 10);
}

// Every cage from the first to the last takes categories and gives them back; a number outside
// the cages changes nothing.
TEST(EtatDispatch, ChaqueCageJusquALaDerniereRecoitEtRend) {
  for (const int nb : {NB_CAGES_MIN, 3, NB_CAGES_MAX}) {
    for (int cage = 1; cage <= nb; ++cage) {
      EtatDispatch e(items({10, 20, 30}), nb);
      e.assigner(cage, {1});
      EXPECT_EQ(durees(e.cage(cage)), (std::vector<long long>{20})) << nb << " cages, cage " << cage;
      EXPECT_EQ(durees(e.pool_attente()), (std::vector<long long>{10, 30})) << nb << " cages, cage " << cage;
      e.retirer(cage, {0});
      EXPECT_TRUE(e.cage(cage).empty()) << nb << " cages, cage " << cage;
      EXPECT_EQ(durees(e.pool_attente()), (std::vector<long long>{10, 30, 20})) << nb << " cages, cage " << cage;
    }
    EtatDispatch e(items({10, 20}), nb);
    e.assigner(0, {0});
    e.assigner(nb + 1, {1});
    EXPECT_EQ(durees(e.pool_attente()), (std::vector<long long>{10, 20})) << nb;
    e.assigner(nb, {0, 1});
    e.retirer(nb + 1, {0});
    e.retirer(0, {0});
    EXPECT_EQ(durees(e.cage(nb)), (std::vector<long long>{10, 20})) << nb;
  }
}

TEST(PreparerDonnees, DureesRetenuesEtRegles) {
  test::CompetitionDispatch c;
  {
    SQLite::Database d(vers_utf8(c.config()), SQLite::OPEN_READWRITE);
    d.exec("INSERT INTO categories_maitres (libelle, rounds, duree_round, repos) VALUES ('Regles 3x300', 3, 300, 60)");
    d.exec("INSERT INTO categories_maitres (libelle, rounds, duree_round, repos) VALUES ('Regle vide', NULL, 300, 60)");
    d.exec("INSERT INTO categories_maitres (libelle, rounds, duree_round, repos) VALUES ('Courte', 1, 15, 15)");
  }
  const auto huit = std::vector<CombattantValide>(8, CombattantValide{"N", "P", "C"});
  const CombattantsParCategorie valides = {
      {"Inconnue", huit},
      {"Seul", {CombattantValide{"N", "P", "C"}}},
      {"Regles 3x300", huit},
      {"Regle vide", huit},
      {"Courte", std::vector<CombattantValide>(2, CombattantValide{"N", "P", "C"})},
  };
  testing::internal::CaptureStderr();
  const auto v = preparer_donnees(valides, c.config());
  const std::string console = testing::internal::GetCapturedStderr();
  EXPECT_EQ(v, (std::vector<ItemCategorie>{
                   {"Inconnue", 70, 8}, {"Regles 3x300", 140, 8}, {"Regle vide", 70, 8}, {"Courte", 2, 2}}));
  EXPECT_NE(console.find("Erreur calcul : "), std::string::npos);

  // No configuration at all: every category still listed, with the default rules.
  testing::internal::CaptureStderr();
  const auto sans = preparer_donnees(valides, c.dossier() / "absente.db");
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(sans.size(), 4u);
  for (const auto& i : sans) EXPECT_EQ(i.duree, i.nb == 8 ? 70 : 10) << i.nom;
}

// A cage holding a two-fighter category (a final only) before a five-fighter one: its final is
// fought after the other's quarter and semi-finals, yet reopening puts the lists back as they were
// validated, and validating again numbers everything the same.
TEST(DispatchExistant, RouvreDansLOrdreValideEtRevalideALIdentique) {
  test::CompetitionDispatch c;
  c.inscrire("Duo", 2);
  c.inscrire("Cinq", 5);
  c.inscrire("Trio", 3);
  c.inscrire("Libre", 2);  // waits
  const std::vector<std::vector<std::string>> cages{{"Duo", "Cinq"}, {"Trio"}};
  GenerateurAleatoire gen(9);
  ASSERT_TRUE(valider_dispatch(c.db(), cages, gen).succes);
  const auto premiers = test::numeros(c.combats());

  EtatDispatch e({{"Cinq", 1, 5}, {"Trio", 1, 3}, {"Libre", 1, 2}, {"Duo", 1, 2}});
  const auto placements = lire_dispatch_existant(c.db());
  ASSERT_TRUE(placements);
  e.appliquer_dispatch_existant(*placements);
  EXPECT_EQ(e.nb_cages(), 3);
  EXPECT_EQ(e.categories_par_cage(), (std::vector<std::vector<std::string>>{{"Duo", "Cinq"}, {"Trio"}, {}}));
  EXPECT_EQ(e.pool_attente(), (std::vector<ItemCategorie>{{"Libre", 1, 2}}));

  ASSERT_TRUE(valider_dispatch(c.db(), e.categories_par_cage(), gen).succes);
  EXPECT_EQ(test::numeros(c.combats()), premiers);
}

TEST(DispatchExistant, ResultatsEtSuppression) {
  test::CompetitionDispatch c;
  c.inscrire("Cadets", 4);
  EXPECT_EQ(compter_combats(c.db()), 0);
  EXPECT_EQ(lire_dispatch_existant(c.db())->size(), 0u);
  GenerateurAleatoire gen(1);
  ASSERT_TRUE(valider_dispatch(c.db(), {{}, {}, {}, {"Cadets"}}, gen).succes);
  EXPECT_FALSE(resultats_saisis(c.db()));
  c.executer("UPDATE combats SET vainqueur = id_rouge WHERE niveau = 'D1'");
  EXPECT_TRUE(resultats_saisis(c.db()));

  EtatDispatch e({{"Cadets", 1, 4}});
  e.appliquer_dispatch_existant(*lire_dispatch_existant(c.db()));
  EXPECT_EQ(e.nb_cages(), 4);
  EXPECT_EQ(e.cage(4).size(), 1u);

  EXPECT_EQ(supprimer_combats(c.db()), 3);
  EXPECT_EQ(compter_combats(c.db()), 0);
  std::string erreur;
  EXPECT_FALSE(lire_dispatch_existant(c.dossier() / "absente.db", &erreur));
  EXPECT_FALSE(erreur.empty());
}

}  // namespace
}  // namespace korvalis
