/*
 * Tells macOS from other systems when the program is compiled.
 */
#include "platform/zone_travail.h"

namespace korvalis {

Systeme systeme_courant() {
#if defined(__APPLE__)
  return Systeme::MacOS;
#else
  return Systeme::Autre;
#endif
}

}  // namespace korvalis
