#include "widgets/message.h"

#include <utility>

namespace korvalis {

Message message_erreur(std::string texte) { return {Message::Genre::Erreur, "Erreur", std::move(texte)}; }

}  // namespace korvalis
