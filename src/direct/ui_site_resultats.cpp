/*
 * Runs the whole export in one blocking call: a folder question, the writing itself, then a single
 * closing message chosen by the result's ok flag.
 */
#include "direct/ui_site_resultats.h"

#include <QApplication>
#include <QCursor>

#include "base/utils_paths.h"
#include "direct/site_resultats.h"
#include "widgets/dialogues.h"

namespace korvalis {

void exporter_site_depuis(QWidget* parent, const std::filesystem::path& db_path, const std::filesystem::path& config_db) {
  // The dialog is given the database's own folder to start from; without a choice the function
  // ends silently, with nothing written.
  const auto choix = dialogues().dossier(parent, TITRE_EXPORT_SITE, vers_utf8(db_path.parent_path()));
  if (!choix) return;
  // Qt stacks cursor overrides, so this one is restored before either message opens.
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  const auto r = exporter_site_dans(db_path, config_db, depuis_utf8(*choix));
  QApplication::restoreOverrideCursor();
  if (!r.ok) {
    dialogues().erreur(parent, "Erreur",
                       "Le site des résultats n'a pas été exporté :\n" + r.message +
                           "\n\nUn export précédent au même endroit est resté tel quel.");
    return;
  }
  dialogues().information(parent, TITRE_EXPORT_SITE,
                          "Succès : site des résultats exporté (" + std::to_string(r.pages) + " pages).\n\nDossier : " +
                              vers_utf8(r.dossier) + "\nArchive : " + vers_utf8(r.archive) +
                              "\n\nOuvrez index.html, ou publiez le dossier sur n'importe quel hébergement web.");
}

}  // namespace korvalis
