/*
 * Puts a short French cause before the system's own text. The cause is chosen by portable
 * conditions, so a Windows code and an errno value for the same failure get the same words; an
 * error that matches none keeps the general "Erreur du système".
 */
#include "platform/erreur_systeme.h"

namespace korvalis {

std::string texte_derniere_erreur_systeme() { return texte_erreur_systeme(derniere_erreur_systeme()); }

std::string expliquer_erreur_systeme(const std::error_code& ec) {
  // Comparing with a condition goes through the category's mapping, so ERROR_DISK_FULL matches
  // no_space_on_device although its number is not that of ENOSPC.
  const auto est = [&](std::errc e) { return ec == std::make_error_condition(e); };
  std::string motif = "Erreur du système";
  if (est(std::errc::filename_too_long)) motif = "Nom trop long";
  else if (est(std::errc::read_only_file_system) || est(std::errc::permission_denied) ||
           est(std::errc::operation_not_permitted))
    motif = "Dossier en lecture seule";
  else if (est(std::errc::no_space_on_device)) motif = "Disque plein";
  else if (est(std::errc::not_a_directory) || est(std::errc::file_exists))
    motif = "Un fichier occupe la place du dossier";
  else if (est(std::errc::no_such_file_or_directory)) motif = "Dossier introuvable";
  return motif + " (" + texte_erreur_systeme(ec) + ")";
}

}  // namespace korvalis
