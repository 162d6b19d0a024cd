#pragma once
// Bracket templates for 2 to 16 fighters, drawing coordinates, pools of large categories, the
// meeting level of two slots and the club-separating placement of a bracket's fighters. Pure data
// and arithmetic: no database access (the callers write what these functions compute).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bracket/aleatoire.h"
#include "bracket/cible_bracket.h"
#include "bracket/inscrit_tirage.h"
#include "bracket/slots.h"

namespace korvalis {

// ---------------------------------------------------------------------------------------------
// Templates

inline constexpr int TAILLE_MIN_TABLEAU = 2;
inline constexpr int TAILLE_MAX_TABLEAU = 16;

// One fight of a template: its level and the slot codes of its red and blue corners.
struct CombatLogique {
  std::string niveau;
  std::string slot_rouge;
  std::string slot_bleu;
  bool operator==(const CombatLogique&) const = default;
};

// The draw slots of the template of n fighters, in draw order: the i-th fighter of a drawn order
// goes into the i-th slot. Empty for any n outside 2 to 16.
std::vector<std::string> obtenir_mapping_logique(int n);

// The n − 1 fights of the template of n in stored order (the order rows are written in). Empty
// outside 2 to 16.
std::vector<CombatLogique> obtenir_combats_logiques(int n);

// ---------------------------------------------------------------------------------------------
// Drawing coordinates, in abstract bracket units that the board and the PDF scale to their surface.

// The maps take std::string_view keys in find() as well.
struct Coordonnees {
  std::map<std::string, int, std::less<>> col_x;                // "H", "Q", "D", "F", "V" → x
  std::map<std::string, int, std::less<>> y_slots;              // each slot code and "VAINQUEUR" → y
  std::map<std::string, std::string, std::less<>> descendance;  // "H" → "Q", … "F" → "V"
};

// The same tables for every n: a template simply leaves out the slots it does not use.
const Coordonnees& setup_coords();

// ---------------------------------------------------------------------------------------------
// Pools

inline constexpr int MAX_COMBATTANTS_POOLS = 48;

// Bracket sizes of a category of n fighters, as the dispatch and the board use them: [n] up to 16;
// two pools from 17 to 32; three pools from 33 to 48; nothing over 48 (the category is not
// generated). Nothing for a negative n.
std::vector<int> _tailles_pools(int n);

// The bracket PDF's rule: the same sizes up to 48, and one bracket of n above.
std::vector<int> tailles_pools_pdf(int n);

// The pre-competition statistics' rule: n / 16 rounded up (0 for no fighter), so 49 to 64 fighters
// count as 4 pools. A pool size below 1 counts as 1.
int nombre_pools_statistiques(int n, int taille_max = TAILLE_MAX_TABLEAU);

// Shares fighters given in order into pools of the given sizes: one at a time into the current pool
// then on to the next, skipping full pools (wrapping round); fighters left once every pool is full
// are not placed. With the sizes of `_tailles_pools` this is a plain round robin. Taken by value:
// a list the caller no longer needs is moved into the pools, not copied.
template <class T>
std::vector<std::vector<T>> _distribuer_en_pools(std::vector<T> combattants, const std::vector<int>& tailles) {
  std::vector<std::vector<T>> pools(tailles.size());
  if (tailles.empty()) return pools;
  const std::size_t nb = tailles.size();
  std::size_t courant = 0;
  for (T& c : combattants) {
    std::size_t deplacements = 0;
    while (static_cast<long long>(pools[courant].size()) >= tailles[courant]) {
      courant = (courant + 1) % nb;
      if (++deplacements >= nb) return pools;
    }
    pools[courant].push_back(std::move(c));
    courant = (courant + 1) % nb;
  }
  return pools;
}

// The template of the final bracket between the winners of 2 pools (F) or 3 pools (D1 then F);
// empty for any other count.
std::vector<CombatLogique> obtenir_combats_interpool(int nb_pools);

// The slot of the final bracket that the winner of pool `pool` (from 1) takes: the pool-th draw slot
// of the final bracket's template (2 pools: FR1, FB1; 3 pools: DR1, DB1, FB1). None otherwise.
std::optional<std::string> slot_entree_interpool(int nb_pools, int pool);

// The interpool slot that the winner of pool `pool` takes when the category's validated count
// gives `nb_tailles` pool sizes: 2 pools, pool 1 "FR1" and any other "FB1"; 3 pools, pool 1
// "DR1", pool 2 "DB1", any other "FB1". None for any other number of sizes.
std::optional<std::string> slot_entree_pool(int nb_tailles, int pool);

// The pool suffix of a category split into pools: " (Pool 2/3)" for a pool, " (Finale Pool 1 et 2)"
// for the final between pool winners.
std::string suffixe_pool(const CibleBracket& cible, int nb_pools);

// One bracket to write for a category: which bracket and pool, its size and its fights.
struct BracketPrevu {
  CibleBracket cible;
  int taille = 0;  // number of fighters drawn into it; for the final bracket, the number of pools
  std::vector<CombatLogique> combats;
};

// The brackets of a category of n fighters in the order they are stored: one "POOL" bracket with
// pool 1 up to 16 fighters; each pool p as "POOL" p then the "INTERPOOL" bracket with pool 0 from 17
// to 48; nothing outside 2 to 48.
std::vector<BracketPrevu> brackets_de_categorie(int n);

// ---------------------------------------------------------------------------------------------
// Draw placement

inline constexpr int ESSAIS_PLACEMENT_DEFAUT = 3000;
inline constexpr int ESSAIS_PLACEMENT_MIN = 200;

// The level letter at which the fighters of two draw slots would meet if both kept winning ('H',
// 'Q', 'D', 'F', or 'V' when they never would). An empty slot or "VAINQUEUR" reads as V.
char rencontre_level(std::string_view slot_a, std::string_view slot_b);

// The club the placement compares: its club key (cle_club). Empty means no club: such a fighter
// never costs anything. Each draw entry carries it already (InscritTirage::cle_du_club), computed
// once when the entry is made.
std::string club_placement(std::string_view club);

// Placement score of an order for the template of its length: over every pair of positions whose
// fighters share a non-empty club, the penalty of the level at which their slots meet. 0 for a
// length outside 2 to 16. Lower is better; 0 means no two club-mates at all.
long long score(const std::vector<InscritTirage>& ordre);

// A random search for an order of low score: start from a uniform shuffle, then max(200, essais)
// times try swapping two uniformly picked positions of the best order, keeping the swap when it
// lowers the score, and stop as soon as the score is 0. The input order has no effect. An empty list
// gives an empty list; a length outside 2 to 16 comes back unchanged. Seeded fighters are given
// their positions first, one after another in seed order, each picked uniformly among
// places_tete_de_serie; the search then only moves the others. With nobody seeded, the draws are
// those of the search alone.
std::vector<InscritTirage> remplir_positionnement_intelligent(std::vector<InscritTirage> inscrits,
                                                              int essais = ESSAIS_PLACEMENT_DEFAUT,
                                                              GenerateurAleatoire& gen = generateur_programme());

// ---------------------------------------------------------------------------------------------
// First round and seeds

// The first round of the template of n: the fights whose two corners are draw slots, as pairs of
// draw positions in stored order, and for each position the one it faces there (none for a bye,
// whose first fight is against a winner). Empty outside 2 to 16.
struct PremierTour {
  std::vector<std::pair<std::size_t, std::size_t>> combats;
  std::vector<std::optional<std::size_t>> adversaire;
};
const PremierTour& premier_tour(int n);

// The draw positions of the template of n that the next seed may take once the better seeds hold
// `prises` (in seed order), in ascending order. A seed goes where its first meeting with a better
// seed comes as late as the template allows (seed 2 in the other half from seed 1, seeds 3 and 4 in
// quarters of their own when there are four), then where it faces no seed in the first round, then
// onto a bye; any of the positions left after that is as good as another.
std::vector<std::size_t> places_tete_de_serie(int n, const std::vector<std::size_t>& prises);

inline constexpr std::size_t TETES_DE_SERIE_MAX = 4;

// The positions in `inscrits` of its seeded fighters, in seed order (the lower number first, equal
// numbers in list order), the first TETES_DE_SERIE_MAX of them. Empty when nobody is seeded.
std::vector<std::size_t> tetes_de_serie(const std::vector<InscritTirage>& inscrits);

// The pool (from 1) of each seed of a split category, in seed order: a snake over the pools, so
// that each pool takes one seed before any takes a second one and the second round runs back from
// the last pool (2 pools: 1, 2, 2, 1; 3 pools: 1, 2, 3, 3).
int pool_tete_de_serie(int nb_pools, int rang);

// How much further a placement goes when its order still has an avoidable first-round meeting:
// rounds of ESSAIS_REPRISE attempts, the first from the order found, the others from a fresh draw
// (seeds drawn again), up to TOURS_REPRISE rounds.
inline constexpr int ESSAIS_REPRISE = 3000;
inline constexpr int TOURS_REPRISE = 12;

// First-round fights between club-mates (same non-empty club key) in `ordre`, placed in the
// template of its length; 0 outside 2 to 16.
int rencontres_club_premier_tour(const std::vector<InscritTirage>& ordre);

// Goes on searching from `ordre` (a placement's result) while it has more first-round club-mate
// fights than `minimum`, the fewest any legal draw of these fighters has: the same swap search,
// first-round meetings counting before every other penalty, seeds kept where the seed rules put
// them. Returns the first order that reaches the minimum, or else the best one seen (fewest
// meetings, then lowest score), `ordre` itself when no round did better. Draws nothing when `ordre`
// is already at the minimum.
std::vector<InscritTirage> reprendre_positionnement(std::vector<InscritTirage> ordre, int minimum,
                                                    GenerateurAleatoire& gen);

// ---------------------------------------------------------------------------------------------
// Applying a drawn order to a bracket

// One fight of the template with the position in the drawn order of the fighter in each corner; no
// position where the corner is filled later by a winner.
struct CombatTire {
  CombatLogique combat;
  std::optional<std::size_t> position_rouge;
  std::optional<std::size_t> position_bleu;
};

// Pairs position i of an order of n with the i-th draw slot of the template of n and gives every
// fight of the template in stored order. Empty outside 2 to 16.
std::vector<CombatTire> appliquer_positions(int n);

// The same with the drawn fighters: each fight with the rowid of its red and blue fighter (none
// where the corner waits for a winner). Empty when the order's length is outside 2 to 16.
struct CombatAffecte {
  CombatLogique combat;
  std::optional<std::int64_t> id_rouge;
  std::optional<std::int64_t> id_bleu;
};
std::vector<CombatAffecte> appliquer_ordre_tire(const std::vector<InscritTirage>& ordre);

}  // namespace korvalis
