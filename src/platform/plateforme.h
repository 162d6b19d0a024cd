#pragma once
// The operating system as the program sees it. Windows reach it through plateforme(); tests install
// their own implementation so that no test starts a viewer or asks the real screen.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/environnement.h"
#include "platform/impression.h"
#include "platform/zone_travail.h"

namespace korvalis {

class Plateforme {
 public:
  virtual ~Plateforme() = default;

  // The usable screen area for a screen of the given size (task bar, menu bar and dock left out), in
  // the logical pixels windows are placed in; `ratio` is the screen's device pixel ratio.
  virtual ZoneTravail zone_travail(int largeur_ecran, int hauteur_ecran, double ratio) = 0;

  // Windows only: per-monitor DPI awareness, else system awareness; silent when both fail.
  virtual void activer_dpi() = 0;

  // Opens a file or a folder with its default application, without a shell. Waits for the system's
  // opener (xdg-open, open: a few seconds at most) but never for the viewer. False, with the reason in
  // `erreur` when given, when the opener could not be started or reported that it failed.
  virtual bool ouvrir_avec_systeme(const std::filesystem::path& chemin, std::string* erreur = nullptr) = 0;

  // Hands a file to the printing system and waits for that hand-over (not for the paper). On Windows
  // the file's default application prints it on the default printer (`imprimante` and `copies` are
  // not used); elsewhere lp or lpr (see commande_impression). The reason of a failure in `erreur`.
  virtual IssueImpression imprimer_fichier(const std::filesystem::path& chemin,
                                           const std::optional<std::string>& imprimante, int copies,
                                           std::string* erreur = nullptr) = 0;
};

// The real operating system.
class PlateformeSysteme : public Plateforme {
 public:
  ZoneTravail zone_travail(int largeur_ecran, int hauteur_ecran, double ratio) override;
  void activer_dpi() override;
  bool ouvrir_avec_systeme(const std::filesystem::path& chemin, std::string* erreur = nullptr) override;
  IssueImpression imprimer_fichier(const std::filesystem::path& chemin, const std::optional<std::string>& imprimante,
                                   int copies, std::string* erreur = nullptr) override;
};

// The implementation in use: the real system unless a test installed another one (nullptr restores it).
Plateforme& plateforme();
void installer_plateforme(Plateforme* remplacement);

}  // namespace korvalis
