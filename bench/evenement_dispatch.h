#pragma once
// A large event ready to dispatch: 150 categories of validated fighters over 10 cages, a
// configuration database of its own (with every category's rules when asked), in a temporary
// folder removed at the end.
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dispatch/validation_dispatch.h"
#include "sortie_muette.h"
#include "store/config_globale.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace korvalis::bench {

namespace fs = std::filesystem;

struct Evenement {
  fs::path dossier;
  fs::path base;
  fs::path config;
  std::vector<std::vector<std::string>> cages{10};

  // The sizes of the dispatch bench: 2 to 14 fighters, every fifteenth category split into two
  // pools, the last one taking the fighters left to reach 1,350.
  static int taille_dispatch(int c, int inscrits) {
    return c == 149 ? 1350 - inscrits : c % 15 == 14 ? 24 : 2 + (c * 7) % 13;
  }

  explicit Evenement(const std::string& nom_dossier = "korvalis-bench-dispatch",
                     const std::function<int(int, int)>& taille = taille_dispatch, bool avec_regles = true) {
    dossier = fs::temp_directory_path() / nom_dossier;
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    base = dossier / "Open.db";
    config = dossier / "config_globale.db";
    korvalis::initialiser_structure_competition(base, "Open");
    korvalis::initialiser_db_globale(config);
    std::mt19937 alea(150);
    auto db = korvalis::ouvrir_base(base);
    auto cfg = korvalis::ouvrir_base(config);
    SQLite::Transaction t(db);
    SQLite::Statement ins(db, "INSERT INTO combattants (nom, prenom, club, categorie, dossier_valide, poids_valide) "
                              "VALUES (?, 'Prénom', ?, ?, 1, 1)");
    SQLite::Statement regle(cfg, "INSERT INTO categories_maitres (libelle, rounds, duree_round, repos) VALUES (?, 3, 180, 60)");
    int inscrits = 0;
    for (int c = 0; c < 150; ++c) {
      const int n = taille(c, inscrits);
      const std::string nom = "Catégorie " + std::to_string(c);
      for (int k = 0; k < n; ++k, ++inscrits) {
        ins.reset();
        ins.bind(1, "Nom" + std::to_string(inscrits));
        ins.bind(2, "Club " + std::to_string(std::uniform_int_distribution<int>(1, 40)(alea)));
        ins.bind(3, nom);
        ins.exec();
      }
      if (avec_regles) {
        regle.reset();
        regle.bind(1, nom);
        regle.exec();
      }
      cages[static_cast<std::size_t>(c % 10)].push_back(nom);
    }
    t.commit();
  }
  ~Evenement() { fs::remove_all(dossier); }

  void dispatcher() {
    korvalis::GenerateurAleatoire gen(1);
    SortieMuette muette;
    korvalis::valider_dispatch(base, cages, gen);
  }
};

}  // namespace korvalis::bench
