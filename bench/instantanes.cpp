// Snapshots of a large event once dispatched (1,350 fighters, about 1,200 fights with results):
// one snapshot taken after an action (online backup, temporary name, rename, then the rolling
// window over a folder that holds up to 200), and what the snapshots window reads on opening. Then a
// day of results on a championship of 5,000 and 20,000 fighters, entered through the board's
// qualification with an undo every tenth action, and what its "Sauvegardes" folder holds at the
// end. Every action writes a full copy today; the window keeps the newest 200 and the first of each
// hour, and since the clock cannot be moved the whole day lands within the hour.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <utility>

#include "board/annulation.h"
#include "board/qualification.h"
#include "bracket/slots.h"
#include "championnat.h"
#include "dispatch/validation_dispatch.h"
#include "evenement_dispatch.h"
#include "sortie_muette.h"
#include "store/instantanes.h"
#include "store/sqlite_outils.h"

namespace {

namespace fs = std::filesystem;
using korvalis::bench::Evenement;

// Dispatched, with a winner in every fight that has two fighters.
struct EvenementDispatche : Evenement {
  long long combats = 0;
  EvenementDispatche() : Evenement("korvalis-bench-instantanes") {
    korvalis::GenerateurAleatoire gen(1);
    korvalis::bench::SortieMuette muette;
    const auto r = korvalis::valider_dispatch(base, cages, gen);
    combats = r.combats_ecrits;
    auto db = korvalis::ouvrir_base(base);
    db.exec("UPDATE combats SET vainqueur = id_rouge WHERE id_rouge IS NOT NULL AND id_bleu IS NOT NULL");
  }
};

void BM_instantane_1350_combattants(benchmark::State& state) {
  EvenementDispatche e;
  for (auto _ : state) {
    std::string erreur;
    const auto chemin = korvalis::creer_instantane(e.base, korvalis::ActionInstantane::Qualification, &erreur);
    if (!chemin) state.SkipWithError(erreur.c_str());
  }
  state.counters["combats"] = static_cast<double>(e.combats);
  state.counters["octets"] = static_cast<double>(std::filesystem::file_size(e.base));
}
BENCHMARK(BM_instantane_1350_combattants)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_liste_200_instantanes(benchmark::State& state) {
  EvenementDispatche e;
  for (int i = 0; i < 200; ++i) korvalis::creer_instantane(e.base, korvalis::ActionInstantane::Qualification);
  for (auto _ : state) benchmark::DoNotOptimize(korvalis::lister_instantanes(e.base).size());
}
BENCHMARK(BM_liste_200_instantanes)->Unit(benchmark::kMillisecond);

// The fight the day reaches next: the lowest number still to fight whose two corners are known.
std::optional<std::pair<korvalis::ContexteTableau, korvalis::DemandeQualification>> prochain_combat(
    const std::filesystem::path& base, std::mt19937& alea) {
  auto db = korvalis::ouvrir_base(base, korvalis::Acces::Lecture);
  SQLite::Statement q(db, "SELECT categorie, bracket, pool, niveau, id_rouge, id_bleu FROM combats WHERE vainqueur IS NULL "
                          "AND id_rouge IS NOT NULL AND id_bleu IS NOT NULL ORDER BY num_combat, cage LIMIT 1");
  if (!q.executeStep()) return std::nullopt;
  const std::string niveau = q.getColumn(3).getString();
  const bool rouge = alea() % 2 == 0;
  return std::pair{korvalis::ContexteTableau{base, q.getColumn(0).getString(),
                                             korvalis::CibleBracket{q.getColumn(1).getString(), q.getColumn(2).getInt()}},
                   korvalis::DemandeQualification{
                       q.getColumn(rouge ? 4 : 5).getInt64(),
                       rouge ? korvalis::slot_rouge_du_niveau(niveau) : korvalis::slot_bleu_du_niveau(niveau),
                       std::string(korvalis::METHODES_PAR_DEFAUT[alea() % std::size(korvalis::METHODES_PAR_DEFAUT)].libelle),
                       {},
                       {}}};
}

// A whole day of results: every fight entered in number order, every tenth result taken back and
// entered again, spread over ten hours of the snapshots' clock (the first action of each hour takes a full copy).
void BM_journee_instantanes_championnat(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  long long fichiers = 0, octets = 0, annulations = 0, actions = 0;
  std::chrono::duration<double, std::milli> duree{0};
  for (auto _ : state) {
    state.PauseTiming();
    korvalis::bench::Championnat c(n, fs::temp_directory_path() / ("korvalis-bench-journee-" + std::to_string(n)));
    const double combats = static_cast<double>(c.dispatcher().combats_ecrits);
    const auto debut_journee = std::chrono::system_clock::now();
    korvalis::definir_horloge_instantanes([&] {
      return debut_journee + std::chrono::milliseconds(static_cast<long long>(36'000'000.0 * actions / combats));
    });
    std::mt19937 alea(600);
    std::optional<korvalis::InstantaneQualification> dernier;
    state.ResumeTiming();
    // Every tenth result is taken back once, and entered again.
    for (int resultats = 0, repris_a = -1;; ++actions) {
      if (resultats > 0 && resultats % 10 == 0 && resultats != repris_a && dernier) {
        const auto debut = std::chrono::steady_clock::now();
        const auto r = korvalis::annuler_qualification(c.base(), *dernier);
        duree += std::chrono::steady_clock::now() - debut;
        if (!r.succes) return state.SkipWithError(r.erreur.c_str());
        dernier.reset();
        ++annulations;
        repris_a = resultats--;
        continue;
      }
      state.PauseTiming();
      const auto combat = prochain_combat(c.base(), alea);
      state.ResumeTiming();
      if (!combat) break;
      const auto debut = std::chrono::steady_clock::now();
      auto r = korvalis::qualifier(combat->first, combat->second);
      duree += std::chrono::steady_clock::now() - debut;
      if (!r.succes) return state.SkipWithError(r.erreur.c_str());
      dernier = std::move(r.instantane);
      ++resultats;
    }
    state.PauseTiming();
    korvalis::definir_horloge_instantanes(nullptr);
    fichiers = octets = 0;
    for (const auto& f : fs::directory_iterator(korvalis::dossier_instantanes(c.base()))) {
      ++fichiers;
      octets += static_cast<long long>(f.file_size());
    }
    state.ResumeTiming();
  }
  state.counters["actions"] = static_cast<double>(actions);
  state.counters["annulations"] = static_cast<double>(annulations);
  state.counters["fichiers"] = static_cast<double>(fichiers);
  state.counters["octets"] = static_cast<double>(octets);
  state.counters["Mo"] = static_cast<double>(octets) / (1024.0 * 1024.0);
  state.counters["ms_par_action"] = duree.count() / static_cast<double>(actions);
}
BENCHMARK(BM_journee_instantanes_championnat)
    ->Apply(korvalis::bench::tailles_championnat)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
