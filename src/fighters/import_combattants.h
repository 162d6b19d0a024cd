#pragma once
// Import of a fighter list (CSV) into a competition, with the checks that keep one fighter from
// being entered twice.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "formats/lecture_csv.h"
#include "store/sqlite_outils.h"

namespace korvalis {

struct ResultatImport {
  bool succes = false;
  int ajoutes = 0;
  int ignores = 0;  // rows skipped as duplicates (rows without a name are in neither count)
  bool operator==(const ResultatImport&) const = default;
};

struct OptionsImport {
  SuiviImport suivi;  // asked now and then whether to go on; false cancels and nothing is written
  int attente_verrou_ms = ATTENTE_VERROU_MS;  // how long to wait for another program's lock
};

// An import's outcome with, on failure, what the user is told.
struct CompteRenduImport {
  ResultatImport resultat;
  bool annule = false;  // stopped by the progress callback
  std::string raison;   // why it failed, in French, with the system's own text ("" on success)
  std::vector<std::string> sans_club;  // "NOM Prénom" of each fighter added without a club, in list order
  // "NOM Prénom : « 5 »" of each fighter added without the seed the list gave, which was not 1 to 4
  std::vector<std::string> tete_de_serie_refusee;
};

// The headers of the optional seed column, as the headers are compared (trimmed, lower-cased): the
// first of them that a row fills gives its seed, 1 to 4 or empty. A number cell of a workbook read
// as "2.0" is 2.
inline const std::vector<std::string> ENTETES_TETE_DE_SERIE = {"tete_de_serie", "tête de série", "tete de serie",
                                                               "tête_de_série", "tds", "seed"};

// A fighter's seed that the list repeats within a category, or that a fighter already registered in
// that category holds, refuses the whole import (nothing written), as every failed import does; the
// reason names both fighters and the category.

// The import of rows already read (the list of a workbook), under the same rules as a file's.
CompteRenduImport importer_lignes_sans_doublons(const std::filesystem::path& db_path, const LecteurDictCsv& table,
                                                const OptionsImport& options = {});

// The import of a CSV list file.
CompteRenduImport importer_fichier_sans_doublons(const std::filesystem::path& db_path,
                                                 const std::filesystem::path& csv_path,
                                                 const OptionsImport& options = {});

// Reads the list, cleans every field, skips rows without a last or first name, skips duplicates
// (licence, or names and birth date) and inserts the others, checking each row against the
// competition and the rows of the same file already taken. All or nothing: on any error (file
// unreadable or not UTF-8, beyond the bounds of limites_import.h, database error) nothing is
// written and the answer is {false, 0, 0}. A seed that is not 1 to 4 leaves the fighter imported
// without one (tete_de_serie_refusee).
ResultatImport importer_combattants_csv_sans_doublons(const std::filesystem::path& db_path,
                                                      const std::filesystem::path& csv_path);

enum class RaisonDoublon { Aucune, Licence, IdentiteDateNaissance, Homonyme };

// "licence", "identite_date_naissance", "homonyme", or "" for none.
const char* code_raison_doublon(RaisonDoublon r);

// Why a fighter would duplicate one already in the competition, tested in this order: same licence
// (when given), same last name, first name and birth date (when given), same names. Names and
// licences are compared trimmed and without regard to case (full case folding), birth dates
// trimmed; an absent stored value reads as empty. One scan of the table per call.
RaisonDoublon _detecter_doublon_combattant_import(SQLite::Database& db, std::string_view nom, std::string_view prenom,
                                                  std::string_view date_naissance, std::string_view licence);

// The same answers as _detecter_doublon_combattant_import, from keys read once from the table and
// kept up to date with every insert, so that an import stays linear in the size of the file and of
// the register. Build it inside the import's transaction so that no other writer changes the table
// under it.
class IndexDoublons {
 public:
  explicit IndexDoublons(SQLite::Database& db);
  RaisonDoublon raison(std::string_view nom, std::string_view prenom, std::string_view date_naissance,
                       std::string_view licence) const;
  void ajouter(std::string_view nom, std::string_view prenom, std::string_view date_naissance,
               std::string_view licence);

 private:
  std::unordered_set<std::string> licences_;
  std::unordered_set<std::string> identites_date_;
  std::unordered_set<std::string> identites_;
};

}  // namespace korvalis
