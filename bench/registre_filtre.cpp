// The register with 5,000 fighters: one keystroke of the search (the predicate over every row),
// the sort of a column, and the full reload from a real competition file.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <random>

#include "base/utils_paths.h"
#include "fighters/registre.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace {

using namespace korvalis;
namespace fs = std::filesystem;

constexpr int NB = 5000;

const char* const NOMS[] = {"MARTIN", "BERNARD", "DUBOIS", "THOMAS", "ROBERT", "RICHARD", "PETIT", "DURAND",
                            "LEROY", "MOREAU", "SIMON", "LAURENT", "LEFÈVRE", "MICHEL", "GARCÍA", "ÉTIENNE"};
const char* const PRENOMS[] = {"Léa", "Hugo", "Inès", "Théo", "Jérémy", "Chloé", "Yanis", "Zoé", "Noé", "Maël"};
const char* const CLUBS[] = {"Team Octogone Lyon", "Fight Academy Marseille", "Brest Combat", "Tigres de Reims",
                             "Team  X ", "Cercle Pugilistique de Nantes"};
const char* const CATEGORIES[] = {"Senior H -57 kg", "Senior H -66 kg", "Senior H -70 kg", "Senior H -77 kg",
                                  "Senior F -57 kg", "Junior H -70 kg", "Senior -75", "senior  h -84 KG"};

std::vector<LigneCombattant> lignes_synthetiques() {
  std::mt19937_64 gen(42);
  std::vector<LigneCombattant> v;
  for (int i = 0; i < NB; ++i) {
    LigneCombattant c;
    c.rowid = i + 1;
    c.nom = NOMS[gen() % std::size(NOMS)];
    c.prenom = PRENOMS[gen() % std::size(PRENOMS)];
    c.categorie = CATEGORIES[gen() % std::size(CATEGORIES)];
    c.licence = "FR" + std::to_string(100000 + gen() % 900000);
    c.club = CLUBS[gen() % std::size(CLUBS)];
    c.poids_reel = gen() % 3 ? texte_poids(50.0 + static_cast<double>(gen() % 700) / 10.0) : "";
    c.dossier_valide = gen() % 2;
    c.poids_valide = gen() % 2;
    if (gen() % 5 == 0) c.observations = "Certificat médical à vérifier avant la pesée";
    v.push_back(std::move(c));
  }
  return v;
}

CategoriesDiscipline categories_mma() {
  CategoriesDiscipline c;
  c.etat = CategoriesDiscipline::Etat::Libelles;
  for (const char* l : {"Senior H -57 kg", "Senior H -66 kg", "Senior H -70 kg", "Senior H -77 kg", "Senior H -84 kg",
                        "Senior F -57 kg", "Junior H -70 kg"})
    c.libelles.emplace_back(l);
  return c;
}

// One keystroke: the search text grows by one character and every row is tested.
void BM_FiltreFrappe(benchmark::State& state) {
  const RegistreCombattants r(lignes_synthetiques(), categories_mma());
  const char* recherches[] = {"m", "ma", "mar", "mart", "marti", "martin", "❌", "partiel", "team x", "zzz"};
  std::size_t k = 0;
  for (auto _ : state) {
    Filtres f;
    f.recherche = recherches[k++ % std::size(recherches)];
    auto lignes = r.filtrer(f);
    benchmark::DoNotOptimize(r.compter(lignes));
  }
}
BENCHMARK(BM_FiltreFrappe)->Unit(benchmark::kMicrosecond);

void BM_FiltreClubEtInvalides(benchmark::State& state) {
  const RegistreCombattants r(lignes_synthetiques(), categories_mma());
  Filtres f;
  f.club = "Team X";
  f.invalides_seulement = true;
  for (auto _ : state) benchmark::DoNotOptimize(r.filtrer(f));
}
BENCHMARK(BM_FiltreClubEtInvalides)->Unit(benchmark::kMicrosecond);

void BM_TriColonne(benchmark::State& state) {
  const RegistreCombattants r(lignes_synthetiques(), categories_mma());
  const auto toutes = r.filtrer({});
  const int colonne = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto v = toutes;
    r.trier(v, colonne, false);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_TriColonne)->Arg(COL_ID)->Arg(COL_NOM)->Unit(benchmark::kMicrosecond);

// Rebuilding the displayed values (normalisation, lower case) of 5,000 rows, without the file.
void BM_ConstructionLignes(benchmark::State& state) {
  const auto lignes = lignes_synthetiques();
  for (auto _ : state) {
    RegistreCombattants r(lignes, categories_mma());
    benchmark::DoNotOptimize(r.lignes().data());
  }
}
BENCHMARK(BM_ConstructionLignes)->Unit(benchmark::kMillisecond);

// The full reload of the window: fighters and categories read from real files, rows rebuilt.
void BM_RechargementComplet(benchmark::State& state) {
  const fs::path dossier = fs::temp_directory_path() / ("korvalis-bench-registre-" + std::to_string(std::random_device{}()));
  fs::create_directories(dossier);
  const fs::path db = dossier / "bench.db";
  const fs::path config = dossier / "config_globale.db";
  initialiser_structure_competition(db, "Bench");
  {
    SQLite::Database c(vers_utf8(config), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    c.exec("CREATE TABLE categories_maitres (id INTEGER PRIMARY KEY, discipline_id INTEGER, libelle TEXT UNIQUE)");
    SQLite::Statement ins(c, "INSERT INTO categories_maitres (discipline_id, libelle) VALUES (1, ?)");
    for (const auto& l : categories_mma().libelles) {
      ins.bind(1, l);
      ins.exec();
      ins.reset();
    }
  }
  definir_discipline_competition(db, 1);
  {
    auto d = ouvrir_base_existante(db);
    SQLite::Transaction t(d);
    SQLite::Statement ins(d,
                          "INSERT INTO combattants (nom, prenom, categorie, licence, club, poids_reel, dossier_valide, "
                          "poids_valide, observations) VALUES (?,?,?,?,?,?,?,?,?)");
    for (const auto& c : lignes_synthetiques()) {
      ins.bind(1, c.nom);
      ins.bind(2, c.prenom);
      ins.bind(3, c.categorie);
      ins.bind(4, c.licence);
      ins.bind(5, c.club);
      ins.bind(6, c.poids_reel);
      ins.bind(7, c.dossier_valide ? 1 : 0);
      ins.bind(8, c.poids_valide ? 1 : 0);
      ins.bind(9, c.observations);
      ins.exec();
      ins.reset();
    }
    t.commit();
  }
  RegistreCombattants r;
  if (state.range(0) == 1) {
    // The file read alone.
    for (auto _ : state) benchmark::DoNotOptimize(lire_combattants(db));
    std::error_code ec;
    fs::remove_all(dossier, ec);
    return;
  }
  for (auto _ : state) {
    auto erreur = r.charger(db, config);
    if (erreur) state.SkipWithError(erreur->c_str());
    auto lignes = r.filtrer({});
    benchmark::DoNotOptimize(r.compter(lignes));
    benchmark::DoNotOptimize(r.choix_clubs());
    benchmark::DoNotOptimize(r.choix_categories());
  }
  std::error_code ec;
  fs::remove_all(dossier, ec);
}
BENCHMARK(BM_RechargementComplet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
