/*
 * Checks the editor's operations on victory methods and on their links to disciplines, against a
 * real SQLite file that starts as a copy of the seed. The fixture adds a discipline without links;
 * tests fill it through bdd, then read the tables back with their own SQL. A write answers with a
 * success flag, a line count and sometimes a message for the user. Link numbers follow two rules:
 * adding continues after the largest number, starting at 1 on an empty list, while moving and
 * removing renumber from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "reference/base_referentiel.h"
#include "reference/methodes_victoire_bdd.h"

namespace korvalis {
namespace {

using test::BaseReferentiel;
using Genre = Message::Genre;
using Liens = std::vector<std::pair<std::string, long long>>;  // (label, ordre) as stored

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool commence_par(const std::string& s, const std::string& debut) { return s.rfind(debut, 0) == 0; }

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
std::vector<std::string> libelles(const std::vector<MethodeListee>& liste) {
  std::vector<std::string> r;
  for (const auto& m : liste) r.push_back(m.libelle);
  return r;
}

// A discipline without links (added to the seed) and the helpers to read what was written.
class Methodes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Inserted with plain SQL so that the starting state does not depend on the class under test.
    base.executer("INSERT INTO disciplines (code, nom, actif) VALUES ('BOX', 'Boxe anglaise', 1)");
    box = base.id_discipline("BOX");
  }

  // Gives 0 when no method has this label; the deletion test uses that value to see that the row
  // is gone.
  long long id(const std::string& libelle) const {
    auto db = base.ouvrir();
    SQLite::Statement q(db, "SELECT id FROM methode_victoire WHERE libelle = ?");
    q.bind(1, libelle);
    return q.executeStep() ? q.getColumn(0).getInt64() : 0;
  }

  // The link's id breaks ties between equal numbers, which keeps the result stable.
  Liens liens(long long discipline) const {
    auto db = base.ouvrir();
    SQLite::Statement q(db,
                        "SELECT m.libelle, l.ordre FROM disciplines_methodes l JOIN methode_victoire m ON m.id = l.methode_id "
                        "WHERE l.discipline_id = ? ORDER BY l.ordre, l.id");
    // The cast picks one overload of bind: where int64_t is a long, a long long matches none
    // exactly and the call would be ambiguous.
    q.bind(1, static_cast<int64_t>(discipline));
    Liens r;
    while (q.executeStep()) r.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getInt64());
    return r;
  }

  // Abandon, Forfait, Soumission linked to the new discipline as 1, 2, 3.
  void rattacher_trois() {
    const Ecriture r = bdd.ajouter_a_discipline(box, {id("Abandon"), id("Forfait"), id("Soumission")});
    ASSERT_TRUE(r.reussi);
    // A failed ASSERT leaves only this helper, and the test that called it goes on.
    ASSERT_EQ(r.lignes, 3);
  }

  // Must stay declared before bdd, which is built from its path. Each test gets its own fixture,
  // hence its own database.
  BaseReferentiel base;
  MethodesVictoireBdd bdd{base.chemin};
  long long box = 0;
};

TEST_F(Methodes, SansLienToutEstAGaucheEtLeRattachementNumeroteALaSuite) {
  // With no link, the whole catalogue is on the available side and the allowed side is empty.
  const ListesMethodes vide = bdd.charger_listes(box);
  ASSERT_FALSE(vide.erreur);
  EXPECT_TRUE(vide.autorisees.empty());
  // Folded case, then code points: an accented letter sorts after every unaccented one.
  EXPECT_EQ(libelles(vide.disponibles),
            (std::vector<std::string>{"Abandon", "Disqualification", "Décision partagée", "Décision unanime",
                                      "Décision à la majorité", "Forfait", "Knock Down (KO)", "Soumission",
                                      "Soumission technique", "TKO / Arrêt arbitre"}));

  rattacher_trois();
  EXPECT_EQ(liens(box), (Liens{{"Abandon", 1}, {"Forfait", 2}, {"Soumission", 3}}));
  const ListesMethodes apres = bdd.charger_listes(box);
  EXPECT_EQ(libelles(apres.autorisees), (std::vector<std::string>{"Abandon", "Forfait", "Soumission"}));
  // Ten methods in the catalogue, less the three just linked.
  EXPECT_EQ(apres.disponibles.size(), 7u);

  // A pair already linked is left alone; the new one follows the largest number.
  const Ecriture encore = bdd.ajouter_a_discipline(box, {id("Forfait"), id("Disqualification")});
  EXPECT_TRUE(encore.reussi);
  // Two ids were passed, but only the new link is counted. The largest number was 3, so it
  // receives 4.
  EXPECT_EQ(encore.lignes, 1);
  EXPECT_EQ(liens(box), (Liens{{"Abandon", 1}, {"Forfait", 2}, {"Soumission", 3}, {"Disqualification", 4}}));

  // Nothing new to link is a failure, not a silent success.
  const Ecriture rien = bdd.ajouter_a_discipline(box, {id("Forfait")});
  EXPECT_FALSE(rien.reussi);
  // The text is compared whole because the user sees it as it stands.
  EXPECT_EQ(rien.message, (Message{Genre::Erreur, "Erreur",
                                   "Ajout impossible : ces méthodes sont déjà rattachées à la discipline."}));

  // Other disciplines keep their links.
  EXPECT_EQ(liens(base.id_discipline("GRAP")).front(), (std::pair<std::string, long long>{"Soumission", 1}));
}

// Another program (a second window, a backup tool) holds the file for a moment: the editor waits for
// it instead of saying at once that the base is locked.
TEST_F(Methodes, RattachementAttendQuUnAutreProgrammeRelacheLaBase) {
  auto autre = base.ouvrir();
  // IMMEDIATE takes the write lock at once, so the base is already held when the other thread
  // starts its wait.
  autre.exec("BEGIN IMMEDIATE");
  autre.exec("UPDATE disciplines SET nom = nom WHERE code = 'BOX'");
  // The release has to come from another thread, since the call below blocks this one until the
  // lock is gone.
  std::thread relache([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    autre.exec("COMMIT");
  });
  const Ecriture r = bdd.ajouter_a_discipline(box, {id("Forfait")});
  // A thread still joinable when destroyed ends the whole program, so it is joined before anything
  // else.
  relache.join();
  EXPECT_TRUE(r.reussi) << (r.message ? r.message->texte : "");
  EXPECT_EQ(liens(box), (Liens{{"Forfait", 1}}));
}

TEST_F(Methodes, DeplacementsRenumerotentOuNeFontRien) {
  struct Cas {
    const char* methode;
    Sens sens;
    bool deplace;
    Liens attendu;
  };
  const Liens intact{{"Abandon", 1}, {"Forfait", 2}, {"Soumission", 3}};
  // A move that succeeds rewrites the whole list from 0. Forfait going up changes places with
  // Abandon, and 1, 2, 3 become 0, 1, 2. A move that cannot be made leaves 1, 2, 3 untouched.
  const Cas cas[] = {
      {"Forfait", Sens::Monter, true, {{"Forfait", 0}, {"Abandon", 1}, {"Soumission", 2}}},
      {"Forfait", Sens::Descendre, true, {{"Abandon", 0}, {"Soumission", 1}, {"Forfait", 2}}},
      {"Abandon", Sens::Monter, false, intact},     // already first
      {"Soumission", Sens::Descendre, false, intact},  // already last
      {"Décision unanime", Sens::Monter, false, intact},  // not linked
  };
  for (const Cas& c : cas) {
    // The old links must go first: otherwise rattacher_trois would find its three pairs already
    // linked and fail, and numbering would not start at 1.
    base.executer("DELETE FROM disciplines_methodes WHERE discipline_id = " + std::to_string(box));
    rattacher_trois();
    const Ecriture r = bdd.deplacer(box, id(c.methode), c.sens);
    EXPECT_EQ(r.reussi, c.deplace) << c.methode;
    // A move that goes nowhere is reported by the flag alone, with no message to show.
    EXPECT_FALSE(r.message) << c.methode;
    // The count covers every link renumbered, not just the method moved.
    EXPECT_EQ(r.lignes, c.deplace ? 3 : 0) << c.methode;
    EXPECT_EQ(liens(box), c.attendu) << c.methode;
  }
}

TEST_F(Methodes, DeplacementReactiveEtDepartageLesOrdresEgaux) {
  rattacher_trois();
  // Equal numbers rank by label without regard to case, then by the link's id.
  base.executer("UPDATE disciplines_methodes SET ordre = 5, actif = 0 WHERE discipline_id = " + std::to_string(box));
  // By code points a small "a" would sort after "F" and "S". Finding it first shows that case is
  // ignored.
  base.executer("UPDATE methode_victoire SET libelle = 'abandon' WHERE libelle = 'Abandon'");
  // The links were made inactive above, yet they are still listed.
  EXPECT_EQ(libelles(bdd.charger_listes(box).autorisees), (std::vector<std::string>{"abandon", "Forfait", "Soumission"}));
  // With 5 everywhere, exchanging two numbers would change nothing. The move starts from the
  // displayed order, puts Soumission before Forfait, then numbers the result 0, 1, 2.
  ASSERT_TRUE(bdd.deplacer(box, id("Soumission"), Sens::Monter).reussi);
  EXPECT_EQ(liens(box), (Liens{{"abandon", 0}, {"Soumission", 1}, {"Forfait", 2}}));
  // The move also sets actif back to 1 on all three links, including the two that were not the one
  // asked for.
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM disciplines_methodes WHERE actif = 1 AND discipline_id = " +
                         std::to_string(box)),
            3);
}

TEST_F(Methodes, RetraitDuMilieuPuisNouveauRattachement) {
  rattacher_trois();
  const Ecriture r = bdd.retirer_de_discipline(box, {id("Forfait")});
  ASSERT_TRUE(r.reussi);
  // Counts the links removed, not the ones renumbered afterwards.
  EXPECT_EQ(r.lignes, 1);
  // The remaining numbers 1 and 3 close up to 0 and 1, so the next link added below gets 2.
  EXPECT_EQ(liens(box), (Liens{{"Abandon", 0}, {"Soumission", 1}}));

  ASSERT_TRUE(bdd.ajouter_a_discipline(box, {id("Décision unanime")}).reussi);
  EXPECT_EQ(liens(box), (Liens{{"Abandon", 0}, {"Soumission", 1}, {"Décision unanime", 2}}));

  // Removing what is no longer linked changes nothing and says so.
  const Ecriture rien = bdd.retirer_de_discipline(box, {id("Forfait")});
  EXPECT_FALSE(rien.reussi);
  EXPECT_EQ(rien.message, (Message{Genre::Erreur, "Erreur",
                                   "Retrait impossible : ces méthodes ne sont plus rattachées à la discipline."}));
}

TEST_F(Methodes, RetraitEtRenumerotationToutOuRien) {
  rattacher_trois();
  // The trigger refuses updates but lets deletions through, so the failure strikes after the link
  // is removed, during the renumbering.
  base.executer("CREATE TRIGGER refus BEFORE UPDATE ON disciplines_methodes "
                "BEGIN SELECT RAISE(ABORT, 'renumérotation refusée pour le test'); END");
  const Ecriture r = bdd.retirer_de_discipline(box, {id("Forfait")});
  EXPECT_FALSE(r.reussi);
  // Stops here when there is no message, because the next lines read through it.
  ASSERT_TRUE(r.message);
  EXPECT_EQ(r.message->titre, "Erreur");
  // The text is a fixed beginning followed by the database's own reason, so each part is checked
  // separately.
  EXPECT_TRUE(commence_par(r.message->texte, "Retrait impossible : ")) << r.message->texte;
  EXPECT_NE(r.message->texte.find("renumérotation refusée pour le test"), std::string::npos) << r.message->texte;
  // The removal went back with the failed renumbering: no gap for the board's picker.
  EXPECT_EQ(liens(box), (Liens{{"Abandon", 1}, {"Forfait", 2}, {"Soumission", 3}}));
}

TEST_F(Methodes, SuppressionRefuseeTantQueRattachee) {
  // The seed links this method to MMA and to Pancrace.
  const long long technique = id("Soumission technique");
  const EtatMethode etat = bdd.etat_methode(technique);
  EXPECT_TRUE(etat.existe);
  EXPECT_EQ(etat.libelle, "Soumission technique");
  EXPECT_EQ(etat.nb_usages, 2);
  const Message refus = avertissement_suppression_impossible("Soumission technique", 2);
  EXPECT_EQ(refus, (Message{Genre::Avertissement, "Suppression impossible",
                            "La méthode 'Soumission technique' est encore rattachée à 2 discipline(s).\n"
                            "Retirez-la d'abord des disciplines concernées."}));
  // Only the id is passed, so supprimer has to find the label and the number of uses itself to
  // produce this same message.
  const Ecriture r = bdd.supprimer(technique);
  EXPECT_FALSE(r.reussi);
  EXPECT_EQ(r.message, refus);
  EXPECT_EQ(id("Soumission technique"), technique);

  // A new method is linked to no discipline, so nothing stands in the way of its deletion.
  ASSERT_TRUE(bdd.ajouter("Clé de bras").reussi);
  const long long cle = id("Clé de bras");
  EXPECT_EQ(bdd.etat_methode(cle).nb_usages, 0);
  const Ecriture supprimee = bdd.supprimer(cle);
  EXPECT_TRUE(supprimee.reussi);
  EXPECT_EQ(supprimee.lignes, 1);
  EXPECT_EQ(id("Clé de bras"), 0);
  EXPECT_FALSE(bdd.etat_methode(cle).existe);
  // Deleting a second time is an error with its own text, not a success on zero lines.
  EXPECT_EQ(bdd.supprimer(cle).message,
            (Message{Genre::Erreur, "Erreur", "Suppression impossible : la méthode n'existe plus."}));
}

TEST_F(Methodes, AjoutEtModificationDesLibelles) {
  const Message doublon{Genre::Avertissement, "Doublon", "Ce libellé existe déjà."};
  const Message obligatoire{Genre::Avertissement, "Validation", "Le libellé est obligatoire."};
  struct Cas {
    std::string saisie;
    bool reussi;
    std::optional<Message> message;
  };
  const Cas cas[] = {
      {"Soumission", false, doublon},
      {"soumission", true, std::nullopt},  // letter case counts
      {" \t ", false, obligatoire},
      {"  Clé de bras ", true, std::nullopt},  // stored trimmed
  };
  for (const Cas& c : cas) {
    const Ecriture r = bdd.ajouter(c.saisie);
    EXPECT_EQ(r.reussi, c.reussi) << c.saisie;
    EXPECT_EQ(r.message, c.message) << c.saisie;
    EXPECT_EQ(r.lignes, c.reussi ? 1 : 0) << c.saisie;
  }
  // Found under its trimmed label; a method added this way is active and has order 0.
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM methode_victoire WHERE libelle = 'Clé de bras' AND actif = 1 AND ordre = 0"), 1);
  // Ten seeded methods plus the two entries accepted; the refused ones added no row.
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM methode_victoire"), 12);

  const long long cle = id("Clé de bras");
  // A rename meets the same two refusals as an addition: a label held by another method, and an
  // empty one.
  EXPECT_EQ(bdd.modifier(cle, "Forfait").message, doublon);
  EXPECT_EQ(bdd.modifier(cle, "").message, obligatoire);
  const Ecriture renommee = bdd.modifier(cle, " Clé de bras inversée ");
  EXPECT_TRUE(renommee.reussi);
  EXPECT_EQ(renommee.lignes, 1);
  EXPECT_EQ(bdd.methode(cle)->libelle, "Clé de bras inversée");
  EXPECT_EQ(bdd.modifier(987654, "Autre").message,
            (Message{Genre::Erreur, "Erreur", "Impossible de modifier : la méthode n'existe plus."}));
  EXPECT_FALSE(bdd.methode(987654));
}

// The family chosen is stored with the method; without a choice the label's default rule gives it,
// and a modification without a family keeps the stored one.
TEST_F(Methodes, FamilleChoisieEnregistreeAvecLaMethode) {
  // Reads the stored column directly. The text "(absente)" separates a missing row from a family
  // that is merely wrong.
  const auto famille = [&](const std::string& libelle) {
    auto db = base.ouvrir();
    SQLite::Statement q(db, "SELECT famille FROM methode_victoire WHERE libelle = ?");
    q.bind(1, libelle);
    return q.executeStep() ? q.getColumn(0).getString() : std::string("(absente)");
  };
  ASSERT_TRUE(bdd.ajouter("Arrêt médecin").reussi);
  EXPECT_EQ(famille("Arrêt médecin"), "Arrêt médical");
  ASSERT_TRUE(bdd.ajouter("Jeté de l'éponge", "Forfait").reussi);
  EXPECT_EQ(famille("Jeté de l'éponge"), "Forfait");
  ASSERT_TRUE(bdd.ajouter("Clé de bras", "n'importe quoi").reussi);  // no such family: the rule's
  EXPECT_EQ(famille("Clé de bras"), "Autre");

  const long long cle = id("Clé de bras");
  // The method keeps its own label here, which must not be taken for a duplicate of itself.
  const Ecriture choisie = bdd.modifier(cle, "Clé de bras", "Soumission");  // only the family changes
  EXPECT_TRUE(choisie.reussi);
  EXPECT_EQ(choisie.lignes, 1);
  EXPECT_EQ(famille("Clé de bras"), "Soumission");
  ASSERT_TRUE(bdd.modifier(cle, "Clé de bras inversée").reussi);
  EXPECT_EQ(famille("Clé de bras inversée"), "Soumission");
  // A refused label changes no family either: one statement, one transaction.
  EXPECT_FALSE(bdd.modifier(cle, "Forfait", "KO/TKO").reussi);
  EXPECT_EQ(famille("Clé de bras inversée"), "Soumission");

  EXPECT_EQ(bdd.methode(cle), (MethodeListee{cle, "Clé de bras inversée", "Soumission"}));
  const ListesMethodes listes = bdd.charger_listes(box);
  const auto it = std::find_if(listes.disponibles.begin(), listes.disponibles.end(),
                               [](const MethodeListee& m) { return m.libelle == "Knock Down (KO)"; });
  // Stops before the iterator is read: at the end of the list it points to no element.
  ASSERT_NE(it, listes.disponibles.end());
  EXPECT_EQ(it->famille, "KO/TKO");
}

TEST(MethodesSansBase, ErreursDeChargementEtDEcriture) {
  BaseReferentiel base;
  // Building the object on a missing file succeeds. The error appears in each call, as a message
  // and not as an exception.
  const MethodesVictoireBdd absente(base.tmp / "absente.db");
  const auto d = absente.charger_disciplines();
  ASSERT_TRUE(d.erreur);
  EXPECT_EQ(d.erreur->titre, "Erreur");
  EXPECT_TRUE(commence_par(d.erreur->texte, "Chargement disciplines impossible : ")) << d.erreur->texte;
  const auto l = absente.charger_listes(1);
  ASSERT_TRUE(l.erreur);
  EXPECT_TRUE(commence_par(l.erreur->texte, "Chargement impossible : ")) << l.erreur->texte;
  const auto a = absente.ajouter("Clé de bras");
  ASSERT_TRUE(a.message);
  EXPECT_TRUE(commence_par(a.message->texte, "Impossible d'ajouter : ")) << a.message->texte;
  // SQLite can create a file when it opens one, so this checks that neither the reads nor the
  // attempted write did.
  EXPECT_FALSE(std::filesystem::exists(base.tmp / "absente.db"));
  // With no discipline chosen, the allowed list is simply empty.
  EXPECT_TRUE(absente.charger_listes(std::nullopt).autorisees.empty());
}

TEST(Molette, LignesParEvenement) {
  // The sign is reversed and each full 120 gives one line, the rest being dropped: 359 gives -2,
  // not -3. Any movement short of 120 still gives one line, so 60 gives -1 and -119 gives 1, while
  // 0 stays 0.
  const std::pair<int, int> cas[] = {
      {120, -1}, {60, -1}, {-240, 2}, {-60, 1}, {0, 0}, {240, -2}, {-119, 1}, {359, -2}, {-480, 4},
  };
  for (const auto& [delta, lignes] : cas) EXPECT_EQ(lignes_molette(delta), lignes) << delta;
}

}  // namespace
}  // namespace korvalis
