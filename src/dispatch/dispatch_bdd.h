#pragma once
// The dispatch window's readings and its one write besides the validation: the categories to
// spread with their durations, an earlier dispatch to show again, whether results were entered,
// and the cancellation of the dispatch.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/etat_dispatch.h"
#include "store/gestion_bdd.h"

namespace korvalis {

// The categories of at least 2 validated fighters, in the mapping's order, each with its duration
// (whole minutes, the dispatch's default rules where the configuration has no row). All rules are
// read over one connection; a category whose rules cannot be read keeps its place with the default
// rules and the console line "Erreur calcul : " and the reason.
std::vector<ItemCategorie> preparer_donnees(const CombattantsParCategorie& valides,
                                            const std::filesystem::path& config_db);

// The (category, cage) pairs of the fights with a cage above 0, with where the numbering put each;
// none (and the reason) when the file cannot be read.
std::optional<std::vector<PlacementExistant>> lire_dispatch_existant(const std::filesystem::path& db_path,
                                                                     std::string* erreur = nullptr);

// The number of rows of the fights table; none (and the reason) on error.
std::optional<long long> compter_combats(const std::filesystem::path& db_path, std::string* erreur = nullptr);

// True when at least one fight has a winner (a validation would erase it); false on error.
bool resultats_saisis(const std::filesystem::path& db_path);

// Deletes every fight in one transaction. The number of rows deleted, or none (and the reason,
// everything rolled back) on error.
std::optional<long long> supprimer_combats(const std::filesystem::path& db_path, std::string* erreur = nullptr);

}  // namespace korvalis
