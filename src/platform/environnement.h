#pragma once
// The facts about the running process and its system that the portable code is built on. Each
// system answers them in its own file (environnement_posix.cpp, environnement_win.cpp).
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace korvalis {

// An environment variable as UTF-8 text; none when unset.
std::optional<std::string> variable_environnement(const char* nom);

// The user's home folder from the variable the system keeps it in (USERPROFILE on Windows, HOME
// elsewhere), as UTF-8 text; none when unset.
std::optional<std::string> dossier_personnel();

// The folder holding the running executable (empty when it cannot be found).
std::filesystem::path dossier_executable();

// How the file name of a program ends: ".exe" on Windows, nothing elsewhere.
extern const char* const SUFFIXE_EXECUTABLE;

// What separates the folders listed in PATH: ';' on Windows, ':' elsewhere.
extern const char SEPARATEUR_CHEMINS;

// The longest path, in characters, that every program on the system can open: 259 on Windows
// (MAX_PATH less its terminator; longer paths need a system-wide setting the program cannot count
// on, and the file choosers and Explorer refuse them), 4095 elsewhere.
extern const std::size_t LONGUEUR_MAX_CHEMIN;

// Raises the soft limit of the files this process may hold open to the hard one, since every
// socket counts as one and the live pages' server holds thousands of them (many systems start a
// program with 1,024). The limit afterwards; -1 when the system puts no such limit on sockets
// (Windows).
long long relever_limite_fichiers();

// The local date and time now, or of a given instant, in the system's time zone.
std::tm heure_locale();
std::tm heure_locale(std::time_t instant);

}  // namespace korvalis
