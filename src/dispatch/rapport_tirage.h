#pragma once
// The draw quality report read back from a competition's fights: per category, the first-round fights
// between club-mates, how many there are and how many could not have been avoided.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bracket/cible_bracket.h"

namespace korvalis {

struct RencontreClubPremierTour {
  CibleBracket cible;
  std::string niveau;      // "H1", "Q2"…
  long long numero = 0;    // the fight's number in its cage, 0 when none
  std::string club;
  std::string rouge;       // "DUPONT Jean"
  std::string bleu;
};

struct QualiteTirageCategorie {
  std::string categorie;
  int rencontres = 0;      // first-round fights between club-mates in the stored draw
  int minimum = 0;         // the fewest any draw of the category could have
  std::vector<RencontreClubPremierTour> liste;
  int evitables() const { return rencontres > minimum ? rencontres - minimum : 0; }
};

// Every drawn category, in the order the board lists them.
std::vector<QualiteTirageCategorie> lire_qualite_tirage(SQLite::Database& db);
std::vector<QualiteTirageCategorie> lire_qualite_tirage(const std::filesystem::path& db_path);

}  // namespace korvalis
