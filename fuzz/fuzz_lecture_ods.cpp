// OpenDocument spreadsheets for the .ods reader. The first byte chooses how the rest is used:
//  - even: the bytes are the file itself (mostly broken archives);
//  - odd: the bytes are the members of a package, separated by "\n--PIECE--\n", in the order of
//    NOMS_PARTIES below, zipped here, so that the XML handling (repeated rows and cells, paragraphs,
//    spaces, the kinds of values, the sheet chosen by name) is what gets explored.
// The reader must either return rows of well-formed UTF-8 within the bounds of an import or throw
// ErreurTableur.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/texte.h"
#include "formats/lecture_tableur.h"
#include "paquet_zip.h"

using namespace korvalis;

namespace {

constexpr const char* NOMS_PARTIES[] = {"content.xml", "mimetype", "META-INF/manifest.xml"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string octets = fuzz::octets_du_paquet(data, size, NOMS_PARTIES, "\n--PIECE--\n");
  try {
    const Feuille f = lire_feuille_ods(octets, "Inscription");
    if (f.size() > LIGNES_MAX_IMPORT) std::abort();
    std::size_t cellules = 0;
    for (const auto& ligne : f) {
      cellules += ligne.size();
      for (const auto& c : ligne) {
        if (!est_utf8_valide(c)) std::abort();
      }
    }
    if (cellules > CELLULES_MAX_FEUILLE) std::abort();
  } catch (const ErreurTableur&) {
  }
  return 0;
}
