#pragma once
// A test run under the locale of a French desktop: every category fr_FR.UTF-8, so that the C
// library writes and reads numbers with a decimal comma, as a program does when its toolkit took
// the locale from the environment. The earlier locale comes back when the guard goes.
#include <clocale>
#include <string>

namespace korvalis::test {

inline constexpr const char* LOCALE_FRANCAISE = "fr_FR.UTF-8";

class LocaleFrancaise {
 public:
  LocaleFrancaise() : avant_(std::setlocale(LC_ALL, nullptr)) {
    disponible_ = std::setlocale(LC_ALL, LOCALE_FRANCAISE) != nullptr;
  }
  ~LocaleFrancaise() { std::setlocale(LC_ALL, avant_.c_str()); }
  LocaleFrancaise(const LocaleFrancaise&) = delete;
  LocaleFrancaise& operator=(const LocaleFrancaise&) = delete;

  // False when the system has no such locale (scripts/setup generates it on Debian).
  bool disponible() const { return disponible_; }

 private:
  std::string avant_;
  bool disponible_ = false;
};

}  // namespace korvalis::test

// Skips the test, saying why, when the French locale is not installed.
#define KORVALIS_SOUS_LOCALE_FRANCAISE(garde)                                                        \
  korvalis::test::LocaleFrancaise garde;                                                             \
  if (!garde.disponible())                                                                           \
  GTEST_SKIP() << "la locale " << korvalis::test::LOCALE_FRANCAISE                                   \
               << " n'est pas installée sur ce système (scripts/setup la génère avec locale-gen)"
