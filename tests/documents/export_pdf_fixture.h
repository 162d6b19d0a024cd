#pragma once
// A dispatched competition in a test's temporary folder, with the PDF folder beside its database
// and a fake platform, so that no viewer or printer is ever started.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bracket/gestion_tableaux.h"
#include "dispatch/competition_dispatch.h"
#include "dispatch/validation_dispatch.h"
#include "documents/export_pdf.h"
#include "support/fausse_plateforme.h"
#include "support/lecture_pdf.h"

namespace korvalis::test {

class CompetitionPdf : public ::testing::Test {
 protected:
  CompetitionDispatch comp;
  FaussePlateforme plateforme;

  // Index i holds the categories of cage i + 1.
  void dispatcher(const std::vector<std::vector<std::string>>& cages) {
    GenerateurAleatoire gen(11);
    const auto r = valider_dispatch(comp.db(), cages, gen);
    ASSERT_TRUE(r.succes) << r.erreur;
  }
  OptionsPdf options(std::optional<CibleBracket> cible = std::nullopt) const { return {comp.config(), cible}; }
  std::filesystem::path dossier_pdf() const { return comp.db().parent_path() / "PDF"; }
  std::filesystem::path recueil() const { return dossier_pdf() / "Recueil_Complet.pdf"; }

  ResultatPdf generer_recueil() const {
    return generer_pdf_global(comp.db(), "Open test", get_combattants_valides_par_categorie(comp.db()),
                              obtenir_mapping_logique, setup_coords(), options());
  }
  DocumentPdf lire(const std::filesystem::path& chemin) const {
    auto doc = lire_pdf(chemin);
    EXPECT_TRUE(doc) << chemin;
    return doc ? *doc : DocumentPdf{};
  }
};

}  // namespace korvalis::test
