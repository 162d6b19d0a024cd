// OpenDocument spreadsheets for the .ods reader. The first byte chooses how the rest is used:
//  - even: the bytes are the file itself (mostly broken archives);
//  - odd: the bytes are the members of a package, separated by "\n--PIECE--\n", in the order of
//    NOMS_PARTIES below, zipped here, so that the XML handling (repeated rows and cells, paragraphs,
//    spaces, the kinds of values, the sheet chosen by name) is what gets explored.
// The reader must either return rows of well-formed UTF-8 within the bounds of an import or throw
// ErreurTableur.
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/texte.h"
#include "formats/lecture_tableur.h"

using namespace korvalis;

namespace {

constexpr const char* NOMS_PARTIES[] = {"content.xml", "mimetype", "META-INF/manifest.xml"};

std::string zipper(const std::vector<std::string_view>& parties) {
  zip_error_t erreur;
  zip_error_init(&erreur);
  zip_source_t* tampon = zip_source_buffer_create(nullptr, 0, 0, &erreur);
  if (!tampon) return {};
  zip_source_keep(tampon);
  zip_t* archive = zip_open_from_source(tampon, ZIP_TRUNCATE, &erreur);
  if (!archive) {
    zip_source_free(tampon);
    return {};
  }
  for (std::size_t i = 0; i < parties.size(); ++i) {
    // libzip does not take ownership of an empty buffer, so empty parts pass none.
    void* copie = parties[i].empty() ? nullptr : std::malloc(parties[i].size());
    if (copie) std::memcpy(copie, parties[i].data(), parties[i].size());
    zip_source_t* s = zip_source_buffer(archive, copie, parties[i].size(), copie ? 1 : 0);
    if (!s) std::free(copie);
    const zip_int64_t index = s ? zip_file_add(archive, NOMS_PARTIES[i], s, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      if (s) zip_source_free(s);
      continue;
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  std::string octets;
  if (zip_close(archive) == 0 && zip_source_open(tampon) == 0) {
    zip_source_seek(tampon, 0, SEEK_END);
    const zip_int64_t taille = zip_source_tell(tampon);
    zip_source_seek(tampon, 0, SEEK_SET);
    if (taille > 0) {
      octets.resize(static_cast<std::size_t>(taille));
      zip_source_read(tampon, octets.data(), static_cast<zip_uint64_t>(taille));
    }
    zip_source_close(tampon);
  } else {
    zip_discard(archive);
  }
  zip_source_free(tampon);
  zip_error_fini(&erreur);
  return octets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view reste(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string octets;
  if (data[0] % 2 == 0) {
    octets.assign(reste);
  } else {
    std::vector<std::string_view> parties;
    constexpr std::string_view SEPARATEUR = "\n--PIECE--\n";
    while (parties.size() + 1 < std::size(NOMS_PARTIES)) {
      const auto p = reste.find(SEPARATEUR);
      if (p == std::string_view::npos) break;
      parties.push_back(reste.substr(0, p));
      reste.remove_prefix(p + SEPARATEUR.size());
    }
    parties.push_back(reste);
    octets = zipper(parties);
  }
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
