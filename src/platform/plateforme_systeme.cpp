/*
 * Holds the replaceable platform object; the replacement is not owned and must outlive its use.
 */
#include "platform/plateforme.h"

namespace korvalis {

namespace {
Plateforme* g_remplacement = nullptr;
}

Plateforme& plateforme() {
  static PlateformeSysteme systeme;
  return g_remplacement ? *g_remplacement : systeme;
}

void installer_plateforme(Plateforme* remplacement) { g_remplacement = remplacement; }

}  // namespace korvalis
