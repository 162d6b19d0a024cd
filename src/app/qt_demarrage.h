#pragma once
// The start-up steps that need the toolkit.
#include "platform/zone_travail.h"

namespace korvalis {

// The usable area of the primary screen, through the platform layer.
ZoneTravail get_work_area();

// Points to pixels from the screen's pixels per inch, clamped to 0.9 .. 1.6; errors keep Qt's own.
void apply_tk_scaling();

// The scaling set by apply_tk_scaling (pixels per point), for code that converts sizes itself.
double echelle_affichage();

// False, after the "Résolution non supportée" box, when the usable area is below 1366 × 720.
bool check_min_work_area();

// Qt's own texts (standard buttons, file choosers) in French, when the translations are installed.
void installer_traductions_qt();

// The program's icon (the shipped assets/korvalis_app.ico) on every window.
void apply_app_icon();

}  // namespace korvalis
