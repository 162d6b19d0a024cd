#pragma once
// The victory methods the board offers when a winner is entered: those linked to the competition's
// discipline, or every active method when the competition has no discipline.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvalis {

inline constexpr const char* TEXTE_NE_PAS_RENSEIGNER = "(Ne pas renseigner)";

// With a discipline (other than 0) on the competition: the methods linked to it, link and method
// both active, by the link's order, then the method's order, then the label. Without one: every
// active method by order, then label. Empty labels are left out; empty on any error, and a
// discipline without linked methods gives an empty list, never the global one.
std::vector<std::string> lire_methodes_victoire(const std::filesystem::path& config_db,
                                                const std::filesystem::path& competition_db);

// The dialog's list: "(Ne pas renseigner)" first, then the methods.
std::vector<std::string> choix_methodes_victoire(const std::filesystem::path& config_db,
                                                 const std::filesystem::path& competition_db);

// What the chosen entry records: none for "(Ne pas renseigner)" (no method), else the label
// trimmed (none when nothing is left).
std::optional<std::string> methode_choisie(const std::string& entree);

}  // namespace korvalis
