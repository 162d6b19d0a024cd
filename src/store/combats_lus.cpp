/*
 * Turns rows of the combats table into plain structs, either joined with combattants for both
 * corners and the winner, or with the stored ids alone. Column names differ between files, so the
 * readers that need them take a ColonnesCombats from the caller or read one on the same
 * connection, and splice its names into the SQL. The joined readers end in lire_joints and the
 * plain ones in lire_combats_lus, each taking an optional category. Columns are read by position:
 * a SELECT list and the indices under it must change together. Nothing is caught here, so a
 * database error reaches the caller.
 */
#include "store/combats_lus.h"

#include "bracket/gestion_tableaux.h"
#include "store/combats_bdd.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "store/tete_de_serie_bdd.h"

namespace korvalis {

namespace {

// Reads five consecutive columns from premiere_colonne: rowid, nom, prenom, club and seed. A
// registered fighter's rowid cannot be NULL, so a NULL there means the LEFT JOIN matched nobody,
// and the other four columns are not looked at.
std::optional<CombattantJoint> combattant_joint(SQLite::Statement& q, int premiere_colonne) {
  if (q.getColumn(premiere_colonne).isNull()) return std::nullopt;
  return CombattantJoint{q.getColumn(premiere_colonne).getInt64(), texte_ou_vide(q.getColumn(premiere_colonne + 1)),
                         texte_ou_vide(q.getColumn(premiere_colonne + 2)), texte_ou_vide(q.getColumn(premiere_colonne + 3)),
                         tete_de_serie_lue(q.getColumn(premiere_colonne + 4))};
}

}  // namespace

std::vector<CombatJoint> lire_combats_joints(SQLite::Database& db, const std::string& categorie,
                                             const std::optional<CibleBracket>& cible) {
  return lire_combats_joints(db, lire_colonnes_combats(db), categorie, cible);
}

namespace {

// The one join, over one category (and bracket) or the whole table, in storage order.
std::vector<CombatJoint> lire_joints(SQLite::Database& db, const ColonnesCombats& col,
                                     const std::optional<std::string>& categorie, const std::optional<CibleBracket>& cible) {
  // The bracket filter counts only together with a category: both its SQL and its values are added
  // under that condition, so a cible given without one would be ignored.
  const FiltrePoolBracket filtre = cible ? filtre_pool_bracket(col, *cible, "cb.") : FiltrePoolBracket{};
  const bool tds = registre_a_tete_de_serie(db);
  // Lists the columns in the order combattant_joint reads them. After the four columns of the
  // fight (0 to 3), three groups of five start at 4, 9 and 14, which leaves the category at 19 and
  // the bracket and pool at 20 and 21. A column added to a group shifts everything after it.
  const auto personne = [tds](const std::string& t) {
    return t + ".rowid, " + t + ".nom, " + t + ".prenom, " + t + ".club, " + selection_tete_de_serie(tds, t + ".");
  };
  // The fighters come with their fights, so that a bracket costs one query whatever the size of
  // the register.
  SQLite::Statement q(db, "SELECT cb.slot, cb.niveau, cb." + col.num_combat + ", cb.cage, " + personne("r") + ", " +
                              personne("b") + ", " + personne("w") + ", cb.categorie" +
                              (col.pools ? ", cb.bracket, cb.pool" : "") +
                              " FROM combats cb"
                              " LEFT JOIN combattants r ON r.rowid = cb." + col.id_rouge +
                              " LEFT JOIN combattants b ON b.rowid = cb." + col.id_bleu +
                              " LEFT JOIN combattants w ON w.rowid = cb.vainqueur" +
                              (categorie ? " WHERE cb.categorie = ?" + filtre.sql : std::string()) +
                              " ORDER BY cb.rowid");
  // The category holds the first placeholder, so the filter's own values are bound from the
  // second.
  if (categorie) {
    q.bind(1, *categorie);
    filtre.lier(q, 2);
  }
  std::vector<CombatJoint> combats;
  while (q.executeStep()) {
    // Read in two ways: entier_ou_rien decides what counts as a whole number, while getInt64 takes
    // SQLite's conversion, where a text such as 'abc' gives 0. Only NULL leaves the second reading
    // empty.
    const SQLite::Column numero = q.getColumn(2);
    combats.push_back({texte_ou_vide(q.getColumn(0)), texte_ou_vide(q.getColumn(1)), entier_ou_rien(numero),
                       numero.isNull() ? std::nullopt : std::optional<long long>(numero.getInt64()),
                       entier_ou_rien(q.getColumn(3)), combattant_joint(q, 4), combattant_joint(q, 9),
                       combattant_joint(q, 14), texte_ou_vide(q.getColumn(19)), std::nullopt});
    // Columns 20 and 21 are in the SELECT only on a file with pools, so they must not be read
    // without this test. A NULL pool reads as 0.
    if (col.pools) combats.back().cible = CibleBracket{texte_ou_vide(q.getColumn(20)), q.getColumn(21).getInt()};
  }
  return combats;
}

}  // namespace

std::vector<CombatJoint> lire_combats_joints(SQLite::Database& db, const ColonnesCombats& col,
                                             const std::string& categorie, const std::optional<CibleBracket>& cible) {
  return lire_joints(db, col, categorie, cible);
}

// With neither category nor bracket the query has no WHERE clause and no value to bind.
std::vector<CombatJoint> lire_tous_combats_joints(SQLite::Database& db, const ColonnesCombats& colonnes) {
  return lire_joints(db, colonnes, std::nullopt, std::nullopt);
}

namespace {

// In storage order, with or without the condition on the category.
std::vector<CombatLu> lire_combats_lus(SQLite::Database& db, const ColonnesCombats& col,
                                       const std::optional<std::string>& categorie) {
  // A file without pools selects the constants 1 and 'POOL' in place of the two columns, so the
  // later indices are the same for both kinds of file.
  SQLite::Statement q(db, "SELECT rowid, categorie, niveau, " +
                              std::string(col.pools ? "pool, bracket" : "1, 'POOL'") + ", " + col.num_combat + ", " +
                              col.id_rouge + ", " + col.id_bleu + ", vainqueur, methode, cage FROM combats" +
                              (categorie ? " WHERE categorie = ? ORDER BY rowid" : ""));
  // The placeholder exists only when a category is given; binding without it would throw.
  if (categorie) q.bind(1, *categorie);
  // Keeps an empty corner or winner apart from an id of 0, since getInt64 alone turns NULL into 0.
  const auto id = [](const SQLite::Column& c) {
    return c.isNull() ? std::nullopt : std::optional<long long>(c.getInt64());
  };
  std::vector<CombatLu> combats;
  while (q.executeStep()) {
    CombatLu c;
    c.id = q.getColumn(0).getInt64();
    c.categorie = texte_ou_vide(q.getColumn(1));
    c.niveau = texte_ou_vide(q.getColumn(2));
    // The query gives the pool (3) before the bracket (4), while CibleBracket takes the bracket
    // first, hence the crossed indices.
    c.cible = {texte_ou_vide(q.getColumn(4)), q.getColumn(3).getInt()};
    c.numero = q.getColumn(5).isNull() ? 0 : q.getColumn(5).getInt64();
    c.rouge = id(q.getColumn(6));
    c.bleu = id(q.getColumn(7));
    c.vainqueur = id(q.getColumn(8));
    c.methode = texte_ou_vide(q.getColumn(9));
    c.cage = q.getColumn(10).isNull() ? 0 : q.getColumn(10).getInt();
    combats.push_back(std::move(c));
  }
  return combats;
}

}  // namespace

std::vector<CombatLu> lire_tous_combats(SQLite::Database& db) {
  return lire_combats_lus(db, lire_colonnes_combats(db), std::nullopt);
}

std::vector<CombatLu> lire_combats_categorie(SQLite::Database& db, const ColonnesCombats& colonnes,
                                             const std::string& categorie) {
  return lire_combats_lus(db, colonnes, categorie);
}

long long nombre_combats(SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM combats").getInt64(); }

// EXISTS gives one row holding 0 or 1 even on an empty table, so execAndGet has a value to read,
// and the search can stop at the first decided fight.
bool combat_decide_existe(SQLite::Database& db) {
  return db.execAndGet(std::string("SELECT EXISTS (SELECT 1 FROM combats WHERE ") + SQL_COMBAT_DECIDE + ")").getInt() != 0;
}

std::vector<PlacementCombats> lire_placements_combats(SQLite::Database& db) {
  const std::string num = lire_colonnes_combats(db).num_combat;
  // A CASE without ELSE gives NULL, which MIN skips, so a fight numbered 0 or not at all never
  // becomes the smallest. In one category and cage, levels 'Q1' numbered 5, 'F' numbered 9 and 'F'
  // numbered 0 give 9 for the finals and 5 overall. A level counts as a final by its first letter,
  // in either case.
  SQLite::Statement q(db,
                      "SELECT categorie, cage, "
                      "MIN(CASE WHEN UPPER(SUBSTR(niveau, 1, 1)) = 'F' AND " + num + " > 0 THEN " + num + " END), "
                      "MIN(CASE WHEN " + num + " > 0 THEN " + num + " END) "
                      "FROM combats WHERE cage > 0 GROUP BY categorie, cage ORDER BY cage, categorie");
  std::vector<PlacementCombats> placements;
  while (q.executeStep()) {
    PlacementCombats p{texte_ou_vide(q.getColumn(0)), q.getColumn(1).getInt(), std::nullopt, std::nullopt};
    // The minimum is NULL when no fight of the group qualifies; without the test it would be read
    // as number 0.
    if (!q.getColumn(2).isNull()) p.premier_final = q.getColumn(2).getInt64();
    if (!q.getColumn(3).isNull()) p.premier_combat = q.getColumn(3).getInt64();
    placements.push_back(std::move(p));
  }
  return placements;
}

std::vector<CombatNumerote> lire_combats_numerotes(SQLite::Database& db) {
  const std::string num = lire_colonnes_combats(db).num_combat;
  // A NULL cage or number fails its comparison just as 0 does, so those fights drop out. The rowid
  // settles the order of two fights sharing a number in one cage.
  SQLite::Statement q(db, "SELECT rowid, cage, categorie, vainqueur FROM combats WHERE cage > 0 AND " + num +
                              " > 0 ORDER BY cage, " + num + ", rowid");
  std::vector<CombatNumerote> combats;
  while (q.executeStep()) {
    combats.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt(), texte_ou_vide(q.getColumn(2)),
                       q.getColumn(3).isNull() ? std::nullopt : std::optional<long long>(q.getColumn(3).getInt64())});
  }
  return combats;
}

std::optional<long long> pool_max_ecrit(SQLite::Database& db, const std::string& categorie) {
  return pool_max_ecrit(db, lire_colonnes_combats(db), categorie);
}

std::optional<long long> pool_max_ecrit(SQLite::Database& db, const ColonnesCombats& colonnes,
                                        const std::string& categorie) {
  // The query below names the pool and bracket columns, so on a file without them it would fail
  // instead of giving none.
  if (!colonnes.pools) return std::nullopt;
  SQLite::Statement q(db, "SELECT MAX(pool) FROM combats WHERE categorie = ? AND bracket = ?");
  q.bind(1, categorie);
  q.bind(2, BRACKET_POOL);
  if (!q.executeStep()) return std::nullopt;
  // MAX over no rows still returns one row, holding NULL: a category without pool fights arrives
  // here, not at the return above.
  return entier_ou_rien(q.getColumn(0));
}

std::vector<CombatEnCage> lire_combats_en_cage(SQLite::Database& db) {
  const bool pools = lire_colonnes_combats(db).pools;
  // The condition is wider than the "cage > 0" of the placements and numbered fights: a negative
  // cage is kept here, while NULL is left out by both.
  SQLite::Statement q(db, pools ? "SELECT rowid, cage, categorie, niveau, bracket, pool FROM combats WHERE cage <> 0 ORDER BY rowid"
                                : "SELECT rowid, cage, categorie, niveau FROM combats WHERE cage <> 0 ORDER BY rowid");
  std::vector<CombatEnCage> combats;
  while (q.executeStep()) {
    CombatEnCage c{q.getColumn(0).getInt64(), q.getColumn(1).getInt(), texte_ou_vide(q.getColumn(2)),
                   texte_ou_vide(q.getColumn(3)), std::nullopt};
    if (pools) c.cible = CibleBracket{texte_ou_vide(q.getColumn(4)), q.getColumn(5).getInt()};
    combats.push_back(std::move(c));
  }
  return combats;
}

bool categorie_a_un_vainqueur(SQLite::Database& db, const std::string& categorie) {
  SQLite::Statement q(db, std::string("SELECT EXISTS (SELECT 1 FROM combats WHERE categorie = ? AND ") + SQL_COMBAT_DECIDE + ")");
  q.bind(1, categorie);
  // The result of the step needs no test, because SELECT EXISTS returns exactly one row.
  q.executeStep();
  return q.getColumn(0).getInt() != 0;
}

// The query has no ORDER BY and duplicates are kept, so a caller that needs sorted or distinct
// keys must see to it; CleCombat's comparison allows both.
std::vector<CleCombat> lire_cles_combats(SQLite::Database& db, const std::string& categorie) {
  const bool pools = lire_colonnes_combats(db).pools;
  SQLite::Statement q(db, pools ? "SELECT niveau, bracket, pool FROM combats WHERE categorie = ?"
                                : "SELECT niveau FROM combats WHERE categorie = ?");
  q.bind(1, categorie);
  std::vector<CleCombat> cles;
  while (q.executeStep()) {
    // Testing pools first keeps columns 1 and 2 from being read when the query selected the level
    // alone. A NULL pool gives 0, the same value as on a file without pools.
    cles.push_back({pools ? texte_ou_vide(q.getColumn(1)) : "", pools && !q.getColumn(2).isNull() ? q.getColumn(2).getInt() : 0,
                    normaliser_niveau(texte_ou_vide(q.getColumn(0)))});
  }
  return cles;
}

}  // namespace korvalis
