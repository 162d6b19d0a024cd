/*
 * Turns a snapshot into a database file that can be opened: its own file when it has no point,
 * otherwise one rebuilt from the journal into `dossier`.
 */
#include "support/instantane_lu.h"

#include "store/journal_instantanes.h"

namespace korvalis::test {

namespace fs = std::filesystem;

fs::path fichier_instantane(const fs::path& db, const Instantane& instantane, const fs::path& dossier) {
  if (!instantane.point) return instantane.chemin;
  const fs::path cible = dossier / ("point-" + std::to_string(*instantane.point) + ".db");
  fs::create_directories(dossier);
  // Asking again for the same point replaces the earlier copy.
  fs::remove(cible);
  reconstruire_point(db, *instantane.point, instantane.instant_ms, cible);
  return cible;
}

}  // namespace korvalis::test
