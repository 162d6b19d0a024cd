#pragma once
// A category's podium and the medal table of a competition, from the fights alone: levels, corners
// and winners, as the board writes them. Pure functions, so that the live pages and the statistics
// count medals the same way.
//
// The rule, the only one any discipline has today: 1st is the final's winner, 2nd its loser, and
// two 3rds, each beaten by a finalist in the fight that sent that finalist to the final (no third
// place fight). In one bracket those fights are the semi-finals; a category of 2 fighters has no 3rd
// and one of 3 a single 3rd (one finalist reaches the final without fighting). A category split into
// pools is decided by its final between pool winners: a finalist who came through an interpool
// semi-final gives its loser; one who came straight from a pool (both finalists with 2 pools, the
// third pool's winner with 3) gives the loser of that pool's final, who played the part of the
// semi-final. Pools therefore always give two 3rds.
#include <optional>
#include <string>
#include <vector>

#include "bracket/cible_bracket.h"

namespace korvalis {

// One fight as the podium reads it.
struct CombatPodium {
  CibleBracket cible;
  std::string niveau;  // "H3", "Q1", "D2", "F"…
  std::optional<long long> rouge, bleu, vainqueur;
};

struct Podium {
  std::optional<long long> premier, deuxieme;
  std::vector<long long> troisiemes;  // in the order of the final's corners, red's side first
  // Decided once the final has a winner; nothing is shown before.
  bool decide() const { return premier.has_value(); }
  bool operator==(const Podium&) const = default;
};

// The podium of one category's fights (of every bracket of the category). Empty while the final is
// undecided, or when the category has no final (pools without their final bracket). A 3rd whose
// fight is not decided is left out rather than guessed.
Podium calculer_podium(const std::vector<CombatPodium>& combats);

struct LigneMedailles {
  std::string club;  // as shown: the club's spelling met most often among its medallists
  int or_ = 0, argent = 0, bronze = 0;
  bool operator==(const LigneMedailles&) const = default;
};

struct MedailleClub {
  std::string club;  // the medallist's club as stored
  int rang = 0;      // 1, 2 or 3
};

// The medal table: one line per club (clubs told apart by their club key, so that spellings with
// other blanks or case are one club), by gold, then silver, then bronze, most first, then by the
// club's key. A medallist without a club counts for no club.
std::vector<LigneMedailles> tableau_medailles(const std::vector<MedailleClub>& medailles);

}  // namespace korvalis
