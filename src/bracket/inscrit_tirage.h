#pragma once
// A fighter as the draw sees it: family name, first name and club, each already stripped of
// surrounding white space by the caller (an absent database value becomes empty text), and the
// fighter's rowid, carried along untouched so that the drawn order can be written back.
#include <cstdint>
#include <string>

#include "base/texte.h"

namespace korvalis {

struct InscritTirage {
  std::string nom;
  std::string prenom;
  std::string club;
  std::int64_t rowid = 0;
  // The club the placement compares (club_placement of `club`: its club key), computed from `club`
  // when not given; the readers of a whole list take it from a ClesClubs instead, so that each
  // distinct club is normalised once.
  std::string cle_du_club = cle_club(club);
  // Seed number within the category, 1 to 4; 0 for an unseeded fighter (drawn as everyone was
  // before seeds existed).
  int tete_de_serie = 0;
  bool operator==(const InscritTirage&) const = default;
};

}  // namespace korvalis
