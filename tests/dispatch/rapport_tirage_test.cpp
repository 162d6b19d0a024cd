// The draw quality report read back from real competition files: a validated dispatch whose corners
// are then set by hand, so that each first-round meeting is known.
#include <gtest/gtest.h>

#include <optional>

#include "competition_dispatch.h"
#include "dispatch/validation_dispatch.h"
#include "store/rapport_tirage.h"

namespace korvalis {
namespace {

using test::CompetitionDispatch;

// One line per category, then one per meeting, as a reader compares them.
std::vector<std::string> resume(const std::vector<QualiteTirageCategorie>& rapport) {
  std::vector<std::string> lignes;
  for (const auto& c : rapport) {
    lignes.push_back(c.categorie + " : " + std::to_string(c.rencontres));
    for (const auto& r : c.liste) {
      lignes.push_back("  " + place_rencontre(r, c.en_pools) + " n°" + std::to_string(r.numero) + " " + r.rouge +
                       " / " + r.bleu + " (" + r.club + ")");
    }
  }
  return lignes;
}

struct RapportTirage : ::testing::Test {
  CompetitionDispatch comp;
  std::map<std::string, std::vector<long long>> ids;

  void coins(const std::string& cat, const std::string& bracket, int pool, const std::string& niveau,
             std::optional<long long> rouge, std::optional<long long> bleu) {
    const auto sql = [](const std::optional<long long>& id) { return id ? std::to_string(*id) : std::string("NULL"); };
    comp.executer("UPDATE combats SET id_rouge = " + sql(rouge) + ", id_bleu = " + sql(bleu) + " WHERE categorie = '" +
                  cat + "' AND bracket = '" + bracket + "' AND pool = " + std::to_string(pool) + " AND niveau = '" +
                  niveau + "'");
  }

  // Four categories drawn, two left out: "Seul" has no fight, "Vide" has lost its corners.
  void SetUp() override {
    ids["Cinq"] = comp.inscrire("Cinq", 5, {"Club A", "  club   a ", "Club A", "Club B", "club b"});
    ids["Deux"] = comp.inscrire("Deux", 2, {"Lyon"});
    ids["Sans club"] = comp.inscrire("Sans club", 2, {""});
    std::vector<std::string> vingt;
    for (int k = 0; k < 20; ++k) vingt.push_back("Club " + std::to_string(k));
    ids["Vingt"] = comp.inscrire("Vingt", 20, vingt);
    comp.inscrire("Seul", 1);
    comp.inscrire("Vide", 2, {"Lyon"});
    GenerateurAleatoire gen(5);
    ASSERT_TRUE(valider_dispatch(comp.db(), {{"Vingt", "Cinq"}, {"Deux", "Sans club", "Vide", "Seul"}}, gen).succes);
    // Cinq (template Q1, D1, D2, F): club-mates in both first-round fights, whatever the spelling of
    // the club, and in D1, where the fighter drawn straight into the second round meets Q1's winner.
    const auto& c = ids["Cinq"];
    for (const char* niveau : {"Q1", "D1", "D2", "F"}) coins("Cinq", "POOL", 1, niveau, std::nullopt, std::nullopt);
    coins("Cinq", "POOL", 1, "Q1", c[0], c[1]);
    coins("Cinq", "POOL", 1, "D1", c[0], c[2]);
    coins("Cinq", "POOL", 1, "D2", c[3], c[4]);
    coins("Cinq", "POOL", 1, "F", c[0], c[2]);  // a later round never counts
    // Vingt: the two of pool 2's first fight become club-mates, and meet again in the final between
    // the pools' winners, which is no first round.
    for (const auto& l : comp.combats()) {
      if (l.categorie == "Vingt" && l.pool == 2 && l.niveau == "H2") {
        comp.executer("UPDATE combattants SET club = 'Même' WHERE rowid IN (" + std::to_string(*l.rouge) + ", " +
                      std::to_string(*l.bleu) + ")");
        coins("Vingt", "INTERPOOL", 0, "F", l.rouge, l.bleu);
      }
    }
    comp.executer("UPDATE combats SET id_rouge = NULL, id_bleu = NULL WHERE categorie = 'Vide'");
  }
};

TEST_F(RapportTirage, RencontresDePremierTourParCategorieDansLOrdreDuTableau) {
  const auto rapport = lire_qualite_tirage(comp.db());
  // "  <place> n°<number> <red> / <blue> (<club>)" as the file holds that fight.
  const auto ligne = [&](const std::string& cat, int pool, const std::string& niveau, const std::string& place,
                         const std::string& club) {
    const auto nom = [](long long id) { return "NOM" + std::to_string(id) + " Prénom"; };
    for (const auto& l : comp.combats()) {
      if (l.categorie == cat && l.bracket == "POOL" && l.pool == pool && l.niveau == niveau) {
        return "  " + place + " n°" + std::to_string(l.num) + " " + nom(*l.rouge) + " / " + nom(*l.bleu) + " (" +
               club + ")";
      }
    }
    return std::string("?");
  };
  // Cage 1 then cage 2, each by its first fight; the club as the red corner's register spells it.
  EXPECT_EQ(resume(rapport), (std::vector<std::string>{
                                 "Vingt : 1",
                                 ligne("Vingt", 2, "H2", "Pool 2 - H2", "Même"),
                                 "Cinq : 2",
                                 ligne("Cinq", 1, "Q1", "Q1", "Club A"),
                                 ligne("Cinq", 1, "D2", "D2", "Club B"),
                                 "Deux : 1",
                                 ligne("Deux", 1, "F", "F", "Lyon"),
                                 "Sans club : 0",
                             }));
  // Two club-mates among twenty in two pools, three of one club among five with four first-round
  // places, no club at all: none of those meetings was needed; two fighters of one club alone are
  // their bracket's final.
  for (const auto& q : rapport) {
    SCOPED_TRACE(q.categorie);
    if (q.categorie == "Deux") {
      EXPECT_EQ(q.minimum, 1);
      EXPECT_EQ(verdict_qualite_tirage(q), "inévitable");
      continue;
    }
    EXPECT_EQ(q.minimum, 0);
    EXPECT_EQ(verdict_qualite_tirage(q), q.rencontres ? "évitable" : "—");
  }
  EXPECT_TRUE(rapport[0].en_pools);
  EXPECT_FALSE(rapport[1].en_pools);
  const auto bilan = bilan_qualite_tirage(rapport);
  EXPECT_EQ(bilan.rencontres, 4);
  EXPECT_GE(bilan.evitables, 2);
}

// A file made before pools existed, with its own column names: the same reading.
TEST_F(RapportTirage, AncienneStructureSansPools) {
  comp.executer("DELETE FROM combats WHERE categorie = 'Vingt'");
  const auto avant = resume(lire_qualite_tirage(comp.db()));
  comp.executer(
      "CREATE TABLE ancienne (id_combat INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, niveau TEXT, "
      "numcombat INTEGER DEFAULT 0, idrouge INTEGER, idbleu INTEGER, vainqueur INTEGER, methode TEXT, cage INTEGER, "
      "slot TEXT);"
      "INSERT INTO ancienne SELECT id_combat, categorie, niveau, num_combat, id_rouge, id_bleu, vainqueur, methode, "
      "cage, slot FROM combats;"
      "DROP TABLE combats; ALTER TABLE ancienne RENAME TO combats;");
  EXPECT_EQ(resume(lire_qualite_tirage(comp.db())), avant);
  EXPECT_EQ(avant.size(), 3u + 2u + 1u);  // Cinq and Deux with their meetings, Sans club
}

TEST(TexteQualiteTirage, BilanEtVerdict) {
  struct Cas {
    BilanQualiteTirage bilan;
    const char* texte;
  };
  for (const Cas& c : {
           Cas{{0, 0}, "Aucun combat de premier tour entre membres d'un même club."},
           Cas{{1, 0}, "Combats de premier tour entre membres d'un même club : 1 (inévitable)."},
           Cas{{12, 0}, "Combats de premier tour entre membres d'un même club : 12 (tous inévitables)."},
           Cas{{12, 1}, "Combats de premier tour entre membres d'un même club : 12, dont 1 évitable."},
           Cas{{12, 2}, "Combats de premier tour entre membres d'un même club : 12, dont 2 évitables."},
       }) {
    EXPECT_EQ(texte_bilan_qualite_tirage(c.bilan), c.texte) << c.bilan.rencontres << " " << c.bilan.evitables;
  }
  const std::vector<QualiteTirageCategorie> rapport = {{"A", 0, 0, {}}, {"B", 3, 3, {}}, {"C", 3, 1, {}}, {"D", 1, 2, {}}};
  std::vector<std::string> verdicts;
  for (const auto& q : rapport) verdicts.push_back(verdict_qualite_tirage(q));
  EXPECT_EQ(verdicts, (std::vector<std::string>{"—", "inévitable", "évitable", "inévitable"}));
  EXPECT_EQ(bilan_qualite_tirage(rapport).rencontres, 7);
  EXPECT_EQ(bilan_qualite_tirage(rapport).evitables, 2);  // a minimum above the count never goes negative
}

}  // namespace
}  // namespace korvalis
