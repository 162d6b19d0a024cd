// The manual's pictures of the official's page beside the cage, taken in a real browser on the real
// server, at a phone's size: the fight on now, the methods once the winner is tapped, and the page
// after the result with its undo button. The build has no browser (the Windows build has none), so
// the pictures are committed in resources/manuel/images_pages/, where this test writes them, and the
// build only copies them into the manual's pictures (resources/CMakeLists.txt).
// To make them again after a change of bord-cage.html, bord-cage.js or style.css:
//   ctest --test-dir build -L captures -R PageOfficielCaptures
// then look at them and commit them. Only with the "captures" label (KORVALIS_CAPTURES set) and
// Chromium on the PATH.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>

#include "app/saisie_bord_cage.h"
#include "base/texte.h"
#include "board/competition_tableau.h"
#include "board/methodes_victoire.h"
#include "direct/qt_serveur_direct.h"
#include "support/ui_boucle.h"
#include "support/ui_navigateur.h"

namespace korvalis {
namespace {

using test::Navigateur;

// Fighters of the shipped example list, with their clubs: two categories in cage 1.
class CompetitionExemple : public test::CompetitionTableau {
 public:
  CompetitionExemple() {
    const struct {
      const char* nom;
      const char* prenom;
      const char* categorie;
      const char* club;
    } inscrits[] = {
        {"LEROUX", "Théo", "Senior H -66 kg", "Team Octogone Lyon"},
        {"BONNET", "Kylian", "Senior H -66 kg", "Dojo Saint-Michel"},
        {"TESSIER", "Anthony", "Senior H -66 kg", "Spartan MMA Lille"},
        {"LEFORT", "Florian", "Senior H -66 kg", "Fight Academy Marseille"},
        {"GIRAUD", "Camille", "Senior F -57 kg", "Grappling Toulouse"},
        {"SANCHEZ", "Lina", "Senior F -57 kg", "Club Rotonde Tours"},
        {"MARECHAL", "Anaïs", "Senior F -57 kg", "Académie Mistral"},
    };
    for (const auto& i : inscrits) ajouter({i.nom, i.prenom, i.categorie, i.club, "", "", 1LL, 1LL});
    dispatcher({{"Senior H -66 kg", "Senior F -57 kg"}});
  }
};

TEST(PageOfficielCaptures, TroisEtapesPourLeManuel) {
  const char* captures = std::getenv("KORVALIS_CAPTURES");
  if (!captures || !*captures) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const QString chromium = QStandardPaths::findExecutable("chromium");
  if (chromium.isEmpty()) GTEST_SKIP() << "chromium not found";
  const QString dossier = QStringLiteral(KORVALIS_SOURCE_DIR "/resources/manuel/images_pages");
  ASSERT_TRUE(QFileInfo(dossier).isDir()) << dossier.toStdString();

  CompetitionExemple c;
  OptionsServeurDirect o;
  o.veille_ms = 50;
  ServeurDirect serveur(c.db(), c.config(), o);
  ASSERT_TRUE(serveur.demarrer());
  const auto acces = std::make_shared<AccesBordCage>(std::vector<int>{1});
  serveur.activer_saisie_bord_cage(acces, services_bord_cage(c.db(), c.config()));

  Navigateur n(chromium);
  ASSERT_TRUE(n.connecter());
  // Twice the CSS pixels: sharp on paper, and each file stays near 100 kB.
  n.taille(390, 844, true, 2);
  n.aller(serveur.adresse_bord_cage(1, acces->code(1)));
  const auto texte = [&] { return n.evaluer("document.body.innerText").toStdString(); };
  const auto photographier = [&](const char* nom) {
    test::attendre(300);  // the buttons' transitions end
    return n.photographier(dossier + "/" + nom + ".png");
  };

  ASSERT_TRUE(n.texte_apparait("Touchez le vainqueur.")) << texte();
  ASSERT_TRUE(n.evaluer("document.getElementById('entete').textContent").startsWith("Combat 1 · Senior H -66 kg"));
  ASSERT_TRUE(photographier("bord_cage_page_combat"));

  ASSERT_TRUE(n.toucher("#choix-rouge"));
  ASSERT_TRUE(n.texte_apparait("Méthode de victoire")) << texte();
  ASSERT_TRUE(photographier("bord_cage_page_methodes"));

  // The method the manual's other pictures show most: a submission.
  const auto methodes = lire_methodes_victoire(c.config(), c.db());
  const auto soumission = std::find(methodes.begin(), methodes.end(), "Soumission");
  ASSERT_NE(soumission, methodes.end());
  const int rang = static_cast<int>(soumission - methodes.begin()) + 2;  // after « (Ne pas renseigner) »
  ASSERT_TRUE(n.toucher(".methode-choix:nth-child(" + QString::number(rang) + ")"));
  ASSERT_TRUE(n.texte_apparait("gagne par Soumission ?")) << texte();
  ASSERT_TRUE(n.toucher("#confirmer"));
  ASSERT_TRUE(n.texte_apparait("Résultat saisi au bord de la cage 1 : ")) << texte();
  ASSERT_TRUE(test::attendre_que(
      [&] { return n.evaluer("document.getElementById('entete').textContent").startsWith("Combat 2 · "); }));
  ASSERT_TRUE(n.texte_apparait("Annuler ce résultat (1:5")) << texte();
  ASSERT_TRUE(photographier("bord_cage_page_annulation"));
}

}  // namespace
}  // namespace korvalis
