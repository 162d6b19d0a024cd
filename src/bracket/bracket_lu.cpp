/*
 * Looks up levels and slots in the maps of a bracket already read; a missing key gives an empty
 * result and inserts nothing.
 */
#include "bracket/bracket_lu.h"

namespace korvalis {

std::optional<long long> LectureBracket::numero_niveau(const std::string& niveau) const {
  const auto it = numeros.find(niveau);
  return it == numeros.end() ? std::nullopt : std::optional<long long>(it->second);
}

// Asks the progression alone, since the draw carries no ids; a slot found there may still have
// none.
std::optional<long long> LectureBracket::fighter_id_slot(const std::string& slot) const {
  const auto it = progression.find(slot);
  return it == progression.end() ? std::nullopt : it->second.id;
}

std::optional<CombattantAffiche> LectureBracket::combattant_slot(const std::string& slot) const {
  if (const auto it = progression.find(slot); it != progression.end()) return it->second;
  if (const auto it = tirage.find(slot); it != tirage.end()) return it->second;
  return std::nullopt;
}

}  // namespace korvalis
