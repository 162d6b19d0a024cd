#include "platform/programme_enfant.h"

namespace korvalis {

namespace fs = std::filesystem;

std::vector<std::string> arguments_utf8(int argc, char** argv) {
  std::vector<std::string> r;
  for (int i = 0; i < argc; ++i) r.emplace_back(argv[i]);
  return r;
}

void sortie_standard_binaire() {}

CheminEtroit::CheminEtroit(const fs::path& source) : texte_(source.string()) {}

CheminEtroit::~CheminEtroit() = default;

SortieEtroite::SortieEtroite(const fs::path& cible) : texte_(cible.string()), cible_(cible) {}

SortieEtroite::~SortieEtroite() = default;

bool SortieEtroite::terminer(std::error_code& ec) {
  ec.clear();
  return true;
}

}  // namespace korvalis
