/*
 * Builds message values and failure texts; an empty cause adds no "Cause" line, leaving the text
 * unchanged.
 */
#include "widgets/message.h"

#include <utility>

namespace korvalis {

Message message_erreur(std::string texte) { return {Message::Genre::Erreur, "Erreur", std::move(texte)}; }

std::string avec_cause(std::string_view texte, const std::string& cause) {
  std::string t(texte);
  if (!cause.empty()) t += "\nCause : " + cause;
  return t;
}

}  // namespace korvalis
