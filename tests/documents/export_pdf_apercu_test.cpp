// Writes the bracket pages of 2, 5, 8 and 16 fighters (and a collection with pools and lone fighters) into KORVALIS_CAPTURES, to
// look at them (pdftoppm -png). Skipped otherwise.
#include <map>

#include "base/utils_paths.h"
#include "export_pdf_fixture.h"
#include "platform/environnement.h"

namespace korvalis {
namespace {

class ExportPdfCaptures : public test::CompetitionPdf {};

TEST_F(ExportPdfCaptures, TableauxDeDeuxCinqHuitSeize) {
  const auto dossier = variable_environnement("KORVALIS_CAPTURES");
  if (!dossier || dossier->empty()) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  std::vector<std::string> cage1;
  std::map<std::string, int> tailles;
  for (int n : {2, 5, 8, 16}) {
    const std::string cat = "Senior H -" + std::to_string(60 + n) + " kg";
    comp.inscrire(cat, n, {"Team Lyon", "MMA Factory Paris", "Club de combat de Villeurbanne-Croix-Luizet", ""});
    cage1.push_back(cat);
    tailles[cat] = n;
  }
  for (int i = 0; i < 30; ++i) comp.inscrire("Seul " + std::to_string(i), 1, {i % 3 ? "Team Lyon" : ""});
  comp.inscrire("Vingt", 20);
  dispatcher({cage1, {"Vingt"}});
  // A name too long for its box.
  comp.executer("UPDATE combattants SET nom = 'DE LA FONTAINE-MARTINEZ', prenom = 'Jean-Christophe' WHERE rowid = 3");
  for (const auto& [cat, n] : tailles) {
    ASSERT_TRUE(generer_pdf_tableau(comp.db(), "Open test", cat, obtenir_mapping_logique(n), setup_coords(), options()));
  }
  ASSERT_TRUE(generer_recueil().ok);
  const std::filesystem::path cible = depuis_utf8(*dossier);
  std::filesystem::create_directories(cible);
  for (const auto& e : std::filesystem::directory_iterator(dossier_pdf())) {
    std::filesystem::copy_file(e.path(), cible / e.path().filename(), std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace korvalis
