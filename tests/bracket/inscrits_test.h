#pragma once
// Draw entries made by the bracket tests.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bracket/inscrit_tirage.h"

namespace korvalis::test {

// One fighter per club given, rowids 1, 2, 3, …
inline std::vector<InscritTirage> inscrits_de_clubs(const std::vector<std::string>& clubs) {
  std::vector<InscritTirage> v;
  for (std::size_t i = 0; i < clubs.size(); ++i) {
    v.push_back({"Nom" + std::to_string(i), "Prenom", clubs[i], static_cast<std::int64_t>(i + 1)});
  }
  return v;
}

// Who is there, whatever the order.
inline std::multiset<std::int64_t> rowids(const std::vector<InscritTirage>& v) {
  std::multiset<std::int64_t> s;
  for (const auto& i : v) s.insert(i.rowid);
  return s;
}

}  // namespace korvalis::test
