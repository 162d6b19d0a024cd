#include "bracket/aleatoire.h"

#include <array>

namespace korvalis {

GenerateurAleatoire nouveau_generateur() {
  // A single 64-bit seed would reach only a sliver of the Mersenne Twister's states; feed it eight
  // words of the system's entropy instead.
  std::random_device source;
  std::array<std::seed_seq::result_type, 8> graines{};
  for (auto& g : graines) g = source();
  std::seed_seq suite(graines.begin(), graines.end());
  return GenerateurAleatoire(suite);
}

GenerateurAleatoire& generateur_programme() {
  static GenerateurAleatoire generateur = nouveau_generateur();
  return generateur;
}

}  // namespace korvalis
