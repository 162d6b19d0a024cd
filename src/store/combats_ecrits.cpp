/*
 * Performs the bulk writes on `combats`: clearing fights, inserting many rows per statement,
 * dropping indexes and recreating them, and setting corners. InsertionCombats and EcritureCoins
 * read the column names at construction and reuse prepared statements, so the connection must
 * outlive them. Dropped indexes come back when `retablir` runs, which belongs after the rows are
 * in.
 */
#include "store/combats_ecrits.h"

#include "store/combats_bdd.h"
#include "store/heures_resultats.h"
#include "store/sqlite_outils.h"

namespace korvalis {

// The results' times go with their fights.
long long supprimer_tous_combats(SQLite::Database& db) {
  supprimer_heures_resultats(db);
  return db.exec("DELETE FROM combats");
}

namespace {

// One group of question marks per row: 7 parameters, or 9 with pools, so two rows with pools take
// 18. SQLite's parameter limit bounds `lignes`.
std::string sql_insertion(const ColonnesCombats& c, std::size_t lignes) {
  std::string colonnes = "categorie, niveau, cage, slot, " + c.num_combat + ", " + c.id_rouge + ", " + c.id_bleu;
  std::string valeurs = "(?, ?, ?, ?, ?, ?, ?";
  if (c.pools) {
    colonnes += ", pool, bracket";
    valeurs += ", ?, ?";
  }
  valeurs += ")";
  std::string sql = "INSERT INTO combats (" + colonnes + ") VALUES " + valeurs;
  for (std::size_t i = 1; i < lignes; ++i) sql += ", " + valeurs;
  return sql;
}

std::string sql_coins(SQLite::Database& db) {
  const auto c = lire_colonnes_combats(db);
  // The filter's text depends on the columns alone, so a default target serves here; `ecrire`
  // binds the real one.
  return "UPDATE combats SET " + c.id_rouge + " = ?, " + c.id_bleu + " = ? WHERE categorie = ? AND niveau = ?" +
         filtre_pool_bracket(c, CibleBracket{}).sql;
}

void lier_optionnel(SQLite::Statement& q, int index, const std::optional<std::int64_t>& v) {
  if (v) q.bind(index, static_cast<int64_t>(*v));
  else q.bind(index);
}

}  // namespace

InsertionCombats::InsertionCombats(SQLite::Database& db) : db_(db), colonnes_(lire_colonnes_combats(db)) {
  par_nombre_.try_emplace(1, db_, sql_insertion(colonnes_, 1));  // a table that cannot take rows fails here
}

int InsertionCombats::inserer(std::span<const CombatNouveau> combats) {
  // Statements are kept by row count: blocks of 50 ending with one of 20 prepare two, besides the
  // single-row one.
  auto it = par_nombre_.find(combats.size());
  if (it == par_nombre_.end()) {
    it = par_nombre_.try_emplace(combats.size(), db_, sql_insertion(colonnes_, combats.size())).first;
  }
  SQLite::Statement& ins = it->second;
  // SQLite refuses new bindings on a statement that has run until it is reset.
  ins.reset();
  // The texts are bound in place: the caller's rows outlive the statement's run below, and every
  // call binds every parameter again before it runs.
  int p = 1;
  for (const CombatNouveau& combat : combats) {
    ins.bindNoCopy(p++, combat.categorie);
    ins.bindNoCopy(p++, combat.niveau);
    ins.bind(p++, combat.cage);
    ins.bindNoCopy(p++, combat.slot);
    ins.bind(p++, static_cast<int64_t>(combat.numero));
    lier_optionnel(ins, p++, combat.id_rouge);
    lier_optionnel(ins, p++, combat.id_bleu);
    if (colonnes_.pools) {
      ins.bind(p++, combat.cible.pool);
      ins.bindNoCopy(p++, combat.cible.bracket);
    }
  }
  return ins.exec();
}

IndexCombatsSuspendus::IndexCombatsSuspendus(SQLite::Database& db) : db_(db) {
  // An index SQLite makes itself for a constraint has no SQL and cannot be dropped.
  std::vector<std::string> noms;
  SQLite::Statement q(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'combats' AND sql IS NOT NULL");
  while (q.executeStep()) {
    noms.push_back(q.getColumn(0).getString());
    definitions_.push_back(q.getColumn(1).getString());
  }
  // Dropped once the query has run to its end, because SQLite refuses to drop an index while a
  // SELECT is still being stepped.
  for (const auto& nom : noms) db.exec("DROP INDEX " + identifiant_sql(nom));
}

// A UNIQUE index is checked again as it is rebuilt, so duplicates inserted meanwhile make this
// throw. Clearing the list makes a second call do nothing.
void IndexCombatsSuspendus::retablir() {
  for (const auto& definition : definitions_) db_.exec(definition);
  definitions_.clear();
}

EcritureCoins::EcritureCoins(SQLite::Database& db)
    : pools_(combats_avec_pools(db)), maj_(db, sql_coins(db)) {}

// The level is compared as a whole, unlike in `BracketCategorie::niveau`: "F" does not reach a row
// stored as "F1". An absent id empties its corner.
int EcritureCoins::ecrire(const std::string& categorie, const std::string& niveau, const CibleBracket& cible,
                          const std::optional<std::int64_t>& id_rouge, const std::optional<std::int64_t>& id_bleu) {
  maj_.reset();
  lier_optionnel(maj_, 1, id_rouge);
  lier_optionnel(maj_, 2, id_bleu);
  maj_.bind(3, categorie);
  maj_.bind(4, niveau);
  if (pools_) {
    maj_.bind(5, cible.bracket);
    maj_.bind(6, cible.pool);
  }
  return maj_.exec();
}

// Covers every pool and bracket of the category; the rows stay, with their levels and numbers.
long long vider_combats_categorie(SQLite::Database& db, const std::string& categorie) {
  const auto colonnes = lire_colonnes_combats(db);
  SQLite::Statement q(db, "UPDATE combats SET " + colonnes.id_rouge + " = NULL, " + colonnes.id_bleu +
                              " = NULL, vainqueur = NULL, methode = NULL WHERE categorie = ?");
  q.bind(1, categorie);
  return q.exec();
}

}  // namespace korvalis
