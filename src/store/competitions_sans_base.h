#pragma once
// A competition whose database was being replaced when the program was killed may be left with no
// file under its name: only the damaged file put aside, and maybe the complete copy that was to take
// its place. Such a competition would vanish from the file chooser; these functions find it again.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/instantanes.h"

namespace korvalis {

struct CompetitionSansBase {
  std::filesystem::path db_path;                     // the missing database
  std::vector<std::filesystem::path> mises_de_cote;  // the damaged files put aside
  std::optional<Instantane> sain;                    // its newest sound snapshot
};

struct RepriseCompetitions {
  std::vector<std::filesystem::path> reparees;  // the waiting copy took the database's name
  std::vector<std::string> erreurs;             // a copy that could not take it, with the path
  std::vector<CompetitionSansBase> a_proposer;  // only files put aside: a restoration to offer
};

// Looks in each competition folder of `racine` for a missing database: a complete waiting copy
// takes its name at once; one with only files put aside is returned to be offered.
RepriseCompetitions reprendre_competitions_sans_base(const std::filesystem::path& racine);

}  // namespace korvalis
