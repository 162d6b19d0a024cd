#pragma once
// The bracket board of a bench event on the smallest screen, opened and laid out.
#include <QCoreApplication>

#include <memory>

#include "board/ui_tableaux.h"
#include "evenement_dispatch.h"
#include "store/gestion_bdd.h"

namespace korvalis::bench {

inline std::unique_ptr<VisualisationTableau> ouvrir_board(const std::filesystem::path& base,
                                                          const std::filesystem::path& config) {
  auto board = std::make_unique<VisualisationTableau>(nullptr, get_combattants_valides_par_categorie(base), "", "Open",
                                                      base, config);
  board->resize(1366, 720);
  QCoreApplication::processEvents();
  return board;
}

inline std::unique_ptr<VisualisationTableau> ouvrir_board(const Evenement& e) { return ouvrir_board(e.base, e.config); }

}  // namespace korvalis::bench
