/*
 * Creates, writes, flushes and renames files through Win32 calls. A SortieNouvelle owns one
 * handle, with INVALID_HANDLE_VALUE meaning closed or never opened; callers test ouverte, write
 * with ecrire, then end with forcer_et_fermer. The two renaming functions differ by one flag,
 * MOVEFILE_REPLACE_EXISTING, which decides whether an existing target is replaced or makes the
 * move fail.
 */
#include "platform/fichier_sur_systeme.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "base/utils_paths.h"
#include "platform/erreur_systeme.h"
#include "platform/fichier_sur.h"

#include <windows.h>

namespace korvalis {

namespace fs = std::filesystem;

namespace fichier_sur_systeme {

struct SortieNouvelle::Fichier {
  HANDLE h = INVALID_HANDLE_VALUE;
};

SortieNouvelle::SortieNouvelle(const fs::path& chemin) : fichier_(std::make_unique<Fichier>()) {
  // CREATE_NEW fails when the name exists; the share mode 0 keeps others from opening the file
  // until it is closed.
  fichier_->h = CreateFileW(chemin.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

SortieNouvelle::~SortieNouvelle() { fermer(); }

bool SortieNouvelle::ouverte() const { return fichier_->h != INVALID_HANDLE_VALUE; }

bool SortieNouvelle::ecrire(const char* octets, std::size_t n) {
  while (n > 0) {
    DWORD ecrits = 0;
    // WriteFile takes a 32-bit length, so a larger size_t must be cut: 2,621,440 bytes go out as
    // two pieces of 1,048,576 and one of 524,288.
    const DWORD morceau = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 20));
    if (!WriteFile(fichier_->h, octets, morceau, &ecrits, nullptr) || ecrits == 0) return false;
    octets += ecrits;
    n -= static_cast<std::size_t>(ecrits);
  }
  return true;
}

bool SortieNouvelle::forcer_et_fermer() {
  const bool force = FlushFileBuffers(fichier_->h) != 0;
  // fermer comes first so that the handle is closed even when the flush failed.
  return fermer() && force;
}

bool SortieNouvelle::fermer() {
  if (!ouverte()) return true;
  const bool ok = CloseHandle(fichier_->h) != 0;
  // Cleared whatever CloseHandle answered, so the destructor's own call to fermer does nothing.
  fichier_->h = INVALID_HANDLE_VALUE;
  return ok;
}

// Nothing to do: renamings here pass MOVEFILE_WRITE_THROUGH.
void forcer_dossier(const fs::path& dossier) {}

bool forcer_fichier(const fs::path& chemin) {
  // FlushFileBuffers needs a handle with write access, although nothing is written here.
  HANDLE h = CreateFileW(chemin.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool force = FlushFileBuffers(h) != 0;
  return CloseHandle(h) != 0 && force;
}

bool renommer_par_dessus(const fs::path& de, const fs::path& vers) {
  return MoveFileExW(de.c_str(), vers.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace fichier_sur_systeme

bool renommer_sans_ecraser(const fs::path& de, const fs::path& vers, std::string* erreur) {
  const auto echec = [&](std::string raison) {
    if (erreur) *erreur = std::move(raison);
    return false;
  };
  const std::string existe = fichier_sur_systeme::raison_nom_pris(vers);
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
  if (MoveFileExW(de.c_str(), vers.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  // Read at once, before another system call can replace the error code.
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return echec(existe);
  return echec(texte_erreur_systeme({static_cast<int>(code), std::system_category()}));
}

}  // namespace korvalis
