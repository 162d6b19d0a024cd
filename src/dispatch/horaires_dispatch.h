#pragma once
// When each category of the dispatch window should start fighting: the estimated start of its
// first fight still to be fought, from the fights of its cage in the order they are numbered, each
// lasting what its category's rules give. Before the lists are validated the fights are those the
// validation would write, none fought yet, from a start time the caller gives; once validated they
// are read from the competition, results included.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/etat_dispatch.h"
#include "store/estimation_horaires.h"

namespace korvalis {

struct CombatDeCategorie {
  std::string categorie;
  CombatAPlanifier combat;
  std::optional<long long> vainqueur;
};

// Cage number → its fights in the order they are fought.
using PlanCages = std::map<int, std::vector<CombatDeCategorie>>;

// Category label → seconds per fight from its rules (the dispatch's default rules where the
// configuration has no usable row).
std::map<std::string, long long> secondes_par_combat_des(const std::filesystem::path& config_db,
                                                         const std::vector<ItemCategorie>& items);

// The fights the validation would write for these lists (cage i + 1 holds `cages[i]`), numbered as
// it numbers them; none is fought.
PlanCages plan_prevu(const std::vector<std::vector<ItemCategorie>>& cages,
                     const std::map<std::string, long long>& secondes);

// The numbered fights of the competition by cage, those with a winner fought; none (and the reason)
// when the file cannot be read.
std::optional<PlanCages> plan_enregistre(const std::filesystem::path& db_path,
                                         const std::map<std::string, long long>& secondes,
                                         std::string* erreur = nullptr);

// Fight id → winner, for every fight decided: what SuiviResultats follows.
std::map<long long, long long> vainqueurs_du_plan(const PlanCages& plan);

// Category label → estimated start of its first fight still to be fought; a category whose fights
// are all fought is left out. `heures_resultats` and `maintenant` as estimer_debuts takes them.
std::map<std::string, long long> debuts_categories(const PlanCages& plan,
                                                   const std::map<long long, long long>& heures_resultats,
                                                   long long maintenant);

}  // namespace korvalis
