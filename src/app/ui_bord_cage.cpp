/*
 * Finds the boards showing a given competition and passes them a cage-side event: they receive the
 * same status text, built here for an undo and taken from the entry's own answer otherwise.
 */
#include "app/ui_bord_cage.h"

#include <algorithm>

#include "board/ui_tableaux.h"

namespace korvalis {

std::string texte_annulation_bord_cage(int cage, const std::string& libelle) {
  return "Résultat annulé au bord de la cage " + std::to_string(cage) + " : " + libelle;
}

std::vector<VisualisationTableau*> tableaux_ouverts(const QObject* parent, const std::filesystem::path& db_path) {
  std::vector<VisualisationTableau*> ouverts;
  if (!parent) return ouverts;
  for (auto* t : parent->findChildren<VisualisationTableau*>(Qt::FindDirectChildrenOnly)) {
    if (t->isVisible() && t->db_path() == db_path) ouverts.push_back(t);
  }
  return ouverts;
}

void transmettre_bord_cage(const std::vector<VisualisationTableau*>& tableaux, const EvenementBordCage& e) {
  if (tableaux.empty()) return;
  const auto& r = e.resultat;
  const std::string statut = e.annulation ? texte_annulation_bord_cage(e.cage, r.libelle) : r.reponse.message;
  // The early return above guarantees a board to point at; on equal activation values max_element
  // keeps the first, so one board gets true.
  const auto dernier = std::max_element(tableaux.begin(), tableaux.end(), [](const auto* a, const auto* b) {
    return a->derniere_activation() < b->derniere_activation();
  });
  for (auto* t : tableaux) t->apres_bord_cage(e.annulation, e.cage, r.instantane, r.libelle, statut, t == *dernier);
}

}  // namespace korvalis
