/*
 * Writes each file under a random temporary name beside its destination and renames it once
 * complete. ecrire_par_fichier_temporaire refuses a destination that exists, while
 * remplacer_par_fichier_temporaire replaces it; copier_par_fichier_temporaire stands on the first,
 * with ecrire_fichier_nouveau moving the bytes. The order matters: write, force the bytes, rename,
 * force the folder, then sweep up what interrupted copies left. GardeTemporaire covers every exit
 * before the rename.
 */
#include "platform/fichier_sur.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "base/utils_paths.h"
#include "platform/erreur_systeme.h"
#include "platform/fichier_sur_systeme.h"

namespace korvalis {

namespace fs = std::filesystem;
using fichier_sur_systeme::forcer_dossier;
using fichier_sur_systeme::forcer_fichier;
using fichier_sur_systeme::renommer_par_dessus;
using fichier_sur_systeme::SortieNouvelle;

namespace {

// These two strings are the shape by which est_copie_temporaire_de and
// destination_de_copie_temporaire recognise what nom_temporaire builds. Changing one would leave
// the files of earlier runs unrecognised.
constexpr const char* MARQUE_TEMPORAIRE = ".copie-";
constexpr const char* EXTENSION_TEMPORAIRE = ".tmp";

// Removes the temporary file on every way out, unless it was renamed into place.
class GardeTemporaire {
 public:
  explicit GardeTemporaire(fs::path chemin) : chemin_(std::move(chemin)) {}
  ~GardeTemporaire() {
    std::error_code ec;
    if (!chemin_.empty()) fs::remove(chemin_, ec);
  }
  GardeTemporaire(const GardeTemporaire&) = delete;
  GardeTemporaire& operator=(const GardeTemporaire&) = delete;
  void liberer() { chemin_.clear(); }

 private:
  fs::path chemin_;
};

fs::path nom_temporaire(const fs::path& destination) {
  std::random_device alea;
  // Two 32-bit draws fill 64 bits, printed as 16 hex digits: "a.db" gives a name such as
  // "a.db.copie-00c4e1a97b3d520f.tmp".
  const std::uint64_t n = (static_cast<std::uint64_t>(alea()) << 32) ^ alea();
  char suffixe[24];
  std::snprintf(suffixe, sizeof suffixe, "%016llx", static_cast<unsigned long long>(n));
  // Extending the full destination path keeps the temporary file in the same folder, where the
  // rename has no bytes to copy.
  fs::path nom = destination;
  nom += depuis_utf8(std::string(MARQUE_TEMPORAIRE) + suffixe + EXTENSION_TEMPORAIRE);
  return nom;
}

// A copy killed half-way leaves its temporary file behind. It is never read; once the destination
// exists no copy to it can succeed any more, so any such file left beside it is debris.
void supprimer_copies_interrompues(const fs::path& destination) {
  std::error_code ec;
  if (!fs::exists(destination, ec)) return;
  const fs::path dossier = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  // Collected first and removed after the loop, because it is unspecified whether a running
  // directory_iterator notices entries deleted meanwhile.
  std::vector<fs::path> restes;
  for (auto it = fs::directory_iterator(dossier, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (est_copie_temporaire_de(it->path(), destination)) restes.push_back(it->path());
  }
  for (const auto& r : restes) fs::remove(r, ec);
}

}  // namespace

CopieTemporaire::CopieTemporaire(const fs::path& destination) : chemin_(nom_temporaire(destination)) {}

CopieTemporaire::~CopieTemporaire() {
  std::error_code ec;
  fs::remove(chemin_, ec);
}

bool est_copie_temporaire_de(const fs::path& fichier, const fs::path& destination) {
  const std::string nom = vers_utf8(fichier.filename());
  const std::string debut = vers_utf8(destination.filename()) + MARQUE_TEMPORAIRE;
  const std::string fin = EXTENSION_TEMPORAIRE;
  // The strict size test asks for at least one character between mark and extension: for "a.db",
  // "a.db.copie-1f.tmp" passes and "a.db.copie-.tmp" does not. The characters themselves are not
  // checked.
  return nom.size() > debut.size() + fin.size() && nom.starts_with(debut) && nom.ends_with(fin);
}

std::optional<fs::path> destination_de_copie_temporaire(const fs::path& fichier) {
  const std::string nom = vers_utf8(fichier.filename());
  // The last mark counts, so that a copy of a temporary file leads back one step:
  // "a.db.copie-1.tmp.copie-2.tmp" gives "a.db.copie-1.tmp". A mark at position 0 leaves no
  // destination name.
  const auto marque = nom.rfind(MARQUE_TEMPORAIRE);
  if (marque == std::string::npos || marque == 0) return std::nullopt;
  fs::path destination = fichier.parent_path() / depuis_utf8(nom.substr(0, marque));
  // Finding the mark is not enough: this also checks the extension and that something stands
  // before it.
  if (!est_copie_temporaire_de(fichier, destination)) return std::nullopt;
  return destination;
}

namespace fichier_sur_systeme {

std::string raison_nom_pris(const fs::path& vers) { return "un fichier porte déjà ce nom : " + vers_utf8(vers); }

}  // namespace fichier_sur_systeme

bool ecrire_par_fichier_temporaire(const fs::path& destination, const EcritureFichier& ecrire, std::string* erreur,
                                   MiseSurDisque mise) {
  const fs::path temporaire = nom_temporaire(destination);
  // Set up before `ecrire` runs, so that an exception from it also removes the file.
  GardeTemporaire garde(temporaire);
  std::string raison;
  if (!ecrire(temporaire, &raison)) {
    if (erreur) *erreur = raison;
    return false;
  }
  const bool place = renommer_sans_ecraser(temporaire, destination, erreur);
  if (place) {
    garde.liberer();
    // Done after the rename, since until then the folder does not hold the new name.
    if (mise == MiseSurDisque::Forcee) forcer_dossier(destination.parent_path());
  }
  // Also runs when the rename was refused because the name is taken. Our own temporary file then
  // matches and may go here already; the guard afterwards finds nothing to remove, which is no
  // error.
  supprimer_copies_interrompues(destination);
  return place;
}

bool ecrire_fichier_nouveau(const fs::path& cible, const LecteurOctets& lire, std::uintmax_t taille,
                            const std::string& source, std::string* erreur, MiseSurDisque mise) {
  const auto refus = [&](std::string texte) {
    if (erreur) *erreur = std::move(texte);
    return false;
  };
  SortieNouvelle sortie(cible);
  if (!sortie.ouverte()) return refus(vers_utf8(cible) + " : " + texte_derniere_erreur_systeme());
  std::vector<char> tampon(256 * 1024);
  std::uintmax_t copies = 0;
  for (;;) {
    const auto lus = lire(tampon.data(), tampon.size());
    if (!lus) return refus("lecture interrompue : " + source);
    // Only 0 ends the loop; a read shorter than the buffer is just a smaller piece.
    if (*lus == 0) break;
    if (!sortie.ecrire(tampon.data(), *lus)) return refus("écriture impossible : " + texte_derniere_erreur_systeme());
    copies += *lus;
  }
  // The result of closing counts as well, because a write accepted earlier may only fail now.
  const bool fermee = mise == MiseSurDisque::Forcee ? sortie.forcer_et_fermer() : sortie.fermer();
  if (!fermee) return refus("écriture impossible : " + texte_derniere_erreur_systeme());
  std::error_code e;
  // Two checks against `taille`: the bytes handed over and the size the file system reports. The
  // first catches a source that changed after it was measured: 1,000 bytes announced and 900 read
  // is refused.
  if (copies != taille || fs::file_size(cible, e) != taille || e) return refus("copie incomplète de " + source);
  return true;
}

bool copier_par_fichier_temporaire(const fs::path& source, const fs::path& destination, std::string* erreur) {
  const auto echec = [&](std::string raison) {
    if (erreur) *erreur = std::move(raison);
    return false;
  };
  std::error_code ec;
  const std::uintmax_t taille = fs::file_size(source, ec);
  if (ec) return echec(vers_utf8(source) + " : " + ec.message());
  std::ifstream entree(source, std::ios::binary);
  if (!entree) return echec("lecture impossible : " + vers_utf8(source));
  // At the end of the file read() sets failbit but not badbit, so the last, shorter piece is still
  // returned through gcount() and the next call gives 0. With the 256 KiB buffer, a 300 KiB source
  // gives 256 KiB, 44 KiB, then 0.
  const LecteurOctets lire = [&](char* tampon, std::size_t n) -> std::optional<std::size_t> {
    entree.read(tampon, static_cast<std::streamsize>(n));
    if (entree.bad()) return std::nullopt;
    return static_cast<std::size_t>(entree.gcount());
  };
  return ecrire_par_fichier_temporaire(destination, [&](const fs::path& temporaire, std::string* raison) {
    if (!ecrire_fichier_nouveau(temporaire, lire, taille, vers_utf8(source), raison)) return false;
    std::error_code e;
    // Set once the file is closed, as writing would change the date again. A date that cannot be
    // read or set does not fail the copy.
    const auto date = fs::last_write_time(source, e);
    if (!e) fs::last_write_time(temporaire, date, e);
    return true;
  }, erreur);
}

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
  if (!fs::is_regular_file(temporaire, ec)) return echec("rien n'a été écrit : " + vers_utf8(temporaire));
  // `ecrire` need not force its own bytes in this function. It must happen before the rename, or a
  // power cut could leave the final name on a file whose content never reached the disk.
  if (!forcer_fichier(temporaire)) return echec("écriture impossible : " + texte_derniere_erreur_systeme());
  if (!renommer_par_dessus(temporaire, destination)) {
    return echec(vers_utf8(destination) + " : " + texte_derniere_erreur_systeme());
  }
  // Only after the rename: released earlier, the guard would leave the temporary file behind when
  // the rename fails.
  garde.liberer();
  forcer_dossier(destination.parent_path());
  supprimer_copies_interrompues(destination);
  return true;
}

bool remplacer_par_fichier_temporaire(const fs::path& destination, std::string_view octets, std::string* erreur) {
  return remplacer_par_fichier_temporaire(
      destination,
      [octets](const fs::path& temporaire, std::string* raison) {
        SortieNouvelle sortie(temporaire);
        if (!sortie.ouverte()) {
          *raison = vers_utf8(temporaire) + " : " + texte_derniere_erreur_systeme();
          return false;
        }
        // A failed write skips the closing call, so the reason below belongs to the first step
        // that failed.
        if (!sortie.ecrire(octets.data(), octets.size()) || !sortie.forcer_et_fermer()) {
          *raison = "écriture impossible : " + texte_derniere_erreur_systeme();
          return false;
        }
        return true;
      },
      erreur);
}

}  // namespace korvalis
