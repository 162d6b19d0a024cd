#pragma once
// Spreadsheets read as rows of text cells: .xlsx and .ods through libzip + pugixml (our own readers,
// since the packaged .xlsx ones drop inline strings and absolute member paths), .xls through FreeXL in
// a child process.
// The kind of file is told by its first bytes, not by its name, so a workbook saved under the other
// extension still reads and a file that is neither gives a clear error.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/feuille.h"

namespace korvalis {

// The sheet named `nom_feuille` or, when that is missing or cannot be read, the first sheet.
// Throws ErreurTableur when the file is not a readable workbook, ClasseurTropVolumineux when it
// is beyond the bounds of limites_import.h (then without trying the first sheet).
Feuille lire_feuille(const std::filesystem::path& chemin, const std::string& nom_feuille);

// The same for the bytes of an .xlsx file.
Feuille lire_feuille_xlsx(std::string_view octets, const std::string& nom_feuille);

// The same for the bytes of an OpenDocument spreadsheet (.ods, LibreOffice's own format): the rows of
// content.xml, repeated rows and cells expanded only where they hold something.
Feuille lire_feuille_ods(std::string_view octets, const std::string& nom_feuille);

// The names of the sheets of an .xlsx, in workbook order.
std::vector<std::string> noms_feuilles_xlsx(std::string_view octets);

// An .xls file read by FreeXL in this very process. Only the .xls reader program calls it: damaged
// files can crash FreeXL, so lire_feuille reads .xls through that program (formats/lecteur_xls.h).
Feuille lire_feuille_xls_freexl(const std::filesystem::path& chemin, const std::string& nom_feuille);

// Whether this build can read each kind (.xls: whether the reader program is in its place; .ods
// needs the same libraries as .xlsx).
bool lecteur_xlsx_disponible();
bool lecteur_ods_disponible();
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
