#include "board/qualification.h"
#include "widgets/message.h"

#include <gtest/gtest.h>

#include "board/annulation.h"
#include "bracket/gestion_tableaux.h"
#include "resultats_tableau.h"

namespace korvalis {
namespace {

using test::CompetitionResultats;
using test::difference;
using test::dump_combats;

TEST(ReglesSlots, DestinationNiveauColonneAdversaireEtTour) {
  struct Cas {
    const char* slot;
    std::optional<Destination> destination;
    const char* adversaire;
    const char* tour;
  };
  const Destination vainqueur{"VAINQUEUR", std::nullopt, std::nullopt};
  const std::vector<Cas> cas = {
      {"HR1", Destination{"QR1", "Q1", "id_rouge"}, "HB1", "en quart de finale"},
      {"HB1", Destination{"QR1", "Q1", "id_rouge"}, "HR1", "en quart de finale"},
      {"HR6", Destination{"QB3", "Q3", "id_bleu"}, "HB6", "en quart de finale"},
      {"qb3", Destination{"DR2", "D2", "id_rouge"}, "QR3", "en demi-finale"},
      {"QR4", Destination{"DB2", "D2", "id_bleu"}, "QB4", "en demi-finale"},
      {"DR1", Destination{"FR1", "F", "id_rouge"}, "DB1", "en finale"},
      {"DB2", Destination{"FB1", "F", "id_bleu"}, "DR2", "en finale"},
      {"FR1", vainqueur, "FB1", "comme vainqueur"},
      {"FB1", vainqueur, "FR1", "comme vainqueur"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(_destination_depuis_slot(c.slot), c.destination) << c.slot;
    EXPECT_EQ(_slot_adversaire(c.slot), std::optional<std::string>(c.adversaire)) << c.slot;
    const auto d = _destination_depuis_slot(c.slot);
    EXPECT_EQ(_libelle_tour_depuis_slot(d ? std::optional<std::string>(d->slot) : std::nullopt), c.tour) << c.slot;
  }
  EXPECT_EQ(_niveau_depuis_slot("QB3"), std::optional<std::string>("Q3"));
  EXPECT_EQ(_niveau_depuis_slot("FR1"), std::optional<std::string>("F"));
  EXPECT_FALSE(_niveau_depuis_slot("VAINQUEUR"));
  EXPECT_FALSE(_niveau_depuis_slot(""));
  EXPECT_EQ(_colonne_depuis_slot("qr2"), std::optional<std::string>("id_rouge"));
  EXPECT_FALSE(_colonne_depuis_slot("Q"));
  EXPECT_FALSE(_colonne_depuis_slot("VAINQUEUR"));
  for (const char* sans : {"VAINQUEUR", "", "XR1"}) EXPECT_FALSE(_destination_depuis_slot(sans)) << sans;
  for (const char* sans : {"VAINQUEUR", "", "QR"}) EXPECT_FALSE(_slot_adversaire(sans)) << sans;
  EXPECT_EQ(_libelle_tour_depuis_slot(std::nullopt), "au tour suivant");
  EXPECT_EQ(_libelle_tour_depuis_slot(std::string("HR1")), "au tour suivant");
  EXPECT_EQ(libelle_resultat("DUPONT Jean", "QB4"), "DUPONT Jean en demi-finale");
  EXPECT_EQ(libelle_resultat("DUPONT Jean", "HR3"), "DUPONT Jean en quart de finale");
  EXPECT_EQ(libelle_resultat("DUPONT Jean", "FB1"), "DUPONT Jean comme vainqueur");
  EXPECT_EQ(avec_cause(TEXTE_ECHEC_QUALIFICATION, "Disque plein (database or disk is full)"),
            "Impossible de qualifier en base.\nCause : Disque plein (database or disk is full)");
  EXPECT_EQ(avec_cause(TEXTE_ECHEC_QUALIFICATION, ""), "Impossible de qualifier en base.");
}

// For every size: the first fight with two fighters is won by its red fighter. Exactly the source
// fight's winner and method and the destination corner change; entering it again changes nothing.
TEST(Qualification, UneVictoireChangeExactementLesCasesAttenduesPourChaqueTaille) {
  for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 33}) {
    SCOPED_TRACE(n);
    CompetitionResultats c;
    const std::string cat = "C" + std::to_string(n);
    c.inscrire(cat, n);
    c.dispatcher({{cat}});
    const auto ctx = c.ctx(cat);
    const auto lecture = c.lire(ctx);
    std::optional<CombatLogique> combat;
    for (const auto& f : obtenir_combats_logiques(_tailles_pools(n).front())) {
      if (lecture.fighter_id_slot(f.slot_rouge) && lecture.fighter_id_slot(f.slot_bleu)) {
        combat = f;
        break;
      }
    }
    ASSERT_TRUE(combat);
    const long long id = *lecture.fighter_id_slot(combat->slot_rouge);
    const auto avant = dump_combats(c.db());
    const auto r = c.gagner(ctx, combat->slot_rouge);
    ASSERT_TRUE(r.succes) << r.erreur;

    const long long source = c.id_combat(ctx, combat->niveau);
    std::map<std::pair<long long, std::string>, std::string> attendu = {
        {{source, "vainqueur"}, "i:" + std::to_string(id)}, {{source, "methode"}, "t:KO"}};
    const auto dest = *_destination_depuis_slot(combat->slot_rouge);
    if (!dest.vainqueur()) attendu[{c.id_combat(ctx, *dest.niveau), *dest.colonne}] = "i:" + std::to_string(id);
    EXPECT_EQ(difference(avant, dump_combats(c.db())), attendu);
    EXPECT_EQ(r.lignes, dest.vainqueur() ? 1 : 2);
    EXPECT_EQ(c.occupant(ctx, dest.slot), std::optional<long long>(id));

    const auto apres = dump_combats(c.db());
    EXPECT_EQ(analyser_clic(ctx, combat->slot_rouge).occupant, std::optional<long long>(id));
    const auto encore = qualifier(ctx, {id, combat->slot_rouge, std::string("KO"), {}});
    EXPECT_FALSE(encore.succes);
    EXPECT_EQ(encore.lignes, 0);
    EXPECT_EQ(dump_combats(c.db()), apres);
  }
}

TEST(Qualification, SansMethodeEnregistreNull) {
  CompetitionResultats c;
  c.inscrire("A", 4);
  c.dispatcher({{"A"}});
  const auto ctx = c.ctx("A");
  ASSERT_TRUE(c.gagner(ctx, "DR1", std::nullopt).succes);
  EXPECT_EQ(dump_combats(c.db()).at(c.id_combat(ctx, "D1")).at("methode"), "NULL");
}

// A fighter whose opponent box is empty (the fight that feeds it is not decided) still goes on.
TEST(Qualification, CombattantSansAdversaireQualifie) {
  CompetitionResultats c;
  c.inscrire("A", 5);
  c.dispatcher({{"A"}});
  const auto ctx = c.ctx("A");
  ASSERT_FALSE(c.occupant(ctx, "DR1"));
  const auto id = c.occupant(ctx, "DB1");
  ASSERT_TRUE(c.gagner(ctx, "DB1").succes);
  EXPECT_EQ(c.occupant(ctx, "FR1"), id);
}

// The other fighter of a decided fight replaces the first: the first is cleared down the branch
// (the next corners he reached, the fights he won, the bracket's winner), then the new one placed.
TEST(Qualification, RemplacementVideLaBrancheDuRemplace) {
  CompetitionResultats c;
  c.inscrire("A", 8);
  c.dispatcher({{"A"}});
  const auto ctx = c.ctx("A");
  for (const char* slot : {"QR1", "QR2", "QR3", "QR4", "DR1", "DR2", "FB1"}) ASSERT_TRUE(c.gagner(ctx, slot).succes) << slot;
  const auto ancien = c.occupant(ctx, "QR3");
  ASSERT_EQ(c.occupant(ctx, "VAINQUEUR"), ancien);
  const auto nouveau = c.occupant(ctx, "QB3");
  const auto avant = dump_combats(c.db());

  const auto a = analyser_clic(ctx, "QB3");
  EXPECT_EQ(a.occupant, ancien);
  const auto r = c.gagner(ctx, "QB3");
  ASSERT_TRUE(r.succes) << r.erreur;
  const long long q3 = c.id_combat(ctx, "Q3"), d2 = c.id_combat(ctx, "D2"), f = c.id_combat(ctx, "F");
  const std::string n = "i:" + std::to_string(*nouveau);
  EXPECT_EQ(difference(avant, dump_combats(c.db())),
            (std::map<std::pair<long long, std::string>, std::string>{
                {{q3, "vainqueur"}, n}, {{d2, "id_rouge"}, n}, {{d2, "vainqueur"}, "NULL"}, {{d2, "methode"}, "NULL"},
                {{f, "id_bleu"}, "NULL"}, {{f, "vainqueur"}, "NULL"}, {{f, "methode"}, "NULL"}}));
  EXPECT_EQ(r.lignes, 6);  // D2 corner, D2 result, F corner, F result, then Q3 and D2 written
}

// A fighter let through alone won D1 and the final; then Q2 is decided. Its winner never met him:
// without the operator's agreement nothing is written; with it, D1's result and the lone winner's
// path (the final's corner and result) are cleared and the newcomer takes DB1. The undo gives all back.
TEST(Qualification, CombatDejaDecideSansAdversaireEffaceSeulementSurAccord) {
  CompetitionResultats c;
  c.inscrire("A", 8);
  c.dispatcher({{"A"}});
  const auto ctx = c.ctx("A");
  for (const char* slot : {"QR1", "DR1", "QR3", "QR4", "DR2", "FR1"}) ASSERT_TRUE(c.gagner(ctx, slot).succes) << slot;
  const auto seul = c.occupant(ctx, "DR1");
  ASSERT_EQ(c.occupant(ctx, "VAINQUEUR"), seul);
  const auto nouveau = *c.occupant(ctx, "QR2");
  const auto avant = dump_combats(c.db());

  const auto a = analyser_clic(ctx, "QR2");
  EXPECT_FALSE(a.occupant);
  EXPECT_EQ(a.resultat, seul);
  const auto refus = qualifier(ctx, {nouveau, "QR2", std::string("KO"), {}, {}});
  EXPECT_FALSE(refus.succes);
  EXPECT_NE(refus.erreur.find("le combat de destination a déjà un résultat"), std::string::npos) << refus.erreur;
  EXPECT_EQ(dump_combats(c.db()), avant);
  // An agreement to clear another winner than the one recorded is a stale click.
  EXPECT_FALSE(qualifier(ctx, {nouveau, "QR2", std::string("KO"), {}, nouveau}).succes);
  EXPECT_EQ(dump_combats(c.db()), avant);

  const auto r = qualifier(ctx, {nouveau, "QR2", std::string("KO"), {}, seul});
  ASSERT_TRUE(r.succes) << r.erreur;
  const long long q2 = c.id_combat(ctx, "Q2"), d1 = c.id_combat(ctx, "D1"), f = c.id_combat(ctx, "F");
  const std::string n = "i:" + std::to_string(nouveau);
  EXPECT_EQ(difference(avant, dump_combats(c.db())),
            (std::map<std::pair<long long, std::string>, std::string>{
                {{q2, "vainqueur"}, n}, {{q2, "methode"}, "t:KO"}, {{d1, "id_bleu"}, n}, {{d1, "vainqueur"}, "NULL"},
                {{d1, "methode"}, "NULL"}, {{f, "id_rouge"}, "NULL"}, {{f, "vainqueur"}, "NULL"}, {{f, "methode"}, "NULL"}}));
  EXPECT_EQ(c.occupant(ctx, "DR1"), seul);
  ASSERT_TRUE(annuler_qualification(c.db(), *r.instantane).succes);
  EXPECT_EQ(dump_combats(c.db()), avant);
}

// A write that fails halfway rolls every earlier write back: the source fight's winner, and the
// clearing of a replaced fighter's branch.
TEST(Qualification, PanneEnCoursDeQualificationNeLaisseRien) {
  struct Cas {
    const char* declencheur;
    const char* slot;
  };
  const std::vector<Cas> cas = {
      {"BEFORE UPDATE OF id_bleu ON combats", "QB4"},  // the destination DB2
      {"BEFORE UPDATE OF id_rouge ON combats WHEN NEW.id_rouge IS NOT NULL", "DB1"},  // FR1, after the clearing
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.slot);
    CompetitionResultats c;
    c.inscrire("A", 8);
    c.dispatcher({{"A"}});
    const auto ctx = c.ctx("A");
    for (const char* slot : {"QR1", "QR2", "DR1", "FR1"}) ASSERT_TRUE(c.gagner(ctx, slot).succes) << slot;
    c.executer(std::string("CREATE TRIGGER panne ") + k.declencheur + " BEGIN SELECT RAISE(ABORT, 'disque'); END");
    const auto avant = dump_combats(c.db());
    const auto r = c.gagner(ctx, k.slot);
    EXPECT_FALSE(r.succes);
    EXPECT_EQ(r.lignes, 0);
    EXPECT_FALSE(r.instantane);
    EXPECT_NE(r.erreur.find("disque"), std::string::npos) << r.erreur;
    EXPECT_EQ(dump_combats(c.db()), avant);
  }
}

TEST(Qualification, RefusQuandLeTableauAChangeDepuisLAffichage) {
  CompetitionResultats c;
  c.inscrire("A", 4);
  c.dispatcher({{"A"}});
  const auto ctx = c.ctx("A");
  const auto rouge = *c.occupant(ctx, "DR1");
  const auto bleu = *c.occupant(ctx, "DB1");
  const auto autre = *c.occupant(ctx, "DR2");
  const auto avant = dump_combats(c.db());
  // A fighter that is not in the fight.
  EXPECT_FALSE(qualifier(ctx, {autre, "DR1", std::nullopt, {}}).succes);
  ASSERT_TRUE(qualifier(ctx, {rouge, "DR1", std::nullopt, {}}).succes);
  const auto gagne = dump_combats(c.db());
  // The opponent without the operator agreeing to replace: the destination holds someone else.
  EXPECT_FALSE(qualifier(ctx, {bleu, "DB1", std::nullopt, {}}).succes);
  // A replacement of someone who is no longer there.
  EXPECT_FALSE(qualifier(ctx, {bleu, "DB1", std::nullopt, autre}).succes);
  EXPECT_EQ(dump_combats(c.db()), gagne);
  EXPECT_NE(gagne, avant);
  // No fighter or a box with no destination.
  EXPECT_FALSE(qualifier(ctx, {0, "DR1", std::nullopt, {}}).succes);
  EXPECT_FALSE(qualifier(ctx, {rouge, "VAINQUEUR", std::nullopt, {}}).succes);
}

// Pool winners enter the interpool final: 2 pools → FR1 / FB1, 3 pools → DR1 / DB1 / FB1; the
// interpool final's winner fills its winner box.
TEST(Qualification, VainqueursDePoolsVersLaFinaleInterpool) {
  struct Cas {
    int n;
    std::vector<std::pair<std::string, std::string>> entrees;  // interpool level, corner column
  };
  const std::vector<Cas> cas = {{20, {{"F", "id_rouge"}, {"F", "id_bleu"}}},
                                {33, {{"D1", "id_rouge"}, {"D1", "id_bleu"}, {"F", "id_bleu"}}}};
  for (const auto& k : cas) {
    SCOPED_TRACE(k.n);
    CompetitionResultats c;
    c.inscrire("P", k.n);
    c.dispatcher({{"P"}});
    const auto inter = c.ctx("P", CibleBracket::interpool());
    for (std::size_t p = 0; p < k.entrees.size(); ++p) {
      const auto pool = c.ctx("P", CibleBracket::de_pool(static_cast<int>(p) + 1));
      // Play the pool down to its final by always taking the red corner (or the only fighter).
      const int taille = _tailles_pools(k.n)[p];
      for (const auto& f : obtenir_combats_logiques(taille)) {
        const std::string slot = c.occupant(pool, f.slot_rouge) ? f.slot_rouge : f.slot_bleu;
        ASSERT_TRUE(c.gagner(pool, slot).succes) << p << " " << f.niveau;
      }
      const auto gagnant = c.occupant(pool, "VAINQUEUR");
      ASSERT_TRUE(gagnant);
      const auto& [niveau, colonne] = k.entrees[p];
      const auto ligne = dump_combats(c.db()).at(c.id_combat(inter, niveau));
      EXPECT_EQ(ligne.at(colonne), "i:" + std::to_string(*gagnant));
    }
    // The interpool bracket played out: its winner box shows the winner.
    for (const auto& f : obtenir_combats_logiques(static_cast<int>(k.entrees.size()))) {
      ASSERT_TRUE(c.gagner(inter, f.slot_bleu).succes) << f.niveau;
    }
    EXPECT_EQ(c.occupant(inter, "VAINQUEUR"), c.occupant(inter, "FB1"));
  }
}

// Replacing a pool's winner clears the replaced one from the interpool final too (corner and
// result), and puts the new winner there.
TEST(Qualification, RemplacementDuVainqueurDePoolJusquEnInterpool) {
  CompetitionResultats c;
  c.inscrire("P", 20);
  c.dispatcher({{"P"}});
  const auto pool1 = c.ctx("P", CibleBracket::de_pool(1));
  const auto pool2 = c.ctx("P", CibleBracket::de_pool(2));
  const auto inter = c.ctx("P", CibleBracket::interpool());
  for (const auto* pool : {&pool1, &pool2}) {
    for (const auto& f : obtenir_combats_logiques(10)) {
      ASSERT_TRUE(c.gagner(*pool, c.occupant(*pool, f.slot_rouge) ? f.slot_rouge : f.slot_bleu).succes);
    }
  }
  ASSERT_TRUE(c.gagner(inter, "FR1").succes);
  const auto ancien = c.occupant(pool1, "VAINQUEUR");
  ASSERT_EQ(c.occupant(inter, "VAINQUEUR"), ancien);
  const std::string autre = c.occupant(pool1, "FR1") == ancien ? "FB1" : "FR1";
  const auto nouveau = c.occupant(pool1, autre);
  const auto r = c.gagner(pool1, autre);
  ASSERT_TRUE(r.succes) << r.erreur;
  EXPECT_EQ(c.occupant(pool1, "VAINQUEUR"), nouveau);
  EXPECT_EQ(c.occupant(inter, "FR1"), nouveau);
  EXPECT_FALSE(c.occupant(inter, "VAINQUEUR"));
  EXPECT_EQ(dump_combats(c.db()).at(c.id_combat(inter, "F")).at("methode"), "NULL");
}

// A final stored as "F1" is found everywhere a final is looked for, and with pools only the shown
// bracket's final takes the winner.
TEST(Qualification, FinaleEnregistreeF1EtSeulementCelleDuTableauAffiche) {
  CompetitionResultats c;
  c.inscrire("P", 20);
  c.dispatcher({{"P"}});
  c.executer("UPDATE combats SET niveau = 'F1' WHERE niveau = 'F'");
  const auto pool1 = c.ctx("P", CibleBracket::de_pool(1));
  for (const auto& f : obtenir_combats_logiques(10)) {
    ASSERT_TRUE(c.gagner(pool1, c.occupant(pool1, f.slot_rouge) ? f.slot_rouge : f.slot_bleu).succes) << f.niveau;
  }
  SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READONLY);
  SQLite::Statement q(d, "SELECT bracket, pool, vainqueur IS NOT NULL, methode FROM combats WHERE niveau = 'F1' ORDER BY rowid");
  std::vector<std::string> finales;
  while (q.executeStep()) {
    finales.push_back(q.getColumn(0).getString() + q.getColumn(1).getString() + ":" + q.getColumn(2).getString() + ":" +
                      (q.getColumn(3).isNull() ? "NULL" : q.getColumn(3).getString()));
  }
  EXPECT_EQ(finales, (std::vector<std::string>{"POOL1:1:KO", "POOL2:0:NULL", "INTERPOOL0:0:NULL"}));
  EXPECT_EQ(c.occupant(c.ctx("P", CibleBracket::interpool()), "FR1"), c.occupant(pool1, "VAINQUEUR"));
}

TEST(Qualification, FichierSansColonnesDePoolEtAnciensNoms) {
  CompetitionResultats c;
  c.executer("DROP TABLE combats");
  c.executer("CREATE TABLE combats (id_combat INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, niveau TEXT, "
             "numcombat INTEGER DEFAULT 0, idrouge INTEGER, idbleu INTEGER, vainqueur INTEGER, methode TEXT, "
             "cage INTEGER DEFAULT 0, slot TEXT)");
  const auto ids = c.inscrire("A", 3);
  c.executer("INSERT INTO combats (categorie, niveau, numcombat, idrouge, idbleu, cage, slot) VALUES "
             "('A', 'D1', 1, " + std::to_string(ids[0]) + ", " + std::to_string(ids[1]) + ", 1, 'DR1'), "
             "('A', 'F', 2, NULL, " + std::to_string(ids[2]) + ", 1, 'FR1')");
  const auto ctx = c.ctx("A");
  ASSERT_TRUE(c.gagner(ctx, "DB1").succes);
  EXPECT_EQ(c.occupant(ctx, "FR1"), std::optional<long long>(ids[1]));
  ASSERT_TRUE(c.gagner(ctx, "FR1").succes);
  EXPECT_EQ(c.occupant(ctx, "VAINQUEUR"), std::optional<long long>(ids[1]));
}

TEST(Qualification, IdRetrouveParLeNomSeulementSansHomonyme) {
  CompetitionResultats c;
  const auto ids = c.inscrire("A", 2, {"Club A"});
  c.executer("INSERT INTO combattants (nom, prenom, categorie, club, dossier_valide, poids_valide) VALUES "
             "('Nom1', 'Prénom', 'A', 'Club A', 0, 1), ('Nom2', 'Prénom', 'A', 'Club A', 1, 1), "
             "('Seul', NULL, 'A', NULL, 1, 1)");
  // Nom1 has a namesake that is not validated; Nom2 has a validated namesake.
  EXPECT_EQ(_trouver_id_combattant(c.db(), "A", "Nom1", "Prénom", "Club A"), std::optional<long long>(ids[0]));
  EXPECT_FALSE(_trouver_id_combattant(c.db(), "A", "Nom2", "Prénom", "Club A"));
  EXPECT_FALSE(_trouver_id_combattant(c.db(), "B", "Nom1", "Prénom", "Club A"));
  EXPECT_TRUE(_trouver_id_combattant(c.db(), "A", "Seul", "", ""));
}

}  // namespace
}  // namespace korvalis

namespace korvalis {
namespace {

// A destination fight the file lacks is created empty in the shown bracket, then filled; the undo
// empties its corner and leaves the row.
TEST(Qualification, CombatDeDestinationAbsentCree) {
  test::CompetitionResultats c;
  c.inscrire("P", 20);
  c.dispatcher({{"P"}});
  const auto pool2 = c.ctx("P", CibleBracket::de_pool(2));
  c.executer("DELETE FROM combats WHERE categorie = 'P' AND bracket = 'POOL' AND pool = 2 AND niveau = 'D1'");
  const auto id = c.occupant(pool2, "QR1");
  const auto r = c.gagner(pool2, "QR1");
  ASSERT_TRUE(r.succes) << r.erreur;
  EXPECT_EQ(r.lignes, 3);  // Q1's result, the new D1, its red corner
  const auto ligne = test::dump_combats(c.db()).at(c.id_combat(pool2, "D1"));
  EXPECT_EQ(ligne.at("slot"), "t:DR1");
  EXPECT_EQ(ligne.at("cage"), "i:0");
  EXPECT_EQ(ligne.at("num_combat"), "i:0");
  EXPECT_EQ(c.occupant(pool2, "DR1"), id);
  ASSERT_TRUE(annuler_qualification(c.db(), *r.instantane).succes);
  EXPECT_FALSE(c.occupant(pool2, "DR1"));
  EXPECT_EQ(test::dump_combats(c.db()).at(c.id_combat(pool2, "D1")).at("id_rouge"), "NULL");
}

}  // namespace
}  // namespace korvalis
