/*
 * Builds the argument list of a print command and finds programs on the search path. The two
 * functions are independent: the caller looks up lp and lpr, then passes what it found as two
 * flags. Nothing is started here.
 */
#include "platform/impression.h"

#include <system_error>

#include "base/utils_paths.h"
#include "platform/environnement.h"

namespace korvalis {

namespace fs = std::filesystem;

std::optional<CommandeImpression> commande_impression(bool lp_trouve, bool lpr_trouve,
                                                      const std::optional<std::string>& imprimante, int copies,
                                                      const fs::path& chemin) {
  // An empty printer name counts as none, leaving the choice to the command.
  const bool nommee = imprimante && !imprimante->empty();
  CommandeImpression c;
  if (lp_trouve) {
    c.programme = "lp";
    // Option and value are separate arguments, so a name with spaces stays whole. Printer "Bureau"
    // and 3 copies give: lp -d Bureau -n 3, then the path.
    if (nommee) c.arguments.insert(c.arguments.end(), {"-d", *imprimante});
    if (copies > 1) c.arguments.insert(c.arguments.end(), {"-n", std::to_string(copies)});
  } else if (lpr_trouve) {
    c.programme = "lpr";
    if (nommee) c.arguments.insert(c.arguments.end(), {"-P", *imprimante});
  } else {
    return std::nullopt;
  }
  c.arguments.push_back(vers_utf8(chemin));
  return c;
}

std::optional<fs::path> chercher_programme(std::string_view nom) {
  const auto chemins = variable_environnement("PATH");
  if (!chemins) return std::nullopt;
  std::string_view reste = *chemins;
  while (true) {
    const std::size_t fin = reste.find(SEPARATEUR_CHEMINS);
    // Without a further separator fin is npos, and substr takes all that remains. With ':' as
    // separator, "/usr/bin::/bin" gives "/usr/bin", an empty entry that is skipped, and "/bin".
    const std::string_view dossier = reste.substr(0, fin);
    if (!dossier.empty()) {
      const fs::path candidat = depuis_utf8(dossier) / depuis_utf8(nom);
      std::error_code ec;
      // status follows symbolic links, so a link to an executable file is accepted.
      const fs::file_status etat = fs::status(candidat, ec);
      constexpr fs::perms EXECUTION = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
      if (!ec && fs::is_regular_file(etat) && (etat.permissions() & EXECUTION) != fs::perms::none) return candidat;
    }
    if (fin == std::string_view::npos) return std::nullopt;
    reste.remove_prefix(fin + 1);
  }
}

}  // namespace korvalis
