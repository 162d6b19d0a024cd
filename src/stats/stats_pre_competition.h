#pragma once
// The size of the day before the event, read from the competition and configuration databases: per
// category the fighters, fights, cage time and pools, for every registered fighter (forecast) and for
// the validated ones (actual), with their totals and a summary of the competition. Only reads.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bracket/gestion_tableaux.h"
#include "store/duree_categorie.h"

namespace korvalis {

// "{h}h {m}min" from one hour on, else "{m} min"; the fraction of a minute is dropped.
std::string formater_temps(double minutes);

// Pools a category of n fighters needs: n / taille_max rounded up, 0 for no fighter.
int _nb_poules(int nb_combattants, int taille_max = TAILLE_MAX_TABLEAU);

// The fight rules of categories as the statistics read them: the rules of every category listed
// are read at once, over one connection to the configuration database; a category without a
// complete row, or a file that cannot be read, gets 2 rounds of 120 s with 60 s of rest.
class ReglesStatistiques {
 public:
  explicit ReglesStatistiques(std::filesystem::path config_db);

  // Reads and keeps the rules of these labels, in one go.
  void charger(const std::vector<std::string>& libelles);
  // The kept rules; a label that was not loaded is read on its own, then kept.
  ReglesCombat get_cat_rules(const std::string& nom_cat);
  // Fractional minutes of the category's n - 1 fights; 0 for fewer than 2 fighters.
  double calculer_duree_estimee_minutes(const std::string& nom_cat, int nb_combattants);

 private:
  std::filesystem::path config_db_;
  std::map<std::string, ReglesCombat, std::less<>> lues_;
};

// One side of a category or of the totals: every registered fighter, or the validated ones.
struct ChiffresCote {
  int combattants = 0;
  int combats = 0;
  // Whole seconds, so that totals add up exactly; shown through minutes().
  long long secondes = 0;
  int poules = 0;

  double minutes() const { return static_cast<double>(secondes) / 60.0; }
  // The formatted minutes, "-" when there is no fight.
  std::string duree() const;
  bool operator==(const ChiffresCote&) const = default;
};

// The figures of n fighters under these rules.
ChiffresCote chiffres_cote(const ReglesCombat& regles, int nb_combattants);

struct LigneCategorie {
  std::string nom;  // "-" for fighters without a category
  ChiffresCote prevu;
  ChiffresCote reel;
};

struct StatsPreCompetition {
  // In ascending order of the stored category, fighters without one first.
  std::vector<LigneCategorie> categories;
  ChiffresCote total_prevu;  // pools left at 0: the totals show none
  ChiffresCote total_reel;
  int clubs_inscrits = 0;    // distinct clubs of all fighters (as stored, an empty club not counted)
  int clubs_valides = 0;     // distinct clubs of the validated fighters
};

// Reads the fighters through one connection, then the rules of all their categories through
// `regles`. False, with the reason
// in `erreur` and `stats` emptied (every total 0), when the competition database cannot be read.
bool calculer_stats_pre_competition(const std::filesystem::path& db_path, ReglesStatistiques& regles,
                                    StatsPreCompetition& stats, std::string* erreur = nullptr);

// The competition as the summary shows it; each value missing or unreadable is "-".
struct ResumeCompetition {
  std::string nom = "-";
  std::string discipline = "-";
  std::string date = "-";
  std::string lieu = "-";
};

ResumeCompetition lire_resume_competition(const std::filesystem::path& db_path,
                                          const std::filesystem::path& config_db);

}  // namespace korvalis
