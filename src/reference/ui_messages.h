#pragma once
// The reference-data editors compute their messages in the core (Message); this shows one through
// the dialogue service, as its kind says.
#include "reference/referentiel_bdd.h"

class QWidget;

namespace korvalis {

// A question is asked and its answer returned; every other kind is shown and gives true.
bool afficher_message(QWidget* au_dessus, const Message& message);

}  // namespace korvalis
