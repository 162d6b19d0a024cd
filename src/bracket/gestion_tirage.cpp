#include "bracket/gestion_tirage.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <utility>

#include "base/texte.h"

namespace korvalis {

namespace {

// The positions of the fighters grouped by exact club text, each group in input order, the groups in
// ascending order of their text (byte order of UTF-8 is code point order). The draw shuffles
// positions, not fighters: a shuffle draws the same permutation whatever it moves, and a position
// costs no copy of three names.
using Positions = std::vector<std::size_t>;

std::vector<Positions> grouper_par_club(const std::vector<InscritTirage>& inscrits) {
  std::vector<std::pair<const std::string*, Positions>> groupes;
  for (std::size_t i = 0; i < inscrits.size(); ++i) {
    auto it = std::find_if(groupes.begin(), groupes.end(),
                           [&](const auto& g) { return *g.first == inscrits[i].club; });
    if (it == groupes.end()) {
      groupes.push_back({&inscrits[i].club, {}});
      it = std::prev(groupes.end());
    }
    it->second.push_back(i);
  }
  // Each group's text is its own: no two compare equal, so a plain sort orders them as a stable one
  // would, without the stable sort's buffer.
  std::sort(groupes.begin(), groupes.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  std::vector<Positions> resultat;
  resultat.reserve(groupes.size());
  for (auto& g : groupes) resultat.push_back(std::move(g.second));
  return resultat;
}

// The buffers of the attempts, kept from one to the next: an attempt only moves positions around,
// and most categories need several.
struct Tentative {
  std::array<Positions, ZONES_EQUILIBRAGE> zones;
  Positions melanges;
  Positions resultat;
};

// The attempt's order in t.resultat.
void tentative_equilibree(const std::vector<Positions>& clubs, std::size_t n, GenerateurAleatoire& gen, Tentative& t) {
  for (auto& zone : t.zones) {
    zone.clear();
    zone.reserve(n / ZONES_EQUILIBRAGE + 1);
  }
  std::size_t compteur = 0;
  for (const auto& membres : clubs) {
    t.melanges.assign(membres.begin(), membres.end());
    std::shuffle(t.melanges.begin(), t.melanges.end(), gen);
    for (std::size_t m : t.melanges) t.zones[compteur++ % ZONES_EQUILIBRAGE].push_back(m);
  }
  for (auto& zone : t.zones) std::shuffle(zone.begin(), zone.end(), gen);

  std::array<std::size_t, ZONES_EQUILIBRAGE> lus{};
  t.resultat.clear();
  t.resultat.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t d = 0; d < ZONES_EQUILIBRAGE; ++d) {
      const std::size_t z = (i + d) % ZONES_EQUILIBRAGE;
      if (lus[z] < t.zones[z].size()) {
        t.resultat.push_back(t.zones[z][lus[z]++]);
        break;
      }
    }
  }
}

// `ordre` is a permutation: each entry is moved out once.
std::vector<InscritTirage> dans_l_ordre(std::vector<InscritTirage>& inscrits, const Positions& ordre) {
  std::vector<InscritTirage> resultat;
  resultat.reserve(ordre.size());
  for (std::size_t i : ordre) resultat.push_back(std::move(inscrits[i]));
  return resultat;
}

}  // namespace

InscritTirage inscrit_tirage(std::string_view nom, std::string_view prenom, std::string_view club,
                             std::int64_t rowid) {
  return {trim(nom), trim(prenom), trim(club), rowid};
}

InscritTirage inscrit_tirage(std::string_view nom, std::string_view prenom, std::string_view club,
                             std::int64_t rowid, ClesClubs& cles) {
  std::string propre = trim(club);
  std::string cle = cles.cle(propre);
  return {trim(nom), trim(prenom), std::move(propre), rowid, std::move(cle)};
}

std::vector<InscritTirage> preparer_liste_equilibree(std::vector<InscritTirage> inscrits,
                                                     GenerateurAleatoire& gen) {
  if (inscrits.size() < 2) return inscrits;

  const auto club = [&](std::size_t i) -> const std::string& { return inscrits[i].club; };
  const auto clubs = grouper_par_club(inscrits);
  Tentative tentative;
  for (int t = 0; t < TENTATIVES_EQUILIBRAGE; ++t) {
    tentative_equilibree(clubs, inscrits.size(), gen, tentative);
    const Positions& ordre = tentative.resultat;
    if (club(ordre[0]) != club(ordre[1])) {
      auto resultat = dans_l_ordre(inscrits, ordre);
      verifier_quadrants(resultat);
      return resultat;
    }
  }

  Positions ordre(inscrits.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
  std::shuffle(ordre.begin(), ordre.end(), gen);
  for (std::size_t i = 1; i < ordre.size(); ++i) {
    if (club(ordre[i]) != club(ordre[0])) {
      std::swap(ordre[0], ordre[i]);
      break;
    }
  }
  auto resultat = dans_l_ordre(inscrits, ordre);
  std::cout << "⚠️  FALLBACK utilisé après " << TENTATIVES_EQUILIBRAGE << " tentatives" << std::endl;
  verifier_quadrants(resultat);
  return resultat;
}

bool verifier_quadrants(const std::vector<InscritTirage>& liste_ath) {
  if (liste_ath.size() < 2) return true;
  const auto& a = liste_ath[0];
  const auto& b = liste_ath[1];
  if (a.club != b.club) {
    std::cout << "✅ Quadrants OK: " << majuscules(a.nom) << " [" << a.club << "] vs "
              << majuscules(b.nom) << " [" << b.club << "]" << std::endl;
    return true;
  }
  std::cout << "❌ MÊME CLUB: " << majuscules(a.nom) << " vs " << majuscules(b.nom) << " ["
            << a.club << "]" << std::endl;
  return false;
}

}  // namespace korvalis
