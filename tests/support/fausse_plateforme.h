#pragma once
// A platform for tests: a chosen work area, and a record of what would have been opened.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/plateforme.h"

namespace korvalis::test {

class FaussePlateforme : public Plateforme {
 public:
  FaussePlateforme() { installer_plateforme(this); }
  ~FaussePlateforme() override { installer_plateforme(nullptr); }

  ZoneTravail zone{0, 0, 1920, 1040};
  bool ouverture_reussie = true;
  std::string erreur_ouverture = "aucune application associée";
  std::vector<std::filesystem::path> ouverts;

  ZoneTravail zone_travail(int, int, double) override { return zone; }
  void activer_dpi() override {}
  bool ouvrir_avec_systeme(const std::filesystem::path& chemin, std::string* erreur = nullptr) override {
    ouverts.push_back(chemin);
    if (!ouverture_reussie && erreur) *erreur = erreur_ouverture;
    return ouverture_reussie;
  }
};

}  // namespace korvalis::test
