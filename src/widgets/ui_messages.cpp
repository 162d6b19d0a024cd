/*
 * Maps each kind of message to its call on the dialogue service, and folds the outcome into one
 * boolean that callers can test the same way for every kind.
 */
#include "widgets/ui_messages.h"

#include "widgets/dialogues.h"

namespace korvalis {

bool afficher_message(QWidget* au_dessus, const Message& message) {
  switch (message.genre) {
    case Message::Genre::Information: dialogues().information(au_dessus, message.titre, message.texte); break;
    case Message::Genre::Avertissement: dialogues().avertissement(au_dessus, message.titre, message.texte); break;
    case Message::Genre::Erreur: dialogues().erreur(au_dessus, message.titre, message.texte); break;
    case Message::Genre::Question: return dialogues().question_oui_non(au_dessus, message.titre, message.texte);
  }
  // Reached by the kinds that only inform, for want of an answer.
  return true;
}

}  // namespace korvalis
