#pragma once
// One bracket as it was read from the fights table, as plain data: what the board draws, the live
// pages show and the drawing plan is made from. The store fills it; nothing here reads a file.
#include <map>
#include <optional>
#include <string>

namespace korvalis {

// (nom, prenom, club) of a fighter shown in a box, with their rowid when it is known.
struct CombattantAffiche {
  std::string nom;
  std::string prenom;
  std::string club;
  std::optional<long long> id;
  int tete_de_serie = 0;  // 1 to 4, 0 for none: the box shows "(TdS n)" after the name
  bool operator==(const CombattantAffiche&) const = default;
};

// The shown bracket: the draw by slot (from the `slot` column, without ids), the progression (from
// each fight's level and corners, with ids, "VAINQUEUR" for the final's winner) and the fight
// number of each level.
struct LectureBracket {
  std::map<std::string, CombattantAffiche> tirage;
  std::map<std::string, CombattantAffiche> progression;
  std::map<std::string, long long> numeros;  // level → number of its first fight
  std::optional<long long> numero_niveau(const std::string& niveau) const;
  std::optional<long long> fighter_id_slot(const std::string& slot) const;
  // The fighter a box shows: the progression's, else the draw's, else none.
  std::optional<CombattantAffiche> combattant_slot(const std::string& slot) const;
};

}  // namespace korvalis
