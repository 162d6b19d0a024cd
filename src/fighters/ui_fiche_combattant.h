#pragma once
// The two fighter cards: a new fighter, and the card of an existing one (change or delete). Both
// are modal popups that return at once; their callback runs after a successful write.
#include <filesystem>
#include <functional>

class QWidget;

namespace korvalis {

using RappelFiche = std::function<void()>;

// Popup "Nouveau Combattant" (objectName "popup_ajouter_combattant"). The callback runs after a
// successful insert. Fields: "champ_nom", "champ_prenom", "champ_date_naissance", "champ_club",
// "champ_licence", "champ_categorie"; buttons "bouton_enregistrer", "bouton_annuler".
QWidget* popup_ajouter_combattant(QWidget* parent, const std::filesystem::path& db_path, RappelFiche succes);

// Popup "Fiche combattant" (objectName "popup_fiche_combattant", same field names, plus
// "bouton_supprimer"). The callback runs after a save or a deletion, and when the fighter is not
// found (then no popup is built and the answer is nullptr).
QWidget* popup_fiche_combattant(QWidget* parent, const std::filesystem::path& db_path, long long rowid,
                                RappelFiche rafraichir = {});

}  // namespace korvalis
