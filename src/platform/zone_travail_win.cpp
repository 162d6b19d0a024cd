/*
 * Answers Windows as a constant, without querying the system.
 */
#include "platform/zone_travail.h"

namespace korvalis {

Systeme systeme_courant() { return Systeme::Windows; }

}  // namespace korvalis
