#pragma once
// .xls workbooks are read by FreeXL, which damaged or crafted files can crash, send into an endless
// loop or make allocate gigabytes. So the program never runs it itself: a small reader program
// shipped beside the executable (korvalis_lecteur_xls) reads the sheet in a child process, under a
// time and a memory limit, and writes the rows on its standard output in the format below. A child
// that crashes, runs out of time or memory, or writes anything else gives MESSAGE_XLS_ILLISIBLE.
//
// Output of the reader, bytes only, no line-ending translation:
//   "KORVALIS-XLS 1\n"
//   then for each row "L" <number of cells> "\n" and each cell as <byte length> ":" <bytes>
//   then "F\n" at the end;
//   or, in place of the rows and the end, "E" <byte length> ":" <message> "\n" when the reader
//   could not read the sheet (the message says why, in French).
// Numbers are plain decimal without sign or leading zeros.
#include <filesystem>
#include <string>
#include <string_view>

#include "formats/feuille.h"
#include "platform/processus.h"

namespace korvalis {

inline constexpr const char* MESSAGE_XLS_ILLISIBLE = "Fichier .xls illisible ou endommagé.";

std::string encoder_sortie_xls(const Feuille& feuille);
std::string encoder_erreur_xls(std::string_view message);

// The rows of a complete output. Throws ErreurTableur with the reader's message when it reports an
// error, and with MESSAGE_XLS_ILLISIBLE when the output is cut short or malformed.
Feuille decoder_sortie_xls(std::string_view sortie);

// The reader program: beside the running executable, unless another one was chosen (tests do).
std::filesystem::path programme_lecteur_xls();
void definir_programme_lecteur_xls(std::filesystem::path programme);  // empty path: back to the default

// 20 s and 1 GiB: a registration list reads in well under a second and a few megabytes.
LimitesProcessus limites_lecteur_xls();

// The sheet named `nom_feuille`, else the first one, of an .xls file, read by the reader program.
Feuille lire_feuille_xls_isolee(const std::filesystem::path& chemin, const std::string& nom_feuille,
                                const LimitesProcessus& limites = limites_lecteur_xls());

}  // namespace korvalis
