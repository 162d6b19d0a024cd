/*
 * Checks writes that go through a temporary file beside the target, which takes the final name
 * only when complete. Copying and ecrire_par_fichier_temporaire refuse a target that exists, while
 * remplacer_par_fichier_temporaire puts new content in its place. Content comes from a source
 * file, from bytes, or from a callback that fills the temporary path it receives. The tests that
 * write to disk list the folder afterwards, since a failure must leave the earlier files and
 * nothing else.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "base/utils_paths.h"
#include "platform/fichier_sur.h"
#include "support/disque_plein.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

std::vector<std::string> noms_du_dossier(const fs::path& dossier) {
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator(dossier)) noms.push_back(vers_utf8(e.path().filename()));
  // The directory iterator gives no fixed order, so the exact comparisons below need sorted names.
  std::sort(noms.begin(), noms.end());
  return noms;
}

TEST(CopieSure, JamaisParDessusUnFichierExistant) {
  DossierTemp tmp;
  test::ecrire_fichier(tmp / "source", "nouveau");
  test::ecrire_fichier(tmp / "cible", "celui de l'utilisateur");
  std::string erreur;
  EXPECT_FALSE(copier_par_fichier_temporaire(tmp / "source", tmp / "cible", &erreur));
  EXPECT_NE(erreur.find("déjà"), std::string::npos) << erreur;
  EXPECT_EQ(test::lire_fichier(tmp / "cible"), "celui de l'utilisateur");
  EXPECT_EQ(noms_du_dossier(tmp.chemin()), (std::vector<std::string>{"cible", "source"})) << "no temporary file left";

  // A plain POSIX rename would silently replace the target. This one must refuse and leave both
  // files as they were.
  EXPECT_FALSE(renommer_sans_ecraser(tmp / "source", tmp / "cible"));
  EXPECT_EQ(test::lire_fichier(tmp / "source"), "nouveau");
  EXPECT_EQ(test::lire_fichier(tmp / "cible"), "celui de l'utilisateur");
  EXPECT_TRUE(renommer_sans_ecraser(tmp / "source", tmp / "autre"));
  EXPECT_EQ(noms_du_dossier(tmp.chemin()), (std::vector<std::string>{"autre", "cible"}));
}

TEST(CopieSure, NomsDesFichiersTemporaires) {
  const fs::path cible = fs::path("dossier") / "config_globale.db";
  // The folder plays no part in the match: a name under "ailleurs" is accepted too. Between
  // ".copie-" and ".tmp" something must stand, but "x" is enough; it need not be sixteen
  // hexadecimal digits.
  EXPECT_TRUE(est_copie_temporaire_de("config_globale.db.copie-0123456789abcdef.tmp", cible));
  EXPECT_TRUE(est_copie_temporaire_de(fs::path("ailleurs") / "config_globale.db.copie-x.tmp", cible));
  EXPECT_FALSE(est_copie_temporaire_de("config_globale.db", cible));
  EXPECT_FALSE(est_copie_temporaire_de("config_globale.db.copie-.tmp", cible));
  EXPECT_FALSE(est_copie_temporaire_de("autre.db.copie-0123.tmp", cible));
  EXPECT_FALSE(est_copie_temporaire_de("config_globale.db.endommage-2026-03-14_09-05-00", cible));

  // The reverse direction removes the temporary ending and keeps the folder, so the result equals
  // the target with its path.
  EXPECT_EQ(destination_de_copie_temporaire(fs::path("dossier") / "config_globale.db.copie-0123456789abcdef.tmp"), cible);
  // Four ways to have no target: no temporary ending, nothing between the markers, nothing before
  // ".copie-", and ".tmp" without the marker.
  for (const char* autre : {"config_globale.db", "config_globale.db.copie-.tmp", ".copie-0123.tmp", "notes.tmp"}) {
    EXPECT_FALSE(destination_de_copie_temporaire(autre)) << autre;
  }
}

// Another writer fills the temporary file: what it leaves takes the name only when it succeeded.
TEST(CopieSure, EcrivainQuiEchoueOuLanceNeLaisseRien) {
  DossierTemp tmp;
  // Builds a writer that succeeds. The text is captured by value so the returned callback does not
  // depend on the caller's string.
  const auto ecrire = [](const std::string& contenu) {
    return [contenu](const fs::path& temporaire, std::string*) {
      test::ecrire_fichier(temporaire, contenu);
      return true;
    };
  };
  std::string erreur;
  // The writer leaves bytes behind before answering false, so the half-written file has to be
  // removed by the function that called it.
  EXPECT_FALSE(ecrire_par_fichier_temporaire(tmp / "cible", [](const fs::path& temporaire, std::string* e) {
    test::ecrire_fichier(temporaire, "à moitié");
    *e = "disque plein";
    return false;
  }, &erreur));
  EXPECT_EQ(erreur, "disque plein");
  // An exception passes through to the caller, and the temporary file must still go. No error
  // string is given here: that argument is optional.
  EXPECT_THROW(ecrire_par_fichier_temporaire(tmp / "cible", [](const fs::path& temporaire, std::string*) -> bool {
    test::ecrire_fichier(temporaire, "à moitié");
    throw std::runtime_error("interrompu");
  }), std::runtime_error);
  EXPECT_TRUE(noms_du_dossier(tmp.chemin()).empty());

  EXPECT_TRUE(ecrire_par_fichier_temporaire(tmp / "cible", ecrire("complet")));
  // The first write took the name, so this one is refused although its writer would succeed.
  EXPECT_FALSE(ecrire_par_fichier_temporaire(tmp / "cible", ecrire("autre"), &erreur));
  EXPECT_EQ(test::lire_fichier(tmp / "cible"), "complet");
  EXPECT_EQ(noms_du_dossier(tmp.chemin()), std::vector<std::string>{"cible"});
}

TEST(RemplacementSur, RemplaceLeFichierEtNeLaisseAucunTemporaire) {
  DossierTemp tmp;
  test::ecrire_fichier(tmp / "Tableau.pdf", "ancien");
  // The name follows the temporary pattern of this target, so a successful replacement clears it
  // along with its own temporary file.
  test::ecrire_fichier(tmp / "Tableau.pdf.copie-0123456789abcdef.tmp", "reste d'une écriture tuée");
  std::string erreur;
  ASSERT_TRUE(remplacer_par_fichier_temporaire(tmp / "Tableau.pdf", "nouveau", &erreur)) << erreur;
  EXPECT_EQ(test::lire_fichier(tmp / "Tableau.pdf"), "nouveau");
  EXPECT_EQ(noms_du_dossier(tmp.chemin()), (std::vector<std::string>{"Tableau.pdf"}));

  // The parent folder does not exist: the call fails and must give a reason.
  EXPECT_FALSE(remplacer_par_fichier_temporaire(tmp / "absent" / "x.pdf", "octets", &erreur));
  EXPECT_FALSE(erreur.empty());
}

#if !defined(_WIN32)
TEST(RemplacementSur, DisquePleinGardeLAncienFichier) {
  DossierTemp tmp;
  test::ecrire_fichier(tmp / "Recueil.pdf", "ancien recueil");
  std::string erreur;
  {
    // With a limit of 8192, the 40000 bytes cannot be written whole. The inner block lifts the
    // limit before the checks read the folder.
    test::DisquePlein plein(8192);
    EXPECT_FALSE(remplacer_par_fichier_temporaire(tmp / "Recueil.pdf", std::string(40000, 'n'), &erreur));
  }
  EXPECT_FALSE(erreur.empty());
  EXPECT_EQ(test::lire_fichier(tmp / "Recueil.pdf"), "ancien recueil");
  EXPECT_EQ(noms_du_dossier(tmp.chemin()), (std::vector<std::string>{"Recueil.pdf"}));
}

TEST(CopieSure, DisquePleinNeLaisseRienSousLeNomFinal) {
  DossierTemp tmp;
  const std::string contenu(40000, 'k');
  test::ecrire_fichier(tmp / "source", contenu);
  std::string erreur;
  {
    // The source was written before the limit applies, so only the copy can run out of room.
    test::DisquePlein plein(8192);
    EXPECT_FALSE(copier_par_fichier_temporaire(tmp / "source", tmp / "cible", &erreur));
  }
  EXPECT_FALSE(erreur.empty());
  EXPECT_EQ(noms_du_dossier(tmp.chemin()), (std::vector<std::string>{"source"}));
  // Once there is room again the copy is made, whole.
  ASSERT_TRUE(copier_par_fichier_temporaire(tmp / "source", tmp / "cible", &erreur)) << erreur;
  EXPECT_EQ(test::lire_fichier(tmp / "cible"), contenu);
}
#endif

// A writer that puts `contenu` in the temporary file, then answers `reussite`.
EcritureFichier ecrivain(std::string contenu, bool reussite = true) {
  return [contenu, reussite](const fs::path& temporaire, std::string* erreur) {
    // Empty content creates no file at all, which is not the same as creating an empty one. The
    // "nothing written" case below relies on this.
    if (!contenu.empty()) test::ecrire_fichier(temporaire, contenu);
    if (!reussite && erreur) *erreur = "la bibliothèque a refusé";
    return reussite;
  };
}

TEST(RemplacementSur, UnEcrivainEcritACoteDeLaCible) {
  DossierTemp tmp;
  test::ecrire_fichier(tmp / "cible.xlsx", "ancien");
  fs::path vu;
  std::string erreur;
  ASSERT_TRUE(remplacer_par_fichier_temporaire(tmp / "cible.xlsx", [&](const fs::path& temporaire, std::string*) {
    // The temporary path is known only inside the callback, so it is kept for the checks on its
    // folder and name.
    vu = temporaire;
    test::ecrire_fichier(temporaire, "nouveau");
    return true;
  }, &erreur)) << erreur;
  // The same folder means the same file system, where a rename can swap the names without copying
  // data.
  EXPECT_EQ(vu.parent_path(), tmp.chemin()) << "written beside its target";
  EXPECT_TRUE(est_copie_temporaire_de(vu, tmp / "cible.xlsx"));
  EXPECT_EQ(test::lire_fichier(tmp / "cible.xlsx"), "nouveau");
  EXPECT_EQ(noms_du_dossier(tmp.chemin()), (std::vector<std::string>{"cible.xlsx"}));
}

TEST(RemplacementSur, UnEchecGardeLAncienFichier) {
  struct Cas {
    const char* nom;
    EcritureFichier ecrire;
    const char* raison;
  };
  // The second writer answers true but creates no file. Its word is not enough: the replacement
  // must count as failed and keep the old file.
  const Cas cas[] = {
      {"écriture refusée", ecrivain("moitié", false), "la bibliothèque a refusé"},
      {"rien d'écrit", ecrivain(""), "rien n'a été écrit"},
  };
  for (const auto& c : cas) {
    // A new folder for each case keeps the leftovers of one failure out of the next listing.
    DossierTemp tmp;
    test::ecrire_fichier(tmp / "cible", "celui de l'utilisateur");
    std::string erreur;
    EXPECT_FALSE(remplacer_par_fichier_temporaire(tmp / "cible", c.ecrire, &erreur)) << c.nom;
    EXPECT_NE(erreur.find(c.raison), std::string::npos) << c.nom << " : " << erreur;
    EXPECT_EQ(test::lire_fichier(tmp / "cible"), "celui de l'utilisateur") << c.nom;
    EXPECT_EQ(noms_du_dossier(tmp.chemin()), (std::vector<std::string>{"cible"})) << c.nom;
  }
}

}  // namespace
}  // namespace korvalis
