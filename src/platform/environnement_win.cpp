/*
 * Answers the same questions through the Windows API and the wide C runtime, so that no text
 * passes through the ANSI code page; variables are turned into UTF-8 on the way out.
 */
#include "platform/environnement.h"

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/utils_paths.h"

#include <windows.h>

namespace korvalis {

const char* const SUFFIXE_EXECUTABLE = ".exe";
const char SEPARATEUR_CHEMINS = ';';
const std::size_t LONGUEUR_MAX_CHEMIN = 259;

std::optional<std::string> variable_environnement(const char* nom) {
  // Widens byte by byte, which is right only for ASCII variable names.
  const std::wstring wnom(nom, nom + std::strlen(nom));
  const wchar_t* v = _wgetenv(wnom.c_str());
  if (!v) return std::nullopt;
  return vers_utf8(std::filesystem::path(v));
}

std::optional<std::string> dossier_personnel() { return variable_environnement("USERPROFILE"); }

std::filesystem::path dossier_executable() {
  // Room for the longest path Windows accepts, well beyond MAX_PATH, so one call is enough.
  std::wstring tampon(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, tampon.data(), static_cast<DWORD>(tampon.size()));
  if (n == 0) return {};
  tampon.resize(n);
  return std::filesystem::path(tampon).parent_path();
}

std::tm heure_locale(std::time_t instant) {
  std::tm local{};
  // The Microsoft version takes the result first, the reverse of localtime_r.
  localtime_s(&local, &instant);
  return local;
}

long long relever_limite_fichiers() { return -1; }

}  // namespace korvalis
