/*
 * Rebuilds the arguments from the wide command line, falls back to the narrow argv when the split
 * fails, and switches stdout to binary.
 */
#include "platform/programme_enfant.h"

#include "base/utils_paths.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

namespace korvalis {

namespace fs = std::filesystem;

std::vector<std::string> arguments_utf8(int argc, char** argv) {
  std::vector<std::string> r;
  int n = 0;
  if (wchar_t** larges = CommandLineToArgvW(GetCommandLineW(), &n)) {
    for (int i = 0; i < n; ++i) r.push_back(vers_utf8(fs::path(larges[i])));
    // The array and its strings form one block, released here.
    LocalFree(larges);
    return r;
  }
  for (int i = 0; i < argc; ++i) r.emplace_back(argv[i]);
  return r;
}

void sortie_standard_binaire() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace korvalis
