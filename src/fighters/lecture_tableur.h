#pragma once
// Spreadsheets read as rows of text cells: .xlsx through libzip + pugixml (our own reader, since the
// packaged ones drop inline strings and absolute part paths), .xls through FreeXL in a child process.
// The kind of file is told by its first bytes, not by its name, so a workbook saved under the other
// extension still reads and a file that is neither gives a clear error.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fighters/limites_import.h"

namespace korvalis {

class ErreurTableur : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A workbook beyond the bounds of limites_import.h. Reading stops at once: no other sheet is tried.
class ClasseurTropVolumineux : public ErreurTableur {
 public:
  ClasseurTropVolumineux() : ErreurTableur(TEXTE_CLASSEUR_TROP_VOLUMINEUX) {}
};

// Rows from the sheet's first row (row 1), each as long as its last non-empty cell; empty cells are
// empty text. Numbers: whole numbers without ".0", others in their shortest form; cells formatted
// as dates as YYYY-MM-DD (with " HH:MM:SS" when they hold a time); booleans TRUE/FALSE; formula
// cells give their cached result.
using Feuille = std::vector<std::vector<std::string>>;

// Sheets larger than this many cells (rows × their width) are refused rather than exhausting memory.
inline constexpr std::size_t CELLULES_MAX_FEUILLE = CELLULES_MAX_IMPORT;

// The sheet named `nom_feuille` or, when that is missing or cannot be read, the first sheet.
// Throws ErreurTableur when the file is not a readable workbook, ClasseurTropVolumineux when it
// is beyond the bounds of limites_import.h (then without trying the first sheet).
Feuille lire_feuille(const std::filesystem::path& chemin, const std::string& nom_feuille);

// The same for the bytes of an .xlsx file.
Feuille lire_feuille_xlsx(std::string_view octets, const std::string& nom_feuille);

// The names of the sheets of an .xlsx, in workbook order.
std::vector<std::string> noms_feuilles_xlsx(std::string_view octets);

// An .xls file read by FreeXL in this very process. Only the .xls reader program calls it: damaged
// files can crash FreeXL, so lire_feuille reads .xls through that program (fighters/lecteur_xls.h).
Feuille lire_feuille_xls_freexl(const std::filesystem::path& chemin, const std::string& nom_feuille);

// Whether this build can read each kind (.xls: whether the reader program is in its place).
bool lecteur_xlsx_disponible();
bool lecteur_xls_disponible();

// A number as a cell shows it when read as text: 123456, 72.5, -0.25, 1e+20.
std::string texte_nombre(double v);

// An Excel serial day number (with its fraction of day) as YYYY-MM-DD or YYYY-MM-DD HH:MM:SS,
// or HH:MM:SS for a time-only format. Empty when out of the calendar's range.
enum class GenreDate { Date, Heure, DateHeure };
std::string texte_date_excel(double serie, bool systeme_1904, GenreDate genre);

// Whether a number format code shows a date or time, and which (dates by their format are what tells
// a birth date from a number in a workbook).
bool format_est_date(std::string_view code, GenreDate* genre = nullptr);

}  // namespace korvalis
