#pragma once
// The categories of the draw's property test: every size from 2 to 48 with a few generator seeds,
// random clubs (a few big clubs, many small ones, fighters without a club, one club written two
// ways) and 0 to 4 seeds, and a checksum of a drawn category.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bracket/inscrit_tirage.h"

namespace korvalis::test {

inline constexpr int GRAINES_CAS_TIRAGE = 6;

// From case seed GRAINES_CAS_TIRAGE on, one club takes nearly half of the fighters: more meetings
// that no draw avoids, and more draws that must work for the minimum.
inline std::string club_de_cas(std::mt19937& alea, bool concentre) {
  const int u = std::uniform_int_distribution<int>(0, 99)(alea);
  if (u < 8) return "";
  if (u < (concentre ? 45 : 25)) return "Alpha";
  if (u < (concentre ? 50 : 30)) return " alpha";
  if (u < (concentre ? 65 : 44)) return "Bravo";
  if (u < (concentre ? 72 : 52)) return "Charlie";
  return "Club " + std::to_string(std::uniform_int_distribution<int>(1, concentre ? 6 : 15)(alea));
}

// Case (n, graine): n fighters, rowids 1 to n, and `tetes` of them seeded 1, 2, … in a random order.
inline std::vector<InscritTirage> cas_tirage(int n, int graine, int tetes) {
  std::mt19937 alea(static_cast<unsigned>(graine * 100 + n));
  std::vector<InscritTirage> v;
  for (int i = 0; i < n; ++i) {
    v.push_back({"Nom" + std::to_string(i), "Prenom", club_de_cas(alea, graine >= GRAINES_CAS_TIRAGE), static_cast<std::int64_t>(i + 1)});
  }
  std::vector<int> indices(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) indices[static_cast<std::size_t>(i)] = i;
  std::shuffle(indices.begin(), indices.end(), alea);
  for (int k = 0; k < std::min(tetes, n); ++k) v[static_cast<std::size_t>(indices[static_cast<std::size_t>(k)])].tete_de_serie = k + 1;
  return v;
}

// The generator seed that draws case (n, graine).
inline std::uint64_t graine_du_tirage(int n, int graine) { return 7000u + static_cast<std::uint64_t>(graine) * 100u + static_cast<std::uint64_t>(n); }

// FNV-1a over a drawn category given as (pool, red rowid, blue rowid) per fight, 0 for an empty corner.
class Empreinte {
 public:
  void ajouter(std::int64_t v) {
    for (int octet = 0; octet < 8; ++octet) {
      h_ ^= static_cast<std::uint64_t>(v >> (8 * octet)) & 0xffu;
      h_ *= 0x100000001b3ULL;
    }
  }
  std::uint64_t valeur() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace korvalis::test
