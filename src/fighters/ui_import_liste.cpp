/*
 * Runs a list import behind a progress dialog and returns its outcome.
 */
#include "fighters/ui_import_liste.h"

#include "widgets/ui_progression.h"

namespace korvalis {

IssueImportListe importer_liste_avec_progression(QWidget* parent, RouteImport route,
                                                 const std::filesystem::path& db_path,
                                                 const std::filesystem::path& fichier) {
  IssueImportListe issue;
  // Captures by reference, so the work must be over when executer_avec_progression() returns.
  executer_avec_progression(parent, "Import des combattants", [&](const Avancement& avancer) {
    issue = importer_liste(route, db_path, fichier, {.suivi = avancer});
  });
  return issue;
}

}  // namespace korvalis
