/*
 * Carries errno in the generic category; ask right after the failed call, before another one
 * changes it.
 */
#include "platform/erreur_systeme.h"

#include <cerrno>

namespace korvalis {

std::string texte_erreur_systeme(const std::error_code& ec) { return ec.message(); }

std::error_code derniere_erreur_systeme() { return {errno, std::generic_category()}; }

}  // namespace korvalis
