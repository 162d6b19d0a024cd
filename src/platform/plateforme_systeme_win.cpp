#include "platform/plateforme.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include "base/utils_paths.h"
#include "platform/erreur_shell.h"
#include "platform/processus.h"

#include <windows.h>
#include <shellapi.h>

namespace korvalis {

ZoneTravail PlateformeSysteme::zone_travail(int largeur_ecran, int hauteur_ecran, double ratio) {
  std::optional<ZoneTravail> zone_windows;
  RECT r{};
  if (SystemParametersInfoW(SPI_GETWORKAREA /* 48 */, 0, &r, 0)) {
    zone_windows = zone_logique(ZoneTravail{r.left, r.top, r.right - r.left, r.bottom - r.top}, ratio);
  }
  return calculer_zone_travail(systeme_courant(), largeur_ecran, hauteur_ecran, zone_windows);
}

void PlateformeSysteme::activer_dpi() {
  // The program's manifest (app/korvalis.manifest) declares per-monitor awareness, which the system
  // applies before any code runs; Qt then finds the awareness it wants. Setting it again here would
  // only fail ("Access is denied") and make Qt warn.
}

bool PlateformeSysteme::ouvrir_avec_systeme(const std::filesystem::path& chemin, std::string* erreur) {
  const auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", chemin.wstring().c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (r > 32) return true;
  if (erreur) *erreur = message_shell_execute(r);
  return false;
}

IssueImpression PlateformeSysteme::imprimer_fichier(const std::filesystem::path& chemin,
                                                    const std::optional<std::string>& imprimante, int copies,
                                                    std::string* erreur) {
  (void)imprimante;
  (void)copies;
  const auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"print", chemin.wstring().c_str(), nullptr, nullptr, SW_HIDE));
  if (r > 32) return IssueImpression::Lancee;
  if (erreur) *erreur = message_shell_execute(r);
  return IssueImpression::Echec;
}

}  // namespace korvalis
