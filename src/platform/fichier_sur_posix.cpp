/*
 * Creates, writes, syncs and renames files through POSIX calls. A SortieNouvelle owns one
 * descriptor: the constructor opens it, ouverte tells whether that worked, ecrire may follow
 * several times, and forcer_et_fermer or the destructor ends it. Failed calls are reported as
 * false, except in forcer_dossier, which stays silent.
 */
#include "platform/fichier_sur_systeme.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/erreur_systeme.h"
#include "platform/fichier_sur.h"

#include <fcntl.h>
#include <unistd.h>

namespace korvalis {

namespace fs = std::filesystem;

namespace fichier_sur_systeme {

struct SortieNouvelle::Fichier {
  int fd = -1;
};

SortieNouvelle::SortieNouvelle(const fs::path& chemin) : fichier_(std::make_unique<Fichier>()) {
  // O_EXCL makes the open fail when the name exists; fd then stays negative, which ouverte
  // reports.
  fichier_->fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

SortieNouvelle::~SortieNouvelle() { fermer(); }

bool SortieNouvelle::ouverte() const { return fichier_->fd >= 0; }

bool SortieNouvelle::ecrire(const char* octets, std::size_t n) {
  while (n > 0) {
    const ssize_t ecrits = ::write(fichier_->fd, octets, n);
    if (ecrits < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, or the loop could spin forever. A short write goes on: 4 of 10
    // bytes written leaves 6.
    if (ecrits <= 0) return false;
    octets += ecrits;
    n -= static_cast<std::size_t>(ecrits);
  }
  return true;
}

bool SortieNouvelle::forcer_et_fermer() {
  const bool force = ::fsync(fichier_->fd) == 0;
  // fermer comes first so that the descriptor is closed even when fsync failed.
  return fermer() && force;
}

bool SortieNouvelle::fermer() {
  if (!ouverte()) return true;
  const bool ok = ::close(fichier_->fd) == 0;
  // Reset even after a failed close: the destructor calls fermer again, and the number may by then
  // belong to another file.
  fichier_->fd = -1;
  return ok;
}

void forcer_dossier(const fs::path& dossier) {
  // An empty path, such as the parent of a bare file name, means the current folder.
  const int fd = ::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool forcer_fichier(const fs::path& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool force = ::fsync(fd) == 0;
  return ::close(fd) == 0 && force;
}

bool renommer_par_dessus(const fs::path& de, const fs::path& vers) { return ::rename(de.c_str(), vers.c_str()) == 0; }

}  // namespace fichier_sur_systeme

bool renommer_sans_ecraser(const fs::path& de, const fs::path& vers, std::string* erreur) {
  const auto echec = [&](std::string raison) {
    if (erreur) *erreur = std::move(raison);
    return false;
  };
  const std::string existe = fichier_sur_systeme::raison_nom_pris(vers);
  // rename() would replace the target; a hard link fails instead when the name is taken.
  if (::link(de.c_str(), vers.c_str()) == 0) {
    ::unlink(de.c_str());
    return true;
  }
  if (errno == EEXIST) return echec(existe);
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) {
    return echec(texte_derniere_erreur_systeme());
  }
  // File systems without hard links (FAT on a USB stick): check, then rename.
  std::error_code ec;
  // A check that itself fails counts as a taken name, so rename runs only when the target is known
  // to be absent.
  if (fs::exists(vers, ec) || ec) return echec(existe);
  if (::rename(de.c_str(), vers.c_str()) == 0) return true;
  return echec(texte_derniere_erreur_systeme());
}

}  // namespace korvalis
