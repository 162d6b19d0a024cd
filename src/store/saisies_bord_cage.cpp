/*
 * Keeps a journal of cage-side entries in one table and of their cancellations in another.
 * Cancelling adds a row that names the entry's id; the entry itself is neither changed nor deleted
 * here. The latest entry of a cage is therefore worked out by skipping the cancelled ones, while
 * lire_saisies_bord_cage returns them all, cancelled or not.
 */
#include "store/saisies_bord_cage.h"

#include "store/sqlite_outils.h"

namespace korvalis {

int enregistrer_saisie_bord_cage(SQLite::Database& db, const SaisieBordCage& s) {
  SQLite::Statement q(db, "INSERT INTO saisies_bord_cage (id_combat, cage, heure, adresse, vainqueur, methode, page) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)");
  q.bind(1, static_cast<int64_t>(s.id_combat));
  q.bind(2, s.cage);
  q.bind(3, static_cast<int64_t>(s.heure));
  q.bind(4, s.adresse);
  q.bind(5, static_cast<int64_t>(s.vainqueur));
  // bind with an index alone stores NULL, which keeps "no method" distinct from an empty text when
  // read back.
  if (s.methode) q.bind(6, *s.methode);
  else q.bind(6);
  if (s.page.empty()) q.bind(7);
  else q.bind(7, s.page);
  return q.exec();
}

std::optional<DerniereSaisieBordCage> derniere_saisie_bord_cage(SQLite::Database& db, int cage) {
  // The highest id without a cancellation wins: with entries 5, 6 and 7 on a cage and 7 cancelled,
  // this gives 6, and 5 once 6 is cancelled too.
  SQLite::Statement q(db, "SELECT s.id, s.page FROM saisies_bord_cage s WHERE s.cage = ? AND NOT EXISTS "
                          "(SELECT 1 FROM annulations_bord_cage a WHERE a.id_saisie = s.id) ORDER BY s.id DESC LIMIT 1");
  q.bind(1, cage);
  if (!q.executeStep()) return std::nullopt;
  return DerniereSaisieBordCage{q.getColumn(0).getInt64(), texte_ou_vide(q.getColumn(1))};
}

int enregistrer_annulation_bord_cage(SQLite::Database& db, long long id_saisie, long long heure,
                                     const std::string& adresse) {
  SQLite::Statement q(db, "INSERT INTO annulations_bord_cage (id_saisie, heure, adresse) VALUES (?, ?, ?)");
  q.bind(1, static_cast<int64_t>(id_saisie));
  q.bind(2, static_cast<int64_t>(heure));
  q.bind(3, adresse);
  return q.exec();
}

std::vector<long long> lire_annulations_bord_cage(SQLite::Database& db) {
  std::vector<long long> ids;
  // Without the table, preparing the SELECT would throw; its absence simply means no cancellation.
  if (!table_existe(db, "annulations_bord_cage")) return ids;
  SQLite::Statement q(db, "SELECT id_saisie FROM annulations_bord_cage ORDER BY id_saisie");
  while (q.executeStep()) ids.push_back(q.getColumn(0).getInt64());
  return ids;
}

std::vector<SaisieBordCage> lire_saisies_bord_cage(SQLite::Database& db) {
  std::vector<SaisieBordCage> saisies;
  if (!table_existe(db, "saisies_bord_cage")) return saisies;
  // When the column is missing, a literal NULL takes its place, so index 6 below is valid in both
  // cases.
  const bool avec_page = colonnes_table(db, "saisies_bord_cage").contains("page");
  SQLite::Statement q(db, std::string("SELECT id_combat, cage, heure, adresse, vainqueur, methode") +
                              (avec_page ? ", page" : ", NULL") + " FROM saisies_bord_cage ORDER BY id");
  while (q.executeStep()) {
    SaisieBordCage s{q.getColumn(0).getInt64(), q.getColumn(1).getInt(), q.getColumn(2).getInt64(),
                     texte_ou_vide(q.getColumn(3)), q.getColumn(4).getInt64(), std::nullopt};
    if (!q.getColumn(5).isNull()) s.methode = q.getColumn(5).getString();
    s.page = texte_ou_vide(q.getColumn(6));
    saisies.push_back(std::move(s));
  }
  return saisies;
}

}  // namespace korvalis
