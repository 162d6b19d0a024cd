/*
 * Builds the program's disk paths from two roots, the resource folder and the user's data folder,
 * and creates or seeds what is missing in the second. get_config_db_path joins the two: it copies
 * the shipped file from one root to the other through copier_si_absent and returns the path
 * whatever the copy's outcome. The chosen resource folder is a plain global, to be set before
 * other threads ask for a resource.
 */
#include "platform/dossiers_application.h"

#include "base/utils_paths.h"
#include "platform/environnement.h"
#include "platform/erreur_systeme.h"
#include "platform/fichier_sur.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {
fs::path g_ressources_choisies;
}

fs::path repertoire_ressources() {
  if (!g_ressources_choisies.empty()) return g_ressources_choisies;
  return dossier_executable() / "resources";
}

void definir_repertoire_ressources(fs::path dossier) { g_ressources_choisies = std::move(dossier); }

fs::path resource_path(std::string_view relatif) { return repertoire_ressources() / depuis_utf8(relatif); }

bool creer_dossier(const fs::path& dossier, std::string* erreur) {
  std::error_code ec;
  fs::create_directories(dossier, ec);
  if (!ec && fs::is_directory(dossier, ec)) return true;
  // With ec clear, the path exists but is something other than a folder, which the system does not
  // report as an error.
  if (erreur) *erreur = ec ? expliquer_erreur_systeme(ec) : "ce chemin existe et n'est pas un dossier";
  return false;
}

fs::path get_app_data_dir(std::error_code* erreur) {
  fs::path base;
  const auto local = variable_environnement("LOCALAPPDATA");
  if (local && !local->empty()) {
    base = depuis_utf8(*local);
  } else {
    const auto home = dossier_personnel();
    // Without a home folder the data folder becomes KORVALIS under the current directory.
    base = home ? depuis_utf8(*home) : fs::path(".");
  }
  const fs::path dossier = base / NOM_DOSSIER_APPLICATION;
  std::error_code ec;
  fs::create_directories(dossier, ec);
  if (erreur) *erreur = ec;
  return dossier;
}

bool copier_si_absent(const fs::path& source, const fs::path& destination, std::string* erreur) {
  std::error_code ec;
  // A destination that cannot be examined counts as present: nothing is copied and `erreur` keeps
  // its value.
  if (fs::exists(destination, ec) || ec) return false;
  if (!fs::is_regular_file(source, ec)) return false;
  // Through a temporary file: a kill or a full disk must never leave a partial file under this name.
  return copier_par_fichier_temporaire(source, destination, erreur);
}

fs::path chemin_competition(const fs::path& dossier_racine, std::string_view nom) {
  return chemin_base_competition(dossier_racine, nom, octets_max_nom_competition(dossier_racine, LONGUEUR_MAX_CHEMIN));
}

fs::path get_config_db_path() {
  const fs::path chemin = get_app_data_dir() / NOM_CONFIG_DB;
  copier_si_absent(resource_path(NOM_CONFIG_DB), chemin);
  return chemin;
}

}  // namespace korvalis
