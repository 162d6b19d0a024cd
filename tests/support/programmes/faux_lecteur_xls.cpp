// A stand-in for the .xls reader program that misbehaves on purpose, so the tests can see what the
// program does with a child that hangs, crashes, eats memory or writes too much. What it does is the
// first word of the file it is given:
//   dormir   sleeps for a minute, then answers with one cell
//   planter  answers with one cell, then aborts
//   memoire  allocates and touches 2 GiB, then answers with one cell
//   bavard   writes without end
//   charabia writes something that is not the reader's output
//   grand    answers 200 000 rows of one cell each (a few megabytes, more than a pipe holds)
//   code     exits with status 3 after a valid answer
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif
#include <thread>
#include <vector>

namespace {

void ecrire(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

std::string reponse(const std::vector<std::string>& cellules) {
  std::string s = "KORVALIS-XLS 1\n";
  for (const auto& c : cellules) s += "L1\n" + std::to_string(c.size()) + ":" + c;
  return s + "F\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
#if defined(_WIN32)
  _setmode(_fileno(stdout), _O_BINARY);  // as the real reader: "\n" must not become "\r\n"
#endif
  std::ifstream f(argv[1]);
  std::string mot;
  f >> mot;
  // Each misbehaving child first or last writes a valid answer: only the way it ends is wrong.
  if (mot == "dormir") {
    std::this_thread::sleep_for(std::chrono::minutes(1));
    ecrire(reponse({"réveillé"}));
  }
  if (mot == "planter") {
    ecrire(reponse({"planté"}));
    std::abort();
  }
  if (mot == "memoire") {
    const std::size_t taille = std::size_t{2} << 30;
    char* p = static_cast<char*>(std::malloc(taille));
    if (!p) std::abort();
    for (std::size_t i = 0; i < taille; i += 4096) p[i] = 1;
    ecrire(reponse({"alloué"}));
    return 0;
  }
  if (mot == "bavard") {
    const std::string bloc(65536, 'x');
    for (;;) ecrire(bloc);
  }
  if (mot == "charabia") ecrire("KORVALIS-XLS 1\nL2\n3:abc");
  if (mot == "grand") ecrire(reponse(std::vector<std::string>(200'000, "ligne de test")));
  if (mot == "code") {
    ecrire(reponse({"a"}));
    return 3;
  }
  return 0;
}
