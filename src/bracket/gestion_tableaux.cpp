#include "bracket/gestion_tableaux.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/texte.h"

namespace korvalis {

namespace {

// Each template as its fights' levels in stored order and its draw slots in draw order. A fight Xk
// has the corners XRk and XBk; the final "F" has FR1 and FB1.
struct Gabarit {
  std::vector<const char*> niveaux;
  std::vector<const char*> slots_tirage;
};

const std::array<Gabarit, TAILLE_MAX_TABLEAU + 1>& gabarits() {
  static const std::array<Gabarit, TAILLE_MAX_TABLEAU + 1> tables = {{
      {},
      {},
      {{"F"}, {"FR1", "FB1"}},
      {{"D1", "F"}, {"DR1", "DB1", "FB1"}},
      {{"D1", "D2", "F"}, {"DR1", "DB1", "DR2", "DB2"}},
      {{"Q1", "D1", "D2", "F"}, {"QR1", "QB1", "DB1", "DR2", "DB2"}},
      {{"Q1", "Q3", "D1", "D2", "F"}, {"QR1", "QB1", "DB1", "QR3", "QB3", "DB2"}},
      {{"Q1", "Q2", "Q3", "D1", "D2", "F"}, {"QR1", "QB1", "QR2", "QB2", "QR3", "QB3", "DB2"}},
      {{"Q1", "Q2", "Q3", "Q4", "D1", "D2", "F"}, {"QR1", "QB1", "QR2", "QB2", "QR3", "QB3", "QR4", "QB4"}},
      {{"H6", "Q1", "Q2", "Q3", "Q4", "D1", "D2", "F"},
       {"HR6", "HB6", "QR1", "QB1", "QR2", "QB2", "QR3", "QR4", "QB4"}},
      {{"H2", "H6", "Q1", "Q2", "Q3", "Q4", "D1", "D2", "F"},
       {"HR2", "HB2", "HR6", "HB6", "QR1", "QR2", "QB2", "QR3", "QR4", "QB4"}},
      {{"H1", "H2", "H6", "Q1", "Q2", "Q3", "Q4", "D1", "D2", "F"},
       {"HR1", "HB1", "HR2", "HB2", "HR6", "HB6", "QR2", "QB2", "QR3", "QR4", "QB4"}},
      {{"H1", "H3", "H5", "H7", "Q1", "Q2", "Q3", "Q4", "D1", "D2", "F"},
       {"HR1", "HB1", "HR3", "HB3", "HR5", "HB5", "HR7", "HB7", "QB1", "QB2", "QB3", "QB4"}},
      {{"H1", "H3", "H5", "H7", "H8", "Q1", "Q2", "Q3", "Q4", "D1", "D2", "F"},
       {"HR1", "HB1", "HR3", "HB3", "HR5", "HB5", "HR7", "HB7", "HR8", "HB8", "QB1", "QB2", "QB3"}},
      {{"H1", "H2", "H3", "H5", "H7", "H8", "Q1", "Q2", "Q3", "Q4", "D1", "D2", "F"},
       {"HR1", "HB1", "HR2", "HB2", "HR3", "HB3", "HR5", "HB5", "HR7", "HB7", "HR8", "HB8", "QB2", "QB3"}},
      {{"H1", "H2", "H3", "H4", "H5", "H6", "H7", "Q1", "Q2", "Q3", "Q4", "D1", "D2", "F"},
       {"HR1", "HB1", "HR2", "HB2", "HR3", "HB3", "HR4", "HB4", "HR5", "HB5", "HR6", "HB6", "HR7", "HB7",
        "QB4"}},
      {{"H1", "H2", "H3", "H4", "H5", "H6", "H7", "H8", "Q1", "Q2", "Q3", "Q4", "D1", "D2", "F"},
       {"HR1", "HB1", "HR2", "HB2", "HR3", "HB3", "HR4", "HB4", "HR5", "HB5", "HR6", "HB6", "HR7", "HB7",
        "HR8", "HB8"}},
  }};
  return tables;
}

bool taille_valide(int n) { return n >= TAILLE_MIN_TABLEAU && n <= TAILLE_MAX_TABLEAU; }

// Promotion of (letter, number) to the fight the winner reaches next.
void promouvoir(char& lettre, int& numero) {
  const auto suivante = descendance(lettre);
  lettre = suivante ? *suivante : 'V';
  numero = lettre == 'V' ? 0 : numero / 2 + numero % 2;
}

// The meeting penalty of every pair of draw positions of the template of n, computed once from
// rencontre_level so that the search and `score` can never disagree.
using TablePenalites = std::array<std::array<int, TAILLE_MAX_TABLEAU>, TAILLE_MAX_TABLEAU>;

const TablePenalites& penalites_positions(int n) {
  static const std::array<TablePenalites, TAILLE_MAX_TABLEAU + 1> tables = [] {
    std::array<TablePenalites, TAILLE_MAX_TABLEAU + 1> t{};
    for (int taille = TAILLE_MIN_TABLEAU; taille <= TAILLE_MAX_TABLEAU; ++taille) {
      const auto& slots = gabarits()[taille].slots_tirage;
      for (int i = 0; i < taille; ++i) {
        for (int j = 0; j < taille; ++j) {
          t[taille][i][j] = i == j ? 0 : penalite_niveau(rencontre_level(slots[i], slots[j]));
        }
      }
    }
    return t;
  }();
  return tables[n];
}

// Club of each fighter as a small number, equal numbers for equal placement clubs (the key each
// entry carries), numbered in order of first appearance; -1 for no club. A bracket holds at most 16
// fighters: a walk over the clubs already seen costs less than a hash table.
std::vector<int> identifiants_clubs(const std::vector<InscritTirage>& inscrits) {
  std::vector<int> ids;
  ids.reserve(inscrits.size());
  std::vector<const std::string*> connus;
  for (const auto& inscrit : inscrits) {
    const std::string& club = inscrit.cle_du_club;
    if (club.empty()) {
      ids.push_back(-1);
      continue;
    }
    const auto it = std::find_if(connus.begin(), connus.end(), [&](const std::string* c) { return *c == club; });
    ids.push_back(static_cast<int>(it - connus.begin()));
    if (it == connus.end()) connus.push_back(&club);
  }
  return ids;
}

long long score_positions(const std::vector<int>& clubs, const TablePenalites& p) {
  long long total = 0;
  const std::size_t n = clubs.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (clubs[i] < 0) continue;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (clubs[j] == clubs[i]) total += p[i][j];
    }
  }
  return total;
}

// Turned-down attempts in a row after which the search checks whether any swap is left that would
// lower the score.
constexpr int REFUS_AVANT_VERIFICATION = 48;

// Running cost table of the search: for every position x and club c, the sum of the penalties
// between x and every position holding a fighter of club c. With it, the change of score of a swap
// costs a few lookups instead of a walk over the pairs, and only an accepted swap (rare once the
// order is good) pays a pass over the positions.
class CoutsParClub {
 public:
  CoutsParClub(const std::vector<int>& clubs, const TablePenalites& p) : clubs_(clubs), p_(p) {
    int nb_clubs = 0;
    for (int c : clubs_) nb_clubs = std::max(nb_clubs, c + 1);
    nb_clubs_ = static_cast<std::size_t>(nb_clubs);
    t_.assign(clubs_.size() * nb_clubs_, 0);
    for (std::size_t x = 0; x < clubs_.size(); ++x) {
      for (std::size_t k = 0; k < clubs_.size(); ++k) {
        if (clubs_[k] >= 0) t(x, clubs_[k]) += p_[x][k];
      }
    }
  }

  // Change of score if the fighters at positions a and b (a ≠ b) traded places. Only the pairs that
  // involve a or b change, and the pair (a, b) itself keeps its cost.
  long long variation(std::size_t a, std::size_t b) const {
    const int ca = clubs_[a];
    const int cb = clubs_[b];
    if (ca == cb) return 0;
    long long delta = 0;
    if (ca >= 0) delta += t(b, ca) - p_[a][b] - t(a, ca);
    if (cb >= 0) delta += t(a, cb) - p_[a][b] - t(b, cb);
    return delta;
  }

  // No swap of two movable positions lowers the score: every later attempt is bound to be turned down.
  template <bool TOUTES_MOBILES>
  bool optimum_local(const std::vector<std::size_t>& mobiles) const {
    for (std::size_t i = 0; i < mobiles.size(); ++i) {
      for (std::size_t j = i + 1; j < mobiles.size(); ++j) {
        if (variation(TOUTES_MOBILES ? i : mobiles[i], TOUTES_MOBILES ? j : mobiles[j]) < 0) return false;
      }
    }
    return true;
  }

  void echanger(std::size_t a, std::size_t b) {
    const int ca = clubs_[a];
    const int cb = clubs_[b];
    for (std::size_t x = 0; x < clubs_.size(); ++x) {
      if (ca >= 0) t(x, ca) += p_[x][b] - p_[x][a];
      if (cb >= 0) t(x, cb) += p_[x][a] - p_[x][b];
    }
    std::swap(clubs_[a], clubs_[b]);
  }

 private:
  long long& t(std::size_t x, int c) { return t_[x * nb_clubs_ + static_cast<std::size_t>(c)]; }
  long long t(std::size_t x, int c) const { return t_[x * nb_clubs_ + static_cast<std::size_t>(c)]; }

  std::vector<int> clubs_;
  const TablePenalites& p_;
  std::size_t nb_clubs_ = 0;
  std::vector<long long> t_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

std::vector<std::string> obtenir_mapping_logique(int n) {
  if (!taille_valide(n)) return {};
  const auto& slots = gabarits()[n].slots_tirage;
  return {slots.begin(), slots.end()};
}

namespace {

// Each template's fights, and the same with their draw positions, made once for every size: every
// bracket of a dispatch reads one.
const std::vector<CombatLogique>& combats_du_gabarit(int n) {
  static const auto tables = [] {
    std::array<std::vector<CombatLogique>, TAILLE_MAX_TABLEAU + 1> t;
    for (int taille = TAILLE_MIN_TABLEAU; taille <= TAILLE_MAX_TABLEAU; ++taille) {
      for (const char* niveau : gabarits()[taille].niveaux) {
        t[taille].push_back({niveau, slot_rouge_du_niveau(niveau), slot_bleu_du_niveau(niveau)});
      }
    }
    return t;
  }();
  return tables[n];
}

const std::vector<CombatTire>& positions_du_gabarit(int n) {
  static const auto tables = [] {
    std::array<std::vector<CombatTire>, TAILLE_MAX_TABLEAU + 1> t;
    for (int taille = TAILLE_MIN_TABLEAU; taille <= TAILLE_MAX_TABLEAU; ++taille) {
      const auto& slots = gabarits()[taille].slots_tirage;
      const auto position = [&](const std::string& slot) -> std::optional<std::size_t> {
        const auto it = std::find(slots.begin(), slots.end(), slot);
        if (it == slots.end()) return std::nullopt;
        return static_cast<std::size_t>(it - slots.begin());
      };
      for (const auto& combat : combats_du_gabarit(taille)) {
        t[taille].push_back({combat, position(combat.slot_rouge), position(combat.slot_bleu)});
      }
    }
    return t;
  }();
  return tables[n];
}

}  // namespace

std::vector<CombatLogique> obtenir_combats_logiques(int n) {
  if (!taille_valide(n)) return {};
  return combats_du_gabarit(n);
}

const Coordonnees& setup_coords() {
  static const Coordonnees coords = [] {
    Coordonnees c;
    c.col_x = {{"H", 30}, {"Q", 260}, {"D", 490}, {"F", 720}, {"V", 950}};
    const int y_h[] = {20, 60, 110, 150, 200, 240, 290, 330, 380, 420, 470, 510, 560, 600, 650, 690};
    const int y_q[] = {40, 130, 220, 310, 400, 490, 580, 670};
    const int y_d[] = {85, 265, 445, 625};
    const int y_f[] = {175, 535};
    const auto remplir = [&](char lettre, const int* ys, int nb) {
      for (int k = 0; k < nb; ++k) {
        c.y_slots[code_slot(lettre, k % 2 == 0 ? 'R' : 'B', k / 2 + 1)] = ys[k];
      }
    };
    remplir('H', y_h, 16);
    remplir('Q', y_q, 8);
    remplir('D', y_d, 4);
    remplir('F', y_f, 2);
    c.y_slots[SLOT_VAINQUEUR] = 355;
    c.descendance = {{"H", "Q"}, {"Q", "D"}, {"D", "F"}, {"F", "V"}};
    return c;
  }();
  return coords;
}

// ---------------------------------------------------------------------------------------------

std::vector<int> _tailles_pools(int n) {
  if (n < 0 || n > MAX_COMBATTANTS_POOLS) return {};
  if (n <= TAILLE_MAX_TABLEAU) return {n};
  if (n <= 2 * TAILLE_MAX_TABLEAU) return {(n + 1) / 2, n / 2};
  const int base = n / 3;
  const int reste = n % 3;
  std::vector<int> tailles;
  for (int p = 0; p < 3; ++p) tailles.push_back(base + (p < reste ? 1 : 0));
  return tailles;
}

std::vector<int> tailles_pools_pdf(int n) {
  if (n > MAX_COMBATTANTS_POOLS) return {n};
  return _tailles_pools(n);
}

int nombre_pools_statistiques(int n, int taille_max) {
  if (n <= 0) return 0;
  taille_max = std::max(1, taille_max);
  return (n + taille_max - 1) / taille_max;
}

std::vector<CombatLogique> obtenir_combats_interpool(int nb_pools) {
  if (nb_pools != 2 && nb_pools != 3) return {};
  return obtenir_combats_logiques(nb_pools);
}

std::optional<std::string> slot_entree_interpool(int nb_pools, int pool) {
  if (nb_pools != 2 && nb_pools != 3) return std::nullopt;
  if (pool < 1 || pool > nb_pools) return std::nullopt;
  return obtenir_mapping_logique(nb_pools)[static_cast<std::size_t>(pool - 1)];
}

std::optional<std::string> slot_entree_pool(int nb_tailles, int pool) {
  if (nb_tailles != 2 && nb_tailles != 3) return std::nullopt;
  return slot_entree_interpool(nb_tailles, pool >= 1 && pool <= nb_tailles ? pool : nb_tailles);
}

std::string suffixe_pool(const CibleBracket& cible, int nb_pools) {
  if (cible.bracket != BRACKET_INTERPOOL) {
    return " (Pool " + std::to_string(cible.pool) + "/" + std::to_string(nb_pools) + ")";
  }
  if (nb_pools == 2) return " (Finale Pool 1 et 2)";
  if (nb_pools == 3) return " (Finale Pool 1, 2 et 3)";
  return " (Finale INTERPOOL)";
}

std::vector<BracketPrevu> brackets_de_categorie(int n) {
  if (n < TAILLE_MIN_TABLEAU) return {};
  const auto tailles = _tailles_pools(n);
  if (tailles.empty()) return {};
  std::vector<BracketPrevu> brackets;
  for (std::size_t p = 0; p < tailles.size(); ++p) {
    brackets.push_back({CibleBracket::de_pool(static_cast<int>(p) + 1), tailles[p],
                        obtenir_combats_logiques(tailles[p])});
  }
  if (tailles.size() > 1) {
    const int nb_pools = static_cast<int>(tailles.size());
    brackets.push_back({CibleBracket::interpool(), nb_pools, obtenir_combats_interpool(nb_pools)});
  }
  return brackets;
}

// ---------------------------------------------------------------------------------------------

char rencontre_level(std::string_view slot_a, std::string_view slot_b) {
  const auto lire = [](std::string_view s, char& lettre, int& numero) {
    if (s.empty() || est_slot_vainqueur(s)) {
      lettre = 'V';
      numero = 0;
    } else {
      lettre = lettre_slot(s);
      numero = numero_slot(s);
    }
  };
  char la = 'V', lb = 'V';
  int na = 0, nb = 0;
  lire(slot_a, la, na);
  lire(slot_b, lb, nb);
  while (ordre_niveau(la) < ordre_niveau(lb)) promouvoir(la, na);
  while (ordre_niveau(lb) < ordre_niveau(la)) promouvoir(lb, nb);
  while (la != lb || na != nb) {
    promouvoir(la, na);
    promouvoir(lb, nb);
    if (la == 'V' || lb == 'V') return 'V';
  }
  return la;
}

std::string club_placement(std::string_view club) { return cle_club(club); }

long long score(const std::vector<InscritTirage>& ordre) {
  const int n = static_cast<int>(ordre.size());
  if (!taille_valide(n)) return 0;
  return score_positions(identifiants_clubs(ordre), penalites_positions(n));
}

namespace {

// The swap search on `ordre` (positions into the entries, `clubs` their clubs position by position),
// moving only the positions of `mobiles`, for `tentatives` attempts, from the score `score_depart`.
// Returns the score reached; `ordre` and `clubs` are left as the best order.
//
// A swap is kept only when it lowers the score strictly, so from 0 nothing can change any more.
// The change of score is counted from the two swapped positions alone: the decisions are those a
// full recount of the copy's score would take.
//
// Most searches reach an order that no single swap improves long before their last attempt. After
// a run of turned-down attempts the search checks for that once (a pass over the pairs, the price
// of about as many attempts); from there on the generator is moved on by the two positions of
// every attempt left, exactly as the attempts would have moved it, without drawing them one by one.
//
// When every position is movable, `mobiles` is 0, 1, … n − 1 and the picks are the positions
// themselves: the draws of a category without seeds are those of the search before seeds existed.
//
// Written once for the two cases so that the search of a list without seeds reads no position table
// in its hot loop.
template <bool TOUTES_MOBILES>
long long rechercher(std::vector<std::size_t>& ordre, std::vector<int>& clubs, const TablePenalites& penalites,
                     const std::vector<std::size_t>& mobiles, int tentatives, GenerateurAleatoire& gen,
                     long long score_depart) {
  long long meilleur_score = score_depart;
  CoutsParClub couts(clubs, penalites);
  const std::size_t n_mobiles = mobiles.size();
  if (n_mobiles < 2) return meilleur_score;
  int refus_de_suite = 0;
  int t = 0;
  for (; t < tentatives && meilleur_score > 0; ++t) {
    const std::size_t i = tirer_indice(gen, n_mobiles);
    const std::size_t j = tirer_indice(gen, n_mobiles);
    const std::size_t a = TOUTES_MOBILES ? i : mobiles[i];
    const std::size_t b = TOUTES_MOBILES ? j : mobiles[j];
    if (a != b) {
      const long long delta = couts.variation(a, b);
      if (delta < 0) {
        std::swap(ordre[a], ordre[b]);
        std::swap(clubs[a], clubs[b]);
        couts.echanger(a, b);
        meilleur_score += delta;
        refus_de_suite = 0;
        continue;
      }
    }
    if (++refus_de_suite == REFUS_AVANT_VERIFICATION) {
      if (couts.template optimum_local<TOUTES_MOBILES>(mobiles)) {
        ++t;  // this attempt is done
        break;
      }
      refus_de_suite = 0;
    }
  }
  if (meilleur_score > 0 && t < tentatives) {
    gen.passer_indices(n_mobiles, 2 * static_cast<std::size_t>(tentatives - t));
  }
  return meilleur_score;
}

// 0, 1, … n − 1 for every size, made once: the movable positions of a list without seeds.
const std::vector<std::size_t>& toutes_les_positions(std::size_t n) {
  static const auto tables = [] {
    std::array<std::vector<std::size_t>, TAILLE_MAX_TABLEAU + 1> t;
    for (std::size_t taille = 0; taille < t.size(); ++taille) {
      for (std::size_t i = 0; i < taille; ++i) t[taille].push_back(i);
    }
    return t;
  }();
  return tables[n];
}

// A fresh start of the placement: `ordre` (positions into `inscrits`), and the positions the search
// may move as the result (`mobiles` holds them when there are seeds). Without seeds, a uniform
// shuffle of every position. With seeds, each seed in turn takes one of its allowed positions, then
// the others are shuffled into the positions left.
const std::vector<std::size_t>& depart_positionnement(const std::vector<InscritTirage>& inscrits,
                                                      GenerateurAleatoire& gen, std::vector<std::size_t>& ordre,
                                                      std::vector<std::size_t>& mobiles) {
  const std::size_t n = inscrits.size();
  const auto& toutes = toutes_les_positions(n);
  ordre.assign(toutes.begin(), toutes.end());
  const auto tetes = tetes_de_serie(inscrits);
  if (tetes.empty()) {
    std::shuffle(ordre.begin(), ordre.end(), gen);
    return toutes;
  }
  std::vector<std::size_t> prises;
  for (std::size_t k = 0; k < tetes.size(); ++k) {
    const auto places = places_tete_de_serie(static_cast<int>(n), prises);
    prises.push_back(places[tirer_indice(gen, places.size())]);
  }
  std::vector<bool> prise(n, false);
  for (std::size_t place : prises) prise[place] = true;
  std::vector<bool> tete(n, false);
  for (std::size_t i : tetes) tete[i] = true;
  std::vector<std::size_t> autres;
  for (std::size_t i = 0; i < n; ++i) {
    if (!tete[i]) autres.push_back(i);
  }
  std::shuffle(autres.begin(), autres.end(), gen);
  mobiles.clear();
  for (std::size_t x = 0; x < n; ++x) {
    if (!prise[x]) mobiles.push_back(x);
  }
  for (std::size_t k = 0; k < tetes.size(); ++k) ordre[prises[k]] = tetes[k];
  for (std::size_t k = 0; k < mobiles.size(); ++k) ordre[mobiles[k]] = autres[k];
  return mobiles;
}

std::vector<int> clubs_dans_l_ordre(const std::vector<int>& clubs_entree, const std::vector<std::size_t>& ordre) {
  std::vector<int> clubs(ordre.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) clubs[i] = clubs_entree[ordre[i]];
  return clubs;
}

// `ordre` is a permutation of the positions of `inscrits`: each entry is moved out once.
std::vector<InscritTirage> dans_l_ordre(std::vector<InscritTirage>& inscrits, const std::vector<std::size_t>& ordre) {
  std::vector<InscritTirage> resultat;
  resultat.reserve(inscrits.size());
  for (std::size_t i : ordre) resultat.push_back(std::move(inscrits[i]));
  return resultat;
}

long long rechercher(std::vector<std::size_t>& ordre, std::vector<int>& clubs, const TablePenalites& penalites,
                     const std::vector<std::size_t>& mobiles, int tentatives, GenerateurAleatoire& gen,
                     long long score_depart) {
  return mobiles.size() == ordre.size()
             ? rechercher<true>(ordre, clubs, penalites, mobiles, tentatives, gen, score_depart)
             : rechercher<false>(ordre, clubs, penalites, mobiles, tentatives, gen, score_depart);
}

// Heavier than any score an order of 16 can reach from the level penalties (120 pairs at 1000):
// with it on every first-round pair, the search lowers the first-round meetings before anything else.
constexpr int PENALITE_PREMIER_TOUR = 1'000'000;

const TablePenalites& penalites_reprise(int n) {
  static const std::array<TablePenalites, TAILLE_MAX_TABLEAU + 1> tables = [] {
    std::array<TablePenalites, TAILLE_MAX_TABLEAU + 1> t{};
    for (int taille = TAILLE_MIN_TABLEAU; taille <= TAILLE_MAX_TABLEAU; ++taille) {
      t[taille] = penalites_positions(taille);
      for (const auto& [a, b] : premier_tour(taille).combats) {
        t[taille][a][b] += PENALITE_PREMIER_TOUR;
        t[taille][b][a] += PENALITE_PREMIER_TOUR;
      }
    }
    return t;
  }();
  return tables[n];
}

}  // namespace

std::vector<InscritTirage> remplir_positionnement_intelligent(std::vector<InscritTirage> inscrits,
                                                              int essais, GenerateurAleatoire& gen) {
  if (inscrits.empty()) return {};
  const int n = static_cast<int>(inscrits.size());
  if (!taille_valide(n)) return inscrits;

  // The search works on positions into the input; the shuffle of the position list draws exactly the
  // permutation a shuffle of the fighters themselves would.
  std::vector<std::size_t> meilleur;
  std::vector<std::size_t> libres;
  const auto& mobiles = depart_positionnement(inscrits, gen, meilleur, libres);
  auto clubs = clubs_dans_l_ordre(identifiants_clubs(inscrits), meilleur);
  const auto& penalites = penalites_positions(n);
  rechercher(meilleur, clubs, penalites, mobiles, std::max(ESSAIS_PLACEMENT_MIN, essais), gen,
             score_positions(clubs, penalites));
  return dans_l_ordre(inscrits, meilleur);
}

int rencontres_club_premier_tour(const std::vector<InscritTirage>& ordre) {
  const int n = static_cast<int>(ordre.size());
  if (!taille_valide(n)) return 0;
  int total = 0;
  for (const auto& [a, b] : premier_tour(n).combats) {
    const std::string& club = ordre[a].cle_du_club;
    if (!club.empty() && club == ordre[b].cle_du_club) ++total;
  }
  return total;
}

std::vector<InscritTirage> reprendre_positionnement(std::vector<InscritTirage> ordre, int minimum,
                                                    GenerateurAleatoire& gen) {
  const int n = static_cast<int>(ordre.size());
  if (!taille_valide(n) || rencontres_club_premier_tour(ordre) <= minimum) return ordre;
  const auto& penalites = penalites_reprise(n);
  const auto clubs_entree = identifiants_clubs(ordre);

  // The first round goes on from the order found, its seeds where they are; the others start afresh,
  // since the seeds' positions drawn may be what keeps the minimum out of reach.
  std::vector<std::size_t> meilleur(ordre.size());
  for (std::size_t i = 0; i < meilleur.size(); ++i) meilleur[i] = i;
  long long meilleur_score = score_positions(clubs_entree, penalites);
  std::vector<std::size_t> essai;
  std::vector<std::size_t> libres;
  for (int tour = 0; tour < TOURS_REPRISE; ++tour) {
    if (tour == 0) {
      essai = meilleur;
      std::vector<bool> tete(ordre.size(), false);
      for (std::size_t x : tetes_de_serie(ordre)) tete[x] = true;
      libres.clear();
      for (std::size_t x = 0; x < ordre.size(); ++x) {
        if (!tete[x]) libres.push_back(x);
      }
    }
    const auto& mobiles = tour == 0 ? libres : depart_positionnement(ordre, gen, essai, libres);
    auto clubs = clubs_dans_l_ordre(clubs_entree, essai);
    const long long s = rechercher(essai, clubs, penalites, mobiles, ESSAIS_REPRISE, gen,
                                   score_positions(clubs, penalites));
    if (s < meilleur_score) {
      meilleur_score = s;
      meilleur = essai;
    }
    if (meilleur_score / PENALITE_PREMIER_TOUR <= minimum) break;
  }
  return dans_l_ordre(ordre, meilleur);
}

// ---------------------------------------------------------------------------------------------

const PremierTour& premier_tour(int n) {
  static const auto tables = [] {
    std::array<PremierTour, TAILLE_MAX_TABLEAU + 1> t;
    for (int taille = TAILLE_MIN_TABLEAU; taille <= TAILLE_MAX_TABLEAU; ++taille) {
      t[taille].adversaire.assign(static_cast<std::size_t>(taille), std::nullopt);
      for (const auto& tire : positions_du_gabarit(taille)) {
        if (!tire.position_rouge || !tire.position_bleu) continue;
        t[taille].combats.emplace_back(*tire.position_rouge, *tire.position_bleu);
        t[taille].adversaire[*tire.position_rouge] = *tire.position_bleu;
        t[taille].adversaire[*tire.position_bleu] = *tire.position_rouge;
      }
    }
    return t;
  }();
  static const PremierTour vide;
  return taille_valide(n) ? tables[n] : vide;
}

namespace {

// ordre_niveau of the level at which the fighters of two draw positions of n would meet.
using TableNiveaux = std::array<std::array<int, TAILLE_MAX_TABLEAU>, TAILLE_MAX_TABLEAU>;

const TableNiveaux& niveaux_positions(int n) {
  static const std::array<TableNiveaux, TAILLE_MAX_TABLEAU + 1> tables = [] {
    std::array<TableNiveaux, TAILLE_MAX_TABLEAU + 1> t{};
    for (int taille = TAILLE_MIN_TABLEAU; taille <= TAILLE_MAX_TABLEAU; ++taille) {
      const auto& slots = gabarits()[taille].slots_tirage;
      for (int i = 0; i < taille; ++i) {
        for (int j = 0; j < taille; ++j) t[taille][i][j] = ordre_niveau(rencontre_level(slots[i], slots[j]));
      }
    }
    return t;
  }();
  return tables[n];
}

}  // namespace

std::vector<std::size_t> places_tete_de_serie(int n, const std::vector<std::size_t>& prises) {
  if (!taille_valide(n)) return {};
  const auto& niveaux = niveaux_positions(n);
  const auto& adversaire = premier_tour(n).adversaire;
  const auto prise = [&](std::size_t x) { return std::find(prises.begin(), prises.end(), x) != prises.end(); };
  // Compared as a whole: the latest first meeting with a better seed, then no seed faced at once, then a bye.
  std::array<int, 3> meilleure{-1, -1, -1};
  std::vector<std::size_t> places;
  for (std::size_t x = 0; x < static_cast<std::size_t>(n); ++x) {
    if (prise(x)) continue;
    int separation = ordre_niveau('V');
    for (std::size_t p : prises) separation = std::min(separation, niveaux[x][p]);
    const std::array<int, 3> cle{separation, adversaire[x] && prise(*adversaire[x]) ? 0 : 1, adversaire[x] ? 0 : 1};
    if (cle > meilleure) {
      meilleure = cle;
      places.clear();
    }
    if (cle == meilleure) places.push_back(x);
  }
  return places;
}

std::vector<std::size_t> tetes_de_serie(const std::vector<InscritTirage>& inscrits) {
  std::vector<std::size_t> tetes;
  for (std::size_t i = 0; i < inscrits.size(); ++i) {
    if (inscrits[i].tete_de_serie > 0) tetes.push_back(i);
  }
  std::stable_sort(tetes.begin(), tetes.end(),
                   [&](std::size_t a, std::size_t b) { return inscrits[a].tete_de_serie < inscrits[b].tete_de_serie; });
  // A file may hold more; past the fourth the rules have no place to give, and the draw treats them as everyone.
  if (tetes.size() > TETES_DE_SERIE_MAX) tetes.resize(TETES_DE_SERIE_MAX);
  return tetes;
}

int pool_tete_de_serie(int nb_pools, int rang) {
  if (nb_pools < 2 || rang < 0) return 1;
  const int tour = rang / nb_pools;
  const int i = rang % nb_pools;
  return tour % 2 == 0 ? i + 1 : nb_pools - i;
}

// ---------------------------------------------------------------------------------------------

std::vector<CombatTire> appliquer_positions(int n) {
  if (!taille_valide(n)) return {};
  return positions_du_gabarit(n);
}

std::vector<CombatAffecte> appliquer_ordre_tire(const std::vector<InscritTirage>& ordre) {
  std::vector<CombatAffecte> combats;
  const auto id = [&](const std::optional<std::size_t>& pos) -> std::optional<std::int64_t> {
    if (!pos) return std::nullopt;
    return ordre[*pos].rowid;
  };
  const int n = static_cast<int>(ordre.size());
  if (!taille_valide(n)) return combats;
  combats.reserve(positions_du_gabarit(n).size());
  for (const auto& tire : positions_du_gabarit(n)) {
    combats.push_back({tire.combat, id(tire.position_rouge), id(tire.position_bleu)});
  }
  return combats;
}

}  // namespace korvalis
