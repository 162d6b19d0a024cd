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

// The real time over the planned time of the fights whose result came in after another seen
// result. 1 without any such interval; kept between the bounds so that a pause or a clock put back
// does not throw every estimate off.
inline constexpr double ALLURE_MIN = 0.5;
inline constexpr double ALLURE_MAX = 2.0;
// An interval longer than this many planned durations is a pause (a meal, a medal ceremony), not
// the pace of the fights: it is left out.
inline constexpr double PAUSE_EN_DUREES = 4.0;
// A result that comes in less than this share of its fight's planned duration after the one before
// was typed in with it, not fought after it (results entered in a batch): the two are one step, and
// the real time up to the batch is that of all its fights. Counting the short interval would halve
// the pace after a batch and announce the rest of the cage far too early.
inline constexpr double LOT_EN_DUREES = 0.25;
// How results entered close together are taken: each interval on its own (the dispatch window's
// measure, bounded by ALLURE_MIN), or a batch as one step (the live pages').
enum class ResultatsRapproches { Comptes, EnLot };

struct Allure {
  double facteur = 1.0;
  int mesures = 0;  // intervals that went into it
};

// `heures_resultats`: fight id → moment its result was seen.
Allure mesurer_allure(const std::vector<CombatAPlanifier>& combats, const std::map<long long, long long>& heures_resultats,
                      ResultatsRapproches rapproches = ResultatsRapproches::Comptes);

// The estimate of one cage: the start of every fight still to be fought, in order, and when the
// last one should end, all at the measured pace. The first (the one on now) started when the
// cage's last result came in; without any result seen, its start is not known: the estimate then
// counts from `sans_resultat` (a moment given by the caller, that does not move with the clock), and
// `debut_connu` is false. Each next fight starts when the one before should end, never earlier than
// now. Results entered in a batch are taken as one step (ResultatsRapproches::EnLot).
struct EstimationCage {
  std::map<long long, long long> debuts;
  bool debut_connu = false;
  std::optional<long long> fin;  // none when every fight is fought
  Allure allure;
};
EstimationCage estimer_cage(const std::vector<CombatAPlanifier>& combats,
                            const std::map<long long, long long>& heures_resultats, long long maintenant,
                            long long sans_resultat);

// The starts alone, as the dispatch window shows them: counted from now when no result was seen (a
// plan whose first fight starts at the moment given), each interval between results measured on
// its own.
std::map<long long, long long> estimer_debuts(const std::vector<CombatAPlanifier>& combats,
                                              const std::map<long long, long long>& heures_resultats,
                                              long long maintenant);

// When each result came in, as seen from successive readings. A result whose time the file keeps
// (store/heures_resultats.h) has that time, whenever it is first read. Otherwise a winner that
// appears (or changes) gets the moment of the reading that first shows it; results already there
// at the first reading came in before anyone watched and have no time. An undone result loses its
// time.
class SuiviResultats {
 public:
  // `vainqueurs`: fight id → its winner, for every fight decided at this reading; `enregistrees`:
  // fight id → the time the file keeps for its present result.
  void observer(const std::map<long long, long long>& vainqueurs, long long maintenant,
                const std::map<long long, long long>& enregistrees = {});
  const std::map<long long, long long>& heures() const { return heures_; }
  // The moment of the first reading; none before it.
  std::optional<long long> premiere_lecture() const { return premiere_lecture_; }

 private:
  std::optional<long long> premiere_lecture_;
  std::map<long long, long long> vainqueurs_;
  std::map<long long, long long> heures_;
};

// "14:35" in local time. (Not heure_locale: that name, in platform/environnement.h, gives the whole
// local date and time, and on Windows std::time_t is long long too.)
std::string heure_minutes_locale(long long epoch);

}  // namespace korvalis
