#pragma once
// The system's conversion of an instant to local calendar time, which heure_locale (environnement.h)
// stands on. It has a name of its own for the code that also declares the store's
// heure_locale(long long): where std::time_t is long long (Windows), two heure_locale overloads
// differing only in their return type could not meet in one file. Defined in environnement_posix.cpp
// and environnement_win.cpp.
#include <ctime>

namespace korvalis {

std::tm date_heure_locale(std::time_t instant);

}  // namespace korvalis
