#pragma once
// Whether a database file changed since a moment, told without opening it: a window that keeps
// what it read (the bracket board) compares two of these before reading again.
//
// The file change counter of the SQLite header (4 bytes at offset 24) moves at every committed
// write in the rollback-journal mode our files use, whoever wrote and however soon after the
// previous write; a connection's `PRAGMA data_version` would say the same only while that
// connection stays open, and every operation here closes its own. The file's size and time guard
// a file replaced whole (a snapshot restored) whose counter could happen to match, and those of a
// "-wal" file beside it a file someone put in WAL mode, where the counter stops moving.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace korvalis {

struct SignatureBase {
  std::uint32_t compteur = 0;
  std::uintmax_t taille = 0;
  std::filesystem::file_time_type date{};
  std::uintmax_t taille_wal = 0;
  std::filesystem::file_time_type date_wal{};
  bool operator==(const SignatureBase&) const = default;
};

// None when the file cannot be read (missing, shorter than a header): the caller then reads as
// if it had changed.
std::optional<SignatureBase> signature_base(const std::filesystem::path& db_path);

}  // namespace korvalis
