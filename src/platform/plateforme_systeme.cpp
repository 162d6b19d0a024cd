#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include "base/utils_paths.h"
#include "platform/plateforme.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace korvalis {

namespace {
Plateforme* g_remplacement = nullptr;
}

Plateforme& plateforme() {
  static PlateformeSysteme systeme;
  return g_remplacement ? *g_remplacement : systeme;
}

void installer_plateforme(Plateforme* remplacement) { g_remplacement = remplacement; }

ZoneTravail PlateformeSysteme::zone_travail(int largeur_ecran, int hauteur_ecran, double ratio) {
  std::optional<ZoneTravail> zone_windows;
#if defined(_WIN32)
  RECT r{};
  if (SystemParametersInfoW(SPI_GETWORKAREA /* 48 */, 0, &r, 0)) {
    zone_windows = zone_logique(ZoneTravail{r.left, r.top, r.right - r.left, r.bottom - r.top}, ratio);
  }
#else
  (void)ratio;  // the other systems answer with the screen's logical size already
#endif
  return calculer_zone_travail(systeme_courant(), largeur_ecran, hauteur_ecran, zone_windows);
}

void PlateformeSysteme::activer_dpi() {
#if defined(_WIN32)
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
#endif
}

bool PlateformeSysteme::ouvrir_avec_systeme(const std::filesystem::path& chemin, std::string* erreur) {
#if defined(_WIN32)
  const auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", chemin.wstring().c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (r > 32) return true;
  if (erreur) *erreur = std::system_category().message(static_cast<int>(GetLastError()));
  return false;
#else
#if defined(__APPLE__)
  const char* programme = "open";
#else
  const char* programme = "xdg-open";
#endif
  const std::string cible = vers_utf8(chemin);
  char* argv[] = {const_cast<char*>(programme), const_cast<char*>(cible.c_str()), nullptr};
  // The viewer is started by a short-lived intermediate process so that it is never left as a
  // zombie child of ours and we never wait for it.
  const pid_t intermediaire = fork();
  if (intermediaire < 0) {
    if (erreur) *erreur = std::strerror(errno);
    return false;
  }
  if (intermediaire == 0) {
    setsid();
    pid_t viewer = 0;
    const int rc = posix_spawnp(&viewer, programme, nullptr, nullptr, argv, environ);
    _exit(rc == 0 ? 0 : 127);
  }
  int statut = 0;
  while (waitpid(intermediaire, &statut, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(statut) && WEXITSTATUS(statut) == 0) return true;
  if (erreur) *erreur = std::string("impossible de lancer « ") + programme + " »";
  return false;
#endif
}

}  // namespace korvalis
