#pragma once
// A dispatched competition on which results are entered as the board enters them: the win of the
// fighter of a slot (after "yes" to every question), and a full dump of the fights table to compare
// cell by cell.
#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/qualification.h"
#include "store/tableau_bdd.h"
#include "competition_tableau.h"

namespace korvalis::test {

// Every cell of `combats`, by row id then column name, with its storage type ("NULL", "i:5",
// "t:KO"), so that two dumps compare byte for byte.
using Dump = std::map<long long, std::map<std::string, std::string>>;

inline Dump dump_combats(const std::filesystem::path& db) {
  SQLite::Database d(vers_utf8(db), SQLite::OPEN_READONLY);
  SQLite::Statement q(d, "SELECT rowid AS id_ligne, * FROM combats ORDER BY rowid");
  Dump dump;
  while (q.executeStep()) {
    auto& ligne = dump[q.getColumn(0).getInt64()];
    for (int i = 1; i < q.getColumnCount(); ++i) {
      const SQLite::Column c = q.getColumn(i);
      ligne[q.getColumnName(i)] = c.isNull() ? "NULL" : c.isInteger() ? "i:" + c.getString() : "t:" + c.getString();
    }
  }
  return dump;
}

// The cells that differ, as (row id, column) → value after.
inline std::map<std::pair<long long, std::string>, std::string> difference(const Dump& avant, const Dump& apres) {
  std::map<std::pair<long long, std::string>, std::string> d;
  for (const auto& [id, ligne] : apres) {
    const auto it = avant.find(id);
    for (const auto& [colonne, valeur] : ligne) {
      if (it == avant.end() || it->second.at(colonne) != valeur) d[{id, colonne}] = valeur;
    }
  }
  return d;
}

class CompetitionResultats : public CompetitionTableau {
 public:
  ContexteTableau ctx(const std::string& categorie, CibleBracket cible = CibleBracket::de_pool(1)) const {
    return {db(), categorie, cible};
  }

  LectureBracket lire(const ContexteTableau& c) const {
    return lire_bracket(db(), c.categorie, c.cible);
  }

  std::optional<long long> occupant(const ContexteTableau& c, const std::string& slot) const {
    return lire(c).fighter_id_slot(slot);
  }

  // The row id of the fight of a level in a bracket.
  long long id_combat(const ContexteTableau& c, const std::string& niveau) const {
    SQLite::Database d(vers_utf8(db()), SQLite::OPEN_READONLY);
    SQLite::Statement q(d, "SELECT rowid FROM combats WHERE categorie = ? AND bracket = ? AND pool = ? AND niveau = ?");
    q.bind(1, c.categorie);
    q.bind(2, c.cible.bracket);
    q.bind(3, c.cible.pool);
    q.bind(4, niveau);
    EXPECT_TRUE(q.executeStep()) << niveau;
    return q.getColumn(0).getInt64();
  }

  // The win of the fighter now in `slot`, replacing whoever holds the destination and clearing a
  // result already recorded on the destination fight.
  ResultatQualification gagner(const ContexteTableau& c, const std::string& slot,
                               std::optional<std::string> methode = std::string("KO")) const {
    const auto id = occupant(c, slot);
    EXPECT_TRUE(id) << slot;
    const AnalyseClic a = analyser_clic(c, slot);
    DemandeQualification d{id.value_or(0), slot, std::move(methode), {}};
    if (a.occupant != id) d.remplace = a.occupant;
    if (a.resultat != d.remplace) d.resultat_annule = a.resultat;
    return qualifier(c, d);
  }
};

}  // namespace korvalis::test
