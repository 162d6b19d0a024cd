#pragma once
// The "EXPORTER LE SITE" button's work: the organiser picks a folder, the results site is written
// into it (a folder and its .zip), and the window says where, or why nothing was replaced.
#include <filesystem>

class QWidget;

namespace korvalis {

inline constexpr const char* TEXTE_BOUTON_EXPORT_SITE = "🌐 EXPORTER LE SITE";

void exporter_site_depuis(QWidget* parent, const std::filesystem::path& db_path, const std::filesystem::path& config_db);

}  // namespace korvalis
