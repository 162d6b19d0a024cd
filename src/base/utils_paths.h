#pragma once
// The rules of names and paths that hold on every system: the names of the program's folders and
// files, UTF-8 text as a path, and a competition name made safe as a file name. Where those folders
// are on the running system is platform/dossiers_application.h.
#include <filesystem>
#include <string>
#include <string_view>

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

// Cuts to at most `octets` bytes without splitting a UTF-8 sequence.
void couper_utf8(std::string& s, std::size_t octets);

// Longest cleaned name, in bytes: the competition folder and its database file ("name/name.db")
// then stay far below the limits of every system.
inline constexpr std::size_t LONGUEUR_MAX_NOM_FICHIER = 100;

// The competition name made safe as a folder and file name on every system: no character that a
// system refuses, no control character, no leading dot (a hidden folder), no name that Windows
// keeps for a device (CON, NUL, COM1 ...), at most `octets_max` bytes; "Competition" when nothing
// is left.
std::string nettoyer_nom_fichier(std::string_view nom, std::size_t octets_max = LONGUEUR_MAX_NOM_FICHIER);

// "Compétitions" / cleaned name / "cleaned name.db"
std::filesystem::path chemin_base_competition(const std::filesystem::path& dossier_racine,
                                              std::string_view nom_competition,
                                              std::size_t octets_max = LONGUEUR_MAX_NOM_FICHIER);

// What the longest path written in a competition folder adds to the root besides the name twice:
// "/name/Sauvegardes/name_yyyymmdd_hhmmss_mmmZ_annulation_dispatch.db" and the temporary file a
// save writes beside it (".copie-" and 16 digits, ".tmp").
inline constexpr std::size_t SURCOUT_CHEMINS_COMPETITION = 85;
// The shortest name the cap below gives, however long the root: a shorter one would say nothing.
inline constexpr std::size_t OCTETS_MIN_NOM_COMPETITION = 12;

// The longest cleaned name (in bytes, which never count fewer than the UTF-16 units Windows
// counts) for which every path the program writes in a competition folder under `dossier_racine`
// stays within `longueur_max_chemin` characters; never more than LONGUEUR_MAX_NOM_FICHIER.
std::size_t octets_max_nom_competition(const std::filesystem::path& dossier_racine, std::size_t longueur_max_chemin);

}  // namespace korvalis
