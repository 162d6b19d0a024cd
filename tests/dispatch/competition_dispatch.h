#pragma once
// A competition ready to dispatch, in a test's temporary folder: validated fighters added by
// category with their clubs, and the fights table read back row by row.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "support/competition_registre.h"

namespace korvalis::test {

struct LigneCombat {
  long long id = 0;
  std::string categorie;
  std::string niveau;
  int pool = 1;
  std::string bracket = "POOL";
  long long num = 0;
  std::optional<long long> rouge;
  std::optional<long long> bleu;
  std::optional<long long> vainqueur;
  int cage = 0;
  std::string slot;
  bool operator==(const LigneCombat&) const = default;
};

class CompetitionDispatch : public CompetitionRegistre {
 public:
  CompetitionDispatch() : CompetitionRegistre(std::string("MMA")) {}

  // n validated fighters of the category, the k-th of club clubs[k % size] (no club when empty).
  std::vector<long long> inscrire(const std::string& categorie, int n,
                                  const std::vector<std::string>& clubs = {"Club A", "Club B", "Club C", "Club D"}) {
    std::vector<long long> ids;
    SQLite::Database d(vers_utf8(db()), SQLite::OPEN_READWRITE);
    SQLite::Transaction t(d);
    SQLite::Statement q(d, "INSERT INTO combattants (nom, prenom, categorie, club, dossier_valide, poids_valide) "
                           "VALUES (?, ?, ?, ?, 1, 1)");
    for (int k = 0; k < n; ++k) {
      q.reset();
      q.bind(1, "Nom" + std::to_string(++compteur_));
      q.bind(2, "Prénom");
      q.bind(3, categorie);
      q.bind(4, clubs.empty() ? std::string() : clubs[static_cast<std::size_t>(k) % clubs.size()]);
      q.exec();
      ids.push_back(d.getLastInsertRowid());
    }
    t.commit();
    return ids;
  }

  void executer(const std::string& sql) const {
    SQLite::Database d(vers_utf8(db()), SQLite::OPEN_READWRITE);
    d.exec(sql);
  }

  // Every fight, in id order; the pool columns read as 1 / "POOL" on a file without them.
  std::vector<LigneCombat> combats(const std::string& rouge = "id_rouge", const std::string& bleu = "id_bleu",
                                   const std::string& num = "num_combat", bool pools = true) const {
    SQLite::Database d(vers_utf8(db()), SQLite::OPEN_READONLY);
    SQLite::Statement q(d, "SELECT rowid, categorie, niveau, " + std::string(pools ? "pool, bracket" : "1, 'POOL'") +
                               ", " + num + ", " + rouge + ", " + bleu + ", vainqueur, cage, slot FROM combats ORDER BY rowid");
    std::vector<LigneCombat> lignes;
    const auto opt = [](const SQLite::Column& c) {
      return c.isNull() ? std::nullopt : std::optional<long long>(c.getInt64());
    };
    while (q.executeStep()) {
      lignes.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getString(), q.getColumn(2).getString(),
                        q.getColumn(3).getInt(), q.getColumn(4).getString(), q.getColumn(5).getInt64(),
                        opt(q.getColumn(6)), opt(q.getColumn(7)), opt(q.getColumn(8)), q.getColumn(9).getInt(),
                        q.getColumn(10).getString()});
    }
    return lignes;
  }

  // The club of each fighter.
  std::map<long long, std::string> clubs() const {
    SQLite::Database d(vers_utf8(db()), SQLite::OPEN_READONLY);
    SQLite::Statement q(d, "SELECT rowid, club FROM combattants");
    std::map<long long, std::string> m;
    while (q.executeStep()) m[q.getColumn(0).getInt64()] = q.getColumn(1).getString();
    return m;
  }

 private:
  int compteur_ = 0;
};

// (category, bracket, pool, level) → fight number: what a validation numbers, whatever the row ids.
inline std::map<std::tuple<std::string, std::string, int, std::string>, long long> numeros(
    const std::vector<LigneCombat>& lignes) {
  std::map<std::tuple<std::string, std::string, int, std::string>, long long> m;
  for (const auto& l : lignes) m[{l.categorie, l.bracket, l.pool, l.niveau}] = l.num;
  return m;
}

}  // namespace korvalis::test
