/*
 * Passes the path through unchanged in both classes: no temporary copy is made, so the destructors
 * and terminer() have nothing to remove or move.
 */
#include "platform/chemin_etroit.h"

namespace korvalis {

namespace fs = std::filesystem;

CheminEtroit::CheminEtroit(const fs::path& source) : texte_(source.string()) {}

CheminEtroit::~CheminEtroit() = default;

SortieEtroite::SortieEtroite(const fs::path& cible) : texte_(cible.string()), cible_(cible) {}

SortieEtroite::~SortieEtroite() = default;

bool SortieEtroite::terminer(std::error_code& ec) {
  ec.clear();
  return true;
}

}  // namespace korvalis
