/*
 * Prepares the display scale, the screen-size refusal and the files on disk that the application
 * starts from. The configuration goes through a fixed sequence: data folder, repair, seed copy,
 * then initialisation, and the first failure returns a ready-to-show text instead of going on. The
 * menu folders are handled more loosely, with no failure reported.
 */
#include "app/demarrage.h"

#include <algorithm>

#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "store/config_globale.h"
#include "store/reparation_config.h"

namespace korvalis {

namespace fs = std::filesystem;

double facteur_echelle(double pixels_par_pouce) {
  // A point is 1/72 inch: 96 pixels per inch give 1.33, while 120 would give 1.67 and is held at
  // 1.6.
  return std::clamp(pixels_par_pouce / 72.0, ECHELLE_MIN, ECHELLE_MAX);
}

std::optional<std::string> message_zone_insuffisante(const ZoneTravail& zone) {
  if (zone.largeur >= MIN_WA_W && zone.hauteur >= MIN_WA_H) return std::nullopt;
  return "Korvalis nécessite au minimum une zone utile de " + std::to_string(MIN_WA_W) + "×" +
         std::to_string(MIN_WA_H) + ".\nZone utile détectée : " + std::to_string(zone.largeur) + "×" +
         std::to_string(zone.hauteur) + ".";
}

PreparationConfig preparer_configuration() {
  std::error_code ec;
  const fs::path dossier = get_app_data_dir(&ec);
  // The path can exist as a plain file without any system error, so that case supplies its own
  // wording below.
  if (ec || !fs::is_directory(dossier)) {
    return {{}, "Impossible de créer le dossier de données de l'application :\n" + vers_utf8(dossier) +
                    "\n\n" + (ec ? ec.message() : std::string("ce chemin n'est pas un dossier"))};
  }
  const fs::path chemin = get_config_db_path();
  const fs::path graine = resource_path(NOM_CONFIG_DB);
  // Repair comes before the existence test below, so that test sees the state the repair left on
  // disk.
  const ReparationConfig reparation = reparer_base_configuration(chemin, graine);
  if (reparation.erreur) {
    return {chemin, "Impossible de remplacer la base de configuration endommagée :\n" + vers_utf8(chemin) +
                        "\n\n" + *reparation.erreur};
  }
  // Shared by the copy and the initialisation. A copy reported as failed stops the start only if
  // the file is still absent afterwards.
  std::string raison;
  // The seed is there but its copy failed (a full disk): an empty database made in its place would
  // hide the reference data for good, so this start stops and the next one copies again.
  if (!fs::exists(chemin) && fs::is_regular_file(graine) && !copier_si_absent(graine, chemin, &raison) &&
      !fs::exists(chemin)) {
    return {chemin, "Impossible de copier la configuration d'origine :\n" + vers_utf8(chemin) + "\n\n" + raison};
  }
  if (!initialiser_db_globale(chemin, &raison)) {
    return {chemin, "Impossible d'ouvrir ou de créer la base de configuration :\n" + vers_utf8(chemin) +
                        "\n\n" + raison};
  }
  PreparationConfig pret{chemin, std::nullopt, std::nullopt};
  // A repair is announced only once the database has also been initialised; until then an error
  // text takes precedence.
  if (reparation.mise_de_cote) {
    pret.information = "Le fichier de configuration était endommagé ; il a été mis de côté :\n" +
                       vers_utf8(*reparation.mise_de_cote) + "\n\nLa configuration d'origine a été restaurée.";
  }
  return pret;
}

DossiersMenu preparer_dossiers_menu() {
  DossiersMenu d;
  d.app_data_dir = get_app_data_dir();
  d.dossier_racine = d.app_data_dir / depuis_utf8(NOM_DOSSIER_COMPETITIONS);
  d.dossier_import = d.app_data_dir / depuis_utf8(NOM_DOSSIER_IMPORT);
  creer_dossier(d.dossier_racine);
  // The example list is copied only once its folder is there, and a failed copy does not stop the
  // start.
  if (creer_dossier(d.dossier_import)) {
    copier_si_absent(resource_path(std::string(NOM_DOSSIER_IMPORT) + "/" + NOM_LISTE_EXEMPLE),
                     d.dossier_import / depuis_utf8(NOM_LISTE_EXEMPLE));
  }
  return d;
}

}  // namespace korvalis
