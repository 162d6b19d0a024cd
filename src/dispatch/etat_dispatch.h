#pragma once
// What the dispatch window holds, without the window: the categories to spread, the cages and
// their lists, the waiting list, the automatic balancing and the signature that tells whether the
// organiser has changed anything since the last save.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvalis {

inline constexpr int NB_CAGES_MIN = 1;
inline constexpr int NB_CAGES_MAX = 10;
inline constexpr int NB_CAGES_DEFAUT = 3;

// A category as the dispatch shows it: its label, its estimated duration in whole minutes and its
// number of validated fighters when the window opened.
struct ItemCategorie {
  std::string nom;
  long long duree = 0;
  int nb = 0;
  bool operator==(const ItemCategorie&) const = default;
};

// Minutes rounded to a whole number, then hours and minutes of at least two digits joined by "h":
// 0 → "00h00", 75 → "01h15", 6000 → "100h00".
std::string format_duree_hm(double minutes);

// (number of cages, each cage's number with the labels of its list in order).
struct SignatureDispatch {
  int nb_cages = 0;
  std::vector<std::pair<int, std::vector<std::string>>> cages;
  bool operator==(const SignatureDispatch&) const = default;
};

// One category of an earlier dispatch: its cage and where its numbering put it, so that the lists
// come back in the order they were validated in. `premier_final` is its smallest fight number in
// the finals phase, `premier_combat` its smallest number overall (0 never counts as a number).
struct PlacementExistant {
  std::string categorie;
  int cage = 0;
  std::optional<long long> premier_final;
  std::optional<long long> premier_combat;
};

class EtatDispatch {
 public:
  // Every item starts waiting, in the given order, which stays the reference for resets.
  explicit EtatDispatch(std::vector<ItemCategorie> toutes_les_cats = {}, int nb_cages = NB_CAGES_DEFAUT);

  int nb_cages() const { return static_cast<int>(cages_data_.size()); }
  // Cage i (from 1) is cages()[i - 1].
  const std::vector<std::vector<ItemCategorie>>& cages() const { return cages_data_; }
  const std::vector<ItemCategorie>& cage(int numero) const { return cages_data_.at(static_cast<std::size_t>(numero - 1)); }
  const std::vector<ItemCategorie>& pool_attente() const { return pool_attente_; }
  const std::vector<ItemCategorie>& toutes_les_cats() const { return toutes_les_cats_; }

  // New number of cages (held between 1 and 10): every cage empty, every item waiting again.
  void update_cages(int nb);
  // Moves the waiting items at these positions, in list order, to the end of the cage's list.
  void assigner(int cage, const std::vector<std::size_t>& positions_attente);
  // Moves the cage's items at these positions, in list order, to the end of the waiting list.
  void retirer(int cage, const std::vector<std::size_t>& positions_cage);
  // Every cage empty, every item waiting in reference order; the number of cages stays.
  void reset_dispatch();
  // Longest first (equal durations in reference order), each into the cage with the smallest
  // total, the lowest number among equals; nothing left waiting.
  void dispatch_automatique();
  // Puts back an earlier dispatch: as many cages as its highest (at least 3, at most 10), each
  // cage's items in the order it was numbered; items it does not place stay waiting in order.
  void appliquer_dispatch_existant(const std::vector<PlacementExistant>& placements);

  long long total_cage(int cage) const;
  bool _dispatch_est_complet() const;
  SignatureDispatch _compute_dispatch_signature() const;
  // The labels of each cage in list order, cage 1 first: what the validation writes.
  std::vector<std::vector<std::string>> categories_par_cage() const;

 private:
  std::vector<ItemCategorie> toutes_les_cats_;
  std::vector<std::vector<ItemCategorie>> cages_data_;
  std::vector<ItemCategorie> pool_attente_;
};

}  // namespace korvalis
