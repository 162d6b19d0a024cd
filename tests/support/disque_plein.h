#pragma once
// A full disk, for real: while this lives, no file this process writes may grow past `octets`
// (writes beyond fail with EFBIG as they would with ENOSPC). POSIX only.
#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#include <iostream>

namespace korvalis::test {

class DisquePlein {
 public:
  explicit DisquePlein(rlim_t octets) {
    getrlimit(RLIMIT_FSIZE, &avant_);
    // Without this the kernel ends the process at the first write past the limit.
    signal_avant_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = avant_;
    limite.rlim_cur = octets;
    setrlimit(RLIMIT_FSIZE, &limite);
  }
  ~DisquePlein() {
    setrlimit(RLIMIT_FSIZE, &avant_);
    std::signal(SIGXFSZ, signal_avant_);
    // The limit holds for every file of the process: with the console sent to a log file already
    // past it, what the program wrote meanwhile failed and left the streams failed for every later
    // test of the program.
    std::cout.clear();
    std::cerr.clear();
  }
  DisquePlein(const DisquePlein&) = delete;
  DisquePlein& operator=(const DisquePlein&) = delete;

 private:
  rlimit avant_{};
  void (*signal_avant_)(int) = SIG_DFL;
};

}  // namespace korvalis::test
#endif
