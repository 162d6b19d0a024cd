#pragma once
// A fresh temporary folder for one test, removed at the end, with LOCALAPPDATA pointed into it so
// that the program's data folder is the test's own.
#include <filesystem>
#include <optional>
#include <string>

namespace korvalis::test {

class DossierTemp {
 public:
  DossierTemp();
  ~DossierTemp();
  DossierTemp(const DossierTemp&) = delete;
  DossierTemp& operator=(const DossierTemp&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path operator/(const std::string& relatif) const;
  // The program's data folder under this temporary folder (LOCALAPPDATA / "KORVALIS").
  std::filesystem::path app_data() const;

 private:
  std::filesystem::path chemin_;
  std::optional<std::string> ancien_localappdata_;
};

// Writes bytes to a file, creating its folder.
void ecrire_fichier(const std::filesystem::path& chemin, const std::string& contenu);
std::string lire_fichier(const std::filesystem::path& chemin);

// The staged resources of the build (seed database, example list, pictures).
std::filesystem::path ressources_de_test();
// The user manual's sources: its Markdown chapters, and the window pictures the build took for it.
std::filesystem::path chapitres_du_manuel();
std::filesystem::path images_du_manuel();

// The .xls reader program of the build (the tests do not run beside it).
std::filesystem::path lecteur_xls_de_test();
// A reader that misbehaves as the first word of its file says (support/programmes/faux_lecteur_xls.cpp).
std::filesystem::path faux_lecteur_xls();

// Sets or clears an environment variable for the rest of the test process.
void definir_env(const char* nom, const std::optional<std::string>& valeur);

// True when a folder without write permission still takes new files: for root, and on Windows,
// where the read-only attribute of a folder does not stop writes into it. Permission tests are
// meaningless then.
bool lecture_seule_sans_effet();

}  // namespace korvalis::test
