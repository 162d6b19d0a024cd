#include "board/annulation.h"

#include <gtest/gtest.h>

#include <random>

#include "bracket/gestion_tableaux.h"
#include "resultats_tableau.h"
#include "store/instantanes.h"

namespace korvalis {
namespace {

using test::CompetitionResultats;
using test::dump_combats;
using Issue = HistoriqueQualifications::Issue;

struct Clic {
  ContexteTableau ctx;
  std::string slot;
};

// Every win the board would take, replacements included: a fighter of any fight who is not
// already at its destination, in every bracket of the category.
std::vector<Clic> victoires_possibles(const CompetitionResultats& c, const std::string& cat, int n) {
  std::vector<Clic> clics;
  for (const auto& b : brackets_de_categorie(n)) {
    const auto ctx = c.ctx(cat, b.cible);
    const auto lecture = c.lire(ctx);
    for (const auto& f : b.combats) {
      const auto occupant = lecture.fighter_id_slot(_destination_depuis_slot(f.slot_rouge)->slot);
      for (const auto& slot : {f.slot_rouge, f.slot_bleu}) {
        const auto id = lecture.fighter_id_slot(slot);
        if (id && id != occupant) clics.push_back({ctx, slot});
      }
    }
  }
  return clics;
}

// Every recorded winner is one of its fight's corners and holds the fight's destination (a pool's
// final winner also holds their interpool entry).
void verifier_coherence(const CompetitionResultats& c, const std::string& cat, int n) {
  const int pools = static_cast<int>(_tailles_pools(n).size());
  for (const auto& b : brackets_de_categorie(n)) {
    const auto ctx = c.ctx(cat, b.cible);
    const auto lecture = c.lire(ctx);
    for (const auto& f : b.combats) {
      const auto v = dump_combats(c.db()).at(c.id_combat(ctx, f.niveau)).at("vainqueur");
      if (v == "NULL") continue;
      const long long id = std::stoll(v.substr(2));
      EXPECT_TRUE(lecture.fighter_id_slot(f.slot_rouge) == id || lecture.fighter_id_slot(f.slot_bleu) == id) << f.niveau;
      EXPECT_EQ(lecture.fighter_id_slot(_destination_depuis_slot(f.slot_rouge)->slot), id) << f.niveau;
      if (f.niveau == "F" && b.cible.bracket == BRACKET_POOL && pools > 1) {
        EXPECT_EQ(c.occupant(c.ctx(cat, CibleBracket::interpool()), *slot_entree_interpool(pools, b.cible.pool)), id);
      }
    }
  }
}

// Random wins across pools and interpool finals, replacements included, then as many undos: the
// table comes back byte for byte, and one more undo does nothing.
TEST(Annulation, VictoiresAleatoiresPuisAutantDAnnulationsRendentLaTableIntacte) {
  for (int n : {7, 16, 20, 33}) {
    for (std::uint64_t graine : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::to_string(n) + " graine " + std::to_string(graine));
      CompetitionResultats c;
      c.inscrire("X", n);
      c.inscrire("Autre", 4);
      c.dispatcher({{"X", "Autre"}});
      const auto depart = dump_combats(c.db());
      std::mt19937_64 gen(graine);
      HistoriqueQualifications historique;
      const int k = 6 + static_cast<int>(gen() % 20);
      for (int i = 0; i < k; ++i) {
        const auto clics = victoires_possibles(c, "X", n);
        if (clics.empty()) break;
        const auto& clic = clics[gen() % clics.size()];
        const std::optional<std::string> methode = gen() % 3 == 0 ? std::nullopt : std::optional<std::string>("Soumission");
        const auto r = c.gagner(clic.ctx, clic.slot, methode);
        ASSERT_TRUE(r.succes) << clic.slot << " " << r.erreur;
        ASSERT_TRUE(r.instantane);
        historique.empiler(*r.instantane);
        verifier_coherence(c, "X", n);
      }
      while (!historique.vide()) {
        const auto a = historique.annuler_derniere(c.db(), "X");
        ASSERT_EQ(a.issue, Issue::Annulee) << a.erreur;
        EXPECT_GT(a.lignes, 0);
      }
      EXPECT_EQ(dump_combats(c.db()), depart);
      EXPECT_EQ(historique.annuler_derniere(c.db(), "X").issue, Issue::Rien);
      EXPECT_EQ(dump_combats(c.db()), depart);
    }
  }
}

TEST(Annulation, FinaleDePoolRetireLeVainqueurDeLInterpool) {
  CompetitionResultats c;
  c.inscrire("P", 20);
  c.dispatcher({{"P"}});
  const auto pool2 = c.ctx("P", CibleBracket::de_pool(2));
  const auto inter = c.ctx("P", CibleBracket::interpool());
  HistoriqueQualifications h;
  for (const auto& f : obtenir_combats_logiques(10)) {
    const auto r = c.gagner(pool2, c.occupant(pool2, f.slot_rouge) ? f.slot_rouge : f.slot_bleu);
    ASSERT_TRUE(r.succes);
    h.empiler(*r.instantane);
  }
  ASSERT_TRUE(c.occupant(inter, "FB1"));
  const auto a = h.annuler_derniere(c.db(), "P");
  ASSERT_EQ(a.issue, Issue::Annulee) << a.erreur;
  EXPECT_EQ(a.lignes, 2);  // the pool final's result, its interpool corner
  EXPECT_FALSE(c.occupant(pool2, "VAINQUEUR"));
  EXPECT_FALSE(c.occupant(inter, "FB1"));
  EXPECT_EQ(dump_combats(c.db()).at(c.id_combat(pool2, "F")).at("methode"), "NULL");
}

// An undo after the board changed under it writes nothing, says why and which result, and drops
// that entry alone: the older one re-checks its own rows and is undone when they still hold it.
TEST(Annulation, RefuseeQuandLeTableauAChangeDepuis) {
  struct Cas {
    const char* quoi;
    std::function<void(CompetitionResultats&, const ContexteTableau&)> changer;
    Issue plus_ancien;  // the undo of QR2's result, next
  };
  const std::vector<Cas> cas = {
      {"porté plus loin", [](CompetitionResultats& c, const ContexteTableau& ctx) { ASSERT_TRUE(c.gagner(ctx, "DR1").succes); },
       Issue::Echec},
      {"nouveau dispatch", [](CompetitionResultats& c, const ContexteTableau&) { c.dispatcher({{"A"}}); }, Issue::Echec},
      {"case modifiée", [](CompetitionResultats& c, const ContexteTableau&) {
         c.executer("UPDATE combats SET id_rouge = NULL WHERE niveau = 'D1'");
       }, Issue::Annulee},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.quoi);
    CompetitionResultats c;
    c.inscrire("A", 8);
    c.dispatcher({{"A"}});
    const auto ctx = c.ctx("A");
    HistoriqueQualifications h;
    for (const char* slot : {"QR2", "QR1"}) {
      const auto r = c.gagner(ctx, slot);
      ASSERT_TRUE(r.succes);
      h.empiler(*r.instantane, std::string("vainqueur de ") + slot);
    }
    k.changer(c, ctx);
    const auto avant = dump_combats(c.db());
    const auto a = h.annuler_derniere(c.db(), "A");
    EXPECT_EQ(a.issue, Issue::Echec);
    EXPECT_NE(a.erreur.find("le tableau a changé depuis ce résultat"), std::string::npos) << a.erreur;
    EXPECT_EQ(a.libelle, "vainqueur de QR1");
    EXPECT_EQ(dump_combats(c.db()), avant);
    ASSERT_EQ(h.taille(), 1u);
    const auto b = h.annuler_derniere(c.db(), "A");
    EXPECT_EQ(b.issue, k.plus_ancien) << b.erreur;
    EXPECT_EQ(b.libelle, "vainqueur de QR2");
    if (k.plus_ancien == Issue::Echec) EXPECT_EQ(dump_combats(c.db()), avant);
    else EXPECT_FALSE(c.occupant(ctx, "DB1"));
    EXPECT_TRUE(h.vide());
  }
}

TEST(Annulation, HistoriqueVideOuDUneAutreCategorie) {
  CompetitionResultats c;
  c.inscrire("A", 4);
  c.inscrire("B", 4);
  c.dispatcher({{"A", "B"}});
  HistoriqueQualifications h;
  EXPECT_EQ(h.annuler_derniere(c.db(), "A").issue, Issue::Rien);
  const auto r1 = c.gagner(c.ctx("A"), "DR1");
  const auto r2 = c.gagner(c.ctx("A"), "DR2");
  h.empiler(*r1.instantane);
  h.empiler(*r2.instantane);
  const auto avant = dump_combats(c.db());
  EXPECT_EQ(h.annuler_derniere(c.db(), "B").issue, Issue::Rien);
  EXPECT_TRUE(h.vide());
  EXPECT_EQ(dump_combats(c.db()), avant);
}

// Undoing a replacement gives back the state before the click: the replaced fighter and the
// results of his branch (here down to the bracket's winner) come back.
TEST(Annulation, RemplacementAnnuleRendLEtatDAvantLeClic) {
  CompetitionResultats c;
  c.inscrire("A", 4);
  c.dispatcher({{"A"}});
  const auto ctx = c.ctx("A");
  for (const char* slot : {"DR1", "DR2", "FR1"}) ASSERT_TRUE(c.gagner(ctx, slot).succes);
  const auto avant = dump_combats(c.db());
  const auto r = c.gagner(ctx, "DB1");
  ASSERT_TRUE(r.succes);
  ASSERT_FALSE(c.occupant(ctx, "VAINQUEUR"));
  HistoriqueQualifications h;
  h.empiler(*r.instantane);
  ASSERT_EQ(h.annuler_derniere(c.db(), "A").issue, Issue::Annulee);
  EXPECT_EQ(dump_combats(c.db()), avant);
}

// A final stored as "F1" gets back its former winner and method.
TEST(Annulation, FinaleF1RetrouveVainqueurEtMethode) {
  CompetitionResultats c;
  c.inscrire("A", 2);
  c.dispatcher({{"A"}});
  c.executer("UPDATE combats SET niveau = 'F1', vainqueur = NULL, methode = 'ancienne'");
  const auto ctx = c.ctx("A");
  const auto avant = dump_combats(c.db());
  const auto r = c.gagner(ctx, "FB1");
  ASSERT_TRUE(r.succes) << r.erreur;
  EXPECT_EQ(c.occupant(ctx, "VAINQUEUR"), c.occupant(ctx, "FB1"));
  const auto a = annuler_qualification(c.db(), *r.instantane);
  ASSERT_TRUE(a.succes) << a.erreur;
  EXPECT_EQ(dump_combats(c.db()), avant);
}

TEST(Annulation, TexteDEchecNommeLeResultat) {
  EXPECT_EQ(texte_echec_annulation("le tableau a changé depuis ce résultat (case DR1)", "DUPONT Jean en demi-finale"),
            "Impossible d'annuler la qualification : le tableau a changé depuis ce résultat (case DR1)\n\n"
            "Résultat concerné : DUPONT Jean en demi-finale. Il est retiré de l'historique.");
  EXPECT_EQ(texte_echec_annulation("disque", ""), "Impossible d'annuler la qualification : disque");
}

TEST(Annulation, PanneEnCoursDAnnulationNeLaisseRien) {
  CompetitionResultats c;
  c.inscrire("A", 4);
  c.dispatcher({{"A"}});
  const auto r = c.gagner(c.ctx("A"), "DB2");
  ASSERT_TRUE(r.succes);
  c.executer("CREATE TRIGGER panne BEFORE UPDATE OF id_bleu ON combats BEGIN SELECT RAISE(ABORT, 'disque'); END");
  const auto avant = dump_combats(c.db());
  const auto a = annuler_qualification(c.db(), *r.instantane);
  EXPECT_FALSE(a.succes);
  EXPECT_EQ(a.lignes, 0);
  EXPECT_EQ(dump_combats(c.db()), avant);
}

// A result and its undo each leave one snapshot, holding the fights as they are after the action.
TEST(Annulation, QualificationEtAnnulationLaissentChacuneUnInstantane) {
  CompetitionResultats c;
  c.inscrire("A", 4);
  c.dispatcher({{"A"}});
  const auto ctx = c.ctx("A");
  const auto avant = lister_instantanes(c.db()).size();
  HistoriqueQualifications h;
  const auto r = c.gagner(ctx, "DR1");
  ASSERT_TRUE(r.succes);
  h.empiler(*r.instantane);
  auto liste = lister_instantanes(c.db());
  ASSERT_EQ(liste.size(), avant + 1);
  EXPECT_EQ(liste.front().action, code_action(ActionInstantane::Qualification));
  EXPECT_EQ(dump_combats(liste.front().chemin), dump_combats(c.db()));

  ASSERT_EQ(h.annuler_derniere(c.db(), "A").issue, Issue::Annulee);
  liste = lister_instantanes(c.db());
  ASSERT_EQ(liste.size(), avant + 2);
  EXPECT_EQ(liste.front().action, code_action(ActionInstantane::AnnulationQualification));
  EXPECT_EQ(dump_combats(liste.front().chemin), dump_combats(c.db()));
}

}  // namespace
}  // namespace korvalis
