#pragma once
// How well a draw kept club-mates apart where it matters most: the first-round fights (both corners
// filled by the draw itself, not by a winner) between fighters of one club, and the smallest number
// of them that any draw of those fighters into their category's brackets could give, seeds placed
// as the seed rules place them. A draw with more than the smallest number had an avoidable meeting.
#include <vector>

#include "bracket/inscrit_tirage.h"

namespace korvalis {

// First-round fights between club-mates (same club key, non-empty) in one drawn bracket: position i
// of `ordre` sits in the i-th draw slot of the template for the order's size.
int rencontres_premier_tour(const std::vector<InscritTirage>& ordre);

// The smallest number of such fights over every draw of the category's validated fighters `inscrits`
// (all of them: a category of 17 to 48 is split into its pools, whose sizes are fixed by the pool rule
// but whose members are free), seeds kept where the seed rules put them.
int minimum_rencontres_premier_tour(const std::vector<InscritTirage>& inscrits);

}  // namespace korvalis
