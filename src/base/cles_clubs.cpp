/*
 * Looks a text up first, and calls cle_club only when the table lacks it.
 */
#include "base/cles_clubs.h"

#include "base/texte.h"

namespace korvalis {

const std::string& ClesClubs::cle(std::string_view club) {
  if (const auto it = cles_.find(club); it != cles_.end()) return it->second;
  return cles_.emplace(std::string(club), cle_club(club)).first->second;
}

}  // namespace korvalis
