#include "platform/plateforme.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include "base/utils_paths.h"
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
  // Looked up at run time: the shell-scaling library is missing on old systems.
  if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
    using SetAwareness = HRESULT(WINAPI*)(int);
    auto fn = reinterpret_cast<SetAwareness>(GetProcAddress(shcore, "SetProcessDpiAwareness"));
    if (fn && SUCCEEDED(fn(2))) return;
  }
  if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
    using SetAware = BOOL(WINAPI*)();
    auto fn = reinterpret_cast<SetAware>(GetProcAddress(user32, "SetProcessDPIAware"));
    if (fn) fn();
  }
}

bool PlateformeSysteme::ouvrir_avec_systeme(const std::filesystem::path& chemin, std::string* erreur) {
  const auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", chemin.wstring().c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (r > 32) return true;
  if (erreur) *erreur = std::system_category().message(static_cast<int>(GetLastError()));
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
  if (erreur) *erreur = std::system_category().message(static_cast<int>(GetLastError()));
  return IssueImpression::Echec;
}

}  // namespace korvalis
