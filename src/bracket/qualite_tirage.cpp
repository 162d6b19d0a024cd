#include "bracket/qualite_tirage.h"

namespace korvalis {

// Placeholders until the computations land: they keep the callers building.
int rencontres_premier_tour(const std::vector<InscritTirage>&) { return 0; }

int minimum_rencontres_premier_tour(const std::vector<InscritTirage>&) { return 0; }

}  // namespace korvalis
