/*
 * Exercises the two corrections allowed on a drawn bracket, exchanging two slots and drawing a
 * category again, and the lock that refuses both once the category has a winner. The usual path is
 * to register fighters, dispatch them, apply a correction, then compare dumps of the whole fights
 * table, so that a stray write shows up in whatever row or column it lands. Registration has to
 * come before the dispatch, which builds the fights from the validated fighters. Failures midway
 * are provoked by SQL triggers that abort a chosen update, and the dump must then equal the one
 * taken just before the call.
 */
#include "board/corrections_tableau.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "board/annulation.h"
#include "bracket/gestion_tableaux.h"
#include "resultats_tableau.h"
#include "store/instantanes.h"
#include "support/instantane_lu.h"

namespace korvalis {
namespace {

using test::CompetitionResultats;
using test::difference;
using test::dump_combats;
using test::Dump;

// The dump without the two corner columns: what a new draw must leave as it was.
Dump sans_coins(Dump d) {
  // The dump is received by value, so the caller's own copy keeps its corners for later
  // comparisons.
  for (auto& [id, ligne] : d) {
    ligne.erase("id_rouge");
    ligne.erase("id_bleu");
  }
  return d;
}

// Every fighter id in a corner of the category's rows, in the order met.
std::vector<long long> ids_places(const CompetitionResultats& c, const std::string& cat, const std::string& bracket) {
  // Empty corners are skipped but repeated ids are kept: a fighter placed twice appears twice,
  // which makes the comparison with the register fail. Callers sort the result, since its order is
  // that of the rows.
  std::vector<long long> ids;
  for (const auto& l : c.combats()) {
    if (l.categorie != cat || l.bracket != bracket) continue;
    for (const auto& id : {l.rouge, l.bleu}) {
      if (id) ids.push_back(*id);
    }
  }
  return ids;
}

TEST(Verrou, SuitLesResultatsDeLaCategorie) {
  CompetitionResultats c;
  c.inscrire("A", 5);
  c.inscrire("B", 4);
  c.dispatcher({{"A", "B"}});
  const auto ctx = c.ctx("A");
  EXPECT_FALSE(competition_commencee(c.db(), "A"));
  EXPECT_FALSE(categorie_verrouillee(c.db(), "A"));

  const auto r = c.gagner(ctx, "QR1");
  ASSERT_TRUE(r.succes) << r.erreur;
  EXPECT_TRUE(competition_commencee(c.db(), "A"));
  EXPECT_TRUE(categorie_verrouillee(c.db(), "A"));
  EXPECT_FALSE(categorie_verrouillee(c.db(), "B")) << "the lock belongs to one category";

  // Refused inside the transaction too, whatever the window asked before.
  const Dump avant = dump_combats(c.db());
  GenerateurAleatoire gen(3);
  // The draw of 5 fills both DR2 and DB2, and neither belongs to the fight just won, so the
  // refusal comes from the category's lock and not from the slots. The same exchange succeeds at
  // the end of the test, once the result is undone.
  const auto echange = _swap_slots_bdd(ctx, "DR2", "DB2");
  const auto relance = relancer_tirage(c.db(), "A", gen);
  EXPECT_FALSE(echange.succes);
  EXPECT_FALSE(relance.succes);
  EXPECT_NE(relance.erreur.find("vainqueur"), std::string::npos) << relance.erreur;
  EXPECT_EQ(dump_combats(c.db()), avant);

  ASSERT_TRUE(annuler_qualification(c.db(), *r.instantane).succes);
  EXPECT_FALSE(categorie_verrouillee(c.db(), "A"));
  EXPECT_TRUE(_swap_slots_bdd(ctx, "DR2", "DB2").succes);
  EXPECT_TRUE(relancer_tirage(c.db(), "A", gen).succes);
}

// The two questions answer opposite ways when the database cannot be read: not started, yet
// locked. Neither can therefore be replaced by the other: without readable results, corrections
// must stay closed, but nothing shows that the competition has begun.
TEST(Verrou, UneBaseIllisibleVerrouilleSansCompterCommeCommencee) {
  CompetitionResultats c;
  const auto absente = c.db().parent_path() / "absente.db";
  EXPECT_FALSE(competition_commencee(absente, "A"));
  EXPECT_TRUE(categorie_verrouillee(absente, "A"));
}

// A 5-fighter bracket draws QR1, QB1, DB1, DR2, DB2: corners of one fight and of fights of
// different rounds.
TEST(Interversion, EchangeExactementLesDeuxCasesDesCoins) {
  // a and b are the slots to exchange; the other fields say where each is stored, as a fight's
  // level and a corner column. DB2, for example, is the id_bleu column of the row whose niveau is
  // D2.
  struct Cas {
    const char* a;
    const char* b;
    const char* niveau_a;
    const char* colonne_a;
    const char* niveau_b;
    const char* colonne_b;
  };
  const std::vector<Cas> cas = {
      {"QR1", "QB1", "Q1", "id_rouge", "Q1", "id_bleu"},
      {"DB2", "DR2", "D2", "id_bleu", "D2", "id_rouge"},
      {"QR1", "DB2", "Q1", "id_rouge", "D2", "id_bleu"},
      {"DB1", "QB1", "D1", "id_bleu", "Q1", "id_bleu"},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(std::string(k.a) + " / " + k.b);
    CompetitionResultats c;
    c.inscrire("A", 5);
    c.dispatcher({{"A"}});
    const auto ctx = c.ctx("A");
    const auto id_a = c.occupant(ctx, k.a);
    const auto id_b = c.occupant(ctx, k.b);
    // Both slots must be occupied, because the expected cells below are built by dereferencing the
    // two ids.
    ASSERT_TRUE(id_a && id_b);
    const Dump avant = dump_combats(c.db());

    const auto r = _swap_slots_bdd(ctx, k.a, k.b);
    ASSERT_TRUE(r.succes) << r.erreur;
    // The count is in rows, not corners: QR1 and QB1 share the row Q1 and give 1, while QR1 and
    // DB2 touch Q1 and D2 and give 2. The std::string conversion matters, as == between two const
    // char* would compare addresses.
    EXPECT_EQ(r.lignes, std::string(k.niveau_a) == k.niveau_b ? 1 : 2);
    const auto d = difference(avant, dump_combats(c.db()));
    // Keyed by row id and column, with the new value in the dump's notation, where i: marks an
    // integer. Comparing the whole map proves that the two ids crossed over and that no other cell
    // moved.
    const std::map<std::pair<long long, std::string>, std::string> attendue = {
        {{c.id_combat(ctx, k.niveau_a), k.colonne_a}, "i:" + std::to_string(*id_b)},
        {{c.id_combat(ctx, k.niveau_b), k.colonne_b}, "i:" + std::to_string(*id_a)},
    };
    EXPECT_EQ(d, attendue);
  }
}

TEST(Interversion, RefuseLeVainqueurLaMemeCaseEtUnAutreTableauSansRienEcrire) {
  CompetitionResultats c;
  c.inscrire("A", 20);
  c.dispatcher({{"A"}});
  const Dump avant = dump_combats(c.db());
  const auto pool1 = c.ctx("A", CibleBracket::de_pool(1));
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"QR1", "VAINQUEUR"}, {"QR1", "QR1"}, {"", "QR1"}}) {
    const auto r = _swap_slots_bdd(pool1, a, b);
    EXPECT_FALSE(r.succes) << a << " / " << b;
    EXPECT_FALSE(r.erreur.empty());
  }
  EXPECT_EQ(dump_combats(c.db()), avant);

  // The slot codes are those of the bracket on screen: pool 2 here, pool 1 untouched.
  const auto pool2 = c.ctx("A", CibleBracket::de_pool(2));
  const auto rouge = c.occupant(pool2, "HR2");
  const auto bleu = c.occupant(pool2, "QR1");
  ASSERT_TRUE(_swap_slots_bdd(pool2, "HR2", "QR1").succes);
  EXPECT_EQ(c.occupant(pool2, "HR2"), bleu);
  EXPECT_EQ(c.occupant(pool2, "QR1"), rouge);
  // The first dump still serves as the reference because the refused exchanges wrote nothing. The
  // two cells checked above account for both differences, which leaves none for pool 1.
  EXPECT_EQ(difference(avant, dump_combats(c.db())).size(), 2u);
}

// The fight a slot needs is created with the exchange, and taken back with it when the exchange
// fails.
TEST(Interversion, LaCreationDuCombatManquantEtLEchangeFontUneTransaction) {
  CompetitionResultats c;
  c.inscrire("A", 5);
  c.dispatcher({{"A"}});
  const auto ctx = c.ctx("A");
  const long long d1 = c.id_combat(ctx, "D1");
  // Without its row D1, the slot DR1 has nowhere to be written, so the exchange must first create
  // the fight.
  c.executer("DELETE FROM combats WHERE rowid = " + std::to_string(d1));
  const auto qr1 = c.occupant(ctx, "QR1");

  // The trigger only fires on the red corner of Q1, so it does not block the insertion of D1.
  // ABORT cancels the failing statement alone; removing a fight inserted earlier takes a rollback
  // of the whole transaction.
  c.executer(
      "CREATE TRIGGER panne BEFORE UPDATE OF id_rouge ON combats WHEN NEW.niveau = 'Q1' "
      "BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
  const Dump avant = dump_combats(c.db());
  EXPECT_FALSE(_swap_slots_bdd(ctx, "QR1", "DR1").succes);
  EXPECT_EQ(dump_combats(c.db()), avant) << "the created fight went with the failed exchange";

  c.executer("DROP TRIGGER panne");
  const auto r = _swap_slots_bdd(ctx, "QR1", "DR1");
  ASSERT_TRUE(r.succes) << r.erreur;
  EXPECT_EQ(r.lignes, 3) << "one fight created, two corners written";
  EXPECT_EQ(c.occupant(ctx, "DR1"), qr1);
  // The new fight starts with empty corners, so exchanging with DR1 amounts to a move: QR1
  // receives the empty value.
  EXPECT_FALSE(c.occupant(ctx, "QR1"));
}

TEST(NouveauTirage, VingtCombattantsEnDeuxPoolsDeDixEtLaFinaleInterpoolVide) {
  CompetitionResultats c;
  const auto ids = c.inscrire("A", 20);
  c.inscrire("B", 3);
  c.dispatcher({{"A", "B"}});
  // A method left on a fight is emptied with the corners; nothing else moves.
  c.executer("UPDATE combats SET methode = 'KO' WHERE categorie = 'A' AND niveau = 'Q3' AND pool = 2");
  const Dump avant = dump_combats(c.db());

  GenerateurAleatoire gen(11);
  const auto r = relancer_tirage(c.db(), "A", gen);
  ASSERT_TRUE(r.succes) << r.erreur;
  // A knockout of 10 takes 9 fights, so two pools make 18, and the interpool final is the 19th
  // row, counted although it stays empty.
  EXPECT_EQ(r.lignes, 19);

  auto places = ids_places(c, "A", "POOL");
  std::sort(places.begin(), places.end());
  EXPECT_EQ(places, ids) << "each of the 20 placed once";
  for (int pool : {1, 2}) {
    int dans_pool = 0;
    for (const auto& l : c.combats()) {
      // The double negation turns each optional corner into 0 or 1, so the sum counts the occupied
      // ones.
      if (l.categorie == "A" && l.bracket == "POOL" && l.pool == pool) dans_pool += !!l.rouge + !!l.bleu;
    }
    EXPECT_EQ(dans_pool, 10) << pool;
  }
  EXPECT_TRUE(ids_places(c, "A", "INTERPOOL").empty());

  // The expected table is the old one with its corners removed and the KO method emptied. Row ids,
  // levels, cages and the other columns must all match.
  Dump attendu = sans_coins(avant);
  for (auto& [id, ligne] : attendu) {
    if (ligne["methode"] == "t:KO") ligne["methode"] = "NULL";
  }
  EXPECT_EQ(sans_coins(dump_combats(c.db())), attendu);
  for (const auto& [cle, valeur] : difference(avant, dump_combats(c.db()))) {
    EXPECT_EQ(dump_combats(c.db()).at(cle.first).at("categorie"), "t:A") << "category B untouched";
  }
}

TEST(NouveauTirage, DeuxHomonymesSontPlacesChacunAvecSonId) {
  CompetitionResultats c;
  c.inscrire("A", 3);
  // The two rows are identical in every value given here, so only their ids tell them apart. A
  // draw that looked fighters up by name could place one id twice and lose the other.
  c.executer(
      "INSERT INTO combattants (nom, prenom, categorie, club, dossier_valide, poids_valide) VALUES "
      "('DUPONT', 'Jean', 'A', 'Club Z', 1, 1), ('DUPONT', 'Jean', 'A', 'Club Z', 1, 1)");
  c.dispatcher({{"A"}});
  std::vector<long long> tous;
  for (const auto& [id, club] : c.clubs()) tous.push_back(id);
  ASSERT_EQ(tous.size(), 5u);
  // Each draw starts from the previous one. No winner is recorded in between, so the category
  // stays unlocked.
  for (int essai = 0; essai < 5; ++essai) {
    GenerateurAleatoire gen(essai);
    ASSERT_TRUE(relancer_tirage(c.db(), "A", gen).succes);
    auto places = ids_places(c, "A", "POOL");
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, tous);
  }
}

TEST(NouveauTirage, UnePanneGardeLAncienTirage) {
  CompetitionResultats c;
  c.inscrire("A", 8);
  c.dispatcher({{"A"}});
  // The NOT NULL condition lets an update that empties the corner go through. The failure
  // therefore strikes when a fighter is written into Q3, and the former corners must come back.
  c.executer(
      "CREATE TRIGGER panne BEFORE UPDATE OF id_rouge ON combats WHEN NEW.id_rouge IS NOT NULL AND NEW.niveau = 'Q3' "
      "BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
  const Dump avant = dump_combats(c.db());
  GenerateurAleatoire gen(5);
  const auto r = relancer_tirage(c.db(), "A", gen);
  EXPECT_FALSE(r.succes);
  EXPECT_NE(r.erreur.find("panne simulée"), std::string::npos) << r.erreur;
  EXPECT_EQ(r.lignes, 0);
  EXPECT_EQ(dump_combats(c.db()), avant);
}

// Fighters validated or withdrawn since the dispatch: the fights no longer fit them, and the draw
// is refused rather than leaving someone out.
TEST(NouveauTirage, RefuseQuandLesCombattantsNeCorrespondentPlusAuxCombats) {
  struct Cas {
    const char* quoi;
    const char* sql;
  };
  // Eight fighters are dispatched, then the SQL leaves 9, 7 or 1 of them validated. Clearing
  // either flag, weight or file, is enough to withdraw someone. The last case is also below the
  // smallest bracket, yet its message must still point to the dispatch.
  const std::vector<Cas> cas = {
      {"un validé de plus",
       "INSERT INTO combattants (nom, prenom, categorie, club, dossier_valide, poids_valide) VALUES "
       "('NOUVEAU', 'Paul', 'A', 'Club A', 1, 1)"},
      {"un retiré", "UPDATE combattants SET poids_valide = 0 WHERE rowid = 2"},
      {"un seul restant", "UPDATE combattants SET dossier_valide = 0 WHERE rowid > 1"},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.quoi);
    CompetitionResultats c;
    c.inscrire("A", 8);
    c.dispatcher({{"A"}});
    c.executer(k.sql);
    const Dump avant = dump_combats(c.db());
    GenerateurAleatoire gen(2);
    const auto r = relancer_tirage(c.db(), "A", gen);
    EXPECT_FALSE(r.succes);
    EXPECT_NE(r.erreur.find("relancez le dispatch"), std::string::npos) << r.erreur;
    EXPECT_EQ(dump_combats(c.db()), avant);
  }
}

// A category left with fewer fighters than the smallest bracket: the new draw is refused and the
// organiser is told why, whether it was ever dispatched or lost its fighters since.
TEST(NouveauTirage, RefuseSousLePlusPetitTableauEnDisantPourquoi) {
  struct Cas {
    const char* quoi;
    int inscrits;
    bool dispatchee;
    const char* sql;
  };
  // Rowids follow the order of registration: A takes 1 to 4 and Seul 5 to 8, so rowid > 5 leaves
  // Seul with fighter 5 alone. Registering the categories in another order would break this case.
  const std::vector<Cas> cas = {
      {"un seul inscrit", 1, false, ""},
      {"un seul restant après le dispatch", 4, true, "UPDATE combattants SET poids_valide = 0 WHERE categorie = 'Seul' AND rowid > 5"},
      {"aucun restant", 4, true, "UPDATE combattants SET dossier_valide = 0 WHERE categorie = 'Seul'"},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.quoi);
    CompetitionResultats c;
    c.inscrire("A", 4);
    c.inscrire("Seul", k.inscrits);
    if (k.dispatchee) c.dispatcher({{"A", "Seul"}});
    else c.dispatcher({{"A"}});
    if (*k.sql) c.executer(k.sql);
    const Dump avant = dump_combats(c.db());
    GenerateurAleatoire gen(2);
    const auto r = relancer_tirage(c.db(), "Seul", gen);
    EXPECT_FALSE(r.succes);
    EXPECT_NE(r.erreur.find("moins de 2 combattants validés dans la catégorie"), std::string::npos) << r.erreur;
    EXPECT_EQ(dump_combats(c.db()), avant);
  }
}

// A swap and a new draw each leave one snapshot, holding the fights as they are after the action.
TEST(NouveauTirage, InterversionEtNouveauTirageLaissentChacunUnInstantane) {
  CompetitionResultats c;
  c.inscrire("A", 5);
  c.dispatcher({{"A"}});
  // Snapshots are counted from here, after the dispatch, so those that already exist do not
  // matter.
  const auto avant = lister_instantanes(c.db()).size();
  ASSERT_TRUE(_swap_slots_bdd(c.ctx("A"), "QR1", "QB1").succes);
  auto liste = lister_instantanes(c.db());
  ASSERT_EQ(liste.size(), avant + 1);
  EXPECT_EQ(liste.front().action, code_action(ActionInstantane::Permutation));
  // The snapshot's own fights are read back and compared with the live table. One taken before the
  // write would still hold the two corners in their former order.
  EXPECT_EQ(dump_combats(test::fichier_instantane(c.db(), liste.front(), c.db().parent_path() / "lus")), dump_combats(c.db()));

  GenerateurAleatoire gen(3);
  ASSERT_TRUE(relancer_tirage(c.db(), "A", gen).succes);
  liste = lister_instantanes(c.db());
  ASSERT_EQ(liste.size(), avant + 2);
  EXPECT_EQ(liste.front().action, code_action(ActionInstantane::NouveauTirage));
  EXPECT_EQ(dump_combats(test::fichier_instantane(c.db(), liste.front(), c.db().parent_path() / "lus")), dump_combats(c.db()));
}

}  // namespace
}  // namespace korvalis
