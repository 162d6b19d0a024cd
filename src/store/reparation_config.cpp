/*
 * Classifies a SQLite file as sound, replaceable or impossible to examine, and swaps a replaceable
 * one for a copy of another database without ever overwriting a file. A replacement goes through
 * three steps in a fixed order: full copy under a waiting name, old file and its journals renamed
 * aside, copy renamed into place. Each failure undoes the steps before it as far as it can. The
 * state between the last two steps can be recognised from the file names alone, which is how an
 * interrupted replacement is finished later.
 */
#include "store/reparation_config.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <system_error>
#include <vector>

#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "platform/environnement.h"
#include "platform/fichier_sur.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// The database and the files SQLite keeps beside it. A journal or write-ahead log left next to a
// fresh copy of the seed would be played into it, so they go aside together.
constexpr const char* SUFFIXES_SQLITE[] = {"", "-journal", "-wal", "-shm"};
// Bounds the search for a free name, so that mettre_de_cote ends with an error rather than looping
// on.
constexpr int RANGS_MAX = 100;
constexpr const char* MARQUE_MISE_DE_COTE = ".endommage-";
constexpr const char* SUFFIXE_REMPLACEMENT = ".remplacement";

fs::path avec_suffixe(const fs::path& chemin, const char* suffixe) {
  fs::path p = chemin;
  p += suffixe;
  return p;
}

bool un_fichier_existe(const fs::path& base) {
  std::error_code ec;
  for (const char* s : SUFFIXES_SQLITE) {
    // A check that fails counts as a file being there: a name that cannot be examined is neither
    // chosen for a file put aside nor filled with a waiting copy.
    if (fs::exists(avec_suffixe(base, s), ec) || ec) return true;
  }
  return false;
}

// All or nothing: on a failure the files already moved go back.
bool deplacer_avec_journaux(const fs::path& de, const fs::path& vers, std::string* erreur) {
  std::vector<const char*> deplaces;
  for (const char* s : SUFFIXES_SQLITE) {
    std::error_code ec;
    // Journals are optional, but the database itself (the empty suffix) is always tried, so its
    // absence is reported by the rename as a failure.
    if (*s && !fs::exists(avec_suffixe(de, s), ec)) continue;
    if (!renommer_sans_ecraser(avec_suffixe(de, s), avec_suffixe(vers, s), erreur)) {
      // Undone in reverse order, the database last. These renames get no error pointer, so the
      // reason of the first failure stays in `erreur`.
      for (auto it = deplaces.rbegin(); it != deplaces.rend(); ++it) {
        renommer_sans_ecraser(avec_suffixe(vers, *it), avec_suffixe(de, *it));
      }
      return false;
    }
    deplaces.push_back(s);
  }
  return true;
}

// Local date and time with nothing a file name may not hold: 2026-03-14_09-05-00.
std::string horodatage_fichier() {
  const std::tm local = heure_locale();
  char tampon[32];
  std::strftime(tampon, sizeof tampon, "%Y-%m-%d_%H-%M-%S", &local);
  return tampon;
}

std::optional<fs::path> mettre_de_cote(const fs::path& chemin, std::string_view horodatage, std::string* erreur) {
  for (int rang = 1; rang <= RANGS_MAX; ++rang) {
    const fs::path cote = nom_mise_de_cote(chemin, horodatage, rang);
    // All four names must be free: a stray "-wal" beside the new name would otherwise attach
    // itself to the file put aside, or block the move of its own.
    if (un_fichier_existe(cote)) continue;
    if (!deplacer_avec_journaux(chemin, cote, erreur)) return std::nullopt;
    return cote;
  }
  if (erreur) *erreur = "aucun nom libre pour mettre le fichier de côté";
  return std::nullopt;
}

// Absente and Inaccessible are left out on purpose: a missing file has nothing to put aside, and a
// locked one may be perfectly sound.
bool a_remplacer(EtatBase etat) {
  return etat == EtatBase::Vide || etat == EtatBase::SansTable || etat == EtatBase::Endommagee;
}

}  // namespace

fs::path nom_mise_de_cote(const fs::path& chemin, std::string_view horodatage, int rang) {
  std::string suffixe = MARQUE_MISE_DE_COTE + std::string(horodatage);
  if (rang > 1) suffixe += "-" + std::to_string(rang);
  return avec_suffixe(chemin, suffixe.c_str());
}

EtatBase examiner_base(const fs::path& chemin) {
  std::error_code ec;
  const auto statut = fs::status(chemin, ec);
  // Tested before `ec`, which may also be set for a path that does not exist.
  if (statut.type() == fs::file_type::not_found) return EtatBase::Absente;
  if (ec || !fs::is_regular_file(statut)) return EtatBase::Inaccessible;
  const auto taille = fs::file_size(chemin, ec);
  if (ec) return EtatBase::Inaccessible;
  // SQLite accepts a file of 0 bytes as an empty database, so quick_check would not report it.
  if (taille == 0) return EtatBase::Vide;
  try {
    // Read-only: examining never changes the file, not even by rolling back a journal.
    auto db = ouvrir_base_existante(chemin, Acces::Lecture);
    SQLite::Statement controle(db, "PRAGMA quick_check");
    // quick_check gives a single row "ok" for a sound file, and otherwise rows that describe the
    // damage.
    if (!controle.executeStep() || controle.getColumn(0).getString() != "ok") return EtatBase::Endommagee;
    controle.reset();
    const auto tables = db.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'").getInt64();
    return tables == 0 ? EtatBase::SansTable : EtatBase::Saine;
  } catch (const SQLite::Exception& e) {
    // The low byte is the primary result code, which drops any extended detail: 267
    // (SQLITE_CORRUPT_VTAB) & 0xff = 11, SQLITE_CORRUPT.
    const int code = e.getErrorCode() & 0xff;
    // Only these two mean damage; a lock, a permission or a journal to roll back do not.
    return (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) ? EtatBase::Endommagee : EtatBase::Inaccessible;
  } catch (const std::exception&) {
    return EtatBase::Inaccessible;
  }
}

fs::path nom_remplacement_pret(const fs::path& chemin) { return avec_suffixe(chemin, SUFFIXE_REMPLACEMENT); }

ReparationConfig remplacer_en_mettant_de_cote(const fs::path& chemin, const fs::path& remplacement,
                                             std::string_view horodatage) {
  // The complete copy first, then the moves: a kill at any point leaves either the file under its
  // name or a complete copy ready to take it (terminer_remplacement_interrompu).
  const fs::path pret = nom_remplacement_pret(chemin);
  std::string raison;
  std::error_code ec;
  // copier_si_absent does not replace an existing file, so a leftover copy has to go first.
  fs::remove(pret, ec);  // an earlier attempt killed before the file went aside
  if (!copier_si_absent(remplacement, pret, &raison)) {
    return {std::nullopt, raison.empty() ? "copie impossible de " + vers_utf8(remplacement) : raison};
  }
  const auto cote = mettre_de_cote(chemin, horodatage.empty() ? horodatage_fichier() : std::string(horodatage), &raison);
  if (!cote) {
    // The original still has its name here, so the waiting copy serves no purpose.
    fs::remove(pret, ec);
    return {std::nullopt, raison};
  }
  if (!renommer_sans_ecraser(pret, chemin, &raison)) {
    std::string retour;
    // Once the old file is back, the copy is dropped. If it cannot go back, the copy stays, so
    // that terminer_remplacement_interrompu can still install it when nothing holds the name.
    // `retour` is separate so that both reasons are reported.
    if (!deplacer_avec_journaux(*cote, chemin, &retour)) raison += "\n" + retour;
    else fs::remove(pret, ec);
    return {std::nullopt, raison};
  }
  return {cote, std::nullopt};
}

bool terminer_remplacement_interrompu(const fs::path& chemin, std::string* erreur) {
  const fs::path pret = nom_remplacement_pret(chemin);
  // A lone journal at `chemin` also stops this, since SQLite could play it into the copy.
  // Requiring Saine rejects a copy that was cut short.
  if (un_fichier_existe(chemin) || examiner_base(pret) != EtatBase::Saine) return false;
  return renommer_sans_ecraser(pret, chemin, erreur);
}

std::optional<fs::path> base_de_fichier_de_reparation(const fs::path& fichier) {
  const std::string nom = vers_utf8(fichier.filename());
  const auto journal = [&] {
    return std::any_of(std::begin(SUFFIXES_SQLITE) + 1, std::end(SUFFIXES_SQLITE),
                       [&](const char* s) { return nom.ends_with(s); });
  };
  std::size_t fin = std::string::npos;
  // "a.db.remplacement" has 17 characters, the suffix 13, so the first 4 are kept: "a.db". A
  // journal of a file put aside, such as one ending in "-wal", leaves `fin` at npos and gives
  // none.
  if (nom.ends_with(SUFFIXE_REMPLACEMENT)) fin = nom.size() - std::string_view(SUFFIXE_REMPLACEMENT).size();
  else if (!journal()) fin = nom.find(MARQUE_MISE_DE_COTE);
  if (fin == std::string::npos || fin == 0 || destination_de_copie_temporaire(fichier)) return std::nullopt;
  return fichier.parent_path() / depuis_utf8(nom.substr(0, fin));
}

std::vector<fs::path> mises_de_cote(const fs::path& chemin) {
  std::vector<fs::path> trouves;
  std::error_code ec;
  // A directory that cannot be read ends the loop without throwing; what was found so far is
  // returned.
  for (auto it = fs::directory_iterator(chemin.parent_path(), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    // The waiting copy belongs to the same database but was never put aside, so it is excluded by
    // name. Paths are compared as written, not resolved.
    if (it->path() != nom_remplacement_pret(chemin) && base_de_fichier_de_reparation(it->path()) == chemin) {
      trouves.push_back(it->path());
    }
  }
  std::sort(trouves.begin(), trouves.end());
  return trouves;
}

ReparationConfig reparer_base_configuration(const fs::path& chemin, const fs::path& graine,
                                            std::string_view horodatage) {
  // An empty result, with neither a new name nor an error, means that nothing was replaced.
  if (!a_remplacer(examiner_base(chemin))) return {};
  if (examiner_base(graine) != EtatBase::Saine) {
    std::cerr << "⚠️ Base de configuration endommagée et aucune configuration d'origine saine : "
              << vers_utf8(chemin) << '\n';
    return {};
  }
  auto r = remplacer_en_mettant_de_cote(chemin, graine, horodatage);
  if (r.mise_de_cote) std::cerr << "⚠️ Base de configuration endommagée mise de côté : " << vers_utf8(*r.mise_de_cote) << '\n';
  return r;
}

}  // namespace korvalis
