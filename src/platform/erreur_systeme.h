#pragma once
// A system error as text the program can show. On Windows the C++ library words an error of the
// system category in the ANSI code page ("Accès refusé" in CP1252 bytes, not UTF-8); here every
// text is UTF-8, on every system.
#include <string>
#include <system_error>

namespace korvalis {

// The system's own text for the error, as UTF-8, without a final period or line break.
std::string texte_erreur_systeme(const std::error_code& ec);

// The error the last failed system call left (GetLastError on Windows, errno elsewhere), and its text.
std::error_code derniere_erreur_systeme();
std::string texte_derniere_erreur_systeme();

// A system error told in French first, the system's own text after: "Disque plein (No space left
// on device)".
std::string expliquer_erreur_systeme(const std::error_code& ec);

}  // namespace korvalis
