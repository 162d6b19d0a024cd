#include "direct/ui_site_resultats.h"

#include <gtest/gtest.h>

#include "base/utils_paths.h"
#include "competition_direct.h"
#include "direct/site_resultats.h"
#include "direct/ui_diffusion.h"
#include "support/faux_dialogues.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

// The button of the live broadcast window asks for a folder, writes the site there and says where;
// a failure says why and never "Succès"; a cancelled chooser writes nothing.
TEST(ExportSiteFenetre, BoutonDeLaDiffusion) {
  test::CompetitionDirect c;
  test::FauxDialogues d;
  FenetreDiffusion f(nullptr, c.db(), c.config());
  auto* bouton = f.findChild<GradientCanvasButton*>("exporter_site");
  ASSERT_NE(bouton, nullptr);
  EXPECT_EQ(bouton->texte(), TEXTE_BOUTON_EXPORT_SITE);

  const fs::path parent = c.dossier().chemin() / "Publié";
  fs::create_directories(parent);
  d.repondre(vers_utf8(parent));
  ASSERT_TRUE(bouton->invoke());
  ASSERT_EQ(d.appels(test::Genre::Information).size(), 1u);
  const auto info = d.appels(test::Genre::Information).front();
  EXPECT_EQ(info.titre, TITRE_EXPORT_SITE);
  EXPECT_TRUE(info.texte.starts_with("Succès : site des résultats exporté (6 pages).")) << info.texte;
  EXPECT_TRUE(fs::exists(parent / "resultats-open-test" / "index.html"));
  EXPECT_TRUE(fs::exists(parent / "resultats-open-test.zip"));

  d.effacer();
  fs::remove(c.db());
  d.repondre(vers_utf8(parent));
  ASSERT_TRUE(bouton->invoke());
  ASSERT_EQ(d.appels(test::Genre::Erreur).size(), 1u);
  EXPECT_TRUE(d.appels(test::Genre::Information).empty());
  EXPECT_EQ(d.appels(test::Genre::Erreur).front().texte.find("Succès"), std::string::npos);
  EXPECT_TRUE(fs::exists(parent / "resultats-open-test" / "index.html"));

  d.effacer();
  d.repondre(test::Annuler{});
  ASSERT_TRUE(bouton->invoke());
  EXPECT_EQ(d.appels().size(), 1u);  // the chooser alone
}

}  // namespace
}  // namespace korvalis
