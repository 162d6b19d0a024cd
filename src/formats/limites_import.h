#pragma once
// What a fighter list may cost before it is refused. A registration list holds a few hundred or
// thousand rows; these bounds sit far above that, and far below what would exhaust a laptop's
// memory: a small zipped workbook can inflate into gigabytes, a CSV can hold one 50 MB "name".
#include <cstddef>

namespace korvalis {

inline constexpr std::size_t LIGNES_MAX_IMPORT = 200'000;        // rows of a sheet or a CSV file
inline constexpr std::size_t CELLULES_MAX_IMPORT = 2'000'000;    // cells of a sheet, fields of a CSV file
inline constexpr std::size_t CHAINES_PARTAGEES_MAX = 1'000'000;  // entries of a workbook's string table
inline constexpr std::size_t TAILLE_MAX_PARTIE_CLASSEUR = 64u * 1024u * 1024u;   // one part, inflated
inline constexpr std::size_t TAILLE_MAX_PARTIES_CLASSEUR = 96u * 1024u * 1024u;  // all parts read, inflated
inline constexpr std::size_t TAILLE_MAX_CSV = 64u * 1024u * 1024u;                // bytes of a CSV file
inline constexpr std::size_t TAILLE_MAX_CHAMP = 64u * 1024u;                       // bytes of one imported value

inline constexpr const char* TEXTE_CLASSEUR_TROP_VOLUMINEUX = "Classeur trop volumineux pour être importé.";
inline constexpr const char* TEXTE_CSV_TROP_VOLUMINEUX = "Fichier CSV trop volumineux pour être importé.";

}  // namespace korvalis
