#pragma once
// The register's one-line prompt (the real weight): a small modal popup with an entry, "✅ VALIDER"
// and "❌ ANNULER". Return confirms, Escape cancels; the call waits until the popup is closed.
#include <optional>
#include <string>

class QWidget;

namespace korvalis {

// The trimmed text, or none when cancelled. The entry starts with `valeur_initiale` all selected.
// The popup's objectName is "demander_valeur"; its entry "champ_valeur", its buttons
// "bouton_valider" and "bouton_annuler".
std::optional<std::string> demander_valeur(QWidget* parent, const std::string& titre, const std::string& message,
                                           const std::string& valeur_initiale);

}  // namespace korvalis
