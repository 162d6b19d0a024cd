/*
 * Pins C number formatting to a decimal point, whatever the environment's locale.
 */
#include "base/locale_numerique.h"

#include <clocale>

namespace korvalis {

void fixer_locale_numerique() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace korvalis
