#pragma once
// What a helper program of ours needs from the system to talk to its parent: its arguments as UTF-8
// (on Windows the narrow argv is in the ANSI code page and loses letters), and a standard output
// that passes bytes untouched.
#include <string>
#include <vector>

namespace korvalis {

// argv[0], argv[1]... as UTF-8.
std::vector<std::string> arguments_utf8(int argc, char** argv);

// Standard output in binary mode (Windows would turn "\n" into "\r\n"); nothing elsewhere.
void sortie_standard_binaire();

}  // namespace korvalis
