#include "store/signature_base.h"

#include <array>
#include <fstream>

namespace korvalis {

namespace fs = std::filesystem;

namespace {

constexpr std::streamoff POSITION_COMPTEUR = 24;

}  // namespace

std::optional<SignatureBase> signature_base(const fs::path& db_path) {
  std::error_code ec;
  SignatureBase s;
  s.taille = fs::file_size(db_path, ec);
  if (ec) return std::nullopt;
  s.date = fs::last_write_time(db_path, ec);
  if (ec) return std::nullopt;
  std::ifstream f(db_path, std::ios::binary);
  std::array<unsigned char, 4> octets{};
  if (!f.seekg(POSITION_COMPTEUR) || !f.read(reinterpret_cast<char*>(octets.data()), octets.size())) return std::nullopt;
  s.compteur = (std::uint32_t{octets[0]} << 24) | (std::uint32_t{octets[1]} << 16) | (std::uint32_t{octets[2]} << 8) | octets[3];
  fs::path wal = db_path;
  wal += "-wal";
  if (const auto taille = fs::file_size(wal, ec); !ec) {
    s.taille_wal = taille;
    s.date_wal = fs::last_write_time(wal, ec);
  }
  return s;
}

}  // namespace korvalis
