/*
 * Takes size and time from the file system, then reads four header bytes directly; a failure in
 * any of these gives no signature.
 */
#include "store/signature_base.h"

#include <array>
#include <fstream>

#include "store/changements_sqlite.h"

namespace korvalis {

namespace fs = std::filesystem;

std::optional<SignatureBase> signature_base(const fs::path& db_path) {
  std::error_code ec;
  SignatureBase s;
  s.taille = fs::file_size(db_path, ec);
  if (ec) return std::nullopt;
  s.date = fs::last_write_time(db_path, ec);
  if (ec) return std::nullopt;
  std::ifstream f(db_path, std::ios::binary);
  std::array<unsigned char, 4> octets{};
  if (!f.seekg(POSITION_COMPTEUR_MODIFICATIONS) || !f.read(reinterpret_cast<char*>(octets.data()), octets.size())) return std::nullopt;
  s.compteur = lire_compteur_modifications(octets.data());
  fs::path wal = db_path;
  wal += "-wal";
  // A missing -wal file is no failure: both WAL fields keep their defaults, so two signatures
  // taken without one agree on them.
  if (const auto taille = fs::file_size(wal, ec); !ec) {
    s.taille_wal = taille;
    s.date_wal = fs::last_write_time(wal, ec);
  }
  return s;
}

}  // namespace korvalis
