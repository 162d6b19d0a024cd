/*
 * Turns a shell failure code into a sentence for the user, giving one text to codes that come to
 * the same thing for them, such as 27 and 31.
 */
#include "platform/erreur_shell.h"

namespace korvalis {

std::string message_shell_execute(long long code) {
  switch (code) {
    case 0:
    case 8:  // out of memory
      return "Mémoire insuffisante pour lancer l'application.";
    case 2:
      return "Fichier introuvable.";
    case 3:
      return "Dossier introuvable.";
    case 5:
      return "Accès refusé.";
    case 11:
      return "Application associée invalide.";
    case 26:
      return "Fichier déjà utilisé par un autre programme.";
    case 27:
    case 31:
      return "Aucune application n'est associée à ce type de fichier.";
    case 28:
    case 29:
    case 30:
      return "L'application associée n'a pas répondu.";
    case 32:
      return "Une bibliothèque de l'application associée est introuvable.";
    // An unlisted code still shows its number: 7 ends in "(code 7)". A success value above 32
    // would land here too, so callers must test for failure first.
    default:
      return "Échec de l'ouverture par le système (code " + std::to_string(code) + ").";
  }
}

}  // namespace korvalis
