#pragma once
// Automatic snapshots of a competition database: after every action that writes fights, and before
// a dispatch validation that would replace results, the state of the database is kept in the
// "Sauvegardes" folder beside it, where the organiser can list any of them and restore it.
//
// A state is kept in one of two ways. A full copy, taken with SQLite's online backup (consistent
// even while another connection writes), is a file "<name>_<yyyymmdd_hhmmss_mmm>Z_<action>.db"
// named by its UTC time (files of older versions carry the local time, without the "Z"). Most
// actions only add the changes of their own transaction to the folder's journal
// (store/journal_instantanes.h): a copy is taken at the first action of each hour, every
// POINTS_PAR_COPIE actions, for a dispatch validation or cancellation, and whenever the chain of
// changes cannot go on. The folder keeps a rolling window.
//
// A writing action runs in a TransactionJournalisee (store/transaction_journalisee.h), which keeps
// its snapshot after the commit; a dispatch validation, before it deletes the fights, refuses to go
// on without a copy:
//     if (const auto echec = instantane_avant_remplacement_resultats(db_path)) …
// A snapshot after an action never fails the action: its failure is a console line, and is noted
// for the organiser (store/sante_instantanes.h).
#include <chrono>
#include <compare>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalis {

enum class ActionInstantane {
  ValidationDispatch,
  AvantValidationDispatch,  // the state a validation is about to replace, results included
  AnnulationDispatch,
  Qualification,
  AnnulationQualification,
  Permutation,
  NouveauTirage,
  AvantRestauration,  // the state a restoration is about to replace
};

// The word that names the action in the file name ("dispatch", "qualification"…).
const char* code_action(ActionInstantane action);
// The label shown in the list for a code read from a file name; an unknown code is shown as it is.
std::string libelle_action(std::string_view code);

// After a committed write: a snapshot of the database as it now is, then the rolling window. Never
// throws; a failure writes "⚠️ Sauvegarde automatique impossible" and the reason to std::cerr. The
// outcome is noted for the organiser (noter_instantane).
void instantane_apres_action(const std::filesystem::path& db_path, ActionInstantane action) noexcept;
// Before a dispatch validation deletes the fights: a snapshot when at least one fight has a winner
// (nothing to keep otherwise). Never throws; none when the results are safe (copied, or none to
// copy), else the reason, also written to std::cerr: the results must then not be deleted.
std::optional<std::string> instantane_avant_remplacement_resultats(const std::filesystem::path& db_path) noexcept;

// "Sauvegardes" beside the database.
std::filesystem::path dossier_instantanes(const std::filesystem::path& db_path);

// The clock of the snapshots' names and hours; the system clock unless a test or a benchmark sets
// another (none: back to the system clock).
using HorlogeInstantanes = std::function<std::chrono::system_clock::time_point()>;
void definir_horloge_instantanes(HorlogeInstantanes horloge);
long long instant_instantanes_ms();  // now, by that clock, in UTC milliseconds since 1970

// A full copy at least every this many points of a chain: a restoration never replays more.
inline constexpr int POINTS_PAR_COPIE = 100;

// A snapshot's local date and time, to the millisecond.
struct Horodatage {
  int annee = 0, mois = 0, jour = 0, heure = 0, minute = 0, seconde = 0, milliseconde = 0;
  auto operator<=>(const Horodatage&) const = default;
};
std::string texte_date(const Horodatage& h);   // "21/12/2026"
std::string texte_heure(const Horodatage& h);  // "03:25:14"
Horodatage horodatage_local(long long instant_ms);

// "<nom_base>_<yyyymmdd_hhmmss_mmm>Z_<code>.db" with the UTC date and time of `instant_ms`, and
// the reverse for the files of that competition, which also reads the names of older versions,
// "<nom_base>_<yyyymmdd_hhmmss_mmm>_<code>.db" in local time (none for any other file: another
// competition's snapshot, a temporary file, a stray file).
std::string nom_instantane(std::string_view nom_base, long long instant_ms, std::string_view code);
// The older form, in local time.
std::string nom_instantane(std::string_view nom_base, const Horodatage& h, std::string_view code);
struct NomInstantane {
  Horodatage horodatage;  // local, as shown
  std::string action;
  // UTC milliseconds, for the names that carry them; an older name is placed by its local time.
  std::optional<long long> instant_utc_ms;
};
std::optional<NomInstantane> lire_nom_instantane(std::string_view nom_base, std::string_view nom_fichier);
// Where a snapshot falls in time, in UTC milliseconds: what orders them.
long long instant_ms(const NomInstantane& nom);

// Writes one snapshot now, under a temporary name renamed when complete, then applies the rolling
// window. The new file, or none with the reason.
std::optional<std::filesystem::path> creer_instantane(const std::filesystem::path& db_path, ActionInstantane action,
                                                      std::string* erreur = nullptr);

// The rolling window: the newest INSTANTANES_RECENTS snapshots, and the first of every hour. The
// copies taken before a validation that replaces results, and the state each validation wrote,
// are kept for the competition's life: they are the only way back to a day's results.
inline constexpr std::size_t INSTANTANES_RECENTS = 200;
// True for the snapshots the rolling window never deletes.
bool instantane_permanent(std::string_view code);
// From a competition's snapshots in ascending order of date: the indexes the window does not keep.
// (A point of the journal that a kept one is rebuilt from is kept as well: appliquer_retention.)
std::vector<std::size_t> instantanes_a_supprimer(const std::vector<NomInstantane>& croissants,
                                                 std::size_t recents = INSTANTANES_RECENTS);
// Deletes the snapshots the window does not keep, and temporary files left by an interrupted
// snapshot. Returns how many snapshots were deleted.
std::size_t appliquer_retention(const std::filesystem::path& db_path);

// When the competition is opened, before any snapshot of this program can be under way: removes
// every temporary file an interrupted snapshot left, whatever its age. Returns how many.
std::size_t supprimer_instantanes_interrompus(const std::filesystem::path& db_path);

struct Instantane {
  std::filesystem::path chemin;  // a full copy's file; empty for a point of the journal
  std::optional<long long> point;  // a point of the journal
  Horodatage horodatage;
  std::string action;  // the code read from the name
  // None when the snapshot cannot be read.
  std::optional<long long> combattants;
  std::optional<long long> combats;
  std::optional<long long> resultats;
  long long instant_ms = 0;  // UTC; for a point, also what tells it from a point of a replaced journal
};
// The competition's snapshots, newest first, with what each holds.
std::vector<Instantane> lister_instantanes(const std::filesystem::path& db_path);

// The newest snapshot that can be given back: a full copy that SQLite's integrity check finds sound,
// or a point of the journal whose chain is whole and starts at such a copy. None when there is none.
std::optional<Instantane> dernier_instantane_sain(const std::filesystem::path& db_path);

// A competition database that SQLite reports as damaged (not a database, integrity check failing),
// or empty: what a full disk or a crash leaves.
bool base_competition_endommagee(const std::filesystem::path& db_path);

struct ResultatRestauration {
  bool succes = false;
  std::string erreur;  // why nothing was changed
  // Where the replaced state is kept: its snapshot, or the damaged file put aside.
  std::optional<std::filesystem::path> etat_remplace;
};
// Replaces the database by the snapshot. A sound database is first snapshotted (no restoration
// without that copy), then overwritten in one transaction through the backup API; a damaged one is
// put aside under a new name beside it and the snapshot copied in its place. A snapshot that fails
// the integrity check is refused. On failure the database is as it was.
ResultatRestauration restaurer_instantane(const std::filesystem::path& db_path,
                                          const std::filesystem::path& instantane);
// The same for any listed snapshot; a point of the journal is first rebuilt into a temporary file
// beside the copies, checked, and removed once restored.
ResultatRestauration restaurer_instantane(const std::filesystem::path& db_path, const Instantane& choisi);

}  // namespace korvalis
