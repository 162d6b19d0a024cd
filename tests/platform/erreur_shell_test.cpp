/*
 * Checks, in one table, the exact French sentence given for each shell return code.
 */
#include <gtest/gtest.h>

#include "platform/erreur_shell.h"

namespace korvalis {
namespace {

TEST(ErreurShell, CodesDeRetourEnFrancais) {
  // Codes 27 and 31 share one sentence. Code 17 has none of its own and gets the general one,
  // which quotes the number.
  const struct {
    long long code;
    const char* attendu;
  } cas[] = {
      {0, "Mémoire insuffisante pour lancer l'application."},
      {2, "Fichier introuvable."},
      {3, "Dossier introuvable."},
      {5, "Accès refusé."},
      {26, "Fichier déjà utilisé par un autre programme."},
      {31, "Aucune application n'est associée à ce type de fichier."},
      {27, "Aucune application n'est associée à ce type de fichier."},
      {29, "L'application associée n'a pas répondu."},
      {32, "Une bibliothèque de l'application associée est introuvable."},
      {17, "Échec de l'ouverture par le système (code 17)."},
  };
  // The code is printed on failure because every row goes through this one assertion.
  for (const auto& c : cas) EXPECT_EQ(message_shell_execute(c.code), c.attendu) << c.code;
}

}  // namespace
}  // namespace korvalis
