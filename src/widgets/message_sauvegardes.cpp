/*
 * Turns a snapshot announcement into a message box value, its kind chosen by `arretees`; without
 * an announcement there is no box.
 */
#include "widgets/message_sauvegardes.h"

#include "store/sante_instantanes.h"

namespace korvalis {

std::optional<Message> message_sauvegardes(const std::filesystem::path& db_path) {
  const auto annonce = annonce_sauvegardes(db_path);
  if (!annonce) return std::nullopt;
  return Message{annonce->arretees ? Message::Genre::Avertissement : Message::Genre::Information, "Sauvegardes",
                 annonce->texte};
}

}  // namespace korvalis
