/*
 * Tests what the user is told about automatic snapshots. noter_instantane records each outcome for
 * a database path, and annonce_sauvegardes gives a text only when the state differs from the one
 * last told. The first test plays scripted steps through both calls in order; the second checks
 * that paths keep separate states.
 */
#include <gtest/gtest.h>

#include "store/sante_instantanes.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

// A snapshot's outcome ("" when written) or a question of the window ('?'), and what it is told.
struct Pas {
  const char* evenement;  // "ok", "?" or a failure's reason
  const char* annonce;    // for "?": the text told, or "" for none
};

const char* const ARRET =
    "⚠️ Sauvegardes automatiques arrêtées : Disque plein. Les résultats sont enregistrés, mais aucune copie n'est "
    "faite.";

TEST(SanteInstantanes, ArretDitUneFoisPuisRetablissement) {
  const struct {
    const char* nom;
    std::vector<Pas> pas;
  } cas[] = {
      {"tout va bien", {{"ok", ""}, {"?", ""}, {"ok", ""}, {"?", ""}}},
      {"arrêt dit une fois, pas à chaque résultat",
       {{"Disque plein", ""}, {"?", ARRET}, {"Disque plein", ""}, {"?", ""}, {"Disque plein", ""}, {"?", ""}}},
      {"puis rétablies, dit une fois",
       {{"Disque plein", ""}, {"?", ARRET}, {"ok", ""}, {"?", "Sauvegardes automatiques rétablies."}, {"ok", ""},
        {"?", ""}}},
      {"un échec réparé avant d'être dit ne se dit pas", {{"Disque plein", ""}, {"ok", ""}, {"?", ""}}},
      {"rétablies puis arrêtées avant d'être dit : rien de neuf",
       {{"Disque plein", ""}, {"?", ARRET}, {"ok", ""}, {"Disque plein", ""}, {"?", ""}}},
  };
  // In the last case the stop is told, then a success and a new failure follow with no question
  // between them: the state equals the one last told, so nothing is said.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    test::DossierTemp tmp;  // a competition of its own
    const fs::path db = tmp / "Open.db";
    for (const auto& p : c.pas) {
      const std::string e = p.evenement;
      if (e == "ok") {
        noter_instantane(db, std::nullopt);
      } else if (e != "?") {
        noter_instantane(db, e);
      } else {
        const auto a = annonce_sauvegardes(db);
        // No announcement is compared as an empty text, which is how the tables write silence.
        EXPECT_EQ(a ? a->texte : "", p.annonce);
        if (a) EXPECT_EQ(a->arretees, std::string(p.annonce) == ARRET);
      }
    }
  }
}

TEST(SanteInstantanes, ChaqueCompetitionASonEtat) {
  test::DossierTemp tmp;
  noter_instantane(tmp / "A.db", "Disque plein");
  noter_instantane(tmp / "B.db", std::nullopt);
  // B succeeded from the start and C was never noted, so both are silent. A is asked last, to show
  // that those questions did not use up its announcement.
  EXPECT_FALSE(annonce_sauvegardes(tmp / "B.db"));
  EXPECT_FALSE(annonce_sauvegardes(tmp / "C.db"));
  EXPECT_TRUE(annonce_sauvegardes(tmp / "A.db"));
}

}  // namespace
}  // namespace korvalis
