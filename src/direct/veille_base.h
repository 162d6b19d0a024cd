#pragma once
// Tells cheaply whether a database file has changed since the last look: SQLite's data_version on
// a read-only connection kept open for that alone (it moves with every commit of another
// connection), together with the file's size and time, which also catch a file replaced whole.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace korvalis {

class VeilleBase {
 public:
  explicit VeilleBase(std::filesystem::path chemin);
  ~VeilleBase();
  // True at the first call, and whenever the file changed since the call before (a file that
  // becomes unreadable, or readable again, is a change too).
  bool a_change();

 private:
  struct Empreinte {
    std::optional<long long> version;
    long long taille = -1;
    long long date = 0;
    bool operator==(const Empreinte&) const = default;
  };
  Empreinte lire();

  std::filesystem::path chemin_;
  std::unique_ptr<SQLite::Database> db_;
  std::optional<Empreinte> derniere_;
};

}  // namespace korvalis
