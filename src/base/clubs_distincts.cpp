/*
 * Groups the spellings of a club under its key and counts each, so that one can stand for the
 * group.
 */
#include "base/clubs_distincts.h"

#include "base/texte.h"

namespace korvalis {

void ClubsDistincts::ajouter(std::string_view club, int fois) {
  std::string texte = trim(club);
  const std::string& cle = cles_.cle(texte);
  // Leaves before groupes_[cle] would create an entry, which nombre() would count.
  if (cle.empty()) return;
  std::vector<Orthographe>& orthographes = groupes_[cle];
  for (Orthographe& o : orthographes)
    if (o.texte == texte) {
      o.fois += fois;
      return;
    }
  orthographes.push_back({std::move(texte), fois});
}

std::string ClubsDistincts::affichage(std::string_view club) const {
  const auto it = groupes_.find(cles_.cle(club));
  if (it == groupes_.end()) return {};
  const Orthographe* choisie = nullptr;
  for (const Orthographe& o : it->second)
    if (!choisie || o.fois > choisie->fois) choisie = &o;  // strictly more: the first met keeps a tie
  // Not null here: ajouter puts a spelling in each group it creates.
  return choisie->texte;
}

}  // namespace korvalis
