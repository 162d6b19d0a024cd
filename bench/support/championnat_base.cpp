// Writes the championship of the large benchmarks to a folder for the Python models
// (bench/modeles/): bench_championnat_base <folder> <fighters> [share of fights decided, 0 to 1].
// The folder then holds Championnat.db, dispatched over 10 cages, and its config_globale.db.
#include <cstdlib>
#include <iostream>
#include <string>

#include "championnat.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: " << argv[0] << " <dossier> <combattants> [part des combats décidés, 0 à 1]\n";
    return 2;
  }
  const int n = std::atoi(argv[2]);
  const double part = argc > 3 ? std::atof(argv[3]) : 1.0;
  korvalis::bench::Championnat c(n, argv[1], true);
  const auto r = c.dispatcher();
  if (!r.succes) {
    std::cerr << r.erreur << '\n';
    return 1;
  }
  const long long decides = c.remplir_resultats(part);
  std::cout << c.base().string() << ": " << n << " combattants, " << c.categories().size() << " catégories, "
            << r.combats_ecrits << " combats, " << decides << " décidés\n";
  return 0;
}
