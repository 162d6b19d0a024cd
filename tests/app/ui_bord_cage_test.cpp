#include "app/ui_bord_cage.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include "app/saisie_bord_cage.h"
#include "app/ui_menu.h"
#include "board/annulation.h"
#include "board/resultats_tableau.h"
#include "board/ui_qualification.h"
#include "board/ui_tableaux.h"
#include "bracket/slots.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"

namespace korvalis {
namespace {

using test::dump_combats;

// Two categories of four, "A" in cage 1 and "B" in cage 2, and the boards the main window opens on
// them; the entries go through the real writer, as the live server hands it a checked request.
class BordCageTableaux : public ::testing::Test {
 protected:
  void SetUp() override {
    c.inscrire("A", 4);
    c.inscrire("B", 4);
    c.dispatcher({{"A"}, {"B"}});
    plateforme.zone = {0, 0, 1366, 720};
    menu.charger_env(c.db(), "Open test", "12/04/2026", "Lyon");
    services = services_bord_cage(c.db(), c.config(), [this](const EvenementBordCage& e) {
      evenements.push_back(e);
      transmettre_bord_cage(tableaux_ouverts(&menu, c.db()), e);
    });
  }
  void TearDown() override {
    for (auto* t : menu.findChildren<VisualisationTableau*>()) delete t;
    test::detruire_fermees();
  }

  VisualisationTableau* ouvrir(const std::string& categorie) {
    const auto avant = menu.findChildren<VisualisationTableau*>();
    menu.lancer_visualisation();
    for (auto* t : menu.findChildren<VisualisationTableau*>()) {
      if (std::find(avant.begin(), avant.end(), t) != avant.end()) continue;
      t->showNormal();
      t->resize(1366, 720);
      test::attendre(100);
      t->charger_categorie(categorie);
      return t;
    }
    ADD_FAILURE() << "aucun tableau ouvert";
    return nullptr;
  }

  // The page's request for the fight of `niveau` in category A, the fighter of `slot` winning.
  DemandeSaisieBordCage demande(const std::string& niveau, const std::string& slot) const {
    const auto a = c.ctx("A");
    return {c.id_combat(a, niveau), c.occupant(a, slot).value_or(0), "",
            c.occupant(a, slot_rouge_du_niveau(niveau)), c.occupant(a, slot_bleu_du_niveau(niveau))};
  }

  static std::string statut(const VisualisationTableau* t) { return utf8(t->ligne_statut()->text()); }
  static std::size_t annulables(const VisualisationTableau* t) { return t->qualification()->undo_stack().taille(); }

  test::CompetitionResultats c;
  test::FauxDialogues dialogues;
  test::FaussePlateforme plateforme;
  MenuPrincipal menu;
  ServicesBordCage services;
  std::vector<EvenementBordCage> evenements;
};

// An entry reaches every open board: the one used last stacks it, and its Ctrl+Z takes it back as
// it takes back a double click; a closed board hears nothing.
TEST_F(BordCageTableaux, UneSaisieVaSurLesTableauxOuvertsEtLeDernierUtiliseLAnnule) {
  VisualisationTableau* sur_a = ouvrir("A");
  VisualisationTableau* sur_b = ouvrir("B");
  QPointer<VisualisationTableau> ferme = ouvrir("A");
  VisualisationTableau* dernier = ouvrir("A");
  ferme->close();
  test::detruire_fermees();
  EXPECT_EQ(tableaux_ouverts(&menu, c.db()), (std::vector<VisualisationTableau*>{sur_a, sur_b, dernier}));
  // The organiser went back to the first board, then to the newest.
  ASSERT_TRUE(test::attendre_active(sur_a));
  EXPECT_GT(sur_a->derniere_activation(), sur_b->derniere_activation());
  ASSERT_TRUE(test::attendre_active(dernier));
  const auto initial = dump_combats(c.db());
  const int dessins_a = sur_a->nombre_dessins(), dessins_b = sur_b->nombre_dessins();

  const auto d = demande("D1", "DR1");
  const auto r = services.saisir(1, d, "127.0.0.1");
  ASSERT_TRUE(r.succes) << r.message;
  ASSERT_EQ(evenements.size(), 1u);
  EXPECT_TRUE(r.message.starts_with("Résultat saisi au bord de la cage 1 : ")) << r.message;
  for (auto* t : {sur_a, sur_b, dernier}) EXPECT_EQ(statut(t), r.message);
  EXPECT_EQ(annulables(sur_a), 0u);
  EXPECT_EQ(annulables(sur_b), 0u);
  EXPECT_EQ(annulables(dernier), 1u);
  // Drawn again where the category shows, with the winner carried on; the board on B stays.
  EXPECT_GT(sur_a->nombre_dessins(), dessins_a);
  EXPECT_EQ(sur_b->nombre_dessins(), dessins_b);
  const BoiteDessinee* finale = sur_a->plan().boite("FR1");
  ASSERT_TRUE(finale && finale->combattant);
  EXPECT_EQ(finale->combattant->id, std::optional<long long>(d.id_vainqueur));

  dernier->annuler_derniere_qualification();
  EXPECT_EQ(dump_combats(c.db()), initial);
  EXPECT_EQ(statut(dernier), "Annulé : " + evenements[0].resultat.libelle);
  EXPECT_TRUE(dialogues.appels().empty());
}

// A result the page took back leaves the board's undo list, or its redo list when the board had
// undone it already, and every board says so.
TEST_F(BordCageTableaux, UnResultatAnnuleAuBordDeLaCageQuitteLHistorique) {
  VisualisationTableau* autre = ouvrir("B");
  VisualisationTableau* t = ouvrir("A");
  for (const bool deja_annule : {false, true}) {
    SCOPED_TRACE(deja_annule);
    evenements.clear();
    ASSERT_TRUE(services.saisir(1, demande("D2", "DB2"), "127.0.0.1").succes);
    ASSERT_EQ(annulables(t), 1u);
    EvenementBordCage e = evenements.at(0);
    if (deja_annule) {
      t->annuler_derniere_qualification();
      ASSERT_TRUE(t->qualification()->retablissement_possible());
    } else {
      // What the page's undo writes before it tells the boards.
      ASSERT_TRUE(annuler_qualification(c.db(), *e.resultat.instantane).succes);
    }
    e.annulation = true;
    transmettre_bord_cage(tableaux_ouverts(&menu, c.db()), e);
    EXPECT_EQ(annulables(t), 0u);
    EXPECT_FALSE(t->qualification()->retablissement_possible());
    const std::string texte = "Résultat annulé au bord de la cage 1 : " + e.resultat.libelle;
    EXPECT_EQ(statut(t), texte);
    EXPECT_EQ(statut(autre), texte);
  }
  EXPECT_TRUE(dialogues.appels().empty());
}

}  // namespace
}  // namespace korvalis
