// Speed of the fighter import: 10,000 rows into an empty competition and into one that already
// holds 10,000 fighters (half of the list duplicates them), against the row-by-row table scan the
// duplicate check would be without its keys.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "base/texte.h"
#include "fighters/import_combattants.h"
#include "formats/lecture_csv.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace fs = std::filesystem;
using namespace korvalis;

namespace {

class Dossier {
 public:
  Dossier() {
    std::random_device alea;
    chemin_ = fs::temp_directory_path() / ("korvalis_bench_" + std::to_string(alea()));
    fs::create_directories(chemin_);
  }
  ~Dossier() {
    std::error_code ec;
    fs::remove_all(chemin_, ec);
  }
  const fs::path& chemin() const { return chemin_; }

 private:
  fs::path chemin_;
};

// Rows debut..fin-1; every tenth has no licence so that the names and dates are checked too.
void ecrire_liste(const fs::path& chemin, int debut, int fin) {
  std::ofstream f(chemin, std::ios::binary);
  f << "\xEF\xBB\xBFnom;prenom;date_naissance;categorie;licence;club\r\n";
  for (int i = debut; i < fin; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "%d/%d/%d", 1 + i % 28, 1 + (i / 28) % 12, 1970 + i % 40);
    f << "nom" << i << ";prénom " << i % 97 << ';' << date << ";Senior -" << 60 + i % 5 * 5 << " kg;"
      << (i % 10 == 0 ? std::string() : "LIC" + std::to_string(i)) << ";Club " << i % 50 << "\r\n";
  }
}

fs::path competition(const Dossier& d, const std::string& nom, int deja) {
  const fs::path base = d.chemin() / (nom + ".db");
  if (!initialiser_structure_competition(base, nom)) throw std::runtime_error("base");
  if (deja > 0) {
    const fs::path liste = d.chemin() / (nom + "_deja.csv");
    ecrire_liste(liste, 0, deja);
    if (importer_combattants_csv_sans_doublons(base, liste).ajoutes != deja) throw std::runtime_error("préparation");
  }
  return base;
}

void mesurer(benchmark::State& state, int deja, int debut, int fin) {
  const Dossier d;
  const fs::path modele = competition(d, "modele", deja);
  const fs::path liste = d.chemin() / "liste.csv";
  ecrire_liste(liste, debut, fin);
  const fs::path base = d.chemin() / "travail.db";
  ResultatImport r;
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(modele, base, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    r = importer_combattants_csv_sans_doublons(base, liste);
    benchmark::DoNotOptimize(r);
  }
  state.counters["ajoutes"] = r.ajoutes;
  state.counters["ignores"] = r.ignores;
  state.SetItemsProcessed(state.iterations() * (fin - debut));
}

void BM_Import10000DansBaseVide(benchmark::State& state) { mesurer(state, 0, 0, 10'000); }
void BM_Import10000DansBaseDe10000(benchmark::State& state) { mesurer(state, 10'000, 5'000, 15'000); }

// The same import with one table scan per row (the check called on each row, no keys): what the
// keys save, and how it grows with the size of the list.
void BM_ImportBalayageParLigne(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Dossier d;
  const fs::path modele = competition(d, "modele", n);
  const fs::path liste = d.chemin() / "liste.csv";
  ecrire_liste(liste, n / 2, n / 2 + n);
  const fs::path base = d.chemin() / "travail.db";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(modele, base, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    auto db = ouvrir_base_existante(base);
    const auto lecteur = _creer_dict_reader_auto(liste);
    SQLite::Transaction t(db);
    SQLite::Statement ins(db, "INSERT INTO combattants (nom, prenom, date_naissance, licence) VALUES (?, ?, ?, ?)");
    for (std::size_t i = 0; i < lecteur.nombre_lignes(); ++i) {
      const std::string nom = majuscules(trim(lecteur.valeur(i, "nom")));
      const std::string prenom = casse_prenom(trim(lecteur.valeur(i, "prenom")));
      const std::string date = _normaliser_date_naissance(lecteur.valeur(i, "date_naissance"));
      const std::string licence = trim(lecteur.valeur(i, "licence"));
      const auto raison = _detecter_doublon_combattant_import(db, nom, prenom, date, licence);
      if (raison == RaisonDoublon::Licence || raison == RaisonDoublon::IdentiteDateNaissance) continue;
      ins.bind(1, nom);
      ins.bind(2, prenom);
      ins.bind(3, date);
      ins.bind(4, licence);
      ins.exec();
      ins.reset();
    }
    t.commit();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The index alone on a large register, to show it grows linearly.
void BM_ImportCleDansBase(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  mesurer(state, n, n / 2, n / 2 + n);
}

}  // namespace

BENCHMARK(BM_Import10000DansBaseVide)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Import10000DansBaseDe10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportCleDansBase)->Arg(1'000)->Arg(2'000)->Arg(4'000)->Arg(40'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportBalayageParLigne)->Arg(1'000)->Arg(2'000)->Unit(benchmark::kMillisecond)->Iterations(1);
