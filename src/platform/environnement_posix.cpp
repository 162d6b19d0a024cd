/*
 * Answers the questions about the process through POSIX calls, except for the executable's path,
 * which comes from the dynamic loader on macOS and from /proc elsewhere. What the system cannot
 * answer comes back as an empty value or -1.
 */
#include "platform/environnement.h"

#include <cstdlib>
#include <system_error>

#include <sys/resource.h>


#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace korvalis {

const char* const SUFFIXE_EXECUTABLE = "";
const char SEPARATEUR_CHEMINS = ':';
const std::size_t LONGUEUR_MAX_CHEMIN = 4095;

std::optional<std::string> variable_environnement(const char* nom) {
  const char* v = std::getenv(nom);
  if (!v) return std::nullopt;
  // Copied at once, as a later change to the environment may invalidate the pointer. A variable
  // set to nothing gives an empty string, not nullopt.
  return std::string(v);
}

std::optional<std::string> dossier_personnel() { return variable_environnement("HOME"); }

std::filesystem::path dossier_executable() {
  std::error_code ec;
#if defined(__APPLE__)
  uint32_t taille = 0;
  // Called without a buffer, it only stores the size needed, terminator included, in taille.
  _NSGetExecutablePath(nullptr, &taille);
  std::string tampon(taille, '\0');
  if (_NSGetExecutablePath(tampon.data(), &taille) != 0) return {};
  // c_str() ends the path at the terminator; the string itself would carry its trailing NULs into
  // it.
  auto p = std::filesystem::weakly_canonical(tampon.c_str(), ec);
  return ec ? std::filesystem::path{} : p.parent_path();
#else
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : p.parent_path();
#endif
}

long long relever_limite_fichiers() {
  rlimit l{};
  if (getrlimit(RLIMIT_NOFILE, &l) != 0) return -1;
  if (l.rlim_cur < l.rlim_max) {
    rlimit voulu = l;
    voulu.rlim_cur = l.rlim_max;
    // macOS refuses more than OPEN_MAX even under an unlimited hard limit: the old one stays then.
    if (setrlimit(RLIMIT_NOFILE, &voulu) == 0) l = voulu;
  }
  // RLIM_INFINITY does not fit the meaning of a count, so an unlimited process reports -1, as a
  // failed getrlimit does.
  return l.rlim_cur == RLIM_INFINITY ? -1 : static_cast<long long>(l.rlim_cur);
}

std::tm heure_locale(std::time_t instant) {
  std::tm local{};
  localtime_r(&instant, &local);
  return local;
}

}  // namespace korvalis
