#pragma once
// Paths for the libraries that open files by narrow (char*) paths: FreeXL and libharu read through
// fopen, libxlsxwriter writes through it. On Windows a narrow path goes through the ANSI code page,
// which cannot name every file; elsewhere it is UTF-8 and names them all.
#include <filesystem>
#include <string>
#include <system_error>

namespace korvalis {

// A file reachable through a narrow path. On Windows such a path goes through the ANSI code page,
// which cannot name every file ("Import des athlètes CSV-Excel" fails on many systems): a path that
// is not plain ASCII is replaced by a copy of the file at an ASCII temporary path, removed when this
// object ends. Elsewhere the path is used as it is. Throws std::runtime_error when no copy can be made.
class CheminEtroit {
 public:
  explicit CheminEtroit(const std::filesystem::path& source);
  ~CheminEtroit();
  CheminEtroit(const CheminEtroit&) = delete;
  CheminEtroit& operator=(const CheminEtroit&) = delete;

  const std::string& texte() const { return texte_; }

 private:
  std::string texte_;
  std::filesystem::path copie_;  // empty when the source is opened directly
};

// A file that a library taking narrow paths writes (the workbook writer opens it with fopen). On
// Windows a target that is not plain ASCII is written at an ASCII temporary path first and moved
// to the target by terminer(); a file left unfinished is removed when this object ends. Elsewhere
// the target is written directly. Throws std::runtime_error when no such path can be had.
class SortieEtroite {
 public:
  explicit SortieEtroite(const std::filesystem::path& cible);
  ~SortieEtroite();
  SortieEtroite(const SortieEtroite&) = delete;
  SortieEtroite& operator=(const SortieEtroite&) = delete;

  const std::string& texte() const { return texte_; }
  // Puts the written file at the target; false, with the reason in `ec`, when it cannot.
  bool terminer(std::error_code& ec);

 private:
  std::string texte_;
  std::filesystem::path cible_;
  std::filesystem::path provisoire_;  // empty when the target is written directly
};

}  // namespace korvalis
