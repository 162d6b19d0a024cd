/*
 * Finds fighters whose category is not an official one, proposes a replacement and writes the
 * chosen correction. Labels are normalised with normalize_club on both sides, so that unknown
 * labels, replacements and stored values compare in one form. A group carries the rowids that
 * _appliquer_correction_categorie takes, and liste_remplacement yields the candidates that
 * _meilleure_suggestion scores with ratio_similarite. Only the correction opens the database; the
 * rest works on values passed in and keeps no state.
 */
#include "fighters/correction_categories.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "base/texte.h"
#include "store/sqlite_outils.h"
#include "store/tete_de_serie_bdd.h"

namespace korvalis {

// Groups are built in order of first appearance, then an index array is sorted and the groups are
// moved out in that order. Labels that differ only by case stay separate groups.
std::vector<GroupeCategorie> _get_categories_invalides_groupes(const std::vector<LigneCombattant>& combattants,
                                                               const CategoriesOfficielles& officielles) {
  std::vector<GroupeCategorie> groupes;
  if (!officielles) return groupes;
  std::map<std::string, std::size_t> position;  // label -> group, groups in order of first appearance
  for (const auto& c : combattants) {
    std::string libelle = normalize_club(c.categorie);
    if (libelle.empty() || categorie_connue(officielles, libelle)) continue;
    // When the label is new, groups.size() is the index its group is about to get; otherwise the
    // stored index stands. The map copies the key, so libelle can still be moved into the group
    // afterwards.
    auto [it, nouveau] = position.try_emplace(libelle, groupes.size());
    if (nouveau) groupes.push_back({std::move(libelle), {}});
    groupes[it->second].rowids.push_back(c.rowid);
  }
  std::vector<std::string> cles;
  cles.reserve(groupes.size());
  std::vector<std::size_t> ordre(groupes.size());
  for (std::size_t i = 0; i < groupes.size(); ++i) {
    ordre[i] = i;
    cles.push_back(replier_casse(groupes[i].libelle));
  }
  // Sorting indices keeps cles and groupes aligned, and each label is folded just once. Counts of
  // 2, 5 and 5 give the two groups of 5 first, ordered by folded label. Groups equal on both
  // criteria keep their order of appearance.
  std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
    const auto na = groupes[a].rowids.size();
    const auto nb = groupes[b].rowids.size();
    if (na != nb) return na > nb;
    return cles[a] < cles[b];
  });
  std::vector<GroupeCategorie> tries;
  tries.reserve(groupes.size());
  for (const std::size_t i : ordre) tries.push_back(std::move(groupes[i]));
  return tries;
}

std::string texte_groupe(const GroupeCategorie& groupe) {
  return groupe.libelle + "   (" + std::to_string(groupe.rowids.size()) + " combattant(s))";
}

std::vector<std::string> liste_remplacement(const CategoriesDiscipline& categories) {
  if (!categories.a_des_libelles()) return {};
  // Duplicates are dropped after normalisation, so two spellings that normalise alike leave one
  // entry. The set orders by bytes, which for UTF-8 is code point order: an accented capital comes
  // after Z.
  std::set<std::string> libelles;
  for (const auto& l : categories.libelles) {
    std::string n = normalize_club(l);
    if (!n.empty()) libelles.insert(std::move(n));
  }
  return {libelles.begin(), libelles.end()};
}

namespace {

// Comparing code points rather than bytes makes an accented letter count as one character in the
// similarity. lire_point_de_code moves i forward, which is why the loop has no increment.
std::u32string points_de_code(std::string_view s) {
  std::u32string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) r.push_back(lire_point_de_code(s, i));
  return r;
}

// The longest common run of a[alo, ahi) and b[blo, bhi): the one starting first in a, then first in
// b, among the longest. Returns (i, j, k).
std::tuple<std::size_t, std::size_t, std::size_t> plus_long_bloc(std::u32string_view a, std::u32string_view b,
                                                                 std::size_t alo, std::size_t ahi, std::size_t blo,
                                                                 std::size_t bhi, std::vector<std::size_t>& prec,
                                                                 std::vector<std::size_t>& cour) {
  // For each position in b, prec holds the length of the common run ending there and at the
  // previous character of a; cour is the same for the current one. Columns are shifted by one so
  // that column 0 stays 0 and the first character of b needs no special case.
  std::size_t besti = alo, bestj = blo, bestk = 0;
  const std::size_t largeur = bhi - blo;
  prec.assign(largeur + 1, 0);
  cour.assign(largeur + 1, 0);
  for (std::size_t i = alo; i < ahi; ++i) {
    for (std::size_t j = blo; j < bhi; ++j) {
      const std::size_t jj = j - blo + 1;
      if (a[i] == b[j]) {
        const std::size_t k = prec[jj - 1] + 1;
        cour[jj] = k;
        // Strictly longer only: scanning i then j upwards keeps the first run found, which is the
        // one that ends (so starts) first in a, then first in b.
        if (k > bestk) {
          // The run ends at i, so its start is i + 1 - k: a run of 3 ending at index 3 starts at
          // 1. Both results are positions in the whole texts, not offsets within the range.
          besti = i + 1 - k;
          bestj = j + 1 - k;
          bestk = k;
        }
      } else {
        cour[jj] = 0;
      }
    }
    // The old row can be reused uncleared, because every column from 1 up is written again in the
    // next pass.
    std::swap(prec, cour);
  }
  return {besti, bestj, bestk};
}

}  // namespace

// Example: "ABCD" and "BCDE" share "BCD", so M is 3 and the score is 2 × 3 / 8 = 0.75. The pieces
// left on either side have an empty half and add nothing.
double ratio_similarite(std::u32string_view a, std::u32string_view b) {
  const std::size_t total = a.size() + b.size();
  if (total == 0) return 1.0;
  std::size_t m = 0;
  // An explicit stack replaces recursion. The order in which ranges are taken does not matter,
  // since only the sum of block lengths is kept.
  std::vector<std::tuple<std::size_t, std::size_t, std::size_t, std::size_t>> pile{{0, a.size(), 0, b.size()}};
  std::vector<std::size_t> prec, cour;
  while (!pile.empty()) {
    const auto [alo, ahi, blo, bhi] = pile.back();
    pile.pop_back();
    if (alo >= ahi || blo >= bhi) continue;
    const auto [i, j, k] = plus_long_bloc(a, b, alo, ahi, blo, bhi, prec, cour);
    if (k == 0) continue;
    m += k;
    // Left pairs only with left and right with right, so matched blocks keep the same order in
    // both texts and never overlap.
    pile.emplace_back(alo, i, blo, j);
    pile.emplace_back(i + k, ahi, j + k, bhi);
  }
  return 2.0 * static_cast<double>(m) / static_cast<double>(total);
}

double ratio_similarite(std::string_view a, std::string_view b) {
  return ratio_similarite(points_de_code(a), points_de_code(b));
}

// Scores are computed on the keys from cle_categorie, but the suggestion returns the replacement
// as spelled in the list. A best score of 0.75 is returned; one of 0.70 falls below the threshold
// and gives none.
std::optional<Suggestion> _meilleure_suggestion(std::string_view libelle, const std::vector<std::string>& remplacements) {
  const std::u32string cle = points_de_code(cle_categorie(libelle));
  if (cle.empty() || remplacements.empty()) return std::nullopt;
  std::optional<Suggestion> meilleure;
  for (const auto& r : remplacements) {
    const std::u32string cle_r = points_de_code(cle_categorie(r));
    if (cle_r.empty()) continue;
    const double score = ratio_similarite(cle, cle_r);
    // Strictly greater, so the earlier replacement wins a tie.
    if (!meilleure || score > meilleure->score) meilleure = Suggestion{r, score};
  }
  if (meilleure && meilleure->score >= SEUIL_SUGGESTION) return meilleure;
  return std::nullopt;
}

void _appliquer_correction_categorie(const std::filesystem::path& db_path, const std::vector<long long>& rowids,
                                     std::string_view nouveau_libelle) {
  const std::string libelle = normalize_club(nouveau_libelle);
  if (rowids.empty() || libelle.empty()) return;
  auto db = ouvrir_base_existante(db_path);
  TransactionEcriture t(db);
  SQLite::Statement maj(db, "UPDATE combattants SET categorie = ? WHERE rowid = ?");
  for (const long long id : rowids) {
    maj.bind(1, libelle);
    maj.bind(2, static_cast<int64_t>(id));
    maj.exec();
    // A statement that has run must be reset before it can be bound again for the next fighter.
    maj.reset();
  }
  // Two seeded fighters brought into one category with the same number: the correction is refused
  // whole (rolled back) rather than a seed dropped without the organiser choosing which.
  if (const auto doublon = tete_de_serie_en_double(db, libelle)) {
    throw std::runtime_error(*doublon + "\nLa correction n'est pas appliquée : changez d'abord l'une des têtes de série.");
  }
  // The seed check runs after the updates and before this commit, so it sees the corrected
  // fighters in their new category while everything can still be undone.
  t.commit();
}

// The text always has a suggestion line, with "(aucune)" standing in when no replacement scored
// high enough.
std::string info_selection(const GroupeCategorie& groupe, const std::optional<Suggestion>& suggestion) {
  return "Sélection :\n- " + groupe.libelle + "\n- " + std::to_string(groupe.rowids.size()) +
         " combattant(s)\n\nSuggestion : " + (suggestion ? suggestion->libelle : std::string("(aucune)"));
}

std::string question_correction(const GroupeCategorie& groupe, const std::string& nouveau_libelle) {
  return "Remplacer la catégorie :\n\n" + groupe.libelle + "\n\npar :\n\n" + nouveau_libelle + "\n\npour " +
         std::to_string(groupe.rowids.size()) + " combattant(s) ?";
}

}  // namespace korvalis
