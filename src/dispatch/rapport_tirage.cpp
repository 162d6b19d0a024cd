#include "dispatch/rapport_tirage.h"

#include "store/sqlite_outils.h"

namespace korvalis {

// Placeholder until the reading lands: no category reported.
std::vector<QualiteTirageCategorie> lire_qualite_tirage(SQLite::Database&) { return {}; }

std::vector<QualiteTirageCategorie> lire_qualite_tirage(const std::filesystem::path& db_path) {
  auto db = ouvrir_base_existante(db_path, Acces::Lecture);
  return lire_qualite_tirage(db);
}

}  // namespace korvalis
