// Pictures of the live pages in a real browser at a phone's and a TV's size, to look at them. Only
// when the environment variable KORVALIS_CAPTURES names a folder and Chromium is on the PATH.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

#include "competition_direct.h"
#include "direct/qt_serveur_direct.h"
#include "support/ui_boucle.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace korvalis {
namespace {

struct Vue {
  const char* nom;
  QString chemin;
  const char* taille;
};

// One picture per view, each by its own Chromium.
void photographier(const char* dossier, const QString& chromium, const QString& base, const std::vector<Vue>& vues) {
  for (const auto& v : vues) {
    QTemporaryDir profil;
    QStringList args = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                        "--disable-background-networking", "--disable-component-update", "--disable-sync",
                        "--user-data-dir=" + profil.path(), "--hide-scrollbars", "--virtual-time-budget=3000",
                        QString("--window-size=") + v.taille,
                        QString("--screenshot=") + dossier + "/" + v.nom + ".png", base + v.chemin};
#ifndef _WIN32
    if (geteuid() == 0) args.prepend("--no-sandbox");
#endif
    QProcess p;
    p.start(chromium, args);
    ASSERT_TRUE(p.waitForStarted());
    // The server answers on this thread: keep the loop running while the browser loads.
    while (p.state() != QProcess::NotRunning) test::attendre(20);
    EXPECT_EQ(p.exitCode(), 0) << v.nom;
  }
}

TEST(PagesDirectCaptures, TelephoneEtTelevision) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const QString chromium = QStandardPaths::findExecutable("chromium");
  if (chromium.isEmpty()) GTEST_SKIP() << "chromium not found";
  test::CompetitionDirect c;
  c.gagner(1, 1, true, "Soumission");
  c.gagner(2, 1, false, "Décision unanime");
  ServeurDirect serveur(c.db(), c.config());
  ASSERT_TRUE(serveur.demarrer());
  photographier(dossier, chromium, serveur.adresse_texte(), {
      {"direct_accueil_telephone", "", "390,844"},
      {"direct_cage_tele", "cage.html?n=1", "1920,1080"},
      {"direct_cage_telephone", "cage.html?n=1", "390,844"},
      {"direct_categorie_tele", "categorie.html?nom=Senior%20H%20-57%20kg", "1920,1080"},
      {"direct_recherche_telephone", "recherche.html?q=helene", "390,844"},
  });
}

// A bracket of 16 with long names: half played, then played to its end with its podium.
TEST(PagesDirectCaptures, TableauDeSeizeEtPodium) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const QString chromium = QStandardPaths::findExecutable("chromium");
  if (chromium.isEmpty()) GTEST_SKIP() << "chromium not found";
  test::CompetitionSeize c;
  c.jouer(test::CAT_SEIZE, 9);
  const QString seize = "categorie.html?nom=Senior%20H%20-70%20kg";
  {
    ServeurDirect serveur(c.db(), c.config());
    ASSERT_TRUE(serveur.demarrer());
    photographier(dossier, chromium, serveur.adresse_texte(), {
        {"direct_seize_cage_tele_1080", "cage.html?n=1", "1920,1080"},
        {"direct_seize_cage_tele_720", "cage.html?n=1", "1280,720"},
        {"direct_seize_cage_telephone", "cage.html?n=1", "390,844"},
        {"direct_seize_categorie_telephone", seize, "390,844"},
        {"direct_seize_categorie_tablette", seize, "820,1180"},
        {"direct_seize_categorie_large", seize, "1920,1080"},
    });
  }
  c.jouer(test::CAT_SEIZE);
  c.jouer("Open 4");
  ServeurDirect serveur(c.db(), c.config());
  ASSERT_TRUE(serveur.demarrer());
  photographier(dossier, chromium, serveur.adresse_texte(), {
      {"direct_seize_podium_telephone", seize, "390,844"},
      {"direct_seize_accueil_telephone", "", "390,844"},
      {"direct_seize_accueil_large", "", "1366,900"},
  });
}

}  // namespace
}  // namespace korvalis
