#pragma once
// What the fuzz targets of the zipped readers share: the first byte of an input chooses how the rest
// is used. Even, the bytes are the file itself (mostly broken archives); odd, they are the members
// of a package, cut at `separateur` and named in the order of `noms`, zipped here (stored, not
// compressed), so that the XML handling is what gets explored.
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvalis::fuzz {

inline std::string zipper(const std::vector<std::string_view>& parties, std::span<const char* const> noms) {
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
    const zip_int64_t index = s ? zip_file_add(archive, noms[i], s, ZIP_FL_OVERWRITE) : -1;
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

inline std::string octets_du_paquet(const uint8_t* data, size_t size, std::span<const char* const> noms,
                                    std::string_view separateur) {
  std::string_view reste(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) return std::string(reste);
  std::vector<std::string_view> parties;
  while (parties.size() + 1 < noms.size()) {
    const auto p = reste.find(separateur);
    if (p == std::string_view::npos) break;
    parties.push_back(reste.substr(0, p));
    reste.remove_prefix(p + separateur.size());
  }
  parties.push_back(reste);
  return zipper(parties, noms);
}

}  // namespace korvalis::fuzz
