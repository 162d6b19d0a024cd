// korvalis_lecteur_xls FICHIER FEUILLE: reads the sheet FEUILLE (else the first one) of an .xls file
// with FreeXL and writes its rows on standard output in the format of formats/lecteur_xls.h. The
// program runs it in a child process, so that FreeXL's faults on damaged files end this process only.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "base/utils_paths.h"
#include "formats/lecteur_xls.h"
#include "formats/lecture_tableur.h"
#include "platform/programme_enfant.h"

int main(int argc, char** argv) {
  using namespace korvalis;
  const auto arguments = arguments_utf8(argc, argv);
  if (arguments.size() != 3) {
    std::cerr << "usage : korvalis_lecteur_xls FICHIER FEUILLE\n";
    return 2;
  }
  std::string sortie;
  try {
    sortie = encoder_sortie_xls(lire_feuille_xls_freexl(depuis_utf8(arguments[1]), arguments[2]));
  } catch (const ErreurTableur& e) {
    sortie = encoder_erreur_xls(e.what());
  } catch (const std::exception& e) {
    std::cerr << "❌ Lecture .xls : " << e.what() << '\n';
    sortie = encoder_erreur_xls(MESSAGE_XLS_ILLISIBLE);
  }
  sortie_standard_binaire();
  const bool ecrit = std::fwrite(sortie.data(), 1, sortie.size(), stdout) == sortie.size();
  return ecrit && std::fflush(stdout) == 0 ? 0 : 1;
}
