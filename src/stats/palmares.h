#pragma once
// Who won: each category's podium with names and clubs, and the medal table by club, read from a
// competition database after (or during) the event. Only reads. The podium rule and the grouping of
// clubs are those of bracket/podium.h, so that the statistics and the live pages never disagree.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bracket/podium.h"

namespace korvalis {

struct MedailleLue {
  long long id = 0;
  std::string nom;   // the display name, as the other tabs show it
  std::string club;  // the club's shown spelling; "Non renseigné" when blank or unknown
  bool operator==(const MedailleLue&) const = default;
};

struct PodiumCategorie {
  std::string categorie;
  bool decide = false;  // the final has a winner; nothing below is filled before
  std::optional<MedailleLue> premier, deuxieme;
  std::vector<MedailleLue> troisiemes;  // none, one (3 fighters) or two
  bool operator==(const PodiumCategorie&) const = default;
};

struct LigneMedaillesRang {
  int rang = 0;  // equal gold, silver and bronze share a rank (1, 2, 2, 4…)
  LigneMedailles ligne;
  int total() const { return ligne.or_ + ligne.argent + ligne.bronze; }
  bool operator==(const LigneMedaillesRang&) const = default;
};

struct Palmares {
  std::vector<PodiumCategorie> podiums;  // every category that has fights, by name without regard to case
  std::vector<LigneMedaillesRang> medailles;
  std::size_t nombre_decides() const;
};

// The ranks of a medal table already in its order.
std::vector<LigneMedaillesRang> classer_medailles(std::vector<LigneMedailles> lignes);

// Reads the fights and the medallists over one read-only connection, in one transaction, the
// columns looked up among the names the statistics accept. A file without fights gives an empty
// record; one that cannot be opened or read throws.
Palmares lire_palmares(const std::filesystem::path& db_path);

}  // namespace korvalis
