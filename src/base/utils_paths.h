#pragma once
// Where everything lives on disk: the shipped resources and the user's application-data folder.
// Every caller asks again; no path is cached, and the data folder is re-created when it was removed.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace korvalis {

inline constexpr const char* NOM_DOSSIER_APPLICATION = "KORVALIS";
inline constexpr const char* NOM_CONFIG_DB = "config_globale.db";
inline constexpr const char* NOM_DOSSIER_COMPETITIONS = "Compétitions";
inline constexpr const char* NOM_DOSSIER_IMPORT = "Import des athlètes CSV-Excel";
inline constexpr const char* NOM_DOSSIER_FICHES = "Modele fiche inscription";
inline constexpr const char* NOM_DOSSIER_PDF = "PDF";
inline constexpr const char* NOM_DOSSIER_STATS = "Stats";
inline constexpr const char* NOM_DOSSIER_SAUVEGARDES = "Sauvegardes";
inline constexpr const char* NOM_LISTE_EXEMPLE = "import_200_athletes_exemple_MMA.csv";

// UTF-8 text <-> path, the same on every system (Windows paths are UTF-16 underneath).
std::filesystem::path depuis_utf8(std::string_view texte);
std::string vers_utf8(const std::filesystem::path& chemin);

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

// A system error told in French first, the system's own text after: "Disque plein (No space left
// on device)".
std::string expliquer_erreur_systeme(const std::error_code& ec);

// Creates a folder with its parents; an existing folder is fine. False (and the reason, as
// expliquer_erreur_systeme tells it) on failure.
bool creer_dossier(const std::filesystem::path& dossier, std::string* erreur = nullptr);

// Copies `source` to `destination` only when the destination does not exist; file times are kept.
// The copy is complete or absent, never partial (see copier_par_fichier_temporaire). False when
// nothing was copied, with the reason of a failed copy in `erreur` when given.
bool copier_si_absent(const std::filesystem::path& source, const std::filesystem::path& destination,
                      std::string* erreur = nullptr);

// Cuts to at most `octets` bytes without splitting a UTF-8 sequence.
void couper_utf8(std::string& s, std::size_t octets);

// Longest cleaned name, in bytes: the competition folder and its database file ("name/name.db")
// then stay far below the limits of every system.
inline constexpr std::size_t LONGUEUR_MAX_NOM_FICHIER = 100;

// The competition name made safe as a folder and file name on every system: no character that a
// system refuses, no control character, no leading dot (a hidden folder), no name that Windows
// keeps for a device (CON, NUL, COM1 ...), at most LONGUEUR_MAX_NOM_FICHIER bytes; "Competition"
// when nothing is left.
std::string nettoyer_nom_fichier(std::string_view nom);

// "Compétitions" / cleaned name / "cleaned name.db"
std::filesystem::path chemin_base_competition(const std::filesystem::path& dossier_racine,
                                              std::string_view nom_competition);

}  // namespace korvalis
