/*
 * Ranks categories by taking the lowest positive cage and fight number of each from the combats
 * table and building keys that compare cage first, then fight, then lower-case name. The grouped
 * reading and the single-category reading share one SQL builder and one row reader, so both give
 * the same figures. A map of these figures is enough for cle_depuis and the sort, which never
 * touch the database.
 */
#include "store/ordre_categories.h"

#include <algorithm>
#include <iostream>

#include "base/texte.h"
#include "store/combats_bdd.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// A cage is stored as a number or as text; blanks and values of 0 or less do not count. The fight
// number column's name is the file's own, read on the connection (combats_bdd.h).
std::string sql_ordres(SQLite::Database& db, bool une_categorie) {
  const std::string num = "CAST(" + lire_colonnes_combats(db).num_combat + " AS INTEGER)";
  // MIN skips NULL, so a CASE without ELSE drops the values that do not count: cages '', 0, 3 and
  // 2 give 2. GROUP BY matters even with the WHERE: without it, a category with no fight would
  // still return one row of NULLs instead of none.
  return "SELECT categorie, MIN(CASE WHEN CAST(cage AS INTEGER) > 0 THEN CAST(cage AS INTEGER) END), "
         "MIN(CASE WHEN " + num + " > 0 THEN " + num + " END) FROM combats" +
         (une_categorie ? " WHERE categorie = ?" : "") + " GROUP BY categorie";
}

OrdreLu ordre_de_ligne(SQLite::Statement& q) {
  OrdreLu o;
  // NULL means that no fight had a usable value; the field then keeps its default, which sorts
  // after real numbers.
  if (!q.getColumn(1).isNull()) o.cage = q.getColumn(1).getInt();
  if (!q.getColumn(2).isNull()) o.premier_combat = q.getColumn(2).getInt64();
  return o;
}

}  // namespace

CleOrdreCategorie cle_tri_par_defaut(const std::string& categorie) {
  return {CAGE_INCONNUE_TRI, NUMERO_INCONNU_TRI, minuscules(categorie)};
}

CleOrdreCategorie cle_tri_pages_par_cage_et_combat(const fs::path& dbpath, const std::string& categorie) {
  try {
    auto db = ouvrir_base_existante(dbpath, Acces::Lecture);
    const auto o = lire_ordre_categorie(db, categorie);
    if (!o) return cle_tri_par_defaut(categorie);
    return {o->cage, o->premier_combat, minuscules(categorie)};
  } catch (const std::exception& e) {
    // A reading error is logged, not thrown, and the category takes the same late place as one
    // without fights.
    std::cerr << "⚠️ Ordre de la catégorie " << categorie << " illisible : " << e.what() << '\n';
    return cle_tri_par_defaut(categorie);
  }
}

std::map<std::string, OrdreLu> lire_ordres_categories(SQLite::Database& db) {
  std::map<std::string, OrdreLu> ordres;
  SQLite::Statement q(db, sql_ordres(db, false));
  while (q.executeStep()) ordres[texte_ou_vide(q.getColumn(0))] = ordre_de_ligne(q);
  return ordres;
}

std::optional<OrdreLu> lire_ordre_categorie(SQLite::Database& db, const std::string& categorie) {
  SQLite::Statement q(db, sql_ordres(db, true));
  q.bind(1, categorie);
  if (!q.executeStep()) return std::nullopt;
  return ordre_de_ligne(q);
}

CleOrdreCategorie cle_depuis(const std::string& categorie, const std::map<std::string, OrdreLu>& ordres) {
  CleOrdreCategorie cle = cle_tri_par_defaut(categorie);
  // The lookup uses the exact name; only the key's last part is lower-cased.
  if (const auto it = ordres.find(categorie); it != ordres.end()) {
    cle.cage = it->second.cage;
    cle.premier_combat = it->second.premier_combat;
  }
  return cle;
}

std::vector<std::string> trier_par_cage_et_combat(const std::vector<std::string>& noms,
                                                  const std::map<std::string, OrdreLu>& ordres) {
  std::vector<std::pair<CleOrdreCategorie, std::string>> cles;
  cles.reserve(noms.size());
  for (const auto& nom : noms) cles.emplace_back(cle_depuis(nom, ordres), nom);
  // Only the keys are compared, so names that differ by case alone keep their input order. Keys
  // (1, 12), (1, 30), (2, 4) come out in that order.
  std::stable_sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> tries;
  tries.reserve(cles.size());
  for (auto& [cle, nom] : cles) tries.push_back(std::move(nom));
  return tries;
}

}  // namespace korvalis
