/*
 * Hands a path to the platform layer and turns a refusal into a dialogue over the given parent.
 * The file opener falls back on the folder opener when the user agrees, so a double failure shows
 * a question, then an error box.
 */
#include "widgets/ui_ouverture.h"

#include <iostream>
#include <string>

#include "base/utils_paths.h"
#include "platform/plateforme.h"
#include "widgets/message.h"
#include "widgets/ui_messages.h"

namespace korvalis {

namespace fs = std::filesystem;

bool ouvrir_fichier_ou_proposer_dossier(QWidget* parent, const fs::path& fichier) {
  std::string erreur;
  if (plateforme().ouvrir_avec_systeme(fichier, &erreur)) return true;
  // The system's reason goes only to stderr; the question shows just the path.
  std::cerr << "❌ Ouverture impossible de " << vers_utf8(fichier) << " : " << erreur << '\n';
  const Message question{Message::Genre::Question, "Ouverture du fichier",
                         "Impossible d'ouvrir le fichier :\n" + vers_utf8(fichier) +
                             "\n\nOuvrir le dossier qui le contient ?"};
  if (afficher_message(parent, question)) ouvrir_dossier_ou_signaler(parent, fichier.parent_path());
  // False even when the folder did open: the result speaks of the file alone.
  return false;
}

bool ouvrir_dossier_ou_signaler(QWidget* parent, const fs::path& dossier) {
  std::string erreur;
  if (plateforme().ouvrir_avec_systeme(dossier, &erreur)) return true;
  afficher_message(parent, message_erreur("Impossible d'ouvrir le dossier :\n" + vers_utf8(dossier) + "\n\n" + erreur));
  return false;
}

}  // namespace korvalis
