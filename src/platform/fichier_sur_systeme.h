#pragma once
// The system calls under the safe saves of fichier_sur.h, one implementation per system
// (fichier_sur_posix.cpp, fichier_sur_win.cpp). Only the fichier_sur files include this header.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace korvalis::fichier_sur_systeme {

// A file created new (never one that exists), written, then forced to disk before it is closed:
// a write error, including a full disk, is seen here and not later by whoever reads the file.
class SortieNouvelle {
 public:
  explicit SortieNouvelle(const std::filesystem::path& chemin);
  ~SortieNouvelle();
  SortieNouvelle(const SortieNouvelle&) = delete;
  SortieNouvelle& operator=(const SortieNouvelle&) = delete;

  bool ouverte() const;
  bool ecrire(const char* octets, std::size_t n);
  bool forcer_et_fermer();
  // Closed without forcing: the system writes the bytes back in its own time.
  bool fermer();

 private:

  struct Fichier;  // the open file as the system names it
  std::unique_ptr<Fichier> fichier_;
};

// The new name itself must reach the disk too, or a power cut could forget it (POSIX only; Windows
// renames with MOVEFILE_WRITE_THROUGH).
void forcer_dossier(const std::filesystem::path& dossier);

// A file written by someone else's code (a library that only takes a file name) reaches the disk
// here, before it is renamed into place.
bool forcer_fichier(const std::filesystem::path& chemin);

bool renommer_par_dessus(const std::filesystem::path& de, const std::filesystem::path& vers);

// The reason renommer_sans_ecraser gives when the target name is taken (fichier_sur.cpp).
std::string raison_nom_pris(const std::filesystem::path& vers);

}  // namespace korvalis::fichier_sur_systeme
