/*
 * Estimates when the remaining fights of a cage start, from the moments earlier results were seen.
 * The pace is measured first, as real time over planned time between results; the unfinished
 * fights are then walked in the order given, each start being the previous one plus its planned
 * duration times that pace. Two public entry points share this calculation and differ in how they
 * treat batches and in the start used when no result was seen. The tracker keeps state from one
 * reading to the next and builds the kind of fight-to-time map that the estimates take.
 */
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
  // The pairs point into `combats`, so that vector must stay alive and unchanged while the result
  // is used.
  std::vector<std::pair<long long, const CombatAPlanifier*>> vus;
  for (const auto& c : combats) {
    if (!c.termine) continue;
    if (const auto it = heures.find(c.id); it != heures.end()) vus.emplace_back(it->second, &c);
  }
  // A stable sort leaves results seen in the same second in fight order.
  std::stable_sort(vus.begin(), vus.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return vus;
}

}  // namespace

namespace {

EstimationCage estimer(const std::vector<CombatAPlanifier>& combats, const std::map<long long, long long>& heures,
                       long long maintenant, long long sans_resultat, ResultatsRapproches rapproches);

}  // namespace

Allure mesurer_allure(const std::vector<CombatAPlanifier>& combats, const std::map<long long, long long>& heures,
                      ResultatsRapproches rapproches) {
  const auto vus = resultats_vus(combats, heures);
  // The results by step: a batch is one step, ending at its last result, whose planned time is
  // that of all its fights.
  struct Etape {
    long long fin = 0;
    double prevu = 0;
  };
  std::vector<Etape> etapes;
  for (std::size_t i = 0; i < vus.size(); ++i) {
    const double duree = static_cast<double>(vus[i].second->duree_prevue);
    // Each result is compared with the one just before it, not with the start of the batch, so a
    // chain of close results stays one step. For a fight planned at 300 s the limit is 75 s:
    // results at 0 and 40 make one step and no interval, hence pace 1, whereas Comptes measures
    // 40/300, raised to 0.5.
    const bool meme_lot = rapproches == ResultatsRapproches::EnLot && i > 0 && static_cast<double>(vus[i].first - vus[i - 1].first) < LOT_EN_DUREES * duree;
    if (!meme_lot) etapes.push_back({});
    etapes.back().fin = vus[i].first;
    etapes.back().prevu += std::max(duree, 0.0);
  }
  double reel = 0;
  double prevu = 0;
  Allure a;
  // The first step only serves as a starting point, since nothing tells when its own fights began.
  for (std::size_t i = 1; i < etapes.size(); ++i) {
    const double ecart = static_cast<double>(etapes[i].fin - etapes[i - 1].fin);
    const double duree = etapes[i].prevu;
    // A zero duration must not reach the division below. A pause is left out of both sums: for 300
    // s planned, an interval above 1200 s.
    if (duree <= 0 || ecart > PAUSE_EN_DUREES * duree) continue;
    reel += ecart;
    prevu += duree;
    ++a.mesures;
  }
  if (a.mesures > 0) a.facteur = std::clamp(reel / prevu, ALLURE_MIN, ALLURE_MAX);
  return a;
}

EstimationCage estimer_cage(const std::vector<CombatAPlanifier>& combats, const std::map<long long, long long>& heures,
                            long long maintenant, long long sans_resultat) {
  return estimer(combats, heures, maintenant, sans_resultat, ResultatsRapproches::EnLot);
}

std::map<long long, long long> estimer_debuts(const std::vector<CombatAPlanifier>& combats,
                                              const std::map<long long, long long>& heures, long long maintenant) {
  return estimer(combats, heures, maintenant, maintenant, ResultatsRapproches::Comptes).debuts;
}

namespace {

EstimationCage estimer(const std::vector<CombatAPlanifier>& combats, const std::map<long long, long long>& heures,
                       long long maintenant, long long sans_resultat, ResultatsRapproches rapproches) {
  EstimationCage e;
  e.allure = mesurer_allure(combats, heures, rapproches);
  const auto vus = resultats_vus(combats, heures);
  e.debut_connu = !vus.empty();
  // A moment "in the future" (a clock put back) counts as now.
  long long debut = std::min(vus.empty() ? sans_resultat : vus.back().first, maintenant);
  bool premier = true;
  for (const auto& c : combats) {
    if (c.termine) continue;
    // The first unfinished fight may have started in the past; the later ones may not. With now at
    // 1000, the last result at 500, 300 s per fight and pace 1, the starts are 500 and then 1000,
    // not 800.
    if (!premier) debut = std::max(debut, maintenant);
    e.debuts[c.id] = debut;
    debut += std::llround(static_cast<double>(c.duree_prevue) * e.allure.facteur);
    premier = false;
  }
  // A cage late on its last fight ends now at the earliest.
  if (!premier) e.fin = std::max(debut, maintenant);
  return e;
}

}  // namespace

void SuiviResultats::observer(const std::map<long long, long long>& vainqueurs, long long maintenant,
                              const std::map<long long, long long>& enregistrees) {
  // The times are rebuilt at each reading, so a fight that is no longer decided drops out of them.
  std::map<long long, long long> heures;
  for (const auto& [id, vainqueur] : vainqueurs) {
    const auto avant = vainqueurs_.find(id);
    const bool deja_vu = avant != vainqueurs_.end() && avant->second == vainqueur;
    if (const auto e = enregistrees.find(id); e != enregistrees.end()) {
      heures[id] = e->second;
    } else if (deja_vu) {
      // An unchanged winner that had no time stays without one, instead of being stamped with the
      // present moment.
      if (const auto h = heures_.find(id); h != heures_.end()) heures[id] = h->second;
    } else if (premiere_lecture_) {
      heures[id] = maintenant;
    }
  }
  vainqueurs_ = vainqueurs;
  heures_ = std::move(heures);
  // Set only after the loop: set earlier, it would make the results of the first reading look
  // newly arrived.
  if (!premiere_lecture_) premiere_lecture_ = maintenant;
}

std::string heure_minutes_locale(long long epoch) {
  const std::tm tm = heure_locale(static_cast<std::time_t>(epoch));
  char tampon[8];
  std::snprintf(tampon, sizeof tampon, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return tampon;
}

}  // namespace korvalis
