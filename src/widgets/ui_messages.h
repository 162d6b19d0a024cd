#pragma once
// The one way a window shows a message computed in the core: through the dialogue service, as its
// kind says.
#include "widgets/message.h"

class QWidget;

namespace korvalis {

// A question is asked and its answer returned; every other kind is shown and gives true.
bool afficher_message(QWidget* au_dessus, const Message& message);

}  // namespace korvalis
