// Workbooks for the .xlsx reader. The first byte chooses how the rest is used:
//  - even: the bytes are the file itself (mostly broken archives);
//  - odd: the bytes are the XML parts of a workbook, separated by "\n--PART--\n", in the order
//    of NOMS_PARTIES below, zipped here, so that the XML handling (relationships, shared and
//    inline strings, styles, cell references, numbers and dates) is what gets explored.
// The reader must either return rows of well-formed UTF-8 or throw ErreurTableur.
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

constexpr const char* NOMS_PARTIES[] = {
    "_rels/.rels",      "xl/workbook.xml",      "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
    "xl/styles.xml",    "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string octets = fuzz::octets_du_paquet(data, size, NOMS_PARTIES, "\n--PART--\n");
  try {
    const Feuille f = lire_feuille_xlsx(octets, "Inscription");
    std::size_t cellules = 0;
    for (const auto& ligne : f) {
      cellules += ligne.size();
      for (const auto& c : ligne) {
        if (!est_utf8_valide(c)) std::abort();
      }
    }
    if (cellules > CELLULES_MAX_FEUILLE + f.size()) std::abort();
  } catch (const ErreurTableur&) {
  }
  return 0;
}
