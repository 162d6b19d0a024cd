#pragma once
// A competition dispatched by the real validation, as the bracket board opens it: the categories
// with their validated fighters in register order, and the board's navigation over them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/navigation_tableau.h"
#include "dispatch/competition_dispatch.h"
#include "dispatch/validation_dispatch.h"

namespace korvalis::test {

class CompetitionTableau : public CompetitionDispatch {
 public:
  // Index i of `cages` lists the categories of cage i + 1.
  void dispatcher(const std::vector<std::vector<std::string>>& cages) {
    GenerateurAleatoire gen(7);
    const auto r = valider_dispatch(db(), cages, gen);
    ASSERT_TRUE(r.succes) << r.erreur;
  }

  std::vector<std::pair<std::string, int>> categories() const {
    std::vector<std::pair<std::string, int>> c;
    for (const auto& cat : get_combattants_valides_par_categorie(db())) {
      c.emplace_back(cat.categorie, static_cast<int>(cat.combattants.size()));
    }
    return c;
  }

  NavigationTableau navigation(const std::string& cat_initiale = "") const {
    const auto c = categories();
    return NavigationTableau(c, cat_initiale.empty() && !c.empty() ? c.front().first : cat_initiale, db());
  }
};

}  // namespace korvalis::test
