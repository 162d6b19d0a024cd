#pragma once
// Club keys (cle_club) of a whole list, each computed once per distinct text: a list of thousands
// of fighters holds a few hundred clubs, and the Unicode normalisation behind a key costs far more
// than a lookup. The key is exactly cle_club's.
#include <string>
#include <string_view>

#include "base/hachage_texte.h"

namespace korvalis {

class ClesClubs {
 public:
  // cle_club(club); the reference stays valid as long as this object.
  const std::string& cle(std::string_view club);

 private:
  TableParTexte<std::string> cles_;
};

}  // namespace korvalis
