#include "store/heures_resultats.h"

#include <gtest/gtest.h>

#include "board/annulation.h"
#include "board/qualification.h"
#include "bracket/gestion_tableaux.h"
#include "resultats_tableau.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

using test::CompetitionResultats;

constexpr long long T0 = 1776000000;

// The results' clock of a test, that it moves by hand.
struct HorlogeResultats {
  long long maintenant = T0;
  HorlogeResultats() { definir_horloge_resultats([this] { return maintenant; }); }
  ~HorlogeResultats() { definir_horloge_resultats(nullptr); }
};

std::map<long long, long long> heures(const std::filesystem::path& db) {
  auto d = ouvrir_base_existante(db, Acces::Lecture);
  return lire_heures_resultats(d);
}

// Every row of the table, stale ones included.
long long lignes_heures(const std::filesystem::path& db) {
  auto d = ouvrir_base_existante(db, Acces::Lecture);
  return d.execAndGet("SELECT COUNT(*) FROM heures_resultats").getInt64();
}

// The red slots of the first-round fights of a bracket of four: both corners filled by the draw.
constexpr const char* DEMI_1 = "DR1";
constexpr const char* DEMI_2 = "DR2";

struct Competition : CompetitionResultats {
  Competition() {
    inscrire("X", 4);
    dispatcher({{"X"}});
  }
  long long demi(int k) const { return id_combat(ctx("X"), "D" + std::to_string(k)); }
};

TEST(HeuresResultats, EnregistreeAvecLeResultatEtRetireeAvecLAnnulation) {
  HorlogeResultats horloge;
  Competition c;
  const auto ctx = c.ctx("X");
  const auto premier = c.gagner(ctx, DEMI_1);
  ASSERT_TRUE(premier.succes) << premier.erreur;
  EXPECT_EQ(heures(c.db()), (std::map<long long, long long>{{c.demi(1), T0}}));

  // A refused click writes no time, and the time of the result stays the first one.
  horloge.maintenant = T0 + 300;
  EXPECT_FALSE(c.gagner(ctx, DEMI_1).succes);
  horloge.maintenant = T0 + 600;
  const auto second = c.gagner(ctx, DEMI_2);
  ASSERT_TRUE(second.succes) << second.erreur;
  EXPECT_EQ(heures(c.db()), (std::map<long long, long long>{{c.demi(1), T0}, {c.demi(2), T0 + 600}}));

  // The undo takes the time with the result; the redo is a result entered again, at its own moment.
  horloge.maintenant = T0 + 700;
  ASSERT_TRUE(annuler_qualification(c.db(), *second.instantane).succes);
  EXPECT_EQ(heures(c.db()), (std::map<long long, long long>{{c.demi(1), T0}}));
  horloge.maintenant = T0 + 900;
  ASSERT_TRUE(retablir_qualification(c.db(), *second.instantane).succes);
  EXPECT_EQ(heures(c.db()), (std::map<long long, long long>{{c.demi(1), T0}, {c.demi(2), T0 + 900}}));

  // The winner replaced by the other fighter: a new result, a new time. Its undo gives back the
  // result replaced with the time it was entered at, then its redo the new one at the redo's.
  horloge.maintenant = T0 + 1000;
  const auto correction = c.gagner(ctx, "DB1");
  ASSERT_TRUE(correction.succes) << correction.erreur;
  EXPECT_EQ(heures(c.db()), (std::map<long long, long long>{{c.demi(1), T0 + 1000}, {c.demi(2), T0 + 900}}));
  horloge.maintenant = T0 + 1100;
  ASSERT_TRUE(annuler_qualification(c.db(), *correction.instantane).succes);
  EXPECT_EQ(heures(c.db()), (std::map<long long, long long>{{c.demi(1), T0}, {c.demi(2), T0 + 900}}));
  // The result replaced, undone and redone, has another time than when the correction was made:
  // the correction's redo still finds the board as it left it.
  horloge.maintenant = T0 + 1150;
  ASSERT_TRUE(annuler_qualification(c.db(), *premier.instantane).succes);
  const auto premier_retabli = retablir_qualification(c.db(), *premier.instantane);
  ASSERT_TRUE(premier_retabli.succes) << premier_retabli.erreur;
  EXPECT_EQ(heures(c.db()), (std::map<long long, long long>{{c.demi(1), T0 + 1150}, {c.demi(2), T0 + 900}}));
  horloge.maintenant = T0 + 1200;
  const auto correction_retablie = retablir_qualification(c.db(), *correction.instantane);
  ASSERT_TRUE(correction_retablie.succes) << correction_retablie.erreur;
  EXPECT_EQ(heures(c.db()), (std::map<long long, long long>{{c.demi(1), T0 + 1200}, {c.demi(2), T0 + 900}}));
  horloge.maintenant = T0 + 1300;
  ASSERT_TRUE(annuler_qualification(c.db(), *correction_retablie.instantane).succes);
  EXPECT_EQ(heures(c.db()), (std::map<long long, long long>{{c.demi(1), T0 + 1150}, {c.demi(2), T0 + 900}}));
  EXPECT_EQ(lignes_heures(c.db()), 2);
}

// A file of an older version: results without times, no table. Its actions still work and write
// none; the opening gives it the table, keyed for the snapshots' changesets, and nothing more; the
// results then entered get their time, the older ones never get a made-up one. An older version
// that undoes a result leaves its time behind: no reading takes it, and the next action on the
// category removes it.
TEST(HeuresResultats, AncienneBaseGagneLaTableQueLesAnciensLecteursIgnorent) {
  HorlogeResultats horloge;
  Competition c;
  c.executer("DROP TABLE heures_resultats");
  const auto ctx = c.ctx("X");
  ASSERT_TRUE(c.gagner(ctx, DEMI_1).succes);
  {
    auto d = ouvrir_base_existante(c.db(), Acces::Lecture);
    EXPECT_FALSE(table_existe(d, "heures_resultats"));
    EXPECT_TRUE(lire_heures_resultats(d).empty());
  }

  ASSERT_TRUE(mettre_a_niveau_index_competition(c.db()));
  {
    auto d = ouvrir_base_existante(c.db(), Acces::Lecture);
    SQLite::Statement cle(d, "SELECT name FROM pragma_table_info('heures_resultats') WHERE pk = 1");
    ASSERT_TRUE(cle.executeStep());
    EXPECT_EQ(cle.getColumn(0).getString(), "id_combat");
  }
  const std::string a_jour = test::lire_fichier(c.db());
  ASSERT_TRUE(mettre_a_niveau_index_competition(c.db()));
  EXPECT_EQ(test::lire_fichier(c.db()), a_jour);
  EXPECT_EQ(lignes_heures(c.db()), 0);

  horloge.maintenant = T0 + 600;
  ASSERT_TRUE(c.gagner(ctx, DEMI_2).succes);
  EXPECT_EQ(heures(c.db()), (std::map<long long, long long>{{c.demi(2), T0 + 600}}));

  // The older version's undo, which knows only the fights.
  c.executer("UPDATE combats SET vainqueur = NULL, methode = NULL WHERE rowid = " + std::to_string(c.demi(2)));
  EXPECT_TRUE(heures(c.db()).empty());
  EXPECT_EQ(lignes_heures(c.db()), 1);
  horloge.maintenant = T0 + 900;
  ASSERT_TRUE(c.gagner(ctx, "DB1").succes);  // the first fight's other fighter, replacing its winner
  EXPECT_EQ(heures(c.db()), (std::map<long long, long long>{{c.demi(1), T0 + 900}}));
  EXPECT_EQ(lignes_heures(c.db()), 1);
}

}  // namespace
}  // namespace korvalis
