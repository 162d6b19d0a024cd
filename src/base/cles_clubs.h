#pragma once
// Club keys (cle_club) of a whole list, each computed once per distinct text: a list of thousands
// of fighters holds a few hundred clubs, and the Unicode normalisation behind a key costs far more
// than a lookup. The key is exactly cle_club's.
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvalis {

class ClesClubs {
 public:
  // cle_club(club); the reference stays valid as long as this object.
  const std::string& cle(std::string_view club);

 private:
  struct Hachage {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::string, Hachage, std::equal_to<>> cles_;
};

}  // namespace korvalis
