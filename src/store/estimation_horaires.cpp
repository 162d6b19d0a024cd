#include "store/estimation_horaires.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/environnement.h"

namespace korvalis {

namespace {

// The finished fights whose result was seen, by the moment it was seen.
std::vector<std::pair<long long, const CombatAPlanifier*>> resultats_vus(
    const std::vector<CombatAPlanifier>& combats, const std::map<long long, long long>& heures) {
  std::vector<std::pair<long long, const CombatAPlanifier*>> vus;
  for (const auto& c : combats) {
    if (!c.termine) continue;
    if (const auto it = heures.find(c.id); it != heures.end()) vus.emplace_back(it->second, &c);
  }
  std::stable_sort(vus.begin(), vus.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return vus;
}

}  // namespace

Allure mesurer_allure(const std::vector<CombatAPlanifier>& combats, const std::map<long long, long long>& heures) {
  const auto vus = resultats_vus(combats, heures);
  double reel = 0;
  double prevu = 0;
  Allure a;
  for (std::size_t i = 1; i < vus.size(); ++i) {
    const double ecart = static_cast<double>(vus[i].first - vus[i - 1].first);
    const double duree = static_cast<double>(vus[i].second->duree_prevue);
    if (duree <= 0 || ecart > PAUSE_EN_DUREES * duree) continue;
    reel += ecart;
    prevu += duree;
    ++a.mesures;
  }
  if (a.mesures > 0) a.facteur = std::clamp(reel / prevu, ALLURE_MIN, ALLURE_MAX);
  return a;
}

std::map<long long, long long> estimer_debuts(const std::vector<CombatAPlanifier>& combats,
                                              const std::map<long long, long long>& heures, long long maintenant) {
  const double facteur = mesurer_allure(combats, heures).facteur;
  const auto vus = resultats_vus(combats, heures);
  // A last result seen "in the future" (a clock put back) counts as now.
  long long debut = vus.empty() ? maintenant : std::min(vus.back().first, maintenant);
  std::map<long long, long long> debuts;
  bool premier = true;
  for (const auto& c : combats) {
    if (c.termine) continue;
    if (!premier) debut = std::max(debut, maintenant);
    debuts[c.id] = debut;
    debut += std::llround(static_cast<double>(c.duree_prevue) * facteur);
    premier = false;
  }
  return debuts;
}

void SuiviResultats::observer(const std::map<long long, long long>& vainqueurs, long long maintenant) {
  std::map<long long, long long> heures;
  for (const auto& [id, vainqueur] : vainqueurs) {
    const auto avant = vainqueurs_.find(id);
    const bool deja_vu = avant != vainqueurs_.end() && avant->second == vainqueur;
    if (deja_vu) {
      if (const auto h = heures_.find(id); h != heures_.end()) heures[id] = h->second;
    } else if (!premier_) {
      heures[id] = maintenant;
    }
  }
  vainqueurs_ = vainqueurs;
  heures_ = std::move(heures);
  premier_ = false;
}

std::string heure_minutes_locale(long long epoch) {
  const std::tm tm = heure_locale(static_cast<std::time_t>(epoch));
  char tampon[8];
  std::snprintf(tampon, sizeof tampon, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return tampon;
}

}  // namespace korvalis
