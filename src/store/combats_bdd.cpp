/*
 * Builds and runs the SQL on the `combats` table from conditions that carry their text and their
 * bound values together. The column names are read from the database first, BracketCategorie
 * combines them with a category and a bracket into the condition for one level, and `preparer`
 * joins a condition to the SELECT or UPDATE in front of it. Parameters are bound by position, so
 * values must be listed in the order of their question marks. No transaction is opened here: calls
 * that belong together rely on the caller's.
 */
#include "store/combats_bdd.h"

#include <iostream>

#include "bracket/gestion_tableaux.h"
#include "bracket/slots.h"
#include "store/combats_lus.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// `index` moves on by reference, so a second list continues where the first stopped. A value that
// is neither number nor text is bound as NULL.
void lier_valeurs(SQLite::Statement& q, int& index, const std::vector<ValeurSql>& valeurs) {
  for (const auto& v : valeurs) {
    if (const auto* n = std::get_if<long long>(&v)) q.bind(index, static_cast<int64_t>(*n));
    else if (const auto* t = std::get_if<std::string>(&v)) q.bind(index, *t);
    else q.bind(index);
    ++index;
  }
}

// `avant` belongs to the question marks standing before WHERE: with one assigned value and a
// condition of two, the assignment takes parameter 1 and the condition 2 and 3.
SQLite::Statement preparer(SQLite::Database& db, const std::string& sql, const ConditionSql& condition,
                           const std::vector<ValeurSql>& avant = {}) {
  SQLite::Statement q(db, sql + " WHERE " + condition.sql);
  int index = 1;
  lier_valeurs(q, index, avant);
  lier_valeurs(q, index, condition.valeurs);
  return q;
}

}  // namespace

ColonnesCombats colonnes_combats_depuis(const std::set<std::string>& noms) {
  // The first spelling wins when both exist. With neither, it is still returned, and the statement
  // built from it then fails to prepare.
  const auto choisir = [&](const char* voulu, const char* ancien) {
    if (noms.contains(voulu)) return std::string(voulu);
    if (noms.contains(ancien)) return std::string(ancien);
    return std::string(voulu);
  };
  ColonnesCombats c;
  c.id_rouge = choisir("id_rouge", "idrouge");
  c.id_bleu = choisir("id_bleu", "idbleu");
  c.num_combat = choisir("num_combat", "numcombat");
  c.pools = noms.contains("pool") && noms.contains("bracket");
  return c;
}

ColonnesCombats lire_colonnes_combats(SQLite::Database& db) {
  return colonnes_combats_depuis(colonnes_table(db, "combats"));
}

std::optional<ColonnesCombats> lire_colonnes_combats(const fs::path& db_path) {
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    return lire_colonnes_combats(db);
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Lecture des colonnes de combats impossible : " << e.what() << '\n';
    return std::nullopt;
  }
}

// Bracket before pool, as in the text of `filtre_pool_bracket`: from index 3 it fills 3 and 4 and
// returns 5.
int FiltrePoolBracket::lier(SQLite::Statement& requete, int index) const {
  if (!valeurs) return index;
  requete.bind(index, valeurs->bracket);
  requete.bind(index + 1, valeurs->pool);
  return index + 2;
}

FiltrePoolBracket filtre_pool_bracket(const ColonnesCombats& colonnes, const CibleBracket& cible,
                                      std::string_view prefixe_table) {
  if (!colonnes.pools) return {};
  const std::string p(prefixe_table);
  return {" AND " + p + "bracket = ? AND " + p + "pool = ?", cible};
}

bool combats_avec_pools(SQLite::Database& db) { return lire_colonnes_combats(db).pools; }

std::optional<ValeurSql> lire_valeur_combat(SQLite::Database& db, long long rowid, const std::string& colonne) {
  SQLite::Statement q(db, "SELECT " + colonne + " FROM combats WHERE rowid = ?");
  q.bind(1, static_cast<int64_t>(rowid));
  if (!q.executeStep()) return std::nullopt;
  const SQLite::Column c = q.getColumn(0);
  // The outer optional tells a missing row from a NULL column, which comes back as a monostate. A
  // real number or a blob falls through to text.
  if (c.isNull()) return ValeurSql(std::monostate{});
  if (c.isInteger()) return ValeurSql(static_cast<long long>(c.getInt64()));
  return ValeurSql(c.getString());
}

BracketCategorie BracketCategorie::sur(SQLite::Database& db, const std::string& categorie, const CibleBracket& cible) {
  return {lire_colonnes_combats(db), categorie, cible};
}

ConditionSql BracketCategorie::niveau(std::string_view niveau) const {
  ConditionSql c{"categorie = ?", {categorie}};
  const FiltrePoolBracket filtre = filtre_pool_bracket(colonnes, cible);
  if (filtre.valeurs) {
    c.sql += filtre.sql;
    c.valeurs.emplace_back(filtre.valeurs->bracket);
    c.valeurs.emplace_back(static_cast<long long>(filtre.valeurs->pool));
  }
  // A final is matched on its first letter and binds no value, so rows stored as "F" and "f1" are
  // both kept; another level adds one parameter, after those of the bracket.
  if (est_niveau_finale(niveau)) {
    c.sql += " AND UPPER(SUBSTR(niveau, 1, 1)) = 'F'";
  } else {
    c.sql += " AND niveau = ?";
    c.valeurs.emplace_back(std::string(niveau));
  }
  return c;
}

int mettre_a_jour(SQLite::Database& db, const std::string& affectation, const std::vector<ValeurSql>& valeurs,
                  const ConditionSql& condition) {
  auto q = preparer(db, "UPDATE combats SET " + affectation, condition, valeurs);
  return q.exec();
}

SQLite::Statement selectionner(SQLite::Database& db, const std::string& colonnes, const ConditionSql& condition) {
  // The sort is appended behind the condition's last parameter, so the numbering is unchanged.
  return preparer(db, "SELECT " + colonnes + " FROM combats", {condition.sql + " ORDER BY rowid", condition.valeurs});
}

std::optional<long long> premier_entier(SQLite::Database& db, const std::string& colonne, const ConditionSql& condition) {
  auto q = selectionner(db, colonne, condition);
  // Only the lowest rowid counts: a NULL there gives none even when a later row holds a value.
  if (!q.executeStep() || q.getColumn(0).isNull()) return std::nullopt;
  return q.getColumn(0).getInt64();
}

std::optional<std::string> premier_texte(SQLite::Database& db, const std::string& colonne, const ConditionSql& condition) {
  auto q = selectionner(db, colonne, condition);
  if (!q.executeStep() || q.getColumn(0).isNull()) return std::nullopt;
  return q.getColumn(0).getString();
}

CoinsBracket::CoinsBracket(SQLite::Database& db, const BracketCategorie& bracket) {
  for (const auto& c : lire_combats_joints(db, bracket.categorie, bracket.cible)) {
    if (c.niveau.empty()) continue;
    const char lettre = lettre_slot(c.niveau);
    const int numero = numero_slot(c.niveau);
    // An empty corner does not erase what an earlier fight put in the same slot.
    if (c.rouge) slots_[code_slot(lettre, 'R', numero)] = c.rouge->id;
    if (c.bleu) slots_[code_slot(lettre, 'B', numero)] = c.bleu->id;
    if (lettre == 'F' && c.vainqueur) slots_[SLOT_VAINQUEUR] = c.vainqueur->id;
  }
}

std::optional<long long> CoinsBracket::occupant(const std::string& slot) const {
  const auto it = slots_.find(slot);
  return it == slots_.end() ? std::nullopt : std::optional<long long>(it->second);
}

bool niveau_existe(SQLite::Database& db, const BracketCategorie& b, const std::string& niveau) {
  return !niveau.empty() && premier_entier(db, "rowid", b.niveau(niveau)).has_value();
}

// A fight the template should have had but the file lacks: created empty in the shown bracket.
int _upsert_combat_si_absent(SQLite::Database& db, const BracketCategorie& b, const std::string& niveau_lu) {
  // Normalised before the lookup, so that the level searched for is the one stored and a second
  // call inserts nothing.
  const std::string niveau = normaliser_niveau(niveau_lu);
  if (!b.colonnes.pools || niveau.empty() || niveau_existe(db, b, niveau)) return 0;
  SQLite::Statement q(db, "INSERT INTO combats (categorie, niveau, cage, slot, " + b.colonnes.num_combat +
                              ", pool, bracket) VALUES (?, ?, 0, ?, 0, ?, ?)");
  q.bind(1, b.categorie);
  q.bind(2, niveau);
  q.bind(3, slot_rouge_du_niveau(niveau));
  // Pool comes before bracket here, the reverse of `filtre_pool_bracket`.
  q.bind(4, b.cible.pool);
  q.bind(5, b.cible.bracket);
  return q.exec();
}

}  // namespace korvalis
