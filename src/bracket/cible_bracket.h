#pragma once
// Which bracket of a category a fight belongs to, as the fights table stores it in its `bracket` and
// `pool` columns.
#include <string>

namespace korvalis {

inline constexpr const char* BRACKET_POOL = "POOL";
inline constexpr const char* BRACKET_INTERPOOL = "INTERPOOL";

// One bracket of a category: a pool (or the whole category drawn as one bracket), or the final
// bracket between pool winners.
struct CibleBracket {
  std::string bracket = BRACKET_POOL;
  int pool = 1;
  static CibleBracket de_pool(int numero) { return {BRACKET_POOL, numero}; }
  static CibleBracket interpool() { return {BRACKET_INTERPOOL, 0}; }
  bool operator==(const CibleBracket&) const = default;
};

}  // namespace korvalis
