// The drawing plan made from the board's reading of a real dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/texte.h"
#include "bracket/geometrie_tableau.h"
#include "bracket/slots.h"
#include "competition_tableau.h"
#include "store/tableau_bdd.h"

namespace korvalis {
namespace {

// Every size drawn from a real dispatch: 2n − 1 boxes with the gold winner box, n − 1 numbered
// circles, every fighter in the box of its corner and findable there by the pointer.
TEST(DessinTableau, ChaqueTailleDeDeuxASeize) {
  test::CompetitionTableau c;
  std::vector<std::string> cage;
  for (int n = 2; n <= 16; ++n) {
    c.inscrire("Cat " + std::to_string(n), n);
    cage.push_back("Cat " + std::to_string(n));
  }
  c.dispatcher({cage});
  std::map<long long, std::string> noms;
  {
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READONLY);
    SQLite::Statement q(d, "SELECT rowid, nom, prenom FROM combattants");
    while (q.executeStep()) noms[q.getColumn(0).getInt64()] = majuscules(q.getColumn(1).getString()) + " " + q.getColumn(2).getString();
  }
  const auto lignes = c.combats();
  for (int n = 2; n <= 16; ++n) {
    const std::string cat = "Cat " + std::to_string(n);
    const auto lecture = lire_bracket(c.db(), cat, CibleBracket::de_pool(1));
    const auto plan = planifier_dessin(n, lecture, 1200, 700, 1.0);
    ASSERT_EQ(plan.boites.size(), static_cast<std::size_t>(2 * n - 1)) << n;
    EXPECT_EQ(plan.cercles.size(), static_cast<std::size_t>(n - 1)) << n;
    ASSERT_TRUE(plan.boite("VAINQUEUR")) << n;
    EXPECT_EQ(plan.boite("VAINQUEUR")->couleur, COULEUR_BOITE_VAINQUEUR);
    std::set<std::string> tags;
    for (const auto& b : plan.boites) {
      tags.insert(b.tag());
      EXPECT_EQ(slot_au_point(plan, b.x + b.w / 2.0, b.y + b.h / 2.0), b.tag());
      EXPECT_EQ(slot_au_point(plan, b.x, b.y), b.tag());  // edges count
    }
    EXPECT_EQ(tags.size(), plan.boites.size());
    EXPECT_FALSE(slot_au_point(plan, 1, 1));
    int places = 0;
    for (const auto& l : lignes) {
      if (l.categorie != cat) continue;
      const auto slots = {std::pair{slot_rouge_du_niveau(l.niveau), l.rouge}, std::pair{slot_bleu_du_niveau(l.niveau), l.bleu}};
      for (const auto& [slot, id] : slots) {
        if (!id) continue;
        const auto* b = plan.boite(slot);
        ASSERT_TRUE(b) << n << " " << slot;
        EXPECT_EQ(b->ligne_nom, noms[*id]) << n << " " << slot;
        EXPECT_EQ(b->combattant->id, id);
        EXPECT_EQ(b->couleur, slot[1] == 'R' ? COULEUR_BOITE_ROUGE : COULEUR_BOITE_BLEU);
        ++places;
      }
      const auto* cercle = std::find_if(plan.cercles.begin(), plan.cercles.end(),
                                        [&](const CercleNumero& k) { return k.niveau == l.niveau; }).base();
      EXPECT_EQ(cercle->texte, std::to_string(l.num)) << n << " " << l.niveau;
    }
    EXPECT_EQ(places, n) << n;
  }
}

TEST(DessinTableau, VainqueurEtNumeroManquant) {
  test::CompetitionTableau c;
  const auto ids = c.inscrire("Duo", 2);
  c.dispatcher({{"Duo"}});
  c.executer("UPDATE combats SET vainqueur = " + std::to_string(ids[1]) + ", id_rouge = NULL, id_bleu = NULL, num_combat = NULL");
  const auto lecture = lire_bracket(c.db(), "Duo", CibleBracket::de_pool(1));
  const auto plan = planifier_dessin(2, lecture, 1200, 700, 1.0);
  EXPECT_TRUE(plan.cercles.empty());
  ASSERT_TRUE(plan.boite("VAINQUEUR")->combattant);
  EXPECT_EQ(plan.boite("VAINQUEUR")->combattant->id, ids[1]);
  EXPECT_FALSE(plan.boite("FR1")->combattant);
  // Both corners and the final's number centred at their junction.
  c.executer("UPDATE combats SET num_combat = 0");
  const auto p2 = planifier_dessin(2, lire_bracket(c.db(), "Duo", CibleBracket::de_pool(1)), 1200, 700, 1.0);
  ASSERT_EQ(p2.cercles.size(), 1u);
  EXPECT_EQ(p2.cercles[0].texte, "0");
  const auto* fr = p2.boite("FR1");
  const auto* fb = p2.boite("FB1");
  EXPECT_NEAR(p2.cercles[0].cx, fr->x + fr->w + p2.tailles.stub, 0.5);
  EXPECT_NEAR(p2.cercles[0].cy, (fr->y + fb->y) / 2.0 + fr->h / 2.0, 1.0);
}

// Fights without a level still place their fighters by their `slot` (the blue one under the
// slot with "B"), but without an id; a fighter in both readings comes with the progression's id.
TEST(DessinTableau, TirageSeulSansIdentifiant) {
  test::CompetitionTableau c;
  const auto ids = c.inscrire("Quatre", 4);
  c.dispatcher({{"Quatre"}});
  c.executer("UPDATE combats SET niveau = NULL WHERE niveau = 'D1'");
  const auto lecture = lire_bracket(c.db(), "Quatre", CibleBracket::de_pool(1));
  const auto plan = planifier_dessin(4, lecture, 1200, 700, 1.0);
  for (const char* slot : {"DR1", "DB1"}) {
    const auto* b = plan.boite(slot);
    ASSERT_TRUE(b && b->combattant) << slot;
    EXPECT_FALSE(b->combattant->id) << slot;
    EXPECT_FALSE(b->ligne_nom.empty()) << slot;
  }
  for (const char* slot : {"DR2", "DB2"}) {
    const auto* b = plan.boite(slot);
    ASSERT_TRUE(b && b->combattant) << slot;
    ASSERT_TRUE(b->combattant->id) << slot;
    EXPECT_NE(std::find(ids.begin(), ids.end(), *b->combattant->id), ids.end()) << slot;
  }
  // The semi-final without a level has no number shown; the other one keeps its circle.
  EXPECT_EQ(plan.cercles.size(), 2u);
}

}  // namespace
}  // namespace korvalis
