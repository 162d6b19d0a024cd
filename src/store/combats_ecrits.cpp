#include "store/combats_ecrits.h"

#include "store/combats_bdd.h"

namespace korvalis {

long long supprimer_tous_combats(SQLite::Database& db) { return db.exec("DELETE FROM combats"); }

namespace {

std::string sql_insertion(SQLite::Database& db) {
  const auto c = lire_colonnes_combats(db);
  const std::string colonnes = "categorie, niveau, cage, slot, " + c.num_combat + ", " + c.id_rouge + ", " + c.id_bleu;
  return c.pools ? "INSERT INTO combats (" + colonnes + ", pool, bracket) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
                 : "INSERT INTO combats (" + colonnes + ") VALUES (?, ?, ?, ?, ?, ?, ?)";
}

std::string sql_coins(SQLite::Database& db) {
  const auto c = lire_colonnes_combats(db);
  return "UPDATE combats SET " + c.id_rouge + " = ?, " + c.id_bleu + " = ? WHERE categorie = ? AND niveau = ?" +
         filtre_pool_bracket(c, CibleBracket{}).sql;
}

void lier_optionnel(SQLite::Statement& q, int index, const std::optional<std::int64_t>& v) {
  if (v) q.bind(index, static_cast<int64_t>(*v));
  else q.bind(index);
}

}  // namespace

InsertionCombats::InsertionCombats(SQLite::Database& db) : pools_(combats_avec_pools(db)), ins_(db, sql_insertion(db)) {}

int InsertionCombats::inserer(const CombatNouveau& combat) {
  ins_.reset();
  ins_.bind(1, combat.categorie);
  ins_.bind(2, combat.niveau);
  ins_.bind(3, combat.cage);
  ins_.bind(4, combat.slot);
  ins_.bind(5, static_cast<int64_t>(combat.numero));
  lier_optionnel(ins_, 6, combat.id_rouge);
  lier_optionnel(ins_, 7, combat.id_bleu);
  if (pools_) {
    ins_.bind(8, combat.cible.pool);
    ins_.bind(9, combat.cible.bracket);
  }
  return ins_.exec();
}

IndexCombatsSuspendus::IndexCombatsSuspendus(SQLite::Database& db) : db_(db) {
  // An index SQLite makes itself for a constraint has no SQL and cannot be dropped.
  std::vector<std::string> noms;
  SQLite::Statement q(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'combats' AND sql IS NOT NULL");
  while (q.executeStep()) {
    noms.push_back(q.getColumn(0).getString());
    definitions_.push_back(q.getColumn(1).getString());
  }
  for (auto nom : noms) {
    for (std::size_t i = nom.find('"'); i != std::string::npos; i = nom.find('"', i + 2)) nom.insert(i, 1, '"');
    db.exec("DROP INDEX \"" + nom + "\"");
  }
}

void IndexCombatsSuspendus::retablir() {
  for (const auto& definition : definitions_) db_.exec(definition);
  definitions_.clear();
}

EcritureCoins::EcritureCoins(SQLite::Database& db)
    : pools_(combats_avec_pools(db)), maj_(db, sql_coins(db)) {}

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

long long vider_combats_categorie(SQLite::Database& db, const std::string& categorie) {
  const auto colonnes = lire_colonnes_combats(db);
  SQLite::Statement q(db, "UPDATE combats SET " + colonnes.id_rouge + " = NULL, " + colonnes.id_bleu +
                              " = NULL, vainqueur = NULL, methode = NULL WHERE categorie = ?");
  q.bind(1, categorie);
  return q.exec();
}

}  // namespace korvalis
