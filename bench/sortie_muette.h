#pragma once
// The draw writes a diagnostic line per category; benchmarks keep the console out of the timing.
#include <iostream>
#include <streambuf>

namespace korvalis::bench {

class SortieMuette {
 public:
  SortieMuette() : ancien_(std::cout.rdbuf(&vide_)) {}
  ~SortieMuette() { std::cout.rdbuf(ancien_); }
  SortieMuette(const SortieMuette&) = delete;
  SortieMuette& operator=(const SortieMuette&) = delete;

 private:
  struct Vide : std::streambuf {
    int overflow(int c) override { return c; }
  } vide_;
  std::streambuf* ancien_;
};

}  // namespace korvalis::bench
