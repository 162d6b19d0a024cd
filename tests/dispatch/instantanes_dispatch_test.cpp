// The dispatch's writes each leave a snapshot of what they committed, and a validation that replaces
// results keeps them first; a snapshot that cannot be written never stops the write.
#include <gtest/gtest.h>

#include <set>

#include "competition_dispatch.h"
#include "dispatch/dispatch_bdd.h"
#include "dispatch/validation_dispatch.h"
#include "store/instantanes.h"
#include "support/vidage_base.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::CompetitionDispatch;
using test::vidage_complet;

// Both categories live in one competition file that every validation of a test rewrites. The set
// of seen paths makes each reading of the snapshots relative to the previous one, so the order of
// calls inside a test matters.
class InstantanesDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Five fighters make four fights (Q1, D1, D2, F) and three make two (D1, F), hence the 6
    // expected in the tests below.
    c_.inscrire("-70kg", 5);
    c_.inscrire("-80kg", 3);
  }

  // Returns the outcome besides checking it, so that a caller can stop its test with ASSERT_TRUE.
  // Each category gets a cage of its own.
  bool valider() {
    testing::internal::CaptureStdout();
    const auto r = valider_dispatch(c_.db(), {{"-70kg"}, {"-80kg"}}, gen_);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(r.succes) << r.erreur;
    return r.succes;
  }

  // The snapshots taken since the last call, oldest first.
  std::vector<Instantane> nouveaux() {
    std::vector<Instantane> liste = lister_instantanes(c_.db());
    std::vector<Instantane> r;
    // Walked backwards to put the oldest first; a path already in the set fails to insert and is
    // skipped.
    for (auto it = liste.rbegin(); it != liste.rend(); ++it) {
      if (!vus_.insert(it->chemin).second) continue;
      r.push_back(*it);
    }
    return r;
  }

  CompetitionDispatch c_;
  GenerateurAleatoire gen_{3};
  std::set<fs::path> vus_;
};

TEST_F(InstantanesDispatch, ValidationPuisAnnulationUnInstantaneChacune) {
  ASSERT_TRUE(valider());
  auto n = nouveaux();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].action, "dispatch");
  // Holds only while nothing has written to the competition since the validation, so the
  // comparison comes before the cancellation.
  EXPECT_EQ(vidage_complet(n[0].chemin), vidage_complet(c_.db()));
  EXPECT_EQ(n[0].combats, 6);

  ASSERT_EQ(supprimer_combats(c_.db()), 6);
  n = nouveaux();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].action, "annulation_dispatch");
  EXPECT_EQ(vidage_complet(n[0].chemin), vidage_complet(c_.db()));
  EXPECT_EQ(n[0].combats, 0);

  // Nothing to cancel: nothing written, no snapshot.
  ASSERT_EQ(supprimer_combats(c_.db()), 0);
  EXPECT_TRUE(nouveaux().empty());
}

TEST_F(InstantanesDispatch, NouvelleValidationGardeDAbordLesResultats) {
  ASSERT_TRUE(valider());
  // The result is dropped on purpose: the call marks the first snapshot as seen, otherwise the
  // count below would be 2.
  nouveaux();
  // Without results the earlier dispatch is not worth a copy of its own.
  ASSERT_TRUE(valider());
  EXPECT_EQ(nouveaux().size(), 1u);

  // Only fights with both corners known get a winner; a later round still waiting for its fighters
  // stays without one.
  c_.executer("UPDATE combats SET vainqueur = id_rouge WHERE id_rouge IS NOT NULL AND id_bleu IS NOT NULL");
  // Dumped before validating again, because the new draw replaces these fights and their winners.
  const std::string avec_resultats = vidage_complet(c_.db());
  ASSERT_TRUE(valider());
  const auto n = nouveaux();
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0].action, "avant_dispatch");
  EXPECT_EQ(vidage_complet(n[0].chemin), avec_resultats);
  // An absent count reads as 0 and fails here too.
  EXPECT_GT(n[0].resultats.value_or(0), 0);
  EXPECT_EQ(n[1].action, "dispatch");
  EXPECT_EQ(vidage_complet(n[1].chemin), vidage_complet(c_.db()));
  EXPECT_EQ(n[1].resultats, 0);
}

TEST_F(InstantanesDispatch, SauvegardeImpossibleLaValidationAboutitQuandMeme) {
  // A file where the snapshot folder should be: every snapshot fails, whoever runs the test.
  test::ecrire_fichier(dossier_instantanes(c_.db()), "pas un dossier");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(valider());
  const auto supprimes = supprimer_combats(c_.db());
  const std::string console = testing::internal::GetCapturedStderr();
  EXPECT_EQ(supprimes, 6);
  EXPECT_NE(console.find("⚠️ Sauvegarde automatique impossible (dispatch) : "), std::string::npos) << console;
  EXPECT_NE(console.find("⚠️ Sauvegarde automatique impossible (annulation_dispatch) : "), std::string::npos);
}

TEST_F(InstantanesDispatch, DossierEnLectureSeuleLaValidationAboutitQuandMeme) {
  if (test::lecture_seule_sans_effet()) GTEST_SKIP() << "un dossier en lecture seule accepte ici les écritures";
  const fs::path dossier = dossier_instantanes(c_.db());
  fs::create_directories(dossier);
  // Read and execute still let the folder be listed, but no file can be created in it.
  fs::permissions(dossier, fs::perms::owner_read | fs::perms::owner_exec);
  testing::internal::CaptureStderr();
  // Kept in a variable and checked only after the permissions are restored: an assertion returning
  // here would leave the folder read-only behind the test.
  const bool valide = valider();
  testing::internal::GetCapturedStderr();
  fs::permissions(dossier, fs::perms::owner_all);
  EXPECT_TRUE(valide);
  EXPECT_EQ(c_.combats().size(), 6u);
  EXPECT_TRUE(lister_instantanes(c_.db()).empty());
}

// With results entered, a validation without its copy of them would lose them for good.
TEST_F(InstantanesDispatch, CopieDeSecuriteImpossibleLaValidationNeSeFaitPas) {
  ASSERT_TRUE(valider());
  c_.executer("UPDATE combats SET vainqueur = id_rouge WHERE id_rouge IS NOT NULL AND id_bleu IS NOT NULL");
  const std::string avec_resultats = vidage_complet(c_.db());
  // The first validation succeeded and left its snapshot in this folder, so the folder has to go
  // before a plain file can take its path.
  fs::remove_all(dossier_instantanes(c_.db()));
  test::ecrire_fichier(dossier_instantanes(c_.db()), "pas un dossier");
  testing::internal::CaptureStderr();
  // Called directly, since the fixture's helper expects success.
  const auto r = valider_dispatch(c_.db(), {{"-70kg"}, {"-80kg"}}, gen_);
  const std::string console = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(r.succes);
  EXPECT_EQ(r.titre_erreur, "Dispatch");
  EXPECT_TRUE(r.erreur.starts_with("Validation annulée : la copie de sécurité des résultats déjà saisis n'a pas pu "
                                   "être faite.\n"))
      << r.erreur;
  EXPECT_TRUE(r.erreur.ends_with("\n\nLe dispatch et les résultats actuels sont conservés.")) << r.erreur;
  // The same text built with an empty cause gives the bare length; anything longer carries a
  // cause.
  EXPECT_GT(r.erreur.size(), texte_copie_de_securite_impossible("").size()) << "the cause is told";
  EXPECT_EQ(vidage_complet(c_.db()), avec_resultats);
  EXPECT_NE(console.find("(avant_dispatch)"), std::string::npos) << console;
}

// Any other snapshot that fails is told once by the window, and again once they work again.
TEST_F(InstantanesDispatch, ArretDesSauvegardesDitUneFoisPuisRetablissement) {
  // Runs one validation and hands back its warnings. Four calls follow: failing (one warning),
  // failing again (none), working (one notice), working again (none).
  const auto avertissements = [&] {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto r = valider_dispatch(c_.db(), {{"-70kg"}, {"-80kg"}}, gen_);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.succes) << r.erreur;
    return r.avertissements;
  };
  test::ecrire_fichier(dossier_instantanes(c_.db()), "pas un dossier");
  auto a = avertissements();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].genre, Message::Genre::Avertissement);
  EXPECT_EQ(a[0].titre, "Sauvegardes");
  EXPECT_TRUE(a[0].texte.starts_with("⚠️ Sauvegardes automatiques arrêtées : ")) << a[0].texte;
  EXPECT_TRUE(a[0].texte.ends_with(". Les résultats sont enregistrés, mais aucune copie n'est faite.")) << a[0].texte;
  EXPECT_TRUE(avertissements().empty());
  // Removing the blocking file is enough for the next validation to write its snapshot again.
  fs::remove(dossier_instantanes(c_.db()));
  a = avertissements();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], (Message{Message::Genre::Information, "Sauvegardes", "Sauvegardes automatiques rétablies."}));
  EXPECT_TRUE(avertissements().empty());
}

}  // namespace
}  // namespace korvalis
