#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include "app/utils_paths.h"
#include "platform/plateforme.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif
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

ZoneTravail PlateformeSysteme::zone_travail(int largeur_ecran, int hauteur_ecran) {
  std::optional<ZoneTravail> zone_windows;
#if defined(_WIN32)
  RECT r{};
  if (SystemParametersInfoW(SPI_GETWORKAREA /* 48 */, 0, &r, 0)) {
    zone_windows = ZoneTravail{r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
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

std::optional<std::string> variable_environnement(const char* nom) {
#if defined(_WIN32)
  const std::wstring wnom(nom, nom + std::strlen(nom));
  const wchar_t* v = _wgetenv(wnom.c_str());
  if (!v) return std::nullopt;
  return vers_utf8(std::filesystem::path(v));
#else
  const char* v = std::getenv(nom);
  if (!v) return std::nullopt;
  return std::string(v);
#endif
}

std::filesystem::path dossier_executable() {
  std::error_code ec;
#if defined(_WIN32)
  std::wstring tampon(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, tampon.data(), static_cast<DWORD>(tampon.size()));
  if (n == 0) return {};
  tampon.resize(n);
  return std::filesystem::path(tampon).parent_path();
#elif defined(__APPLE__)
  uint32_t taille = 0;
  _NSGetExecutablePath(nullptr, &taille);
  std::string tampon(taille, '\0');
  if (_NSGetExecutablePath(tampon.data(), &taille) != 0) return {};
  auto p = std::filesystem::weakly_canonical(tampon.c_str(), ec);
  return ec ? std::filesystem::path{} : p.parent_path();
#else
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : p.parent_path();
#endif
}

}  // namespace korvalis
