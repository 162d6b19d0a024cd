/*
 * Checks how competitions whose main file is missing are recovered at a scan of the root folder. A
 * ready replacement is renamed into place at once, while a competition with only a set-aside file
 * is merely offered, along with its latest sound snapshot. The offer is then restored, and a
 * second scan must find nothing left to do.
 */
#include <gtest/gtest.h>

#include "base/utils_paths.h"
#include "store/competitions_sans_base.h"
#include "store/instantanes.h"
#include "store/reparation_config.h"
#include "support/competition_registre.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

// Competitions left by kills during a restoration: one whose copy was ready, one with only its
// damaged file put aside (and a sound snapshot), one sound.
TEST(CompetitionsSansBase, CopiePreteRenommeeMiseDeCoteProposee) {
  test::CompetitionRegistre competition;
  const fs::path racine = competition.db().parent_path().parent_path();
  const fs::path sain = competition.db();
  const auto instantane = creer_instantane(sain, ActionInstantane::ValidationDispatch);
  ASSERT_TRUE(instantane);
  // Read after the snapshot is taken; these bytes serve as the ready copy and later prove that the
  // rename kept its content intact.
  const std::string octets = test::lire_fichier(sain);

  const fs::path prete = racine / "Prete" / "Prete.db";
  fs::create_directories(prete.parent_path());
  test::ecrire_fichier(nom_remplacement_pret(prete), octets);
  // Filler without an SQLite header plays the damaged file. Here it lies beside a ready copy,
  // which must win over it.
  test::ecrire_fichier(nom_mise_de_cote(prete, "2026-03-14_09-05-00", 1), std::string(4096, 'x'));

  const fs::path cote = racine / "Cote" / "Cote.db";
  fs::create_directories(cote.parent_path());
  test::ecrire_fichier(nom_mise_de_cote(cote, "2026-03-14_09-05-00", 1), std::string(4096, 'x'));
  fs::create_directories(dossier_instantanes(cote));
  // Snapshot names begin with the competition's name, so "Open test" is cut off and "Cote" put in
  // its place, leaving the rest of the name as it was produced.
  const std::string suite = vers_utf8(instantane->filename()).substr(std::string("Open test").size());
  fs::copy_file(*instantane, dossier_instantanes(cote) / depuis_utf8("Cote" + suite));

  const auto r = reprendre_competitions_sans_base(racine);
  EXPECT_TRUE(r.erreurs.empty());
  // Only the competition with the ready copy is listed; the sound one appears in neither list.
  EXPECT_EQ(r.reparees, std::vector<fs::path>{prete});
  EXPECT_EQ(test::lire_fichier(prete), octets);
  EXPECT_EQ(examiner_base(sain), EtatBase::Saine);
  ASSERT_EQ(r.a_proposer.size(), 1u);
  EXPECT_EQ(r.a_proposer[0].db_path, cote);
  EXPECT_EQ(r.a_proposer[0].mises_de_cote, std::vector<fs::path>{nom_mise_de_cote(cote, "2026-03-14_09-05-00", 1)});
  ASSERT_TRUE(r.a_proposer[0].sain);
  EXPECT_EQ(r.a_proposer[0].sain->action, "dispatch");

  // Restoring the offered snapshot brings the competition back under its name.
  const auto restauration = restaurer_instantane(cote, r.a_proposer[0].sain->chemin);
  ASSERT_TRUE(restauration.succes) << restauration.erreur;
  EXPECT_EQ(examiner_base(cote), EtatBase::Saine);
  const auto ensuite = reprendre_competitions_sans_base(racine);
  EXPECT_TRUE(ensuite.reparees.empty() && ensuite.a_proposer.empty() && ensuite.erreurs.empty());
}

}  // namespace
}  // namespace korvalis
