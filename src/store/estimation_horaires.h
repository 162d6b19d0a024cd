#pragma once
// When the fights of one cage should start: each fight lasts what its category's rules give
// (rounds, rests and the change-over), scaled by the pace the cage has really kept so far, measured
// from the moments its results came in. Times are seconds since the epoch.
#include <map>
#include <string>
#include <optional>
#include <vector>

namespace korvalis {

// One fight of a cage, given in fight-number order.
struct CombatAPlanifier {
  long long id = 0;
  long long duree_prevue = 0;  // seconds, from the rules
  bool termine = false;
};

// The real time over the planned time of the fights whose result and the result before it were
// both seen coming in. 1 without any such pair; kept between the bounds so that a burst of results
// typed in at once, or a pause, does not throw every estimate off.
inline constexpr double ALLURE_MIN = 0.5;
inline constexpr double ALLURE_MAX = 2.0;
// An interval longer than this many planned durations is a pause (a meal, a medal ceremony), not
// the pace of the fights: it is left out.
inline constexpr double PAUSE_EN_DUREES = 4.0;

struct Allure {
  double facteur = 1.0;
  int mesures = 0;  // intervals that went into it
};

// `heures_resultats`: fight id → moment its result was seen.
Allure mesurer_allure(const std::vector<CombatAPlanifier>& combats, const std::map<long long, long long>& heures_resultats);

// The estimated start of every fight still to be fought, in order: the first (the one on now)
// started when the cage's last result came in (now when none was seen); each next one when the one
// before should end at the measured pace, never earlier than now.
std::map<long long, long long> estimer_debuts(const std::vector<CombatAPlanifier>& combats,
                                              const std::map<long long, long long>& heures_resultats,
                                              long long maintenant);

// When each result came in, as seen from successive readings: a winner that appears (or changes)
// gets the moment of the reading that first shows it; an undone result loses its time. Results
// already there at the first reading came in before anyone watched and have no time.
class SuiviResultats {
 public:
  // `vainqueurs`: fight id → its winner, for every fight decided at this reading.
  void observer(const std::map<long long, long long>& vainqueurs, long long maintenant);
  const std::map<long long, long long>& heures() const { return heures_; }

 private:
  bool premier_ = true;
  std::map<long long, long long> vainqueurs_;
  std::map<long long, long long> heures_;
};

// "14:35" in local time. (Not heure_locale: that name, in platform/environnement.h, gives the whole
// local date and time, and on Windows std::time_t is long long too.)
std::string heure_minutes_locale(long long epoch);

}  // namespace korvalis
