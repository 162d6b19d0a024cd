// The post-competition window over a large finished event (1,350 fighters, 1,200 fights): one refill
// of the fighter list by its filter, for an empty query (every row) and for a query that keeps a
// tenth of them. Each refill must stay well within a keystroke's pause.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include "base/utils_paths.h"
#include "registre_synthetique.h"
#include "resultats_synthetiques.h"
#include "stats/ui_stats_post_competition.h"

namespace {

using namespace korvalis;

void BM_RemplissageFiltre(benchmark::State& state) {
  const bench::DossierBench dossier("korvalis-bench-stats-post-");
  qputenv("LOCALAPPDATA", QByteArray::fromStdString(vers_utf8(dossier.chemin())));
  const auto db = dossier.chemin() / "competition.db";
  bench::creer_evenement_termine(db);
  auto* f = new FenetreStatsPostCompetition(nullptr, db, "Grand Open");
  f->showNormal();
  f->resize(1366, 720);
  QApplication::processEvents();
  // "club 1" is in Club 1 and Club 10 to 19: 11 clubs of 60.
  const QString requete = state.range(0) == 0 ? QString() : QStringLiteral("club 1");
  f->findChild<QLineEdit*>(QStringLiteral("filtre"))->setText(requete);
  for (auto _ : state) {
    f->_apply_fighter_filter();
    QApplication::processEvents();
  }
  delete f;
  QApplication::processEvents();
}
// 0: every row; 1: a query keeping a part of them.
BENCHMARK(BM_RemplissageFiltre)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
