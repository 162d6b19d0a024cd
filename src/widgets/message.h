#pragma once
// A message box as the core computes it: the windows only show it, through afficher_message
// (widgets/ui_messages.h), so that what a window says is decided and tested away from Qt.
#include <string>
#include <string_view>

namespace korvalis {

struct Message {
  enum class Genre { Information, Avertissement, Erreur, Question };
  Genre genre = Genre::Information;
  std::string titre;
  std::string texte;
  bool operator==(const Message&) const = default;
};

// An error box titled "Erreur" with this text.
Message message_erreur(std::string texte);

// A failure text followed by its cause in French (raison_erreur, or a refusal of ours):
// "Impossible de qualifier en base.\nCause : …". The text alone when there is no cause.
std::string avec_cause(std::string_view texte, const std::string& cause);

}  // namespace korvalis
