// Pictures of the dispatch window on the smallest screen the program accepts, with 1, 3, 4 and 10
// cages, to look at them. Only when the environment variable KORVALIS_CAPTURES names a folder.
#include <gtest/gtest.h>

#include <QSpinBox>
#include <QTreeWidget>

#include <cstdlib>

#include "competition_dispatch.h"
#include "dispatch/ui_dispatch.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"

namespace korvalis {
namespace {

TEST(DispatchCaptures, UneQuatreEtDixAires) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const std::filesystem::path sortie = depuis_utf8(dossier);
  std::filesystem::create_directories(sortie);

  test::CompetitionDispatch c;
  test::FauxDialogues dialogues;
  test::FaussePlateforme plateforme;
  plateforme.zone = {0, 0, 1366, 720};
  const char* noms[] = {"Senior H -61kg", "Senior H -66kg", "Senior H -70kg", "Senior H -77kg", "Senior H -84kg",
                        "Senior H +93kg", "Senior F -57kg", "Senior F -65kg", "Junior H -60kg", "Junior H -70kg",
                        "Junior F -55kg", "Cadet H -55kg", "Cadet H -65kg", "Cadet F -50kg", "Vétéran H -80kg",
                        "Minime H -45kg", "Minime F -40kg", "Benjamin H -35kg"};
  int k = 0;
  for (const char* nom : noms) c.inscrire(nom, 2 + (k++ * 7) % 23);

  for (const int cages : {1, 3, 4, 10}) {
    auto* f = new FenetreDispatch(nullptr, get_combattants_valides_par_categorie(c.db()), c.db(), c.config());
    f->findChild<QSpinBox*>("choix_cages")->setValue(cages);
    if (cages == 1) {
      // A dispatch under way: two categories placed, the others still waiting.
      auto* attente = f->findChild<QTreeWidget*>("table_attente");
      attente->topLevelItem(0)->setSelected(true);
      attente->topLevelItem(3)->setSelected(true);
      f->assigner(1);
      attente->topLevelItem(2)->setSelected(true);
    } else {
      f->dispatch_automatique();
    }
    f->showNormal();
    f->resize(1366, 720);
    test::attendre(150);
    ASSERT_TRUE(f->grab().save(QString::fromStdString(vers_utf8(sortie / ("dispatch_" + std::to_string(cages) + ".png")))));
    delete f;
  }
}

}  // namespace
}  // namespace korvalis
