#pragma once
// The podiums said another way, straight from a competition's fights table, for tests to compare
// the podium rule with: 1st and 2nd from the category's last final (the final between pools when
// there is one), each 3rd the fighter a finalist beat in the last fight it won before that final, in
// the final's corner order.
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvalis::test {

struct PodiumIds {
  std::optional<long long> premier, deuxieme;
  std::vector<long long> troisiemes;
  bool operator==(const PodiumIds&) const = default;
};

inline std::map<std::string, PodiumIds> podiums_recalcules(SQLite::Database& d) {
  std::map<std::string, PodiumIds> r;
  SQLite::Statement cats(d, "SELECT DISTINCT categorie FROM combats");
  while (cats.executeStep()) {
    const std::string cat = cats.getColumn(0).getString();
    SQLite::Statement f(d, "SELECT id_rouge, id_bleu, vainqueur, num_combat FROM combats WHERE categorie = ? AND "
                           "niveau = 'F' ORDER BY bracket = 'INTERPOOL' DESC LIMIT 1");
    f.bind(1, cat);
    PodiumIds& p = r[cat];
    if (!f.executeStep() || f.getColumn(2).isNull()) continue;
    const long long rouge = f.getColumn(0).getInt64(), bleu = f.getColumn(1).getInt64(),
                    gagnant = f.getColumn(2).getInt64();
    p.premier = gagnant;
    p.deuxieme = gagnant == rouge ? bleu : rouge;
    for (const long long finaliste : {rouge, bleu}) {
      SQLite::Statement avant(d, "SELECT CASE WHEN vainqueur = id_rouge THEN id_bleu ELSE id_rouge END FROM combats "
                                 "WHERE categorie = ? AND vainqueur = ? AND num_combat < ? "
                                 "ORDER BY num_combat DESC LIMIT 1");
      avant.bind(1, cat);
      avant.bind(2, static_cast<int64_t>(finaliste));
      avant.bind(3, static_cast<int64_t>(f.getColumn(3).getInt64()));
      if (avant.executeStep()) p.troisiemes.push_back(avant.getColumn(0).getInt64());
    }
  }
  return r;
}

}  // namespace korvalis::test
