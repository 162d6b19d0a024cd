#include "base/utils_paths.h"

#include "base/fichier_sur.h"
#include "base/texte.h"
#include "base/environnement.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {
fs::path g_ressources_choisies;
}

fs::path depuis_utf8(std::string_view texte) {
  std::u8string u8(texte.begin(), texte.end());
  return fs::path(u8);
}

std::string vers_utf8(const fs::path& chemin) {
  const std::u8string u8 = chemin.u8string();
  return std::string(u8.begin(), u8.end());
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
  if (erreur) *erreur = ec ? ec.message() : "ce chemin existe et n'est pas un dossier";
  return false;
}

fs::path get_app_data_dir(std::error_code* erreur) {
  fs::path base;
  const auto local = variable_environnement("LOCALAPPDATA");
  if (local && !local->empty()) {
    base = depuis_utf8(*local);
  } else {
#if defined(_WIN32)
    const auto home = variable_environnement("USERPROFILE");
#else
    const auto home = variable_environnement("HOME");
#endif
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
  if (fs::exists(destination, ec) || ec) return false;
  if (!fs::is_regular_file(source, ec)) return false;
  // Through a temporary file: a kill or a full disk must never leave a partial file under this name.
  return copier_par_fichier_temporaire(source, destination, erreur);
}

fs::path get_config_db_path() {
  const fs::path chemin = get_app_data_dir() / NOM_CONFIG_DB;
  copier_si_absent(resource_path(NOM_CONFIG_DB), chemin);
  return chemin;
}

std::string nettoyer_nom_fichier(std::string_view nom) {
  std::string s = trim(nom);
  for (char& c : s) {
    switch (c) {
      case '\\': case '/': case '*': case '?': case ':': case '"': case '<': case '>': case '|':
        c = '-';
        break;
      default:
        break;
    }
  }
  s = trim(reduire_espaces(s));
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
  return s.empty() ? std::string("Competition") : s;
}

fs::path chemin_base_competition(const fs::path& dossier_racine, std::string_view nom_competition) {
  const std::string propre = nettoyer_nom_fichier(nom_competition);
  return dossier_racine / depuis_utf8(propre) / depuis_utf8(propre + ".db");
}

}  // namespace korvalis
