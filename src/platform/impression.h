#pragma once
// Sending a finished document to a printer. Elsewhere than on Windows this is the `lp` command, or
// `lpr` when there is no `lp`, started from an argument list (never through a shell) and waited for.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalis {

enum class IssueImpression {
  Lancee,               // the job was handed over
  CommandeIntrouvable,  // neither lp nor lpr on the search path
  Echec,                // the command could not run or ended with a non-zero status
};

struct CommandeImpression {
  std::string programme;  // "lp" or "lpr"
  std::vector<std::string> arguments;
  bool operator==(const CommandeImpression&) const = default;
};

// The command for a file: lp with "-d" and the printer when one is named, "-n" and the copies when
// more than one; else lpr with "-P" and the printer (lpr is not told the copies); the path last.
// None when neither command was found. A number of copies below 1 counts as 1.
std::optional<CommandeImpression> commande_impression(bool lp_trouve, bool lpr_trouve,
                                                      const std::optional<std::string>& imprimante, int copies,
                                                      const std::filesystem::path& chemin);

// The first executable file of that name in the folders of PATH.
std::optional<std::filesystem::path> chercher_programme(std::string_view nom);

}  // namespace korvalis
