#pragma once
// The write transaction of an action the organiser may want to take back later (a result, an undo,
// a swap, a new draw, a dispatch): it commits like TransactionEcriture, then keeps the new state
// among the snapshots (store/instantanes.h). When the file is still at the state of the chain's last
// point, only the changes of this transaction are written to the journal; otherwise, and at the
// first action of an hour, every POINTS_PAR_COPIE points, or for a whole dispatch, a full copy is
// taken. Keeping the snapshot never fails the action: its failure is told as instantane_apres_action
// tells it.
//
//     auto db = ouvrir_base_existante(db_path);
//     TransactionJournalisee t(db, db_path, ActionInstantane::Qualification);
//     … writes …
//     t.commit();
#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "store/instantanes.h"
#include "store/journal_instantanes.h"
#include "store/sqlite_outils.h"

namespace korvalis {

class EnregistrementChangements;

class TransactionJournalisee {
 public:
  TransactionJournalisee(SQLite::Database& db, std::filesystem::path db_path, ActionInstantane action);
  ~TransactionJournalisee();
  TransactionJournalisee(const TransactionJournalisee&) = delete;
  TransactionJournalisee& operator=(const TransactionJournalisee&) = delete;

  // Commits the action (throws like SQLite::Transaction::commit when that fails), then keeps its
  // snapshot.
  void commit();

 private:
  struct Changements;
  bool ecrire_point(const Changements& c) noexcept;

  SQLite::Database& db_;
  std::filesystem::path db_path_;
  ActionInstantane action_;
  bool journal_garde_;  // before the transaction begins: its mode is set outside one
  TransactionEcriture transaction_;
  std::optional<SuiteChaine> suite_;
  std::unique_ptr<EnregistrementChangements> enregistrement_;
};

}  // namespace korvalis
