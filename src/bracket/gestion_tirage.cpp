#include "bracket/gestion_tirage.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <utility>

#include "base/texte.h"

namespace korvalis {

namespace {

// The fighters grouped by exact club text, each group in input order, the groups in ascending order
// of their text (byte order of UTF-8 is code point order).
std::vector<std::vector<InscritTirage>> grouper_par_club(const std::vector<InscritTirage>& inscrits) {
  std::vector<std::pair<std::string, std::vector<InscritTirage>>> groupes;
  for (const auto& inscrit : inscrits) {
    auto it = std::find_if(groupes.begin(), groupes.end(),
                           [&](const auto& g) { return g.first == inscrit.club; });
    if (it == groupes.end()) {
      groupes.push_back({inscrit.club, {}});
      it = std::prev(groupes.end());
    }
    it->second.push_back(inscrit);
  }
  std::stable_sort(groupes.begin(), groupes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::vector<InscritTirage>> resultat;
  resultat.reserve(groupes.size());
  for (auto& g : groupes) resultat.push_back(std::move(g.second));
  return resultat;
}

std::vector<InscritTirage> tentative_equilibree(const std::vector<std::vector<InscritTirage>>& clubs,
                                                std::size_t n, GenerateurAleatoire& gen) {
  std::array<std::vector<InscritTirage>, ZONES_EQUILIBRAGE> zones;
  std::size_t compteur = 0;
  for (const auto& membres : clubs) {
    auto melanges = membres;
    std::shuffle(melanges.begin(), melanges.end(), gen);
    for (auto& m : melanges) zones[compteur++ % ZONES_EQUILIBRAGE].push_back(std::move(m));
  }
  for (auto& zone : zones) std::shuffle(zone.begin(), zone.end(), gen);

  std::array<std::size_t, ZONES_EQUILIBRAGE> lus{};
  std::vector<InscritTirage> resultat;
  resultat.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t d = 0; d < ZONES_EQUILIBRAGE; ++d) {
      const std::size_t z = (i + d) % ZONES_EQUILIBRAGE;
      if (lus[z] < zones[z].size()) {
        resultat.push_back(std::move(zones[z][lus[z]++]));
        break;
      }
    }
  }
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

std::vector<InscritTirage> preparer_liste_equilibree(const std::vector<InscritTirage>& inscrits,
                                                     GenerateurAleatoire& gen) {
  if (inscrits.size() < 2) return inscrits;

  const auto clubs = grouper_par_club(inscrits);
  for (int t = 0; t < TENTATIVES_EQUILIBRAGE; ++t) {
    auto resultat = tentative_equilibree(clubs, inscrits.size(), gen);
    if (resultat[0].club != resultat[1].club) {
      verifier_quadrants(resultat);
      return resultat;
    }
  }

  auto resultat = inscrits;
  std::shuffle(resultat.begin(), resultat.end(), gen);
  for (std::size_t i = 1; i < resultat.size(); ++i) {
    if (resultat[i].club != resultat[0].club) {
      std::swap(resultat[0], resultat[i]);
      break;
    }
  }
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
