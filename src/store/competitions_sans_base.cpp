/*
 * Walks the folders directly under a root, gathers the databases their repair files point to, and
 * sorts those found absent into repaired, failed or to be offered. A folder that cannot be listed
 * adds no error of its own.
 */
#include "store/competitions_sans_base.h"

#include <set>
#include <system_error>

#include "base/utils_paths.h"
#include "store/reparation_config.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// The databases that files of repair in this folder belong to.
std::set<fs::path> bases_concernees(const fs::path& dossier) {
  // A set, so that a database with several repair files is examined once.
  std::set<fs::path> bases;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dossier, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (const auto base = base_de_fichier_de_reparation(it->path())) bases.insert(*base);
  }
  return bases;
}

}  // namespace

RepriseCompetitions reprendre_competitions_sans_base(const fs::path& racine) {
  RepriseCompetitions r;
  std::error_code ec;
  for (auto it = fs::directory_iterator(racine, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code e;
    if (!it->is_directory(e)) continue;
    for (const auto& base : bases_concernees(it->path())) {
      // The waiting copy is tried first. A failure with a reason is reported and nothing is
      // offered; only a failure without one leads on to the files put aside.
      if (examiner_base(base) != EtatBase::Absente) continue;
      std::string raison;
      if (terminer_remplacement_interrompu(base, &raison)) {
        r.reparees.push_back(base);
      } else if (!raison.empty()) {
        r.erreurs.push_back(vers_utf8(base) + " : " + raison);
      } else if (auto cote = mises_de_cote(base); !cote.empty()) {
        r.a_proposer.push_back({base, std::move(cote), dernier_instantane_sain(base)});
      }
    }
  }
  return r;
}

}  // namespace korvalis
