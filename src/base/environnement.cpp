/*
 * Asks the operating system for an environment variable, the executable's folder and the local
 * time, hiding the platform differences. A variable that is not set gives nullopt, and a folder
 * that cannot be found an empty path.
 */
#include "base/environnement.h"

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/utils_paths.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace korvalis {

std::optional<std::string> variable_environnement(const char* nom) {
#if defined(_WIN32)
  // Each char is widened on its own, so nom must be plain ASCII.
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
  // n leaves out the terminator; the cut drops the unused zeros, which would otherwise stay in the
  // path.
  tampon.resize(n);
  return std::filesystem::path(tampon).parent_path();
#elif defined(__APPLE__)
  uint32_t taille = 0;
  // Without a buffer this call just writes the needed size into taille; the second call fills the
  // text.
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

std::tm heure_locale() { return heure_locale(std::time(nullptr)); }

// These variants fill the caller's structure, where std::localtime uses a shared one, so threads
// do not disturb each other. Their arguments come in opposite orders.
std::tm heure_locale(std::time_t instant) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &instant);
#else
  localtime_r(&instant, &local);
#endif
  return local;
}

}  // namespace korvalis
