/*
 * Gives a test its own folder on disk and points LOCALAPPDATA at it for as long as the DossierTemp
 * lives. The environment belongs to the whole process, so two living instances must be destroyed
 * in reverse order of creation, or the wrong value is put back. The free functions read and write
 * whole files as bytes and give the paths fixed at build time.
 */
#include "support/dossier_temp.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "base/utils_paths.h"
#include "platform/plateforme.h"

namespace korvalis::test {

namespace fs = std::filesystem;

void definir_env(const char* nom, const std::optional<std::string>& valeur) {
#if defined(_WIN32)
  // The wide environment is the one the program reads: the narrow one would take the UTF-8 bytes as
  // ANSI text ("Hélène" read back as "HÃ©lÃ¨ne").
  const std::wstring large_nom = depuis_utf8(nom).wstring();
  // An empty value removes the variable on Windows, so an absent `valeur` clears it as unsetenv
  // does below.
  _wputenv_s(large_nom.c_str(), valeur ? depuis_utf8(*valeur).wstring().c_str() : L"");
#else
  if (valeur) setenv(nom, valeur->c_str(), 1); else unsetenv(nom);
#endif
}

DossierTemp::DossierTemp() {
  std::random_device rd;
  for (int essai = 0; essai < 100; ++essai) {
    const fs::path p = fs::temp_directory_path() / ("korvalis-test-" + std::to_string(rd()));
    // create_directory returns false when the folder already exists, so a number already taken
    // leads to another draw instead of a shared folder.
    if (fs::create_directory(p)) {
      chemin_ = p;
      break;
    }
  }
  if (chemin_.empty()) throw std::runtime_error("no temporary folder");
  // Kept as an optional so that a variable that was not set is unset again at the end, not left
  // empty.
  ancien_localappdata_ = variable_environnement("LOCALAPPDATA");
  definir_env("LOCALAPPDATA", vers_utf8(chemin_));
}

DossierTemp::~DossierTemp() {
  definir_env("LOCALAPPDATA", ancien_localappdata_);
  std::error_code ec;
  // Folders made read-only by a test must be writable again to be removed.
  for (auto it = fs::recursive_directory_iterator(chemin_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Done before the increment, which is what opens a subfolder: its rights are back by the time
    // the walk enters it.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The walk yields only what is inside the folder, never the folder itself.
  fs::permissions(chemin_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(chemin_, ec);
}

fs::path DossierTemp::operator/(const std::string& relatif) const { return chemin_ / depuis_utf8(relatif); }

fs::path DossierTemp::app_data() const { return chemin_ / NOM_DOSSIER_APPLICATION; }

void ecrire_fichier(const fs::path& chemin, const std::string& contenu) {
  if (chemin.has_parent_path()) fs::create_directories(chemin.parent_path());
  std::ofstream f(chemin, std::ios::binary);
  f << contenu;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string lire_fichier(const fs::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

fs::path ressources_de_test() { return fs::path(KORVALIS_TEST_RESOURCES); }

fs::path images_du_manuel() { return fs::path(KORVALIS_TEST_IMAGES_MANUEL); }

fs::path chapitres_du_manuel() { return fs::path(KORVALIS_SOURCE_DIR) / "resources" / "manuel"; }

fs::path lecteur_xls_de_test() { return fs::path(KORVALIS_TEST_LECTEUR_XLS); }

fs::path faux_lecteur_xls() { return fs::path(KORVALIS_TEST_FAUX_LECTEUR_XLS); }

bool lecture_seule_sans_effet() {
#if defined(_WIN32)
  return true;
#else
  return geteuid() == 0;
#endif
}

}  // namespace korvalis::test
