#pragma once
// The import of a chosen list as both windows run it: off the interface thread, with the progress
// dialog for a long one (widgets/ui_progression.h).
#include <filesystem>

#include "fighters/import_liste.h"

class QWidget;

namespace korvalis {

IssueImportListe importer_liste_avec_progression(QWidget* parent, RouteImport route,
                                                 const std::filesystem::path& db_path,
                                                 const std::filesystem::path& fichier);

}  // namespace korvalis
