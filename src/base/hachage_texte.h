#pragma once
// Hash tables keyed by text that a std::string_view finds: a reader looks a key up with the bytes it
// holds, without making a string for each lookup.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvalis {

struct HachageTexte {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename Valeur>
using TableParTexte = std::unordered_map<std::string, Valeur, HachageTexte, std::equal_to<>>;

}  // namespace korvalis
