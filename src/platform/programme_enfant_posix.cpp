/*
 * Copies the arguments as main received them and leaves standard output untouched.
 */
#include "platform/programme_enfant.h"

namespace korvalis {

std::vector<std::string> arguments_utf8(int argc, char** argv) {
  std::vector<std::string> r;
  for (int i = 0; i < argc; ++i) r.emplace_back(argv[i]);
  return r;
}

void sortie_standard_binaire() {}

}  // namespace korvalis
