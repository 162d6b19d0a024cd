/*
 * Turns the stored fighters into fights, seconds and pools per category, once for those registered
 * and once for those validated. calculer_stats_pre_competition leads: it gathers the counts from
 * one grouped query, has the rules of all labels loaded in one call, then builds and totals the
 * lines before counting clubs over the same connection. The rules object belongs to the caller and
 * keeps what it has read between calls. The competition's summary is read separately and shares no
 * state with these figures.
 */
#include "stats/stats_pre_competition.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <cmath>
#include <set>
#include <iostream>

#include "base/texte.h"
#include "store/config_globale.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

// 135.9 is floored to 135 and gives "2h 15min". Negative, infinite and NaN values become "0 min";
// the finite test must come before the cast, which is undefined for them.
std::string formater_temps(double minutes) {
  const long long entieres = std::isfinite(minutes) && minutes > 0 ? static_cast<long long>(std::floor(minutes)) : 0;
  const long long h = entieres / 60;
  const long long m = entieres % 60;
  if (h > 0) return std::to_string(h) + "h " + std::to_string(m) + "min";
  return std::to_string(m) + " min";
}

int _nb_poules(int nb_combattants, int taille_max) { return nombre_pools_statistiques(nb_combattants, taille_max); }

ReglesStatistiques::ReglesStatistiques(fs::path config_db) : config_db_(std::move(config_db)) {}

void ReglesStatistiques::charger(const std::vector<std::string>& libelles) {
  const std::vector<ReglesLues> lues = regles_ou_defaut(config_db_, libelles, REGLES_DEFAUT_STATISTIQUES);
  std::optional<std::string> erreur;
  // Rules are matched to labels by position.
  for (std::size_t i = 0; i < libelles.size() && i < lues.size(); ++i) {
    lues_[libelles[i]] = lues[i].regles;
    // Only the first error is kept, so an unreadable file gives one message and not one per
    // category.
    if (lues[i].erreur && !erreur) erreur = lues[i].erreur;
  }
  if (erreur) std::cerr << "⚠️ Règles de combat illisibles, valeurs par défaut : " << *erreur << '\n';
}

// Relies on charger storing an entry for the label: at() throws if it did not.
ReglesCombat ReglesStatistiques::get_cat_rules(const std::string& nom_cat) {
  if (const auto it = lues_.find(nom_cat); it != lues_.end()) return it->second;
  charger({nom_cat});
  return lues_.at(nom_cat);
}

double ReglesStatistiques::calculer_duree_estimee_minutes(const std::string& nom_cat, int nb_combattants) {
  if (nb_combattants <= 1) return 0.0;
  return minutes_categorie(get_cat_rules(nom_cat), nb_combattants);
}

// Tests the fights, not the time: fights lasting under a minute in all show "0 min", not "-".
std::string ChiffresCote::duree() const { return combats > 0 ? formater_temps(minutes()) : "-"; }

ChiffresCote chiffres_cote(const ReglesCombat& regles, int nb_combattants) {
  ChiffresCote c;
  c.combattants = nb_combattants;
  c.combats = nb_combattants > 1 ? nb_combattants - 1 : 0;
  c.secondes = secondes_categorie(regles, nb_combattants);
  c.poules = _nb_poules(nb_combattants);
  return c;
}

namespace {

// Sums seconds before any rounding: two lines of 90 s total 3 min, where their displayed minutes
// would add up to 2.
void ajouter(ChiffresCote& total, const ChiffresCote& ligne) {
  total.combattants += ligne.combattants;
  total.combats += ligne.combats;
  total.secondes += ligne.secondes;
}

// An empty category is shown and grouped as a missing one.
constexpr const char* PAR_CATEGORIE = R"SQL(
SELECT NULLIF(categorie, '') AS cat, COUNT(*),
       SUM(CASE WHEN dossier_valide = 1 AND poids_valide = 1 THEN 1 ELSE 0 END)
FROM combattants GROUP BY cat ORDER BY cat
)SQL";

// A NULL flag can make the second column NULL, which getInt reads as 0: that fighter counts as not
// validated.
constexpr const char* CLUBS = R"SQL(
SELECT club, dossier_valide = 1 AND poids_valide = 1 FROM combattants WHERE club IS NOT NULL
)SQL";

// Clubs counted by their key, so that a club typed twice with other blanks or case counts once.
void compter_clubs(SQLite::Database& db, StatsPreCompetition& stats) {
  std::set<std::string> inscrits, valides;
  SQLite::Statement q(db, CLUBS);
  while (q.executeStep()) {
    std::string cle = cle_club(q.getColumn(0).getString());
    if (cle.empty()) continue;
    // Copied here before the move below empties the key.
    if (q.getColumn(1).getInt() == 1) valides.insert(cle);
    inscrits.insert(std::move(cle));
  }
  stats.clubs_inscrits = static_cast<int>(inscrits.size());
  stats.clubs_valides = static_cast<int>(valides.size());
}

}  // namespace

bool calculer_stats_pre_competition(const fs::path& db_path, ReglesStatistiques& regles, StatsPreCompetition& stats,
                                    std::string* erreur) {
  // ajouter adds to what is there, so a reused record must start from zero.
  stats = {};
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    struct Comptes {
      std::optional<std::string> categorie;  // none for fighters without one
      int inscrits;
      int valides;
    };
    std::vector<Comptes> comptes;
    std::vector<std::string> libelles;
    SQLite::Statement q(db, PAR_CATEGORIE);
    while (q.executeStep()) {
      Comptes c{std::nullopt, q.getColumn(1).getInt(), q.getColumn(2).getInt()};
      if (!q.getColumn(0).isNull()) libelles.push_back(*(c.categorie = q.getColumn(0).getString()));
      comptes.push_back(std::move(c));
    }
    // Must come before the loop, or get_cat_rules would read each label separately.
    regles.charger(libelles);
    for (const Comptes& c : comptes) {
      // Fighters without a category have no rules to look up.
      const ReglesCombat r = c.categorie ? regles.get_cat_rules(*c.categorie) : REGLES_DEFAUT_STATISTIQUES;
      LigneCategorie ligne{c.categorie.value_or("-"), chiffres_cote(r, c.inscrits), chiffres_cote(r, c.valides)};
      ajouter(stats.total_prevu, ligne.prevu);
      ajouter(stats.total_reel, ligne.reel);
      stats.categories.push_back(std::move(ligne));
    }
    compter_clubs(db, stats);
    return true;
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur lecture des statistiques : " << e.what() << '\n';
    // Drops lines and totals already added when the failure came midway.
    stats = {};
    if (erreur) *erreur = raison_erreur(e);
    return false;
  }
}

namespace {
// Only the test trims; a value with text is returned with its blanks.
std::string ou_tiret(const std::string& valeur) { return trim(valeur).empty() ? "-" : valeur; }
}  // namespace

ResumeCompetition lire_resume_competition(const fs::path& db_path, const fs::path& config_db) {
  ResumeCompetition r;
  const auto identite = lire_identite_competition(db_path);
  if (!identite) return r;
  r.nom = ou_tiret(identite->nom);
  r.date = ou_tiret(identite->date);
  r.lieu = ou_tiret(identite->lieu);
  // Without a discipline id, the configuration database is not consulted and "-" stays.
  if (identite->discipline_id) {
    if (const auto nom = lire_nom_discipline(config_db, *identite->discipline_id)) r.discipline = ou_tiret(*nom);
  }
  return r;
}

}  // namespace korvalis
