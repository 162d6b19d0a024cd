#pragma once
// Where everything lives on disk on the running system: the shipped resources beside the executable
// and the user's application-data folder. Every caller asks again; no path is cached, and the data
// folder is re-created when it was removed.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace korvalis {

// The read-only folder of the shipped files: "resources" next to the executable (the build stages
// one there), unless a test chose another one with definir_repertoire_ressources.
std::filesystem::path repertoire_ressources();
void definir_repertoire_ressources(std::filesystem::path dossier);  // empty path: back to the default

// Joins a path relative to the resource folder; does not check that it exists.
std::filesystem::path resource_path(std::string_view relatif);

// LOCALAPPDATA (when set and not empty), else the home folder, joined with "KORVALIS"; created with
// its parents at every call. A creation failure is reported through `erreur` when given.
std::filesystem::path get_app_data_dir(std::error_code* erreur = nullptr);

// The configuration database in the data folder; copies the shipped seed first (contents and file
// times) when the file is absent. Returns the path in every case.
std::filesystem::path get_config_db_path();

// Creates a folder with its parents; an existing folder is fine. False (and the reason, as
// expliquer_erreur_systeme tells it) on failure.
bool creer_dossier(const std::filesystem::path& dossier, std::string* erreur = nullptr);

// Copies `source` to `destination` only when the destination does not exist; file times are kept.
// The copy is complete or absent, never partial (see copier_par_fichier_temporaire). False when
// nothing was copied, with the reason of a failed copy in `erreur` when given.
bool copier_si_absent(const std::filesystem::path& source, const std::filesystem::path& destination,
                      std::string* erreur = nullptr);

// The database of the competition named `nom` under `dossier_racine` (chemin_base_competition),
// its name cut so that every path the program writes for it stays within this system's longest
// path (on Windows 259 characters: a 100-byte name under the usual data folder would pass it).
std::filesystem::path chemin_competition(const std::filesystem::path& dossier_racine, std::string_view nom);

}  // namespace korvalis
