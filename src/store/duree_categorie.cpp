/*
 * Reads a category's rounds, round length and rest from the configuration database, and derives
 * from them how long the category takes. The times build on one another: seconds per fight, then
 * per category, then minutes, exact or rounded. A missing, incomplete or unreadable rule gives
 * none, or the caller's defaults.
 */
#include "store/duree_categorie.h"

#include "store/sqlite_outils.h"

namespace korvalis {

namespace {

constexpr const char* SQL_REGLES = "SELECT rounds, duree_round, repos FROM categories_maitres WHERE libelle = ?";

// The rules on the row the statement stands on; none when a rule is empty.
std::optional<ReglesCombat> regles_de_la_ligne(SQLite::Statement& q) {
  // getInt would read NULL as 0 and shorten the fight unnoticed, so one empty column rejects all
  // three.
  for (int i = 0; i < 3; ++i) {
    if (q.getColumn(i).isNull()) return std::nullopt;
  }
  return ReglesCombat{q.getColumn(0).getInt(), q.getColumn(1).getInt(), q.getColumn(2).getInt()};
}

}  // namespace

std::optional<ReglesCombat> lire_regles_categorie(const std::filesystem::path& config_db,
                                                  const std::string& libelle) {
  try {
    auto db = ouvrir_base_existante(config_db, Acces::Lecture);
    SQLite::Statement q(db, SQL_REGLES);
    q.bind(1, libelle);
    if (!q.executeStep()) return std::nullopt;
    return regles_de_la_ligne(q);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<ReglesLues> regles_ou_defaut(const std::filesystem::path& config_db,
                                         const std::vector<std::string>& libelles, const ReglesCombat& defaut) {
  std::vector<ReglesLues> lues(libelles.size(), ReglesLues{defaut, std::nullopt});
  if (libelles.empty()) return lues;
  // Declared outside the try so that the catch resumes at the label that failed: with five labels
  // and a failure at index 2, the first two keep their result and the last three get the defaults.
  std::size_t i = 0;
  try {
    auto db = ouvrir_base_existante(config_db, Acces::Lecture);
    SQLite::Statement q(db, SQL_REGLES);
    for (; i < libelles.size(); ++i) {
      q.reset();
      q.bind(1, libelles[i]);
      // An unknown label keeps the default without an error, unlike a row with an empty rule.
      if (!q.executeStep()) continue;
      if (const auto r = regles_de_la_ligne(q)) lues[i].regles = *r;
      else lues[i].erreur = "règle vide pour '" + libelles[i] + "'";
    }
  } catch (const std::exception& e) {
    // The labels not read yet keep the defaults, each with the reason.
    for (; i < libelles.size(); ++i) lues[i] = {defaut, e.what()};
  }
  return lues;
}

ReglesCombat regles_ou_defaut(const std::filesystem::path& config_db, const std::string& libelle,
                              const ReglesCombat& defaut) {
  return lire_regles_categorie(config_db, libelle).value_or(defaut);
}

// A rest is counted after every round, the last included: 3 rounds of 300 s with 60 s of rest give
// 1080 s, plus the changeover. The cast makes the sum and product 64-bit.
long long secondes_par_combat(const ReglesCombat& r) {
  return (static_cast<long long>(r.duree_round) + r.repos) * r.rounds + SECONDES_CHANGEMENT_COMBAT;
}

long long secondes_categorie(const ReglesCombat& regles, int nb_combattants) {
  if (nb_combattants < 2) return 0;
  // One fight fewer than fighters, as when each fight eliminates one: 8 fighters make 7 fights.
  return secondes_par_combat(regles) * (nb_combattants - 1);
}

double minutes_categorie(const ReglesCombat& regles, int nb_combattants) {
  return static_cast<double>(secondes_categorie(regles, nb_combattants)) / 60.0;
}

long long minutes_categorie_arrondies(const ReglesCombat& regles, int nb_combattants) {
  // Exact on whole seconds: only a remainder of exactly 30 s is a half.
  const long long s = secondes_categorie(regles, nb_combattants);
  long long q = s / 60;
  long long r = s % 60;
  // Division truncates towards zero, so a negative total is brought back to a remainder of 0 to
  // 59: -90 s becomes -2 min and 30 s.
  if (r < 0) { r += 60; --q; }
  // A half goes to the even minute: 90 s and 150 s both give 2.
  if (r > 30 || (r == 30 && q % 2 != 0)) ++q;
  return q;
}

}  // namespace korvalis
