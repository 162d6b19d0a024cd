/*
 * Reads the clock and leaves the conversion to the per-system overload.
 */
#include "platform/environnement.h"

namespace korvalis {

std::tm heure_locale() { return heure_locale(std::time(nullptr)); }

}  // namespace korvalis
