#pragma once
// A national championship of N fighters (5,000 or 20,000) for the large benchmarks: identities and
// clubs recombined from the example list, about N / 40 clubs of uneven sizes, N / 33 categories
// with realistic labels ("Senior H -70 kg", "Junior F -57 kg Élite"), each with its rules in the
// event's own configuration database, spread over 10 cages, every fighter validated. Once
// dispatched, results can be filled as the board would enter them: a winner is one of the fight's
// two corners and moves on to the slot of the next round (a pool's winner into the final between
// pools). Everything is drawn from fixed seeds, so that two runs measure the same event.
//
// With N / 33 categories of at most 48 fighters the mean is 33, so most categories are split into
// pools (25 to 48), about a quarter hold 4 to 24 and a few only 2 or 3.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "bracket/gestion_tableaux.h"
#include "bracket/slots.h"
#include "dispatch/validation_dispatch.h"
#include "formats/lecture_csv.h"
#include "sortie_muette.h"
#include "store/config_globale.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

#ifndef KORVALIS_BENCH_RESOURCES
#error "bench/CMakeLists.txt gives the benchmarks the resources folder"
#endif

namespace korvalis::bench {

inline constexpr int NB_CAGES_CHAMPIONNAT = 10;

struct CategorieChampionnat {
  std::string libelle;
  int taille = 0;
  int cage = 0;  // from 0
};

class Championnat {
 public:
  // The registered event in `dossier` (emptied first); the folder is removed at the end unless
  // `garder` (the base written for the Python models).
  Championnat(int n, std::filesystem::path dossier, bool garder = false)
      : n_(n), dossier_(std::move(dossier)), garder_(garder) {
    std::filesystem::remove_all(dossier_);
    std::filesystem::create_directories(dossier_);
    base_ = dossier_ / "Championnat.db";
    config_ = dossier_ / NOM_CONFIG_DB;
    initialiser_structure_competition(base_, "Championnat de France", "14/03/2027", "Paris");
    initialiser_db_globale(config_);
    tirer_categories();
    inscrire();
  }
  ~Championnat() {
    std::error_code ec;
    if (!garder_) std::filesystem::remove_all(dossier_, ec);
  }
  Championnat(const Championnat&) = delete;
  Championnat& operator=(const Championnat&) = delete;

  int combattants() const { return n_; }
  const std::filesystem::path& base() const { return base_; }
  const std::filesystem::path& config() const { return config_; }
  const std::vector<CategorieChampionnat>& categories() const { return categories_; }
  const std::vector<std::vector<std::string>>& cages() const { return cages_; }

  ResultatValidation dispatcher(std::uint64_t graine = 1) const {
    GenerateurAleatoire gen(graine);
    SortieMuette muette;
    return valider_dispatch(base_, cages_, gen);
  }

  // Decides `part` (0 to 1) of the fights, cage by cage in fight-number order as the day runs, each
  // fight once both its corners are known. Returns the fights decided.
  long long remplir_resultats(double part, std::uint64_t graine = 7) const {
    auto db = ouvrir_base(base_);
    SQLite::Transaction t(db);
    std::vector<CombatLu> combats;
    std::map<std::tuple<std::string, std::string, int, std::string>, std::size_t> par_niveau;
    {
      SQLite::Statement q(db, "SELECT id_combat, categorie, bracket, pool, niveau, id_rouge, id_bleu FROM combats "
                              "ORDER BY num_combat, cage, id_combat");
      while (q.executeStep()) {
        CombatLu c{q.getColumn(0).getInt64(), q.getColumn(1).getString(), q.getColumn(2).getString(),
                   q.getColumn(3).getInt(), normaliser_niveau(q.getColumn(4).getString()),
                   q.getColumn(5).isNull() ? 0 : q.getColumn(5).getInt64(),
                   q.getColumn(6).isNull() ? 0 : q.getColumn(6).getInt64(), 0, {}};
        par_niveau[{c.categorie, c.bracket, c.pool, c.niveau}] = combats.size();
        combats.push_back(std::move(c));
      }
    }
    std::map<std::string, int> tailles;
    for (const auto& c : categories_) tailles[c.libelle] = c.taille;
    const auto cible = static_cast<long long>(std::llround(part * static_cast<double>(combats.size())));
    std::mt19937_64 alea(graine);
    long long decides = 0;
    for (bool avance = true; avance && decides < cible;) {
      avance = false;
      for (auto& c : combats) {
        if (decides >= cible) break;
        if (c.vainqueur || !c.rouge || !c.bleu) continue;
        c.vainqueur = alea() % 2 ? c.rouge : c.bleu;
        c.methode = METHODES_PAR_DEFAUT[alea() % std::size(METHODES_PAR_DEFAUT)].libelle;
        ++decides;
        avance = true;
        const auto suivant = [&](const std::string& bracket, int pool, const std::string& slot) {
          const auto niveau = niveau_slot(slot);
          const auto it = par_niveau.find({c.categorie, bracket, pool, niveau.value_or("")});
          if (it == par_niveau.end()) return;
          (couleur_slot(slot) == 'R' ? combats[it->second].rouge : combats[it->second].bleu) = c.vainqueur;
        };
        if (!est_niveau_finale(c.niveau)) {
          suivant(c.bracket, c.pool, *destination_vainqueur(c.niveau));
        } else if (c.bracket == BRACKET_POOL) {
          const int nb_tailles = static_cast<int>(_tailles_pools(tailles[c.categorie]).size());
          if (const auto entree = slot_entree_pool(nb_tailles, c.pool)) suivant(BRACKET_INTERPOOL, 0, *entree);
        }
      }
    }
    SQLite::Statement maj(db, "UPDATE combats SET id_rouge = ?, id_bleu = ?, vainqueur = ?, methode = ? WHERE id_combat = ?");
    for (const auto& c : combats) {
      const auto lier = [&](int i, std::int64_t id) { id ? maj.bind(i, id) : maj.bind(i); };
      lier(1, c.rouge);
      lier(2, c.bleu);
      lier(3, c.vainqueur);
      c.methode.empty() ? maj.bind(4) : maj.bind(4, c.methode);
      maj.bind(5, c.id);
      maj.exec();
      maj.reset();
    }
    t.commit();
    return decides;
  }

 private:
  struct CombatLu {
    std::int64_t id;
    std::string categorie, bracket;
    int pool;
    std::string niveau;
    std::int64_t rouge, bleu;
    std::int64_t vainqueur = 0;
    std::string methode;
  };

  static bool est_feminine(std::string_view categorie) { return categorie.find(" F ") != std::string_view::npos; }

  // Labels by level of play, then age group, then sex and weight: the first N / 33 are used.
  static std::vector<std::string> libelles() {
    static const char* const niveaux[] = {"", " Élite", " Honneur", " Promotion", " Loisir", " Débutant"};
    static const char* const ages[] = {"Senior", "Junior", "Cadet", "Vétéran", "Espoir", "Master", "Minime", "Benjamin"};
    static const char* const hommes[] = {"-57", "-61", "-66", "-70", "-77", "-84", "-93", "-120"};
    static const char* const femmes[] = {"-48", "-52", "-57", "-61", "-66", "-70"};
    std::vector<std::string> v;
    for (const char* niveau : niveaux)
      for (const char* age : ages) {
        for (const char* p : hommes) v.push_back(std::string(age) + " H " + p + " kg" + niveau);
        for (const char* p : femmes) v.push_back(std::string(age) + " F " + p + " kg" + niveau);
      }
    return v;
  }

  // Sizes in three bands (a few of 2-3, a quarter of 4-24, the rest 25-48 leaning high), then
  // nudged one fighter at a time until they add up to N; categories go to the least loaded cage,
  // largest first, the way an organiser balances the day.
  void tirer_categories() {
    const auto noms = libelles();
    const int nb = std::clamp(n_ / 33, 1, static_cast<int>(noms.size()));
    std::mt19937 alea(33);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<int> tailles(static_cast<std::size_t>(nb));
    for (auto& t : tailles) {
      const double r = u(alea);
      t = r < 0.05 ? 2 + static_cast<int>(alea() % 2)
          : r < 0.30 ? 4 + static_cast<int>(alea() % 21)
                     : 25 + static_cast<int>(std::lround(23.0 * std::sqrt(u(alea))));
    }
    for (int reste = n_ - std::accumulate(tailles.begin(), tailles.end(), 0); reste != 0;) {
      int& t = tailles[alea() % tailles.size()];
      const int pas = reste > 0 ? 1 : -1;
      if (t + pas < TAILLE_MIN_TABLEAU || t + pas > MAX_COMBATTANTS_POOLS) continue;
      t += pas;
      reste -= pas;
    }
    for (int c = 0; c < nb; ++c) categories_.push_back({noms[static_cast<std::size_t>(c)], tailles[static_cast<std::size_t>(c)], 0});
    std::vector<std::size_t> ordre(categories_.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    std::stable_sort(ordre.begin(), ordre.end(), [&](auto a, auto b) { return categories_[a].taille > categories_[b].taille; });
    std::vector<int> charge(NB_CAGES_CHAMPIONNAT, 0);
    for (const auto i : ordre) {
      const auto cage = std::min_element(charge.begin(), charge.end()) - charge.begin();
      categories_[i].cage = static_cast<int>(cage);
      charge[static_cast<std::size_t>(cage)] += categories_[i].taille;
    }
    for (const auto& c : categories_) cages_[static_cast<std::size_t>(c.cage)].push_back(c.libelle);
  }

  // Every fighter a distinct (name, first name): a family name of the list alone, then two of them
  // joined ("MOREL-LEROUX"), over every first name of the category's sex; the identities shuffled so that a category
  // mixes them. Clubs are the list's clubs, then the same names in other towns.
  void inscrire() {
    const auto liste = _creer_dict_reader_auto(std::filesystem::path(KORVALIS_BENCH_RESOURCES) /
                                               depuis_utf8(NOM_DOSSIER_IMPORT) / NOM_LISTE_EXEMPLE);
    std::vector<std::string> noms, prenoms[2], clubs, naissances;
    const auto ajouter = [](std::vector<std::string>& v, std::string s) {
      if (!s.empty() && std::find(v.begin(), v.end(), s) == v.end()) v.push_back(std::move(s));
    };
    for (std::size_t i = 0; i < liste.nombre_lignes(); ++i) {
      ajouter(noms, majuscules(trim(liste.valeur(i, "nom"))));
      ajouter(prenoms[est_feminine(liste.valeur(i, "categorie"))], casse_prenom(trim(liste.valeur(i, "prenom"))));
      ajouter(clubs, normalize_club(liste.valeur(i, "club")));
      ajouter(naissances, trim(liste.valeur(i, "date_naissance")));
    }
    static const char* const villes[] = {"Angers", "Brest", "Caen", "Metz", "Nancy", "Nîmes", "Pau", "Poitiers",
                                         "Rouen", "Toulon", "Limoges", "Amiens", "Besançon", "Perpignan",
                                         "Orléans", "Mulhouse", "Avignon", "Valence", "Annecy", "Bayonne",
                                         "Chambéry", "Quimper", "Troyes", "Vannes"};
    const std::size_t nb_clubs = std::max<std::size_t>(1, static_cast<std::size_t>(n_) / 40);
    std::vector<std::string> tous_clubs;
    for (std::size_t k = 0; k < nb_clubs; ++k) {
      const std::size_t ville = k / clubs.size();
      std::string nom = clubs[k % clubs.size()];
      if (ville > 0) nom += std::string(" ") + villes[(ville - 1) % std::size(villes)];
      if (ville > std::size(villes)) nom += " " + std::to_string(ville / std::size(villes) + 1);
      tous_clubs.push_back(std::move(nom));
    }
    std::mt19937 alea(40);
    std::shuffle(tous_clubs.begin(), tous_clubs.end(), alea);
    std::vector<double> poids;
    for (std::size_t k = 0; k < nb_clubs; ++k) poids.push_back(1.0 / std::pow(static_cast<double>(k) + 5.0, 0.8));
    std::discrete_distribution<std::size_t> club_de(poids.begin(), poids.end());
    // A first name given in both sexes' categories stays with the men's, so that identities stay distinct.
    std::erase_if(prenoms[1], [&](const std::string& p) { return std::ranges::count(prenoms[0], p) > 0; });
    std::vector<std::size_t> identites[2];
    for (int f = 0; f < 2; ++f) {
      identites[f].resize(static_cast<std::size_t>(n_));
      std::iota(identites[f].begin(), identites[f].end(), 0);
      std::shuffle(identites[f].begin(), identites[f].end(), alea);
    }
    std::size_t suivante[2] = {0, 0};

    auto db = ouvrir_base(base_);
    auto cfg = ouvrir_base(config_);
    SQLite::Transaction t(db);
    SQLite::Transaction tc(cfg);
    SQLite::Statement ins(db,
                          "INSERT INTO combattants (nom, prenom, date_naissance, club, categorie, licence, poids_reel, "
                          "dossier_valide, poids_valide) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 1)");
    SQLite::Statement regle(cfg, "INSERT OR REPLACE INTO categories_maitres (libelle, rounds, duree_round, repos) "
                                 "VALUES (?, ?, ?, 60)");
    for (const auto& c : categories_) {
      const bool senior = c.libelle.starts_with("Senior") || c.libelle.starts_with("Vétéran");
      regle.bind(1, c.libelle);
      regle.bind(2, senior ? 3 : 2);
      regle.bind(3, senior ? 300 : 180);
      regle.exec();
      regle.reset();
      const double poids_max = std::abs(std::stod(c.libelle.substr(c.libelle.find('-'))));
      const int f = est_feminine(c.libelle);
      const auto& p = prenoms[f];
      for (int i = 0; i < c.taille; ++i) {
        const std::size_t id = identites[f][suivante[f]++];
        const std::size_t a = (id / p.size()) % noms.size();
        const std::size_t b = id / p.size() / noms.size();
        const std::string nom = b == 0 ? noms[a] : noms[a] + "-" + noms[(a + b) % noms.size()];
        ins.bind(1, nom);
        ins.bind(2, p[id % p.size()]);
        ins.bind(3, naissances[id % naissances.size()]);
        ins.bind(4, tous_clubs[club_de(alea)]);
        ins.bind(5, c.libelle);
        ins.bind(6, "FR" + std::to_string(100000 + 2 * id + static_cast<std::size_t>(f)));
        ins.bind(7, poids_max - static_cast<double>(alea() % 40) / 10.0);
        ins.exec();
        ins.reset();
      }
    }
    t.commit();
    tc.commit();
  }

  int n_;
  std::filesystem::path dossier_, base_, config_;
  bool garder_;
  std::vector<CategorieChampionnat> categories_;
  std::vector<std::vector<std::string>> cages_{NB_CAGES_CHAMPIONNAT};
};

// The states a benchmark starts from.
enum class EtatChampionnat { Inscrit, Dispatche, MiJournee, Termine };

// One championship per size and state for the whole program, built on first use (the 20,000 one
// takes seconds), in a folder of its own under the temporary folder removed at exit.
inline Championnat& championnat(int n, EtatChampionnat etat) {
  static std::map<std::pair<int, EtatChampionnat>, std::unique_ptr<Championnat>> cache;
  auto& c = cache[{n, etat}];
  if (!c) {
    const std::string nom = "korvalis-bench-championnat-" + std::to_string(n) + "-" +
                            std::to_string(static_cast<int>(etat)) + "-" + std::to_string(std::random_device{}());
    c = std::make_unique<Championnat>(n, std::filesystem::temp_directory_path() / nom);
    if (etat != EtatChampionnat::Inscrit) c->dispatcher();
    if (etat == EtatChampionnat::MiJournee) c->remplir_resultats(0.5);
    if (etat == EtatChampionnat::Termine) c->remplir_resultats(1.0);
  }
  return *c;
}

// The sizes every championship benchmark runs at.
inline void tailles_championnat(benchmark::internal::Benchmark* b) { b->Arg(5000)->Arg(20000); }

}  // namespace korvalis::bench
