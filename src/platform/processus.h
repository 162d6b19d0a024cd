#pragma once
// A helper program of ours run to its end in a child process: started from an argument list (no
// shell), its standard output collected while it runs, stopped when it takes too long, and kept
// within a memory budget. Work that may bring a process down (a library reading a damaged file) runs
// there, so that only the child dies.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace korvalis {

struct LimitesProcessus {
  std::chrono::milliseconds delai{20'000};
  // Address space of the child; 0 for no limit.
  std::size_t memoire_octets = std::size_t{1} << 30;
  // Output beyond this many bytes stops the child.
  std::size_t sortie_max = std::size_t{512} << 20;
  // False: the child's standard output goes nowhere and is not read, for a program that hands work to
  // another one that may outlive it (a viewer), which must not keep a pipe of ours.
  bool collecter_sortie = true;
};

struct IssueProcessus {
  enum class Fin {
    Termine,              // exited by itself; `code_sortie` holds its status
    Plante,               // ended by a signal or an abnormal exception
    DelaiDepasse,         // killed when the time ran out
    SortieTropLongue,     // killed when its output passed the limit
    LancementImpossible,  // could not be started
  };
  Fin fin = Fin::LancementImpossible;
  int code_sortie = -1;
  std::string sortie;  // everything the child wrote on its standard output
  std::string detail;  // why it did not end normally, for the console

  bool reussi() const { return fin == Fin::Termine && code_sortie == 0; }
};

// Whether `memoire_octets` is enforced in this build: not under the address or thread sanitizer,
// which reserve terabytes of address space as they start.
bool limite_memoire_appliquee();

// Runs `programme` with `arguments` (argv[1]...), standard input empty, standard error shared with
// ours. Never throws for the child's faults; returns once the child has ended and been reaped.
IssueProcessus executer_processus(const std::filesystem::path& programme, const std::vector<std::string>& arguments,
                                  const LimitesProcessus& limites = {});

}  // namespace korvalis
