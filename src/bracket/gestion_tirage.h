#pragma once
// The balanced order of a category's fighters: each club's members spread evenly through the list,
// which decides the pool of each fighter when a category is split, and the first two fighters of
// different clubs whenever the category has two clubs.
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/cles_clubs.h"
#include "bracket/aleatoire.h"
#include "bracket/inscrit_tirage.h"

namespace korvalis {

inline constexpr int ZONES_EQUILIBRAGE = 4;
inline constexpr int TENTATIVES_EQUILIBRAGE = 200;

// A draw entry from the values read in the fighters table, each stripped of surrounding white space.
InscritTirage inscrit_tirage(std::string_view nom, std::string_view prenom, std::string_view club,
                             std::int64_t rowid);
// The same, the club key taken from `cles` (one normalisation per distinct club of the list).
InscritTirage inscrit_tirage(std::string_view nom, std::string_view prenom, std::string_view club,
                             std::int64_t rowid, ClesClubs& cles);

// The same fighters in balanced order. Clubs are compared by their exact text. Up to 200 attempts
// deal the clubs' shuffled members into 4 zones and interleave the shuffled zones, until the first
// two fighters belong to different clubs; after that a shuffled list with a fighter of another club
// moved to the front (console line "⚠️  FALLBACK utilisé après 200 tentatives"). Fewer than two
// fighters: a copy. Writes the `verifier_quadrants` line of the result.
std::vector<InscritTirage> preparer_liste_equilibree(std::vector<InscritTirage> inscrits,
                                                     GenerateurAleatoire& gen = generateur_programme());

// True when the first two fighters belong to different clubs (exact text), or when there are fewer
// than two. With two or more, writes one diagnostic line on the console.
bool verifier_quadrants(const std::vector<InscritTirage>& liste_ath);

}  // namespace korvalis
