/*
 * Writes a file under a temporary name beside its destination, then renames it, so that the final
 * name appears once the content has been written. GardeTemporaire removes the temporary file when
 * a step fails. ecrire_par_fichier_temporaire and copier_par_fichier_temporaire refuse a
 * destination that exists, through renommer_sans_ecraser; remplacer_par_fichier_temporaire
 * replaces it. Copies and replacements force the data to disk before the rename, and the folder is
 * forced after it on POSIX. Failures come back as false, with a reason when the caller gave a
 * string for it.
 */
#include "base/fichier_sur.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "base/utils_paths.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// A temporary name is the destination's name, this mark, 16 hexadecimal digits and the extension:
// "a.db" may give "a.db.copie-0123456789abcdef.tmp". nom_temporaire builds it and
// est_copie_temporaire_de recognises it, so changing either constant leaves files from earlier
// runs unrecognised.
constexpr const char* MARQUE_TEMPORAIRE = ".copie-";
constexpr const char* EXTENSION_TEMPORAIRE = ".tmp";

std::string derniere_erreur_systeme() {
#if defined(_WIN32)
  return std::system_category().message(static_cast<int>(GetLastError()));
#else
  return std::generic_category().message(errno);
#endif
}

// A file created new (never one that exists), written, then forced to disk before it is closed:
// a write error, including a full disk, is seen here and not later by whoever reads the file.
class SortieNouvelle {
 public:
  // The existence test and the creation are one step for the system, so two writers cannot both
  // get the same name. Nothing is thrown on failure: ouverte() must be tested before writing.
  explicit SortieNouvelle(const fs::path& chemin) {
#if defined(_WIN32)
    h_ = CreateFileW(chemin.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
    fd_ = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
  }
  ~SortieNouvelle() { fermer(); }
  SortieNouvelle(const SortieNouvelle&) = delete;
  SortieNouvelle& operator=(const SortieNouvelle&) = delete;

  bool ouverte() const {
#if defined(_WIN32)
    return h_ != INVALID_HANDLE_VALUE;
#else
    return fd_ >= 0;
#endif
  }

  // One system call may take just part of the data: if 40000 of 65536 bytes are written, the next
  // turn sends the other 25536. With n at 0 it succeeds without a call; on false, part of the data
  // may already be in the file.
  bool ecrire(const char* octets, std::size_t n) {
    while (n > 0) {
#if defined(_WIN32)
      DWORD ecrits = 0;
      // WriteFile takes a 32-bit count, so the data goes in pieces of at most 1048576 bytes; a
      // larger size cast directly could lose its high bits.
      const DWORD morceau = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 20));
      if (!WriteFile(h_, octets, morceau, &ecrits, nullptr) || ecrits == 0) return false;
#else
      const ssize_t ecrits = ::write(fd_, octets, n);
      // A signal interrupted the call before any byte was written, so the same request is made
      // again.
      if (ecrits < 0 && errno == EINTR) continue;
      // Zero counts as a failure too: a turn without progress could repeat for ever.
      if (ecrits <= 0) return false;
#endif
      octets += ecrits;
      n -= static_cast<std::size_t>(ecrits);
    }
    return true;
  }

  bool forcer_et_fermer() {
#if defined(_WIN32)
    const bool force = FlushFileBuffers(h_) != 0;
#else
    const bool force = ::fsync(fd_) == 0;
#endif
    // fermer() stands first so that && cannot skip it: the file is closed even when the flush
    // failed.
    return fermer() && force;
  }

 private:
  // The handle is reset even when closing fails, so a second call, from the destructor, does
  // nothing. Closing twice could hit a descriptor that the system has since given to another file.
  bool fermer() {
    if (!ouverte()) return true;
#if defined(_WIN32)
    const bool ok = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
#else
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
#endif
    return ok;
  }

#if defined(_WIN32)
  HANDLE h_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
};

// Removes the temporary file on every way out, unless it was renamed into place.
class GardeTemporaire {
 public:
  explicit GardeTemporaire(fs::path chemin) : chemin_(std::move(chemin)) {}
  ~GardeTemporaire() {
    // The error_code form reports a failed removal without throwing, as a destructor requires.
    std::error_code ec;
    if (!chemin_.empty()) fs::remove(chemin_, ec);
  }
  GardeTemporaire(const GardeTemporaire&) = delete;
  GardeTemporaire& operator=(const GardeTemporaire&) = delete;
  void liberer() { chemin_.clear(); }

 private:
  fs::path chemin_;
};

// Two 32-bit draws make one 64-bit number, printed on 16 digits with leading zeros. The name is
// added to the destination's full path, which keeps the temporary file in the same folder: a
// rename cannot cross file systems.
fs::path nom_temporaire(const fs::path& destination) {
  std::random_device alea;
  const std::uint64_t n = (static_cast<std::uint64_t>(alea()) << 32) ^ alea();
  char suffixe[24];
  std::snprintf(suffixe, sizeof suffixe, "%016llx", static_cast<unsigned long long>(n));
  fs::path nom = destination;
  nom += depuis_utf8(std::string(MARQUE_TEMPORAIRE) + suffixe + EXTENSION_TEMPORAIRE);
  return nom;
}

// The new name itself must reach the disk too, or a power cut could forget it (POSIX only; Windows
// renames with MOVEFILE_WRITE_THROUGH).
void forcer_dossier(const fs::path& dossier) {
#if !defined(_WIN32)
  const int fd = ::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#endif
}

// A copy killed half-way leaves its temporary file behind. It is never read; once the destination
// exists no copy to it can succeed any more, so any such file left beside it is debris.
void supprimer_copies_interrompues(const fs::path& destination) {
  std::error_code ec;
  if (!fs::exists(destination, ec)) return;
  const fs::path dossier = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  // The names are gathered first and removed after the loop, so the folder is not changed while it
  // is being read.
  std::vector<fs::path> restes;
  for (auto it = fs::directory_iterator(dossier, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (est_copie_temporaire_de(it->path(), destination)) restes.push_back(it->path());
  }
  for (const auto& r : restes) fs::remove(r, ec);
}

// A file written by someone else's code (a library that only takes a file name) reaches the disk
// here, before it is renamed into place.
bool forcer_fichier(const fs::path& chemin) {
#if defined(_WIN32)
  HANDLE h = CreateFileW(chemin.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool force = FlushFileBuffers(h) != 0;
  return CloseHandle(h) != 0 && force;
#else
  // fsync acts on the file itself, so a read-only descriptor is enough; FlushFileBuffers needs
  // write access, hence GENERIC_WRITE above.
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool force = ::fsync(fd) == 0;
  return ::close(fd) == 0 && force;
#endif
}

bool renommer_par_dessus(const fs::path& de, const fs::path& vers) {
#if defined(_WIN32)
  return MoveFileExW(de.c_str(), vers.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  // POSIX rename replaces the target in one step: a reader finds the old file or the new one.
  return ::rename(de.c_str(), vers.c_str()) == 0;
#endif
}

}  // namespace

// The strict comparison asks for at least one character between mark and extension. For "a.db",
// "a.db.copie-1f.tmp" matches and "a.db.copie-.tmp" (15 characters, not more than 11 + 4) does
// not. Folders are not compared.
bool est_copie_temporaire_de(const fs::path& fichier, const fs::path& destination) {
  const std::string nom = vers_utf8(fichier.filename());
  const std::string debut = vers_utf8(destination.filename()) + MARQUE_TEMPORAIRE;
  const std::string fin = EXTENSION_TEMPORAIRE;
  return nom.size() > debut.size() + fin.size() && nom.starts_with(debut) && nom.ends_with(fin);
}

std::optional<fs::path> destination_de_copie_temporaire(const fs::path& fichier) {
  const std::string nom = vers_utf8(fichier.filename());
  // The last mark is the one that counts, so a destination may contain the mark itself:
  // "x.copie-1.copie-2f.tmp" gives "x.copie-1". A mark at position 0 would leave an empty name.
  const auto marque = nom.rfind(MARQUE_TEMPORAIRE);
  if (marque == std::string::npos || marque == 0) return std::nullopt;
  fs::path destination = fichier.parent_path() / depuis_utf8(nom.substr(0, marque));
  // The full test adds what the search did not check: the extension and the text before it.
  if (!est_copie_temporaire_de(fichier, destination)) return std::nullopt;
  return destination;
}

bool renommer_sans_ecraser(const fs::path& de, const fs::path& vers, std::string* erreur) {
  const auto echec = [&](std::string raison) {
    if (erreur) *erreur = std::move(raison);
    return false;
  };
  const std::string existe = "un fichier porte déjà ce nom : " + vers_utf8(vers);
#if defined(_WIN32)
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
  if (MoveFileExW(de.c_str(), vers.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  // Kept at once, since later calls can change the thread's last error.
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return echec(existe);
  return echec(std::system_category().message(static_cast<int>(code)));
#else
  // rename() would replace the target; a hard link fails instead when the name is taken.
  if (::link(de.c_str(), vers.c_str()) == 0) {
    ::unlink(de.c_str());
    // Once the link exists the content has its final name, so this is a success whatever unlink
    // answered.
    return true;
  }
  if (errno == EEXIST) return echec(existe);
  // These codes can mean that no link can be made here, and they lead to the fallback below; the
  // others are reported as they are.
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) {
    return echec(derniere_erreur_systeme());
  }
  // File systems without hard links (FAT on a USB stick): check, then rename.
  std::error_code ec;
  if (fs::exists(vers, ec) || ec) return echec(existe);
  if (::rename(de.c_str(), vers.c_str()) == 0) return true;
  return echec(derniere_erreur_systeme());
#endif
}

// The writer must have finished and closed its file when it returns: the rename follows directly,
// with no flush in between.
bool ecrire_par_fichier_temporaire(const fs::path& destination, const EcritureFichier& ecrire, std::string* erreur) {
  const fs::path temporaire = nom_temporaire(destination);
  GardeTemporaire garde(temporaire);
  std::string raison;
  if (!ecrire(temporaire, &raison)) {
    if (erreur) *erreur = raison;
    return false;
  }
  const bool place = renommer_sans_ecraser(temporaire, destination, erreur);
  if (place) {
    garde.liberer();
    forcer_dossier(destination.parent_path());
  }
  // Also runs after a refusal because the name was taken: the destination exists then, so
  // leftovers beside it are useless. It may remove this call's own temporary file, which garde
  // accepts.
  supprimer_copies_interrompues(destination);
  return place;
}

bool copier_par_fichier_temporaire(const fs::path& source, const fs::path& destination, std::string* erreur) {
  const auto echec = [&](std::string raison) {
    if (erreur) *erreur = std::move(raison);
    return false;
  };
  std::error_code ec;
  // Measured before the copy and compared afterwards with the bytes read and with the size of the
  // new file, so a source that grew or shrank meanwhile is refused.
  const std::uintmax_t taille = fs::file_size(source, ec);
  if (ec) return echec(vers_utf8(source) + " : " + ec.message());
  std::ifstream entree(source, std::ios::binary);
  if (!entree) return echec("lecture impossible : " + vers_utf8(source));
  return ecrire_par_fichier_temporaire(destination, [&](const fs::path& temporaire, std::string* raison) {
    const auto refus = [&](std::string texte) {
      *raison = std::move(texte);
      return false;
    };
    {
      SortieNouvelle sortie(temporaire);
      if (!sortie.ouverte()) return refus(vers_utf8(temporaire) + " : " + derniere_erreur_systeme());
      std::vector<char> tampon(64 * 1024);
      std::uintmax_t copies = 0;
      // The last read usually comes up short and ends the loop, but its bytes still count: 100000
      // bytes arrive as 65536, then 34464.
      while (entree) {
        entree.read(tampon.data(), static_cast<std::streamsize>(tampon.size()));
        const auto lus = static_cast<std::size_t>(entree.gcount());
        if (lus > 0 && !sortie.ecrire(tampon.data(), lus)) {
          return refus("écriture impossible : " + derniere_erreur_systeme());
        }
        copies += lus;
      }
      // The loop stops at the end of the file as well as on a read error; bad() tells the second
      // case.
      if (entree.bad()) return refus("lecture interrompue : " + vers_utf8(source));
      if (!sortie.forcer_et_fermer()) return refus("écriture impossible : " + derniere_erreur_systeme());
      std::error_code e;
      if (copies != taille || fs::file_size(temporaire, e) != taille || e) {
        return refus("copie incomplète de " + vers_utf8(source));
      }
    }
    std::error_code e;
    // The copy takes the source's date. A failure here is ignored, as the content is already
    // complete.
    const auto date = fs::last_write_time(source, e);
    if (!e) fs::last_write_time(temporaire, date, e);
    return true;
  }, erreur);
}

// The old destination is left alone until renommer_par_dessus, so a failure in an earlier step
// keeps its content. A writer that fails without giving a reason gets a general message.
bool remplacer_par_fichier_temporaire(const fs::path& destination, const EcritureFichier& ecrire, std::string* erreur) {
  const auto echec = [&](std::string raison) {
    if (erreur) *erreur = std::move(raison);
    return false;
  };
  const fs::path temporaire = nom_temporaire(destination);
  GardeTemporaire garde(temporaire);
  std::string raison;
  if (!ecrire(temporaire, &raison)) {
    return echec(raison.empty() ? "écriture impossible : " + vers_utf8(destination) : raison);
  }
  std::error_code ec;
  // The writer's answer is not enough: if it returned true without leaving a regular file, the
  // replacement stops here.
  if (!fs::is_regular_file(temporaire, ec)) return echec("rien n'a été écrit : " + vers_utf8(temporaire));
  if (!forcer_fichier(temporaire)) return echec("écriture impossible : " + derniere_erreur_systeme());
  if (!renommer_par_dessus(temporaire, destination)) {
    return echec(vers_utf8(destination) + " : " + derniere_erreur_systeme());
  }
  // From here the temporary name is gone; on each earlier return garde still deletes the file.
  garde.liberer();
  forcer_dossier(destination.parent_path());
  supprimer_copies_interrompues(destination);
  return true;
}

bool remplacer_par_fichier_temporaire(const fs::path& destination, std::string_view octets, std::string* erreur) {
  // The lambda holds a view, not a copy of the bytes; that is enough because it runs before this
  // call returns.
  return remplacer_par_fichier_temporaire(
      destination,
      [octets](const fs::path& temporaire, std::string* raison) {
        SortieNouvelle sortie(temporaire);
        if (!sortie.ouverte()) {
          *raison = vers_utf8(temporaire) + " : " + derniere_erreur_systeme();
          return false;
        }
        // Empty octets are valid: ecrire succeeds at once, and an empty file is forced to disk and
        // put in place.
        if (!sortie.ecrire(octets.data(), octets.size()) || !sortie.forcer_et_fermer()) {
          *raison = "écriture impossible : " + derniere_erreur_systeme();
          return false;
        }
        return true;
      },
      erreur);
}

}  // namespace korvalis
