#include "bracket/qualite_tirage.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "bracket/gestion_tableaux.h"

namespace korvalis {

namespace {

// What the seeds' positions in one bracket leave to the unseeded fighters: the first-round fights
// with no seed, the club of each seed that faces an unseeded fighter there (seeds without a club
// leave that corner as free as a bye), and the first-round fights between two seeds of one club.
struct Signature {
  int paires = 0;
  std::vector<int> faces;
  int fixes = 0;
  auto operator<=>(const Signature&) const = default;
};

// One layout of k seeds in a bracket of n that the seed rules allow, told by ranks (0 for the best
// seed): the first-round fights with no seed, the rank of each seed facing an unseeded fighter, and
// the pairs of ranks facing each other.
struct DispositionRangs {
  int paires = 0;
  std::vector<int> face_libre;
  std::vector<std::pair<int, int>> face_a_face;
  auto operator<=>(const DispositionRangs&) const = default;
};

// The seeds take their positions one after another among places_tete_de_serie, exactly the choices
// the draw picks from; many layouts read alike, and only the distinct ones are kept.
void dispositions(int n, std::size_t k, std::vector<std::size_t>& prises, std::set<DispositionRangs>& resultat) {
  if (prises.size() == k) {
    const auto rang = [&](std::size_t x) -> int {
      const auto it = std::find(prises.begin(), prises.end(), x);
      return it == prises.end() ? -1 : static_cast<int>(it - prises.begin());
    };
    DispositionRangs d;
    for (const auto& [a, b] : premier_tour(n).combats) {
      const int ra = rang(a);
      const int rb = rang(b);
      if (ra < 0 && rb < 0) {
        ++d.paires;
      } else if (ra < 0 || rb < 0) {
        d.face_libre.push_back(std::max(ra, rb));
      } else {
        d.face_a_face.emplace_back(std::min(ra, rb), std::max(ra, rb));
      }
    }
    std::sort(d.face_libre.begin(), d.face_libre.end());
    std::sort(d.face_a_face.begin(), d.face_a_face.end());
    resultat.insert(std::move(d));
    return;
  }
  for (std::size_t x : places_tete_de_serie(n, prises)) {
    prises.push_back(x);
    dispositions(n, k, prises, resultat);
    prises.pop_back();
  }
}

// Every size and number of seeds, worked out once: the layouts of four seeds in 16 alone are
// thousands, their distinct readings a handful.
const std::vector<DispositionRangs>& dispositions_permises(int n, std::size_t k) {
  static const auto tables = [] {
    std::array<std::array<std::vector<DispositionRangs>, TETES_DE_SERIE_MAX + 1>, TAILLE_MAX_TABLEAU + 1> t;
    for (int taille = TAILLE_MIN_TABLEAU; taille <= TAILLE_MAX_TABLEAU; ++taille) {
      for (std::size_t nb = 0; nb <= std::min<std::size_t>(TETES_DE_SERIE_MAX, static_cast<std::size_t>(taille)); ++nb) {
        std::set<DispositionRangs> distinctes;
        std::vector<std::size_t> prises;
        dispositions(taille, nb, prises, distinctes);
        t[taille][nb].assign(distinctes.begin(), distinctes.end());
      }
    }
    return t;
  }();
  return tables[static_cast<std::size_t>(n)][k];
}

// Every signature that the seed rules allow in a bracket of n whose seeds, in seed order, have the
// clubs `clubs_tetes`.
std::set<Signature> signatures_bracket(int n, const std::vector<int>& clubs_tetes) {
  std::set<Signature> resultat;
  for (const auto& d : dispositions_permises(n, clubs_tetes.size())) {
    Signature s{d.paires, {}, 0};
    for (int r : d.face_libre) {
      if (clubs_tetes[static_cast<std::size_t>(r)] >= 0) s.faces.push_back(clubs_tetes[static_cast<std::size_t>(r)]);
    }
    for (const auto& [ra, rb] : d.face_a_face) {
      const int ca = clubs_tetes[static_cast<std::size_t>(ra)];
      if (ca >= 0 && ca == clubs_tetes[static_cast<std::size_t>(rb)]) ++s.fixes;
    }
    std::sort(s.faces.begin(), s.faces.end());
    resultat.insert(std::move(s));
  }
  return resultat;
}

// The fewest club-mate fights once the unseeded fighters (`comptes` per club, `vides` without one,
// `restants` in all) fill every free position: first the corners facing the seeds `faces` from
// index i on (a fighter of the seed's own club costs one), then `paires` first-round fights and the
// positions that have none.
//
// With only fights and byes left, the largest club's m fighters against u = restants − paires
// "units" (a fight or a bye each): two club-mates in one unit are a meeting, so there are at least
// m − u meetings; and dealing the fighters club by club, largest first, first corners of the fights
// then the byes then the second corners, reaches it, since only a club of more than half the
// fighters can reach a second corner of a fight holding one of its own. Hence max(0, m − u).
//
// Each seed's corner is tried with every club (and with a fighter without a club); two clubs that
// no later seed shares and that have as many fighters left are interchangeable, so one of them is
// tried. There are at most four seeds.
int resoudre(std::vector<int>& comptes, int vides, int restants, int paires, const std::vector<int>& faces,
             std::size_t i) {
  if (i == faces.size()) {
    const int plus_grand = comptes.empty() ? 0 : *std::max_element(comptes.begin(), comptes.end());
    return std::max(0, plus_grand - (restants - paires));
  }
  int meilleur = restants + 1;
  if (vides > 0) meilleur = resoudre(comptes, vides - 1, restants - 1, paires, faces, i + 1);
  std::set<int> tailles_essayees;
  for (std::size_t c = 0; c < comptes.size() && meilleur > 0; ++c) {
    if (comptes[c] == 0) continue;
    const int club = static_cast<int>(c);
    const bool attendu = std::find(faces.begin() + static_cast<std::ptrdiff_t>(i), faces.end(), club) != faces.end();
    if (!attendu && !tailles_essayees.insert(comptes[c]).second) continue;
    --comptes[c];
    meilleur = std::min(meilleur, (club == faces[i] ? 1 : 0) + resoudre(comptes, vides, restants - 1, paires, faces, i + 1));
    ++comptes[c];
  }
  return meilleur;
}

}  // namespace

int rencontres_premier_tour(const std::vector<InscritTirage>& ordre) { return rencontres_club_premier_tour(ordre); }

int minimum_rencontres_premier_tour(const std::vector<InscritTirage>& inscrits) {
  const int n = static_cast<int>(inscrits.size());
  const auto tailles = _tailles_pools(n);
  if (n < TAILLE_MIN_TABLEAU || tailles.empty()) return 0;

  std::vector<std::string> cles;
  std::vector<int> club(inscrits.size(), -1);
  for (std::size_t i = 0; i < inscrits.size(); ++i) {
    const std::string& cle = inscrits[i].cle_du_club;
    if (cle.empty()) continue;
    const auto it = std::find(cles.begin(), cles.end(), cle);
    club[i] = static_cast<int>(it - cles.begin());
    if (it == cles.end()) cles.push_back(cle);
  }

  // The seeds' clubs pool by pool; the unseeded fighters may go to any pool, so the pools' free
  // positions add up into one set that they fill together.
  const int nb_pools = static_cast<int>(tailles.size());
  const auto tetes = tetes_de_serie(inscrits);
  std::vector<std::vector<int>> clubs_tetes(tailles.size());
  for (std::size_t rang = 0; rang < tetes.size(); ++rang) {
    const int pool = pool_tete_de_serie(nb_pools, static_cast<int>(rang));
    clubs_tetes[static_cast<std::size_t>(pool - 1)].push_back(club[tetes[rang]]);
  }
  std::set<Signature> ensemble{Signature{}};
  for (std::size_t p = 0; p < tailles.size(); ++p) {
    if (tailles[p] < TAILLE_MIN_TABLEAU) continue;
    const auto du_pool = signatures_bracket(tailles[p], clubs_tetes[p]);
    std::set<Signature> reunies;
    for (const auto& a : ensemble) {
      for (const auto& b : du_pool) {
        Signature s{a.paires + b.paires, a.faces, a.fixes + b.fixes};
        s.faces.insert(s.faces.end(), b.faces.begin(), b.faces.end());
        std::sort(s.faces.begin(), s.faces.end());
        reunies.insert(std::move(s));
      }
    }
    ensemble = std::move(reunies);
  }

  std::vector<int> comptes(cles.size(), 0);
  int vides = 0;
  std::vector<bool> tete(inscrits.size(), false);
  for (std::size_t i : tetes) tete[i] = true;
  for (std::size_t i = 0; i < inscrits.size(); ++i) {
    if (tete[i]) continue;
    club[i] < 0 ? ++vides : ++comptes[static_cast<std::size_t>(club[i])];
  }
  const int restants = n - static_cast<int>(tetes.size());
  int minimum = n;
  for (const auto& s : ensemble) {
    minimum = std::min(minimum, s.fixes + resoudre(comptes, vides, restants, s.paires, s.faces, 0));
  }
  return minimum;
}

}  // namespace korvalis
