/*
 * Stands between the dispatch window and the store functions. Each call on the fights opens its
 * own connection, which closes on return, and stops exceptions there: they become an empty
 * optional or false, with the reason in the caller's string or on the console. The durations need
 * no fights, only the validated lists and the configuration.
 */
#include "dispatch/dispatch_bdd.h"

#include <iostream>

#include "store/combats_ecrits.h"
#include "store/combats_lus.h"
#include "store/duree_categorie.h"
#include "store/instantanes.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

std::vector<ItemCategorie> preparer_donnees(const CombattantsParCategorie& valides, const fs::path& config_db) {
  std::vector<const CategorieValidee*> retenues;
  std::vector<std::string> libelles;
  for (const auto& cv : valides) {
    // Both lists grow together, so index i means the same category in retenues, libelles and
    // regles. The pointers lead into valides, which must stay unchanged until the loop below ends.
    if (cv.combattants.size() < 2) continue;
    retenues.push_back(&cv);
    libelles.push_back(cv.categorie);
  }
  const auto regles = regles_ou_defaut(config_db, libelles, REGLES_DEFAUT_DISPATCH);
  std::vector<ItemCategorie> items;
  for (std::size_t i = 0; i < retenues.size(); ++i) {
    if (regles[i].erreur) std::cerr << "Erreur calcul : " << *regles[i].erreur << '\n';
    const int nb = static_cast<int>(retenues[i]->combattants.size());
    items.push_back({retenues[i]->categorie, minutes_categorie_arrondies(regles[i].regles, nb), nb});
  }
  return items;
}

std::optional<std::vector<PlacementExistant>> lire_dispatch_existant(const fs::path& db_path, std::string* erreur) {
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    std::vector<PlacementExistant> placements;
    for (auto& p : lire_placements_combats(db)) {
      placements.push_back({std::move(p.categorie), p.cage, p.premier_final, p.premier_combat});
    }
    return placements;
  } catch (const std::exception& e) {
    if (erreur) *erreur = e.what();
    return std::nullopt;
  }
}

std::optional<long long> compter_combats(const fs::path& db_path, std::string* erreur) {
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    return nombre_combats(db);
  } catch (const std::exception& e) {
    if (erreur) *erreur = raison_erreur(e);
    return std::nullopt;
  }
}

bool resultats_saisis(const fs::path& db_path) {
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    return combat_decide_existe(db);
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Lecture des résultats impossible : " << e.what() << '\n';
    return false;
  }
}

std::optional<long long> supprimer_combats(const fs::path& db_path, std::string* erreur) {
  try {
    // Opened without Acces::Lecture, unlike the readings above, since this call writes.
    auto db = ouvrir_base_existante(db_path);
    garder_journal_entre_transactions(db);
    TransactionEcriture t(db);
    const long long n = supprimer_tous_combats(db);
    t.commit();
    // The snapshot follows the commit, so that it is taken with the deletion in place; when no row
    // was deleted it is skipped.
    if (n > 0) instantane_apres_action(db_path, ActionInstantane::AnnulationDispatch);
    return n;
  } catch (const std::exception& e) {
    if (erreur) *erreur = raison_erreur(e);
    return std::nullopt;
  }
}

}  // namespace korvalis
