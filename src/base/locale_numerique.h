#pragma once
// Numbers that the libraries we use write with printf (libxlsxwriter's column widths and sizes,
// among others) follow the C library's LC_NUMERIC. On Linux and macOS, Qt takes every locale
// category from the environment when the application starts, and a French desktop would then write
// "20,7109375" where a workbook must hold "20.7109375", making the file unreadable.
namespace korvalis {

// Sets LC_NUMERIC back to "C", the other categories (character classes, dates, messages) left as
// the environment gave them. Called right after the QApplication is constructed.
void fixer_locale_numerique();

}  // namespace korvalis
