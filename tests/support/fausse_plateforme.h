#pragma once
// A platform for tests: a chosen work area, and a record of what would have been opened.
#include <algorithm>
#include <filesystem>
#include <optional>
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
  // Paths that fail to open even while `ouverture_reussie` holds (a file without a viewer whose
  // folder opens).
  std::vector<std::filesystem::path> sans_visionneuse;
  std::string erreur_ouverture = "aucune application associée";
  std::vector<std::filesystem::path> ouverts;

  struct Impression {
    std::filesystem::path chemin;
    std::optional<std::string> imprimante;
    int copies = 1;
  };
  IssueImpression issue_impression = IssueImpression::Lancee;
  std::vector<Impression> imprimes;

  ZoneTravail zone_travail(int, int, double) override { return zone; }
  void activer_dpi() override {}
  bool ouvrir_avec_systeme(const std::filesystem::path& chemin, std::string* erreur = nullptr) override {
    ouverts.push_back(chemin);
    const bool reussie = ouverture_reussie && std::find(sans_visionneuse.begin(), sans_visionneuse.end(), chemin) ==
                                                  sans_visionneuse.end();
    if (!reussie && erreur) *erreur = erreur_ouverture;
    return reussie;
  }
  IssueImpression imprimer_fichier(const std::filesystem::path& chemin, const std::optional<std::string>& imprimante,
                                   int copies, std::string* erreur = nullptr) override {
    imprimes.push_back({chemin, imprimante, copies});
    if (issue_impression == IssueImpression::Echec && erreur) *erreur = "imprimante hors ligne";
    return issue_impression;
  }
};

}  // namespace korvalis::test
