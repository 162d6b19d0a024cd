#include "store/combats_bdd.h"

#include <iostream>

#include "bracket/gestion_tableaux.h"
#include "bracket/slots.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

void lier_valeurs(SQLite::Statement& q, int& index, const std::vector<ValeurSql>& valeurs) {
  for (const auto& v : valeurs) {
    if (const auto* n = std::get_if<long long>(&v)) q.bind(index, static_cast<int64_t>(*n));
    else if (const auto* t = std::get_if<std::string>(&v)) q.bind(index, *t);
    else q.bind(index);
    ++index;
  }
}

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

namespace {

std::optional<CombattantJoint> combattant_joint(SQLite::Statement& q, int premiere_colonne) {
  if (q.getColumn(premiere_colonne).isNull()) return std::nullopt;
  return CombattantJoint{q.getColumn(premiere_colonne).getInt64(), texte_ou_vide(q.getColumn(premiere_colonne + 1)),
                         texte_ou_vide(q.getColumn(premiere_colonne + 2)), texte_ou_vide(q.getColumn(premiere_colonne + 3))};
}

}  // namespace

std::vector<CombatJoint> lire_combats_joints(SQLite::Database& db, const std::string& categorie,
                                             const std::optional<CibleBracket>& cible) {
  const ColonnesCombats col = lire_colonnes_combats(db);
  const FiltrePoolBracket filtre = cible ? filtre_pool_bracket(col, *cible, "cb.") : FiltrePoolBracket{};
  const auto personne = [](const std::string& t) { return t + ".rowid, " + t + ".nom, " + t + ".prenom, " + t + ".club"; };
  // The fighters come with their fights, so that a bracket costs one query whatever the size of
  // the register.
  SQLite::Statement q(db, "SELECT cb.slot, cb.niveau, cb." + col.num_combat + ", cb.cage, " + personne("r") + ", " +
                              personne("b") + ", " + personne("w") +
                              " FROM combats cb"
                              " LEFT JOIN combattants r ON r.rowid = cb." + col.id_rouge +
                              " LEFT JOIN combattants b ON b.rowid = cb." + col.id_bleu +
                              " LEFT JOIN combattants w ON w.rowid = cb.vainqueur"
                              " WHERE cb.categorie = ?" + filtre.sql + " ORDER BY cb.rowid");
  q.bind(1, categorie);
  filtre.lier(q, 2);
  std::vector<CombatJoint> combats;
  while (q.executeStep()) {
    const SQLite::Column numero = q.getColumn(2);
    combats.push_back({texte_ou_vide(q.getColumn(0)), texte_ou_vide(q.getColumn(1)), entier_ou_rien(numero),
                       numero.isNull() ? std::nullopt : std::optional<long long>(numero.getInt64()),
                       entier_ou_rien(q.getColumn(3)), combattant_joint(q, 4), combattant_joint(q, 8),
                       combattant_joint(q, 12)});
  }
  return combats;
}

std::vector<CombatLu> lire_tous_combats(SQLite::Database& db) {
  const ColonnesCombats col = lire_colonnes_combats(db);
  SQLite::Statement q(db, "SELECT rowid, categorie, niveau, " +
                              std::string(col.pools ? "pool, bracket" : "1, 'POOL'") + ", " + col.num_combat + ", " +
                              col.id_rouge + ", " + col.id_bleu + ", vainqueur, methode, cage FROM combats");
  const auto id = [](const SQLite::Column& c) {
    return c.isNull() ? std::nullopt : std::optional<long long>(c.getInt64());
  };
  std::vector<CombatLu> combats;
  while (q.executeStep()) {
    CombatLu c;
    c.id = q.getColumn(0).getInt64();
    c.categorie = texte_ou_vide(q.getColumn(1));
    c.niveau = texte_ou_vide(q.getColumn(2));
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

long long nombre_combats(SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM combats").getInt64(); }

bool combat_decide_existe(SQLite::Database& db) {
  return db.execAndGet(std::string("SELECT EXISTS (SELECT 1 FROM combats WHERE ") + SQL_COMBAT_DECIDE + ")").getInt() != 0;
}

std::vector<PlacementCombats> lire_placements_combats(SQLite::Database& db) {
  const std::string num = lire_colonnes_combats(db).num_combat;
  SQLite::Statement q(db,
                      "SELECT categorie, cage, "
                      "MIN(CASE WHEN UPPER(SUBSTR(niveau, 1, 1)) = 'F' AND " + num + " > 0 THEN " + num + " END), "
                      "MIN(CASE WHEN " + num + " > 0 THEN " + num + " END) "
                      "FROM combats WHERE cage > 0 GROUP BY categorie, cage ORDER BY cage, categorie");
  std::vector<PlacementCombats> placements;
  while (q.executeStep()) {
    PlacementCombats p{texte_ou_vide(q.getColumn(0)), q.getColumn(1).getInt(), std::nullopt, std::nullopt};
    if (!q.getColumn(2).isNull()) p.premier_final = q.getColumn(2).getInt64();
    if (!q.getColumn(3).isNull()) p.premier_combat = q.getColumn(3).getInt64();
    placements.push_back(std::move(p));
  }
  return placements;
}

std::vector<CombatNumerote> lire_combats_numerotes(SQLite::Database& db) {
  const std::string num = lire_colonnes_combats(db).num_combat;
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
  if (!lire_colonnes_combats(db).pools) return std::nullopt;
  SQLite::Statement q(db, "SELECT MAX(pool) FROM combats WHERE categorie = ? AND bracket = ?");
  q.bind(1, categorie);
  q.bind(2, BRACKET_POOL);
  if (!q.executeStep()) return std::nullopt;
  return entier_ou_rien(q.getColumn(0));
}

long long supprimer_tous_combats(SQLite::Database& db) { return db.exec("DELETE FROM combats"); }

bool combats_avec_pools(SQLite::Database& db) { return lire_colonnes_combats(db).pools; }

namespace {

std::string sql_insertion(const ColonnesCombats& c) {
  return c.pools ? "INSERT INTO combats (categorie, niveau, cage, slot, " + c.num_combat +
                       ", pool, bracket) VALUES (?, ?, ?, ?, 0, ?, ?)"
                 : "INSERT INTO combats (categorie, niveau, cage, slot, " + c.num_combat + ") VALUES (?, ?, ?, ?, 0)";
}

std::string sql_coins(const ColonnesCombats& c) {
  return "UPDATE combats SET " + c.id_rouge + " = ?, " + c.id_bleu + " = ? WHERE categorie = ? AND niveau = ?" +
         filtre_pool_bracket(c, CibleBracket{}).sql;
}

void lier_optionnel(SQLite::Statement& q, int index, const std::optional<std::int64_t>& v) {
  if (v) q.bind(index, static_cast<int64_t>(*v));
  else q.bind(index);
}

}  // namespace

InsertionCombats::InsertionCombats(SQLite::Database& db)
    : pools_(lire_colonnes_combats(db).pools), ins_(db, sql_insertion(lire_colonnes_combats(db))) {}

int InsertionCombats::inserer(const std::string& categorie, const std::string& niveau, int cage, const std::string& slot,
                              const CibleBracket& cible) {
  ins_.reset();
  ins_.bind(1, categorie);
  ins_.bind(2, niveau);
  ins_.bind(3, cage);
  ins_.bind(4, slot);
  if (pools_) {
    ins_.bind(5, cible.pool);
    ins_.bind(6, cible.bracket);
  }
  return ins_.exec();
}

EcritureCoins::EcritureCoins(SQLite::Database& db)
    : pools_(lire_colonnes_combats(db).pools), maj_(db, sql_coins(lire_colonnes_combats(db))) {}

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

std::vector<CombatEnCage> lire_combats_en_cage(SQLite::Database& db) {
  const bool pools = lire_colonnes_combats(db).pools;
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

NumerotationCombats::NumerotationCombats(SQLite::Database& db)
    : maj_(db, "UPDATE combats SET " + lire_colonnes_combats(db).num_combat + " = ? WHERE rowid = ?") {}

int NumerotationCombats::numeroter(std::int64_t rowid, long long numero) {
  maj_.reset();
  maj_.bind(1, static_cast<int64_t>(numero));
  maj_.bind(2, static_cast<int64_t>(rowid));
  return maj_.exec();
}

bool categorie_a_un_vainqueur(SQLite::Database& db, const std::string& categorie) {
  SQLite::Statement q(db,
                      "SELECT EXISTS (SELECT 1 FROM combats WHERE categorie = ? AND vainqueur IS NOT NULL "
                      "AND vainqueur <> '')");
  q.bind(1, categorie);
  q.executeStep();
  return q.getColumn(0).getInt() != 0;
}

std::vector<CleCombat> lire_cles_combats(SQLite::Database& db, const std::string& categorie) {
  const bool pools = lire_colonnes_combats(db).pools;
  SQLite::Statement q(db, pools ? "SELECT niveau, bracket, pool FROM combats WHERE categorie = ?"
                                : "SELECT niveau FROM combats WHERE categorie = ?");
  q.bind(1, categorie);
  std::vector<CleCombat> cles;
  while (q.executeStep()) {
    cles.push_back({pools ? texte_ou_vide(q.getColumn(1)) : "", pools && !q.getColumn(2).isNull() ? q.getColumn(2).getInt() : 0,
                    normaliser_niveau(texte_ou_vide(q.getColumn(0)))});
  }
  return cles;
}

long long vider_combats_categorie(SQLite::Database& db, const std::string& categorie) {
  const ColonnesCombats colonnes = lire_colonnes_combats(db);
  SQLite::Statement q(db, "UPDATE combats SET " + colonnes.id_rouge + " = NULL, " + colonnes.id_bleu +
                              " = NULL, vainqueur = NULL, methode = NULL WHERE categorie = ?");
  q.bind(1, categorie);
  return q.exec();
}

std::optional<ValeurSql> lire_valeur_combat(SQLite::Database& db, long long rowid, const std::string& colonne) {
  SQLite::Statement q(db, "SELECT " + colonne + " FROM combats WHERE rowid = ?");
  q.bind(1, static_cast<int64_t>(rowid));
  if (!q.executeStep()) return std::nullopt;
  const SQLite::Column c = q.getColumn(0);
  if (c.isNull()) return ValeurSql(std::monostate{});
  if (c.isInteger()) return ValeurSql(static_cast<long long>(c.getInt64()));
  return ValeurSql(c.getString());
}

ConditionSql BracketCategorie::niveau(std::string_view niveau) const {
  ConditionSql c{"categorie = ?", {categorie}};
  const FiltrePoolBracket filtre = filtre_pool_bracket(colonnes, cible);
  if (filtre.valeurs) {
    c.sql += filtre.sql;
    c.valeurs.emplace_back(filtre.valeurs->bracket);
    c.valeurs.emplace_back(static_cast<long long>(filtre.valeurs->pool));
  }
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
  return preparer(db, "SELECT " + colonnes + " FROM combats", {condition.sql + " ORDER BY rowid", condition.valeurs});
}

std::optional<long long> premier_entier(SQLite::Database& db, const std::string& colonne, const ConditionSql& condition) {
  auto q = selectionner(db, colonne, condition);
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
  const std::string niveau = normaliser_niveau(niveau_lu);
  if (!b.colonnes.pools || niveau.empty() || niveau_existe(db, b, niveau)) return 0;
  SQLite::Statement q(db, "INSERT INTO combats (categorie, niveau, cage, slot, " + b.colonnes.num_combat +
                              ", pool, bracket) VALUES (?, ?, 0, ?, 0, ?, ?)");
  q.bind(1, b.categorie);
  q.bind(2, niveau);
  q.bind(3, slot_rouge_du_niveau(niveau));
  q.bind(4, b.cible.pool);
  q.bind(5, b.cible.bracket);
  return q.exec();
}

}  // namespace korvalis
