#pragma once
// What the spreadsheet readers hand back and throw, shared by the in-process readers
// (lecture_tableur.h) and the protocol of the .xls reader program (lecteur_xls.h).
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/limites_import.h"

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

}  // namespace korvalis
