/*
 * Keeps, for each decided fight, the moment its current winner was recorded, by comparing a
 * category's winners before and after a write. The constructor takes the first reading and
 * `enregistrer` the second, so the object must be built before the fights are changed and used on
 * the same connection. The free functions read or clear the same table, and a time counts there
 * only while its stored winner matches the one asked for or the fight's own.
 */
#include "store/heures_resultats.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "store/sqlite_outils.h"

namespace korvalis {

namespace {

constexpr const char* TABLE = "heures_resultats";

}  // namespace

HeuresResultatsCategorie::HeuresResultatsCategorie(SQLite::Database& db, std::string categorie)
    : db_(db), categorie_(std::move(categorie)), table_(table_existe(db, TABLE)) {
  // Without the table `avant_` stays empty, and `enregistrer` returns at once instead of taking
  // every winner for a new one. The table is looked for only here, not again at recording.
  if (table_) avant_ = vainqueurs();
}

std::map<long long, long long> HeuresResultatsCategorie::vainqueurs() const {
  SQLite::Statement q(db_, "SELECT rowid, vainqueur FROM combats WHERE categorie = ? AND vainqueur IS NOT NULL");
  q.bind(1, categorie_);
  std::map<long long, long long> v;
  while (q.executeStep()) {
    // A winner that does not read as an integer is left out, so the fight counts as undecided in
    // both readings.
    if (const auto id = entier_ou_rien(q.getColumn(1))) v[q.getColumn(0).getInt64()] = *id;
  }
  return v;
}

int HeuresResultatsCategorie::enregistrer(long long maintenant, const std::vector<HeureResultat>& connues) {
  if (!table_) return 0;
  int lignes = 0;
  // A time whose fight lost its result, or got another winner, goes; so does one an older version
  // left behind. The subquery is not correlated: it runs once over the category's fights, not once
  // per time kept.
  SQLite::Statement retrait(db_,
                            "DELETE FROM heures_resultats WHERE id_combat IN (SELECT h.id_combat FROM heures_resultats h "
                            "JOIN combats c ON c.rowid = h.id_combat "
                            "WHERE c.categorie = ? AND (c.vainqueur IS NULL OR c.vainqueur <> h.vainqueur))");
  retrait.bind(1, categorie_);
  lignes += retrait.exec();
  SQLite::Statement ajout(db_, "INSERT OR REPLACE INTO heures_resultats (id_combat, vainqueur, heure) VALUES (?, ?, ?)");
  auto apres = vainqueurs();
  for (const auto& [id, vainqueur] : apres) {
    const auto it = avant_.find(id);
    // An unchanged winner keeps its first time. If fight 7 goes from winner 12 to 15, the deletion
    // above drops (7, 12) and this loop inserts (7, 15) with a new time.
    if (it != avant_.end() && it->second == vainqueur) continue;
    ajout.bind(1, static_cast<int64_t>(id));
    ajout.bind(2, static_cast<int64_t>(vainqueur));
    const auto connue = std::find_if(connues.begin(), connues.end(), [&, id = id, vainqueur = vainqueur](const HeureResultat& h) {
      return h.id_combat == id && h.vainqueur == vainqueur;
    });
    ajout.bind(3, static_cast<int64_t>(connue != connues.end() ? connue->heure : maintenant));
    if (ajout.exec() != 1) throw std::runtime_error("heure du résultat non enregistrée");
    // SQLite refuses new bindings on a statement that has run until it is reset.
    ajout.reset();
    ++lignes;
  }
  // A second call then compares with what this one recorded, not with the state at construction.
  avant_ = std::move(apres);
  return lignes;
}

std::vector<HeureResultat> lire_heures_de(SQLite::Database& db, const std::map<long long, long long>& resultats) {
  std::vector<HeureResultat> heures;
  if (resultats.empty() || !table_existe(db, TABLE)) return heures;
  SQLite::Statement q(db, "SELECT heure FROM heures_resultats WHERE id_combat = ? AND vainqueur = ?");
  for (const auto& [id, vainqueur] : resultats) {
    q.bind(1, static_cast<int64_t>(id));
    q.bind(2, static_cast<int64_t>(vainqueur));
    if (q.executeStep()) {
      if (const auto heure = entier_ou_rien(q.getColumn(0))) heures.push_back({id, vainqueur, *heure});
    }
    // Needed on both paths, row found or not, before the next fight's values can be bound.
    q.reset();
  }
  return heures;
}

long long supprimer_heures_resultats(SQLite::Database& db) {
  if (!table_existe(db, TABLE)) return 0;
  return db.exec("DELETE FROM heures_resultats");
}

std::map<long long, long long> lire_heures_resultats(SQLite::Database& db) {
  std::map<long long, long long> heures;
  if (!table_existe(db, TABLE)) return heures;
  // A fight with a NULL winner drops out too, since comparing NULL with anything is never true.
  SQLite::Statement q(db,
                      "SELECT h.id_combat, h.heure FROM heures_resultats h JOIN combats c ON c.rowid = h.id_combat "
                      "WHERE c.vainqueur = h.vainqueur");
  while (q.executeStep()) {
    if (const auto heure = entier_ou_rien(q.getColumn(1))) heures[q.getColumn(0).getInt64()] = *heure;
  }
  return heures;
}

namespace {

HorlogeResultats& horloge() {
  static HorlogeResultats h;
  return h;
}

}  // namespace

long long maintenant_resultats() {
  // An empty `std::function` tests false, which leads to the system clock.
  if (const auto& h = horloge()) return h();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void definir_horloge_resultats(HorlogeResultats h) { horloge() = std::move(h); }

}  // namespace korvalis
