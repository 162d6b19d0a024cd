#pragma once
// A competition's own database: identity, registered fighters and, once dispatched, its fights.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvalis {

// Creates the folder, the tables and indexes when missing and replaces the identity row. False, with
// the "Err Init: " console line and the reason in `erreur`, when anything fails (nothing half-done).
bool initialiser_structure_competition(const std::filesystem::path& db_path, const std::string& nom,
                                       const std::string& date_comp = "", const std::string& lieu_comp = "",
                                       std::string* erreur = nullptr);

// Sets the discipline of the competition, adding the column to the identity table when missing.
bool definir_discipline_competition(const std::filesystem::path& db_path, long long discipline_id,
                                    std::string* erreur = nullptr);

// Adds `pool` and `bracket` to the fights table when missing. Changes nothing on an up-to-date table.
bool migrer_structure_pools_si_necessaire(const std::filesystem::path& db_path);

// Gives a file made before the register's index on categories that index, and a file made before
// the results' times (store/heures_resultats.h) or the cage-side entries (store/saisies_bord_cage.h)
// their tables, and a register made before seeds its seed column (store/tete_de_serie_bdd.h). Writes nothing to a file that has them
// (or has no register); false, with a console line and the reason in `erreur`, when it
// could not be added (a read-only file, a lock held too long): the file stays as usable as before.
bool mettre_a_niveau_index_competition(const std::filesystem::path& db_path, std::string* erreur = nullptr);

struct IdentiteCompetition {
  std::string nom;
  std::string date;
  std::string lieu;
  std::optional<long long> discipline_id;
};

// The first identity row; none when the table is missing or empty, or the file unreadable.
std::optional<IdentiteCompetition> lire_identite_competition(const std::filesystem::path& db_path);
// The same on an open connection; throws on a database error.
std::optional<IdentiteCompetition> lire_identite_competition(SQLite::Database& db);

struct CombattantValide {
  std::string nom;
  std::string prenom;
  std::string club;
  bool operator==(const CombattantValide&) const = default;
};

struct CategorieValidee {
  std::string categorie;
  std::vector<CombattantValide> combattants;
};

// Fighters whose file and weight are both validated, by category; categories in order of first
// appearance in the register, fighters in register order. Empty on error.
using CombattantsParCategorie = std::vector<CategorieValidee>;
CombattantsParCategorie get_combattants_valides_par_categorie(const std::filesystem::path& db_path);

// Fighters per category in one grouped reading: those with file and weight validated, or all of
// them; only `categorie`'s when given. A category without fighters is absent. Throws on a database
// error (a file without the validation columns, for the validated count).
std::map<std::string, int, std::less<>> compter_par_categorie(SQLite::Database& db, bool valides_seulement,
                                                             const std::optional<std::string>& categorie = std::nullopt);

// Validated fighters of the category, counted now.
int compter_valides(SQLite::Database& db, const std::string& categorie);

// A decided fight, as every count of results tests it (a winner stored as empty text counts as none).
inline constexpr const char* SQL_COMBAT_DECIDE = "vainqueur IS NOT NULL AND vainqueur <> ''";

// The dispatch counts as done when the fights table holds at least one row. Not done when no file
// is given, the file is missing or has no fights table. A count that fails is Illisible (the reason
// in `erreur`), never "not done": that would unlock the register of a dispatched competition.
enum class DispatchRealise { Non, Oui, Illisible };
DispatchRealise dispatch_realise(const std::filesystem::path& db_path, std::string* erreur = nullptr);

// A write killed before its commit leaves a "hot" journal beside the file: every read-only reader
// then fails ("attempt to write a readonly database") until a read-write connection rolls the
// transaction back. Opening a competition does that first, with this. Never creates the file; false
// (and the reason) when the file could not be read that way.
bool annuler_transaction_interrompue(const std::filesystem::path& db_path, std::string* erreur = nullptr);

}  // namespace korvalis
