#include "board/annulation.h"

#include <gtest/gtest.h>

#include <random>

#include "bracket/gestion_tableaux.h"
#include "resultats_tableau.h"
#include "store/instantanes.h"
#include "support/instantane_lu.h"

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

// The undo checks every value the result wrote, each on its own: one of them changed behind its
// back (by another board, the live entry or a hand edit) and the undo writes nothing.
TEST(Annulation, RefuseeQuandUneSeuleValeurEcriteAChange) {
  struct Cas {
    const char* quoi;
    int n;
    std::vector<std::string> avant;  // results entered first; the last click is undone
    std::string clic;
    std::string preparer;  // SQL before the results
    std::string changer;   // SQL after the last click, behind the undo's back
    CibleBracket cible = CibleBracket::de_pool(1);
  };
  const std::string autre_coin = "(SELECT CASE WHEN vainqueur = id_rouge THEN id_bleu ELSE id_rouge END FROM combats "
                                 "WHERE categorie = 'A' AND bracket = 'POOL' AND pool = 2 AND niveau = 'F')";
  const std::vector<Cas> cas = {
      {"vainqueur du combat source", 8, {}, "QR1", "",
       "UPDATE combats SET vainqueur = id_bleu WHERE categorie = 'A' AND niveau = 'Q1'"},
      {"seconde ligne de la finale", 4, {"DR1", "DR2"}, "FR1",
       "INSERT INTO combats (categorie, niveau, pool, bracket, num_combat, cage, slot) "
       "SELECT categorie, 'F1', pool, bracket, num_combat, cage, slot FROM combats WHERE categorie = 'A' AND niveau = 'F'",
       "UPDATE combats SET vainqueur = NULL WHERE categorie = 'A' AND niveau = 'F1'"},
      {"coin de la finale interpool", 20, {}, "", "",
       "UPDATE combats SET id_bleu = " + autre_coin + " WHERE categorie = 'A' AND bracket = 'INTERPOOL'",
       CibleBracket::de_pool(2)},
      {"case vidée par un remplacement", 8, {"QR1", "QR2", "DR1"}, "QB1", "",
       "UPDATE combats SET id_rouge = (SELECT id_bleu FROM combats WHERE categorie = 'A' AND niveau = 'D1') "
       "WHERE categorie = 'A' AND niveau = 'F'"},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.quoi);
    CompetitionResultats c;
    c.inscrire("A", k.n);
    c.dispatcher({{"A"}});
    if (!k.preparer.empty()) c.executer(k.preparer);
    const auto ctx = c.ctx("A", k.cible);
    for (const auto& slot : k.avant) ASSERT_TRUE(c.gagner(ctx, slot).succes) << slot;
    std::optional<InstantaneQualification> instantane;
    if (k.clic.empty()) {
      // The pool's whole bracket, its final last: the winner enters the interpool final.
      for (const auto& f : obtenir_combats_logiques(10)) {
        const auto r = c.gagner(ctx, c.occupant(ctx, f.slot_rouge) ? f.slot_rouge : f.slot_bleu);
        ASSERT_TRUE(r.succes) << r.erreur;
        instantane = r.instantane;
      }
      ASSERT_TRUE(c.occupant(c.ctx("A", CibleBracket::interpool()), "FB1"));
    } else {
      const auto r = c.gagner(ctx, k.clic);
      ASSERT_TRUE(r.succes) << r.erreur;
      instantane = r.instantane;
    }
    ASSERT_TRUE(instantane);
    c.executer(k.changer);
    const auto avant = dump_combats(c.db());
    const auto a = annuler_qualification(c.db(), *instantane);
    EXPECT_FALSE(a.succes);
    EXPECT_NE(a.erreur.find("le tableau a changé depuis ce résultat"), std::string::npos) << a.erreur;
    EXPECT_EQ(dump_combats(c.db()), avant);
  }
}

// A final whose recorded winner no longer matches a registered fighter (not shown, so not
// replaced): the undo of a new win there gives that old winner back.
TEST(Annulation, FinaleRetrouveSonAncienVainqueurNonAffiche) {
  CompetitionResultats c;
  c.inscrire("A", 4);
  c.dispatcher({{"A"}});
  const auto ctx = c.ctx("A");
  for (const char* slot : {"DR1", "DR2"}) ASSERT_TRUE(c.gagner(ctx, slot).succes);
  c.executer("UPDATE combats SET vainqueur = 9999, methode = 'Décision' WHERE categorie = 'A' AND niveau = 'F'");
  ASSERT_FALSE(c.occupant(ctx, "VAINQUEUR"));
  const auto avant = dump_combats(c.db());
  const auto r = c.gagner(ctx, "FR1");
  ASSERT_TRUE(r.succes) << r.erreur;
  EXPECT_EQ(c.occupant(ctx, "VAINQUEUR"), c.occupant(ctx, "FR1"));
  const auto a = annuler_qualification(c.db(), *r.instantane);
  ASSERT_TRUE(a.succes) << a.erreur;
  EXPECT_EQ(dump_combats(c.db()), avant);
}

// Each category has its own lists: an undo in one never reaches into another, and each keeps its
// results while the other is worked on.
TEST(Annulation, HistoriqueParCategorie) {
  CompetitionResultats c;
  c.inscrire("A", 4);
  c.inscrire("B", 4);
  c.dispatcher({{"A", "B"}});
  HistoriqueQualifications h;
  EXPECT_EQ(h.annuler_derniere(c.db(), "A").issue, Issue::Rien);
  EXPECT_EQ(h.retablir_derniere(c.db(), "A").issue, Issue::Rien);
  for (const char* slot : {"DR1", "DR2"}) h.empiler(*c.gagner(c.ctx("A"), slot).instantane, slot);
  h.empiler(*c.gagner(c.ctx("B"), "DB1").instantane, "DB1");
  const auto avant = dump_combats(c.db());
  EXPECT_TRUE(h.peut_annuler("A"));
  EXPECT_FALSE(h.peut_annuler("C"));
  const auto b = h.annuler_derniere(c.db(), "B");
  EXPECT_EQ(b.issue, Issue::Annulee);
  EXPECT_EQ(b.libelle, "DB1");
  EXPECT_EQ(h.annuler_derniere(c.db(), "B").issue, Issue::Rien);
  EXPECT_TRUE(h.peut_retablir("B"));
  EXPECT_FALSE(h.peut_retablir("A"));
  EXPECT_EQ(h.taille(), 2u);
  const auto a = h.annuler_derniere(c.db(), "A");
  EXPECT_EQ(a.libelle, "DR2");
  EXPECT_FALSE(c.occupant(c.ctx("A"), "FB1"));
  EXPECT_TRUE(c.occupant(c.ctx("A"), "FR1"));
  // Redone, each in its category: the table is back as before the undos.
  EXPECT_EQ(h.retablir_derniere(c.db(), "A").issue, Issue::Retablie);
  EXPECT_EQ(h.retablir_derniere(c.db(), "B").issue, Issue::Retablie);
  EXPECT_EQ(dump_combats(c.db()), avant);
  EXPECT_EQ(h.taille(), 3u);
  h.oublier("A");
  EXPECT_FALSE(h.peut_annuler("A"));
  EXPECT_TRUE(h.peut_annuler("B"));
}

// Results undone then redone, one by one, replacements included, through pools and interpool
// finals: each redo brings the table back byte for byte to the state before its undo.
TEST(Annulation, RetablirRendLEtatAvantLAnnulation) {
  for (int n : {8, 20}) {
    SCOPED_TRACE(n);
    CompetitionResultats c;
    c.inscrire("X", n);
    c.dispatcher({{"X"}});
    std::mt19937_64 gen(7);
    HistoriqueQualifications h;
    std::vector<test::Dump> etats{dump_combats(c.db())};
    for (int i = 0; i < 12; ++i) {
      const auto clics = victoires_possibles(c, "X", n);
      if (clics.empty()) break;
      const auto& clic = clics[gen() % clics.size()];
      const auto r = c.gagner(clic.ctx, clic.slot);
      ASSERT_TRUE(r.succes) << r.erreur;
      h.empiler(*r.instantane);
      etats.push_back(dump_combats(c.db()));
    }
    const std::size_t k = etats.size() - 1;
    for (std::size_t i = k; i > 0; --i) {
      ASSERT_EQ(h.annuler_derniere(c.db(), "X").issue, Issue::Annulee);
      EXPECT_EQ(dump_combats(c.db()), etats[i - 1]);
    }
    for (std::size_t i = 1; i <= k; ++i) {
      const auto op = h.retablir_derniere(c.db(), "X");
      ASSERT_EQ(op.issue, Issue::Retablie) << op.erreur;
      EXPECT_GT(op.lignes, 0);
      EXPECT_EQ(dump_combats(c.db()), etats[i]);
    }
    EXPECT_EQ(h.retablir_derniere(c.db(), "X").issue, Issue::Rien);
    // And undone again, all the way.
    while (!h.vide()) ASSERT_EQ(h.annuler_derniere(c.db(), "X").issue, Issue::Annulee);
    EXPECT_EQ(dump_combats(c.db()), etats.front());
  }
}

// A new result clears the category's redo list; a redo over rows changed since its undo writes
// nothing, says why, and is dropped alone.
TEST(Annulation, RetablirApresUnChangementRefuseOuOublie) {
  struct Cas {
    const char* quoi;
    std::function<void(CompetitionResultats&, HistoriqueQualifications&)> changer;
    Issue issue;
  };
  const std::vector<Cas> cas = {
      {"nouveau résultat", [](CompetitionResultats& c, HistoriqueQualifications& h) {
         h.empiler(*c.gagner(c.ctx("A"), "DR2").instantane);
       }, Issue::Rien},
      {"interversion", [](CompetitionResultats& c, HistoriqueQualifications&) {
         c.executer("UPDATE combats SET id_bleu = id_rouge, id_rouge = id_bleu WHERE niveau = 'D1'");
       }, Issue::Echec},
      {"case remplie", [](CompetitionResultats& c, HistoriqueQualifications&) {
         c.executer("UPDATE combats SET id_rouge = (SELECT id_bleu FROM combats WHERE niveau = 'D1') WHERE niveau = 'F'");
       }, Issue::Echec},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.quoi);
    CompetitionResultats c;
    c.inscrire("A", 4);
    c.dispatcher({{"A"}});
    HistoriqueQualifications h;
    h.empiler(*c.gagner(c.ctx("A"), "DR1").instantane, "DR1");
    ASSERT_EQ(h.annuler_derniere(c.db(), "A").issue, Issue::Annulee);
    k.changer(c, h);
    const auto avant = dump_combats(c.db());
    const auto op = h.retablir_derniere(c.db(), "A");
    EXPECT_EQ(op.issue, k.issue) << op.erreur;
    if (k.issue == Issue::Echec) {
      EXPECT_FALSE(op.erreur.empty());
      EXPECT_EQ(op.libelle, "DR1");
    }
    EXPECT_EQ(dump_combats(c.db()), avant);
    EXPECT_FALSE(h.peut_retablir("A"));
  }
}

TEST(Annulation, TexteDuStatut) {
  using Op = HistoriqueQualifications::Operation;
  EXPECT_EQ(texte_statut(Op{Issue::Annulee, 2, {}, "DUPONT Jean en demi-finale"}), "Annulé : DUPONT Jean en demi-finale");
  EXPECT_EQ(texte_statut(Op{Issue::Retablie, 2, {}, "DUPONT Jean en finale"}), "Rétabli : DUPONT Jean en finale");
  EXPECT_EQ(texte_statut(Op{Issue::Echec, 0, "x", "DUPONT Jean en finale"}), "");
  EXPECT_EQ(texte_statut(Op{}), "");
  EXPECT_EQ(texte_echec_retablissement("le tableau a changé depuis l'annulation de ce résultat", "DUPONT Jean en finale"),
            "Impossible de rétablir la qualification : le tableau a changé depuis l'annulation de ce résultat\n\n"
            "Résultat concerné : DUPONT Jean en finale. Il est retiré de l'historique.");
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
  EXPECT_EQ(dump_combats(test::fichier_instantane(c.db(), liste.front(), c.db().parent_path() / "lus")), dump_combats(c.db()));

  ASSERT_EQ(h.annuler_derniere(c.db(), "A").issue, Issue::Annulee);
  liste = lister_instantanes(c.db());
  ASSERT_EQ(liste.size(), avant + 2);
  EXPECT_EQ(liste.front().action, code_action(ActionInstantane::AnnulationQualification));
  EXPECT_EQ(dump_combats(test::fichier_instantane(c.db(), liste.front(), c.db().parent_path() / "lus")), dump_combats(c.db()));
}

}  // namespace
}  // namespace korvalis
