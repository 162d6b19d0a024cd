#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bracket/gestion_tableaux.h"
#include "bracket/qualite_tirage.h"

namespace korvalis {
namespace {

// A club as a small number in the brute force; -1 is no club.
using Clubs = std::vector<int>;

// First-round club-mate fights of clubs laid out in draw order, read from the template's fights and
// draw slots rather than from the first-round table the program keeps.
int compter_premier_tour(const Clubs& ordre) {
  const auto mapping = obtenir_mapping_logique(static_cast<int>(ordre.size()));
  const auto position = [&](const std::string& slot) {
    return std::find(mapping.begin(), mapping.end(), slot) - mapping.begin();
  };
  int total = 0;
  for (const auto& c : obtenir_combats_logiques(static_cast<int>(ordre.size()))) {
    const auto r = position(c.slot_rouge);
    const auto b = position(c.slot_bleu);
    if (r == static_cast<long>(mapping.size()) || b == static_cast<long>(mapping.size())) continue;
    if (ordre[static_cast<std::size_t>(r)] >= 0 && ordre[static_cast<std::size_t>(r)] == ordre[static_cast<std::size_t>(b)]) ++total;
  }
  return total;
}

// Every seed layout the rules allow (seeds in order, each among places_tete_de_serie), and in each
// every arrangement of the unseeded clubs over the positions left.
void force_brute(int n, const Clubs& tetes, Clubs autres, std::vector<std::size_t>& prises, int& meilleur) {
  if (prises.size() < tetes.size()) {
    for (std::size_t x : places_tete_de_serie(n, prises)) {
      prises.push_back(x);
      force_brute(n, tetes, autres, prises, meilleur);
      prises.pop_back();
    }
    return;
  }
  std::sort(autres.begin(), autres.end());
  Clubs ordre(static_cast<std::size_t>(n));
  do {
    std::size_t k = 0;
    for (std::size_t x = 0; x < ordre.size(); ++x) {
      const auto it = std::find(prises.begin(), prises.end(), x);
      ordre[x] = it != prises.end() ? tetes[static_cast<std::size_t>(it - prises.begin())] : autres[k++];
    }
    meilleur = std::min(meilleur, compter_premier_tour(ordre));
  } while (std::next_permutation(autres.begin(), autres.end()));
}

int minimum_force_brute(int n, const Clubs& tetes, const Clubs& autres) {
  std::vector<std::size_t> prises;
  int meilleur = n;
  force_brute(n, tetes, autres, prises, meilleur);
  return meilleur;
}

std::vector<InscritTirage> inscrits(const Clubs& tetes, const Clubs& autres) {
  std::vector<InscritTirage> v;
  const auto ajouter = [&](int club, int tete) {
    InscritTirage i{"Nom", "Prenom", club < 0 ? "" : "Club " + std::to_string(club), static_cast<std::int64_t>(v.size() + 1)};
    i.tete_de_serie = tete;
    v.push_back(std::move(i));
  };
  // Unseeded first, seeds last and numbered backwards in the list: the order of the list must not matter.
  for (int c : autres) ajouter(c, 0);
  for (std::size_t k = tetes.size(); k-- > 0;) ajouter(tetes[k], static_cast<int>(k) + 1);
  return v;
}

Clubs clubs_aleatoires(int n, int nb_clubs, std::mt19937& alea) {
  Clubs c;
  for (int i = 0; i < n; ++i) c.push_back(std::uniform_int_distribution<int>(-1, nb_clubs - 1)(alea));
  return c;
}

TEST(QualiteTirage, UnTableauAuMinimumDeLaForceBrute) {
  std::mt19937 alea(2026);
  int cas = 0;
  for (int n = TAILLE_MIN_TABLEAU; n <= 9; ++n) {
    for (int nb_tetes = 0; nb_tetes <= std::min(4, n); ++nb_tetes) {
      for (int nb_clubs : {1, 2, 3}) {
        for (int tirage = 0; tirage < 4; ++tirage) {
          const Clubs tous = clubs_aleatoires(n, nb_clubs, alea);
          const Clubs tetes(tous.begin(), tous.begin() + nb_tetes);
          const Clubs autres(tous.begin() + nb_tetes, tous.end());
          const int attendu = minimum_force_brute(n, tetes, autres);
          const auto liste = inscrits(tetes, autres);
          EXPECT_EQ(minimum_rencontres_premier_tour(liste), attendu) << "n " << n << " têtes " << nb_tetes << " cas " << cas;
          // The list itself read as a drawn order: the count against the one of the template's fights.
          Clubs dans_la_liste(autres);
          dans_la_liste.insert(dans_la_liste.end(), tetes.rbegin(), tetes.rend());
          EXPECT_EQ(rencontres_premier_tour(liste), compter_premier_tour(dans_la_liste)) << "cas " << cas;
          ++cas;
        }
      }
    }
  }
}

// A split category: pool membership free within the pool sizes, seeds in their pools along the
// snake, the brute force over how many of each club each of the two pools takes.
int minimum_pools_force_brute(const std::vector<int>& tailles, const Clubs& tetes, const Clubs& autres, int nb_clubs) {
  std::vector<Clubs> tetes_pool(tailles.size());
  for (std::size_t r = 0; r < tetes.size(); ++r) {
    tetes_pool[static_cast<std::size_t>(pool_tete_de_serie(static_cast<int>(tailles.size()), static_cast<int>(r)) - 1)]
        .push_back(tetes[r]);
  }
  // Clubs as counts, "no club" counted as club nb_clubs.
  std::vector<int> comptes(static_cast<std::size_t>(nb_clubs) + 1, 0);
  for (int c : autres) ++comptes[static_cast<std::size_t>(c < 0 ? nb_clubs : c)];
  std::map<std::pair<std::size_t, std::vector<int>>, int> memo;
  const auto minimum_pool = [&](std::size_t p, const std::vector<int>& pris) {
    const auto cle = std::make_pair(p, pris);
    if (const auto it = memo.find(cle); it != memo.end()) return it->second;
    Clubs membres;
    for (int c = 0; c <= nb_clubs; ++c) {
      for (int k = 0; k < pris[static_cast<std::size_t>(c)]; ++k) membres.push_back(c == nb_clubs ? -1 : c);
    }
    return memo[cle] = minimum_force_brute(tailles[p], tetes_pool[p], membres);
  };
  // Two pools (17 to 32): every count of each club that pool 1 can take, pool 2 the rest.
  const int places_1 = tailles[0] - static_cast<int>(tetes_pool[0].size());
  int meilleur = 1000;
  std::vector<int> pris(comptes.size(), 0);
  const auto essayer = [&](auto&& soi, std::size_t c, int reste) -> void {
    if (c == comptes.size()) {
      if (reste != 0) return;
      std::vector<int> autre(comptes.size());
      for (std::size_t k = 0; k < comptes.size(); ++k) autre[k] = comptes[k] - pris[k];
      meilleur = std::min(meilleur, minimum_pool(0, pris) + minimum_pool(1, autre));
      return;
    }
    for (int k = 0; k <= std::min(reste, comptes[c]); ++k) {
      pris[c] = k;
      soi(soi, c + 1, reste - k);
    }
    pris[c] = 0;
  };
  essayer(essayer, 0, places_1);
  return meilleur;
}

TEST(QualiteTirage, DesPoolsAuMinimumDeLaForceBrute) {
  std::mt19937 alea(48);
  for (int n = 17; n <= 20; ++n) {
    for (int nb_tetes = 0; nb_tetes <= 4; ++nb_tetes) {
      for (int tirage = 0; tirage < 2; ++tirage) {
        // Two or three clubs, one of them often well over half of a pool.
        const int nb_clubs = 2 + tirage;
        Clubs tous;
        for (int i = 0; i < n; ++i) {
          const int u = std::uniform_int_distribution<int>(0, 9)(alea);
          tous.push_back(u < 6 ? 0 : u < 9 ? std::uniform_int_distribution<int>(1, nb_clubs - 1)(alea) : -1);
        }
        const Clubs tetes(tous.begin(), tous.begin() + nb_tetes);
        const Clubs autres(tous.begin() + nb_tetes, tous.end());
        EXPECT_EQ(minimum_rencontres_premier_tour(inscrits(tetes, autres)),
                  minimum_pools_force_brute(_tailles_pools(n), tetes, autres, nb_clubs))
            << "n " << n << " têtes " << nb_tetes << " tirage " << tirage;
      }
    }
  }
}

TEST(QualiteTirage, LeCompteDUnOrdreTire) {
  // n = 5: 1/2 and 4/5 are the first round, 3 waits; no club, or clubs written two ways.
  const struct {
    std::vector<std::string> clubs;
    int attendu;
  } cas[] = {
      {{"A", "A", "A", "B", "B"}, 2},
      {{"A", "B", "A", "A", "B"}, 0},
      {{"", "", "A", "", ""}, 0},
      {{"Alpha", " alpha", "B", "b", "B "}, 2},
      {{"A", "B"}, 0},
      {{"A", "A"}, 1},
  };
  for (const auto& c : cas) {
    std::vector<InscritTirage> ordre;
    for (const auto& club : c.clubs) ordre.push_back({"N", "P", club, static_cast<std::int64_t>(ordre.size() + 1)});
    EXPECT_EQ(rencontres_premier_tour(ordre), c.attendu) << c.clubs.size() << " " << c.clubs[0];
  }
}

}  // namespace
}  // namespace korvalis
