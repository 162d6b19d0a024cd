#pragma once
// The two facts about the running process that the application paths are built from. They sit on
// the ground floor, below the platform layer, because the paths themselves are ground-floor rules.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace korvalis {

// An environment variable as UTF-8 text; none when unset.
std::optional<std::string> variable_environnement(const char* nom);

// The folder holding the running executable (empty when it cannot be found).
std::filesystem::path dossier_executable();

// The local date and time now, or of a given instant, in the system's time zone.
std::tm heure_locale();
std::tm heure_locale(std::time_t instant);

}  // namespace korvalis
