#pragma once
// A fighter as the draw sees it: family name, first name and club, each already stripped of
// surrounding white space by the caller (an absent database value becomes empty text), and the
// fighter's rowid, carried along untouched so that the drawn order can be written back.
#include <cstdint>
#include <string>

namespace korvalis {

struct InscritTirage {
  std::string nom;
  std::string prenom;
  std::string club;
  std::int64_t rowid = 0;
  bool operator==(const InscritTirage&) const = default;
};

}  // namespace korvalis
