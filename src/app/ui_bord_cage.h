#pragma once
// What the boards hear of the results entered and taken back beside the cages: every open board of
// the competition says so in its status line and draws again when it shows that category or cage;
// one of them, the one the organiser used last, stacks an entry on its undo list, so that Ctrl+Z at
// the table takes back a cage-side result as it takes back a double click.
#include <filesystem>
#include <string>
#include <vector>

#include "app/saisie_bord_cage.h"

class QObject;

namespace korvalis {

class VisualisationTableau;

// "Résultat annulé au bord de la cage 3 : DUPONT Jean en demi-finale".
std::string texte_annulation_bord_cage(int cage, const std::string& libelle);

// The boards open on the competition of `db_path` among the children of `parent`, a closed one left out.
std::vector<VisualisationTableau*> tableaux_ouverts(const QObject* parent, const std::filesystem::path& db_path);

// Gives one event to these boards.
void transmettre_bord_cage(const std::vector<VisualisationTableau*>& tableaux, const EvenementBordCage& e);

}  // namespace korvalis
