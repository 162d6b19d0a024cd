#pragma once
// The bracket board of a bench event on the smallest screen, opened and laid out.
#include <QCoreApplication>

#include <memory>

#include "board/ui_tableaux.h"
#include "evenement_dispatch.h"
#include "store/gestion_bdd.h"

namespace korvalis::bench {

inline std::unique_ptr<VisualisationTableau> ouvrir_board(const Evenement& e) {
  auto board = std::make_unique<VisualisationTableau>(nullptr, get_combattants_valides_par_categorie(e.base), "", "Open",
                                                      e.base, e.config);
  board->resize(1366, 720);
  QCoreApplication::processEvents();
  return board;
}

}  // namespace korvalis::bench
