#pragma once
// The draw quality report read back from a competition's fights: per category, the first-round fights
// between club-mates, how many there are and how many could not have been avoided. The dispatch's
// message, its window and the collection's first page all show this one reading, in these words.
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
  bool en_pools = false;   // drawn into several pools
  int evitables() const { return rencontres > minimum ? rencontres - minimum : 0; }
};

// Every drawn category (one of its pools' fights names a registered fighter), in the order the board
// lists them. A first-round fight is one whose two corners are both draw slots of its bracket's
// template, the template being the one of as many fighters as the bracket has fights plus one; the
// final between pool winners is never one. Two fighters meet as club-mates when their club keys are
// equal and not empty. The minimum is taken over the category's validated fighters as the draw reads
// them. One reading of the fighters and one of the fights, inside the caller's transaction when there
// is one, else inside a read transaction of its own; throws on a database error.
std::vector<QualiteTirageCategorie> lire_qualite_tirage(SQLite::Database& db);
std::vector<QualiteTirageCategorie> lire_qualite_tirage(const std::filesystem::path& db_path);

// The whole event's figures.
struct BilanQualiteTirage {
  int rencontres = 0;
  int evitables = 0;
};
BilanQualiteTirage bilan_qualite_tirage(const std::vector<QualiteTirageCategorie>& categories);

// The event's line: "Aucun combat de premier tour entre membres d'un même club." when there is none,
// else "Combats de premier tour entre membres d'un même club : 12 (tous inévitables)." or
// "… : 12, dont 2 évitables.".
std::string texte_bilan_qualite_tirage(const BilanQualiteTirage& bilan);
// The event's verdict as the report's total row says it: "—", "inévitable", "tous inévitables",
// "dont 1 évitable", "dont 2 évitables".
std::string verdict_bilan_qualite_tirage(const BilanQualiteTirage& bilan);

// A category's verdict: "—" without any such fight, "évitable" when the draw has more than the
// minimum, else "inévitable".
std::string verdict_qualite_tirage(const QualiteTirageCategorie& categorie);

// Where a fight stands in its category: "Pool 2 - Q1" in a split category, "Q1" in a category drawn
// as one bracket.
std::string place_rencontre(const RencontreClubPremierTour& rencontre, bool en_pools);

}  // namespace korvalis
