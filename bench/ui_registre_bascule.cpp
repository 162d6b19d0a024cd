// The register window with 5,000 fighters: a double click on a Dossier or Pesée cell, from the
// click to the repainted table (the write, the fighter read back from the file, its row brought up
// to date and painted).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>


#include "base/utils_paths.h"
#include "fighters/ui_combattants.h"
#include "platform/dossiers_application.h"
#include "registre_synthetique.h"

namespace {

using namespace korvalis;
namespace fs = std::filesystem;

constexpr int NB = 5000;

void BM_BasculeValidation(benchmark::State& state) {
  const bench::DossierBench dossier("korvalis-bench-bascule-");
  qputenv("LOCALAPPDATA", QByteArray::fromStdString(vers_utf8(dossier.chemin())));
  const fs::path db = dossier.chemin() / "bench.db";
  bench::creer_competition(db, get_app_data_dir() / NOM_CONFIG_DB, NB);

  auto* f = new GestionCombattants(nullptr, db, "Bench");
  f->showNormal();
  f->resize(1366, 720);
  QApplication::processEvents();
  // A row in the middle of the list, scrolled to, as a user would reach it.
  const int rangee = NB / 2;
  f->table()->scrollTo(f->modele().index(rangee, COL_DOSSIER));
  QApplication::processEvents();
  const int colonne = state.range(0) == 0 ? COL_DOSSIER : COL_PESEE;
  const long long rowid = f->modele().ligne(rangee)->rowid;
  for (auto _ : state) {
    if (state.range(1) == 0) {
      f->on_double_click(rangee, colonne);
    } else {
      // For comparison: the same write followed by the window's full reload.
      basculer_statut(db, rowid, ChampValidation::Dossier);
      f->charger_donnees();
    }
    QApplication::processEvents();
  }
  delete f;
  QApplication::processEvents();
}
// {0, 0}: Dossier, {1, 0}: Pesée; {0, 1}: the write and a full reload of the window.
BENCHMARK(BM_BasculeValidation)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

}  // namespace
