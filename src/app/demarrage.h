#pragma once
// What the start-up decides before and around the first window, kept apart from the toolkit.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/zone_travail.h"

namespace korvalis {

inline constexpr int MIN_WA_W = 1366;
inline constexpr int MIN_WA_H = 720;
inline constexpr double ECHELLE_MIN = 0.9;
inline constexpr double ECHELLE_MAX = 1.6;

// Pixels per point from the pixels one inch spans, clamped to 0.9 .. 1.6.
double facteur_echelle(double pixels_par_pouce);

inline constexpr const char* TITRE_RESOLUTION = "Résolution non supportée";

// The refusal text when the usable area is below 1366 × 720; none when it is large enough.
std::optional<std::string> message_zone_insuffisante(const ZoneTravail& zone);

inline constexpr const char* TITRE_CONFIGURATION_REPAREE = "Configuration réparée";

// The configuration database made ready: data folder, seed copy, tables, default methods. A
// damaged file is put aside and the seed copied in its place (then `information` tells the user
// where the old file went). On failure, the text to show the user (what failed and the path).
struct PreparationConfig {
  std::filesystem::path chemin;
  std::optional<std::string> erreur = std::nullopt;
  std::optional<std::string> information = std::nullopt;
};
PreparationConfig preparer_configuration();

// The folders the main window needs at start: "Compétitions", the import folder seeded with the
// example list (never overwritten). Errors are ignored, as every later use re-creates them.
struct DossiersMenu {
  std::filesystem::path app_data_dir;
  std::filesystem::path dossier_racine;
  std::filesystem::path dossier_import;
};
DossiersMenu preparer_dossiers_menu();

}  // namespace korvalis
