#include "store/transaction_journalisee.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <iostream>

#include "store/changements_sqlite.h"
#include "store/sante_instantanes.h"

namespace korvalis {

namespace {

constexpr long long MS_PAR_HEURE = 3'600'000;
// The rolling window is applied at every full copy and every so many points in between: it only
// has to keep the folder from growing, and reading the whole folder costs more than a point.
constexpr int POINTS_PAR_RETENTION = 20;

// A dispatch rewrites every fight: its changes would weigh as much as a copy.
bool copie_obligatoire(ActionInstantane action) {
  return action == ActionInstantane::ValidationDispatch || action == ActionInstantane::AnnulationDispatch;
}

int colonne_vainqueur(SQLite::Database& db) {
  SQLite::Statement q(db, "PRAGMA table_info(combats)");
  while (q.executeStep()) {
    if (q.getColumn(1).getString() == "vainqueur") return q.getColumn(0).getInt();
  }
  return -1;
}

}  // namespace

struct TransactionJournalisee::Changements {
  std::string changeset;
  std::optional<std::string> sequences;
  int colonne_vainqueur = -1;
};

TransactionJournalisee::TransactionJournalisee(SQLite::Database& db, std::filesystem::path db_path,
                                               ActionInstantane action)
    : db_(db),
      db_path_(std::move(db_path)),
      action_(action),
      journal_garde_(garder_journal_entre_transactions(db)),
      transaction_(db) {
  // Under the write lock now held, the counter cannot move: it tells whether the file is still at
  // the chain's last point.
  try {
    const auto suite = suite_chaine(db_path_);
    if (!suite || copie_obligatoire(action_) || suite->longueur + 1 >= POINTS_PAR_COPIE) return;
    if (instant_instantanes_ms() / MS_PAR_HEURE != suite->heure) return;
    if (compteur_modifications(db_) != suite->compteur || !JournalInstantanes::existe(db_path_)) return;
    enregistrement_ = std::make_unique<EnregistrementChangements>(db_);
    suite_ = suite;
  } catch (const std::exception&) {
    enregistrement_.reset();
    suite_.reset();
  }
}

TransactionJournalisee::~TransactionJournalisee() = default;

void TransactionJournalisee::commit() {
  std::optional<Changements> changements;
  if (enregistrement_) {
    try {
      if (enregistrement_->non_enregistrees().empty()) {
        changements = Changements{enregistrement_->changeset(), lire_sequences(db_), colonne_vainqueur(db_)};
      }
    } catch (const std::exception&) {
      changements.reset();
    }
    // Recording stops here: the commit itself changes nothing more.
    enregistrement_.reset();
  }
  transaction_.commit();
  if (changements && ecrire_point(*changements)) return;
  instantane_apres_action(db_path_, action_);
}

bool TransactionJournalisee::ecrire_point(const Changements& c) noexcept {
  try {
    // Only this commit may lie between the last point and now; any other write breaks the chain.
    const std::uint32_t compteur = compteur_modifications(db_);
    const bool suit = compteur == suite_->compteur + 1 || (c.changeset.empty() && compteur == suite_->compteur);
    if (!suit) return false;
    const BilanChangeset bilan = bilan_changeset(c.changeset, c.colonne_vainqueur);
    PointJournal p;
    p.instant_ms = instant_instantanes_ms();
    p.action = code_action(action_);
    p.precedent = suite_->point;
    p.compteur_avant = suite_->compteur;
    p.compteur = compteur;
    p.sequences = c.sequences;
    p.combattants = suite_->combattants + bilan.combattants;
    p.combats = suite_->combats + bilan.combats;
    p.resultats = suite_->resultats + bilan.resultats;
    p.changeset = c.changeset;
    const long long id = JournalInstantanes(db_path_, false).ajouter(p);
    const int longueur = suite_->longueur + 1;
    noter_suite_chaine(db_path_, SuiteChaine{id, compteur, longueur, suite_->heure, p.combattants, p.combats,
                                             p.resultats});
    noter_instantane(db_path_, std::nullopt);
    if (longueur % POINTS_PAR_RETENTION == 0) appliquer_retention(db_path_);
    return true;
  } catch (const std::exception& e) {
    noter_suite_chaine(db_path_, std::nullopt);
    try {
      std::cerr << "⚠️ Journal des sauvegardes non mis à jour, copie complète à la place : " << e.what() << '\n';
    } catch (...) {
    }
    return false;
  }
}

}  // namespace korvalis
