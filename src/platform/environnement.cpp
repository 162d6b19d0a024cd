#include "platform/environnement.h"

#include "platform/date_heure_locale.h"

namespace korvalis {

std::tm heure_locale() { return heure_locale(std::time(nullptr)); }

std::tm heure_locale(std::time_t instant) { return date_heure_locale(instant); }

}  // namespace korvalis
