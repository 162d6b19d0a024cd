#include "store/saisies_bord_cage.h"

#include "store/sqlite_outils.h"

namespace korvalis {

int enregistrer_saisie_bord_cage(SQLite::Database& db, const SaisieBordCage& s) {
  SQLite::Statement q(db, "INSERT INTO saisies_bord_cage (id_combat, cage, heure, adresse, vainqueur, methode) "
                          "VALUES (?, ?, ?, ?, ?, ?)");
  q.bind(1, static_cast<int64_t>(s.id_combat));
  q.bind(2, s.cage);
  q.bind(3, static_cast<int64_t>(s.heure));
  q.bind(4, s.adresse);
  q.bind(5, static_cast<int64_t>(s.vainqueur));
  if (s.methode) q.bind(6, *s.methode);
  else q.bind(6);
  return q.exec();
}

std::vector<SaisieBordCage> lire_saisies_bord_cage(SQLite::Database& db) {
  std::vector<SaisieBordCage> saisies;
  if (!table_existe(db, "saisies_bord_cage")) return saisies;
  SQLite::Statement q(db, "SELECT id_combat, cage, heure, adresse, vainqueur, methode FROM saisies_bord_cage ORDER BY id");
  while (q.executeStep()) {
    SaisieBordCage s{q.getColumn(0).getInt64(), q.getColumn(1).getInt(), q.getColumn(2).getInt64(),
                     texte_ou_vide(q.getColumn(3)), q.getColumn(4).getInt64(), std::nullopt};
    if (!q.getColumn(5).isNull()) s.methode = q.getColumn(5).getString();
    saisies.push_back(std::move(s));
  }
  return saisies;
}

}  // namespace korvalis
