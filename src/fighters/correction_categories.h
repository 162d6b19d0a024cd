#pragma once
// Category correction without its dialog: the groups of unknown categories, their order, the
// replacement list, the suggestion by string similarity and the write of one correction.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fighters/registre.h"

namespace korvalis {

// One unknown label (normalised, case kept) and the fighters carrying it, in table order.
struct GroupeCategorie {
  std::string libelle;
  std::vector<long long> rowids;
  bool operator==(const GroupeCategorie&) const = default;
};

// The groups in dialog order: more fighters first, equal counts by label without regard to case.
// Fighters with an empty category are in no group; without an official set there is none.
std::vector<GroupeCategorie> _get_categories_invalides_groupes(const std::vector<LigneCombattant>& combattants,
                                                               const CategoriesOfficielles& officielles);

// "Senior -75   (4 combattant(s))"
std::string texte_groupe(const GroupeCategorie& groupe);

// The discipline's labels normalised, empty ones and duplicates dropped, in ascending character
// order; empty when the reader answered with a message.
std::vector<std::string> liste_remplacement(const CategoriesDiscipline& categories);

// Ratcliff–Obershelp similarity over code points: 2 × M / (|a| + |b|), M the characters of the
// matching blocks (longest common run, leftmost in `a` then in `b` on ties, then the same on both
// sides). No character is ignored. Two empty texts score 1.
double ratio_similarite(std::u32string_view a, std::u32string_view b);
double ratio_similarite(std::string_view a, std::string_view b);  // UTF-8

struct Suggestion {
  std::string libelle;
  double score = 0.0;
};

inline constexpr double SEUIL_SUGGESTION = 0.72;

// The best-scoring replacement (earlier one on ties) when it scores at least 0.72.
std::optional<Suggestion> _meilleure_suggestion(std::string_view libelle, const std::vector<std::string>& remplacements);

// The label normalised; nothing with an empty list or label; otherwise every listed fighter gets it
// in one transaction. Throws on a database error, and when two fighters of the new category would
// then hold the same seed (the text names them); nothing is written either way.
void _appliquer_correction_categorie(const std::filesystem::path& db_path, const std::vector<long long>& rowids,
                                     std::string_view nouveau_libelle);

// Texts of the dialog.
inline constexpr const char* INFO_CORRECTION_INITIALE = "Sélectionne une catégorie invalide à gauche.";
inline constexpr const char* INFO_CORRECTION_APPLIQUEE = "Correction appliquée. Sélectionne la prochaine catégorie.";
std::string info_selection(const GroupeCategorie& groupe, const std::optional<Suggestion>& suggestion);
std::string question_correction(const GroupeCategorie& groupe, const std::string& nouveau_libelle);

}  // namespace korvalis
