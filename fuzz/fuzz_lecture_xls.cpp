// Output of the .xls reader program, as the program parses it: any bytes either give rows of
// well-formed UTF-8 that the reader's writer turns back into an output reading to the same rows, or
// throw ErreurTableur. (FreeXL itself runs in the child process and is not ours to fuzz.)
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/texte.h"
#include "formats/lecteur_xls.h"

using namespace korvalis;

namespace {

void verifier(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view sortie(reinterpret_cast<const char*>(data), size);
  try {
    const Feuille f = decoder_sortie_xls(sortie);
    std::size_t cellules = 0;
    for (const auto& ligne : f) {
      cellules += ligne.size();
      for (const auto& c : ligne) verifier(est_utf8_valide(c));
    }
    verifier(cellules <= CELLULES_MAX_FEUILLE);
    verifier(decoder_sortie_xls(encoder_sortie_xls(f)) == f);
  } catch (const ErreurTableur& e) {
    verifier(est_utf8_valide(e.what()));
  }
  return 0;
}
