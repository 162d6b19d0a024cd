#pragma once
// The clubs of a list as the organiser means them: names typed with other blanks or case are one
// club (their cle_club), and each club is shown under one of its stored spellings, the one stored
// most often (the first met on a tie), so that a count, a table and an export agree with the draw.
#include <cstddef>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "base/cles_clubs.h"

namespace korvalis {

class ClubsDistincts {
 public:
  // A stored club name, stored `fois` times; surrounding blanks are not part of its spelling, a
  // blank name is no club.
  void ajouter(std::string_view club, int fois = 1);

  // The spelling under which the club of this name is shown; empty for a blank name or one never
  // added.
  std::string affichage(std::string_view club) const;

  // The distinct clubs added.
  std::size_t nombre() const { return groupes_.size(); }

 private:
  struct Orthographe {
    std::string texte;
    int fois = 0;
  };
  std::unordered_map<std::string, std::vector<Orthographe>> groupes_;  // by key, spellings in the order met
  // A list names each club many times: its key is computed once. Filled by affichage too, so
  // that one object is not to be read from two threads at once.
  mutable ClesClubs cles_;
};

}  // namespace korvalis
