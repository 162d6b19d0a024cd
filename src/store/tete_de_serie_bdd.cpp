/*
 * Reads, writes the schema of, and words messages about the seed column of `combattants`. Each
 * query that names the column runs only after a look at the table's current columns, because
 * SQLite refuses to prepare a statement on a missing one. Nothing is cached, so a column just
 * added is seen by the next call. Values read for the draw pass through one range filter, while
 * the two uniqueness queries compare the stored numbers directly.
 */
#include "store/tete_de_serie_bdd.h"

#include <unordered_map>

#include "base/texte.h"
#include "bracket/tete_de_serie.h"
#include "store/sqlite_outils.h"

namespace korvalis {

bool registre_a_tete_de_serie(SQLite::Database& db) {
  return colonnes_table(db, "combattants").contains(COLONNE_TETE_DE_SERIE);
}

std::string selection_tete_de_serie(bool presente, std::string_view prefixe) {
  return presente ? std::string(prefixe) + COLONNE_TETE_DE_SERIE : std::string("NULL");
}

int tete_de_serie_lue(const SQLite::Column& c) {
  // The test is on the stored type, so NULL, text and reals give 0 instead of being converted.
  if (!c.isInteger()) return 0;
  const long long n = c.getInt64();
  // The range is tested on 64 bits before narrowing: 4294967297 cast to int first would come out
  // as 1.
  return n >= TETE_DE_SERIE_MIN && n <= TETE_DE_SERIE_MAX ? static_cast<int>(n) : 0;
}

void completer_tetes_de_serie(SQLite::Database& db, const std::string& categorie, std::vector<InscritTirage>& inscrits) {
  if (inscrits.empty() || !registre_a_tete_de_serie(db)) return;
  SQLite::Statement q(db, "SELECT rowid, tete_de_serie FROM combattants WHERE categorie = ? AND tete_de_serie IS NOT NULL");
  q.bind(1, categorie);
  std::unordered_map<long long, int> tetes;
  while (q.executeStep()) {
    // A 0 from tete_de_serie_lue is also the false of this test, so an out-of-range value never
    // enters the map and cannot overwrite a seed already in the list.
    if (const int n = tete_de_serie_lue(q.getColumn(1))) tetes[q.getColumn(0).getInt64()] = n;
  }
  if (tetes.empty()) return;
  for (auto& inscrit : inscrits) {
    if (const auto it = tetes.find(inscrit.rowid); it != tetes.end()) inscrit.tete_de_serie = it->second;
  }
}

bool ajouter_colonne_tete_de_serie(SQLite::Database& db) {
  // SQLite fails on adding a column that exists; this test lets the call be repeated.
  if (registre_a_tete_de_serie(db)) return false;
  db.exec(std::string("ALTER TABLE combattants ADD COLUMN ") + COLONNE_TETE_DE_SERIE + " INTEGER");
  return true;
}

std::optional<DetenteurTeteDeSerie> detenteur_tete_de_serie(SQLite::Database& db, const std::string& categorie,
                                                            int numero, std::optional<long long> exclure) {
  if (!registre_a_tete_de_serie(db)) return std::nullopt;
  SQLite::Statement q(db,
                      "SELECT rowid, nom, prenom FROM combattants WHERE categorie = ? AND tete_de_serie = ? "
                      "AND rowid <> ? ORDER BY rowid LIMIT 1");
  q.bind(1, categorie);
  q.bind(2, numero);
  // With nobody to exclude, 0 is bound: automatic rowids start at 1. Binding NULL would make
  // `rowid <> NULL` never true and hide every holder.
  q.bind(3, static_cast<int64_t>(exclure.value_or(0)));
  if (!q.executeStep()) return std::nullopt;
  return DetenteurTeteDeSerie{q.getColumn(0).getInt64(), texte_ou_vide(q.getColumn(1)), texte_ou_vide(q.getColumn(2))};
}

std::optional<std::string> tete_de_serie_en_double(SQLite::Database& db, const std::string& categorie) {
  if (!registre_a_tete_de_serie(db)) return std::nullopt;
  // `b.rowid > a.rowid` stops a row from pairing with itself and gives each pair once. With rowids
  // 5, 8 and 9 on one seed, the order picks 5 and 8.
  SQLite::Statement q(db,
                      "SELECT a.tete_de_serie, a.nom, a.prenom, b.nom, b.prenom FROM combattants a "
                      "JOIN combattants b ON b.categorie = a.categorie AND b.tete_de_serie = a.tete_de_serie "
                      "AND b.rowid > a.rowid WHERE a.categorie = ? AND a.tete_de_serie IS NOT NULL "
                      "ORDER BY a.tete_de_serie, a.rowid, b.rowid LIMIT 1");
  q.bind(1, categorie);
  if (!q.executeStep()) return std::nullopt;
  // `colonne` is the surname's position and the first name follows it: 1 for fighter a, 3 for
  // fighter b.
  const auto qui = [&](int colonne) {
    return trim(majuscules(trim(texte_ou_vide(q.getColumn(colonne)))) + " " + trim(texte_ou_vide(q.getColumn(colonne + 1))));
  };
  return "Tête de série " + texte_ou_vide(q.getColumn(0)) + " attribuée deux fois dans la catégorie « " + categorie +
         " » : " + qui(1) + " et " + qui(3) + ".";
}

std::string texte_tete_de_serie_prise(int numero, std::string_view nom, std::string_view prenom,
                                      std::string_view categorie) {
  const std::string qui = trim(majuscules(trim(nom)) + " " + trim(prenom));
  const std::string ou =
      categorie.empty() ? std::string("dans cette catégorie") : "dans la catégorie « " + std::string(categorie) + " »";
  return "Tête de série " + std::to_string(numero) + " déjà attribuée à " + qui + " " + ou + ".";
}

}  // namespace korvalis
