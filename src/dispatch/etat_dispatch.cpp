/*
 * Keeps every category in exactly one place, either the waiting list or one cage's list, while
 * toutes_les_cats_ stays unchanged as the reference. update_cages rebuilds everything from that
 * reference; the automatic dispatch and the return of an earlier one both begin there, so neither
 * depends on what was moved before. The lists then feed the labels, the totals and the signature.
 */
#include "dispatch/etat_dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace korvalis {

namespace {

// Moves the items at `positions` (any order, duplicates and strays ignored) from `source` to the
// end of `cible`, keeping their order in `source`.
void deplacer(std::vector<ItemCategorie>& source, std::vector<ItemCategorie>& cible,
              std::vector<std::size_t> positions) {
  // Sorted and without duplicates, the positions can be followed by one cursor: {2, 0, 2} becomes
  // {0, 2}, which takes A and C out of [A, B, C] and leaves B. A position past the end is never
  // reached.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  std::vector<ItemCategorie> restants;
  std::size_t k = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (k < positions.size() && positions[k] == i) {
      cible.push_back(std::move(source[i]));
      ++k;
    } else {
      restants.push_back(std::move(source[i]));
    }
  }
  source = std::move(restants);
}

int borner_cages(int nb) { return std::clamp(nb, NB_CAGES_MIN, NB_CAGES_MAX); }

}  // namespace

// Under the default rounding mode, 2.5 minutes give "00h02" and 3.5 give "00h04".
std::string format_duree_hm(double minutes) {
  // Halves go to the even neighbour, as every duration of the dispatch is rounded.
  const long long m = std::llround(std::nearbyint(minutes));
  char texte[32];
  std::snprintf(texte, sizeof texte, "%02lldh%02lld", m / 60, m % 60);
  return texte;
}

EtatDispatch::EtatDispatch(std::vector<ItemCategorie> toutes_les_cats, int nb_cages)
    : toutes_les_cats_(std::move(toutes_les_cats)) {
  update_cages(nb_cages);
}

void EtatDispatch::update_cages(int nb) {
  cages_data_.assign(static_cast<std::size_t>(borner_cages(nb)), {});
  pool_attente_ = toutes_les_cats_;
}

void EtatDispatch::assigner(int cage, const std::vector<std::size_t>& positions_attente) {
  // An unknown cage is ignored here and in retirer, whereas cage() throws through at().
  if (cage < 1 || cage > nb_cages()) return;
  deplacer(pool_attente_, cages_data_[static_cast<std::size_t>(cage - 1)], positions_attente);
}

void EtatDispatch::retirer(int cage, const std::vector<std::size_t>& positions_cage) {
  if (cage < 1 || cage > nb_cages()) return;
  deplacer(cages_data_[static_cast<std::size_t>(cage - 1)], pool_attente_, positions_cage);
}

void EtatDispatch::reset_dispatch() { update_cages(nb_cages()); }

void EtatDispatch::dispatch_automatique() {
  reset_dispatch();
  std::vector<ItemCategorie> a_placer = toutes_les_cats_;
  // Longest first into the least loaded cage: 60, 50, 30 and 20 over two cages go to 1, 2, 2 and
  // 1, for 80 minutes each.
  std::stable_sort(a_placer.begin(), a_placer.end(),
                   [](const ItemCategorie& a, const ItemCategorie& b) { return a.duree > b.duree; });
  std::vector<long long> totaux(cages_data_.size(), 0);
  for (auto& item : a_placer) {
    // min_element keeps the first of equal totals: the lowest cage number.
    const auto c = static_cast<std::size_t>(std::min_element(totaux.begin(), totaux.end()) - totaux.begin());
    totaux[c] += item.duree;
    cages_data_[c].push_back(std::move(item));
  }
  // The reset filled the waiting list again and the items placed are copies, so without this each
  // would appear twice.
  pool_attente_.clear();
}

void EtatDispatch::appliquer_dispatch_existant(const std::vector<PlacementExistant>& placements) {
  if (placements.empty()) return;
  int plus_haute = 0;
  for (const auto& p : placements) plus_haute = std::max(plus_haute, p.cage);
  // update_cages caps the number at 10, so a placement on a higher cage fails the range test below
  // and its category stays waiting.
  update_cages(std::max(NB_CAGES_DEFAUT, plus_haute));
  std::map<std::string, const PlacementExistant*> par_categorie;
  for (const auto& p : placements) {
    if (p.cage >= 1 && p.cage <= nb_cages()) par_categorie.emplace(p.categorie, &p);
  }
  // The finals phase holds one fight of every category, in the cage's list order, so its numbers
  // give the order back exactly; the smallest number overall serves where a category has no final.
  using Cle = std::tuple<int, long long, std::size_t>;
  std::vector<std::vector<std::pair<Cle, ItemCategorie>>> par_cage(cages_data_.size());
  std::vector<ItemCategorie> attente;
  for (std::size_t i = 0; i < pool_attente_.size(); ++i) {
    const auto it = par_categorie.find(pool_attente_[i].nom);
    if (it == par_categorie.end()) {
      attente.push_back(pool_attente_[i]);
      continue;
    }
    const PlacementExistant& p = *it->second;
    // The rank comes first, then the number, then the reference position, which settles ties:
    // finals 12 and 9 and a category without a final whose first fight is 3 come out as 9, 12, 3.
    const Cle cle = p.premier_final    ? Cle{0, *p.premier_final, i}
                    : p.premier_combat ? Cle{1, *p.premier_combat, i}
                                       : Cle{2, 0, i};
    par_cage[static_cast<std::size_t>(p.cage - 1)].push_back({cle, pool_attente_[i]});
  }
  for (std::size_t c = 0; c < par_cage.size(); ++c) {
    std::sort(par_cage[c].begin(), par_cage[c].end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [cle, item] : par_cage[c]) cages_data_[c].push_back(std::move(item));
  }
  pool_attente_ = std::move(attente);
}

long long EtatDispatch::total_cage(int cage) const {
  long long total = 0;
  // The parameter hides the method of the same name, hence this->.
  for (const auto& item : this->cage(cage)) total += item.duree;
  return total;
}

bool EtatDispatch::_dispatch_est_complet() const {
  // An empty cage is allowed, but with no category at all the dispatch is not complete.
  if (!pool_attente_.empty()) return false;
  return std::any_of(cages_data_.begin(), cages_data_.end(), [](const auto& c) { return !c.empty(); });
}

SignatureDispatch EtatDispatch::_compute_dispatch_signature() const {
  SignatureDispatch s{nb_cages(), {}};
  // Labels and their order count, durations do not: a new duration alone leaves the signature
  // equal.
  const auto libelles = categories_par_cage();
  for (std::size_t c = 0; c < libelles.size(); ++c) s.cages.emplace_back(static_cast<int>(c) + 1, libelles[c]);
  return s;
}

std::vector<std::vector<std::string>> EtatDispatch::categories_par_cage() const {
  std::vector<std::vector<std::string>> resultat;
  for (const auto& c : cages_data_) {
    std::vector<std::string> noms;
    for (const auto& item : c) noms.push_back(item.nom);
    resultat.push_back(std::move(noms));
  }
  return resultat;
}

}  // namespace korvalis
