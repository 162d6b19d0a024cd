/*
 * Estimates when each category starts, from a plan that lists the fights of each cage in fighting
 * order. The plan comes either from the lists in memory, through plan_prevu, or from the fights
 * already written, through plan_enregistre; both have the same shape, so debuts_categories need
 * not know the source. The map from secondes_par_combat_des gives both the length of a fight.
 */
#include "dispatch/horaires_dispatch.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <iostream>

#include "bracket/gestion_tableaux.h"
#include "dispatch/validation_dispatch.h"
#include "store/combats_lus.h"
#include "store/duree_categorie.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// A category absent from the map counts with the default rules rather than with zero seconds.
long long secondes_de(const std::map<std::string, long long>& secondes, const std::string& categorie) {
  const auto it = secondes.find(categorie);
  return it == secondes.end() ? secondes_par_combat(REGLES_DEFAUT_DISPATCH) : it->second;
}

}  // namespace

std::map<std::string, long long> secondes_par_combat_des(const fs::path& config_db,
                                                         const std::vector<ItemCategorie>& items) {
  std::vector<std::string> libelles;
  for (const auto& item : items) libelles.push_back(item.nom);
  // The reasons of a failed read were already said when the durations were prepared.
  const auto regles = regles_ou_defaut(config_db, libelles, REGLES_DEFAUT_DISPATCH);
  std::map<std::string, long long> secondes;
  for (std::size_t k = 0; k < libelles.size() && k < regles.size(); ++k) {
    secondes[libelles[k]] = secondes_par_combat(regles[k].regles);
  }
  return secondes;
}

PlanCages plan_prevu(const std::vector<std::vector<ItemCategorie>>& cages,
                     const std::map<std::string, long long>& secondes) {
  PlanCages plan;
  long long id = 0;  // ids of fights not written yet, only to tell them apart
  for (std::size_t c = 0; c < cages.size(); ++c) {
    std::vector<std::string> liste;
    std::map<std::string, std::vector<LigneNumerotee>> lignes;
    for (const auto& item : cages[c]) {
      liste.push_back(item.nom);
      auto& rangees = lignes[item.nom];
      for (const auto& b : brackets_de_categorie(item.nb)) {
        for (const auto& combat : b.combats) {
          // Ids follow the order of creation, not of fighting, which ordre_de_numerotation settles
          // below; the counter runs on across cages, so no two fights share one.
          rangees.push_back({++id, combat.niveau, b.cible.bracket == BRACKET_POOL, b.cible.pool});
        }
      }
      // Erasing ends the life of the rangees reference, so it stays the last step of the loop.
      if (rangees.empty()) lignes.erase(item.nom);  // over 48: the validation writes nothing
    }
    // The entry is created even for an empty cage, whereas plan_enregistre has entries only for
    // cages with fights.
    auto& combats = plan[static_cast<int>(c) + 1];
    for (const auto& [nom, l] : ordre_de_numerotation(liste, lignes)) {
      combats.push_back({nom, {l->rowid, secondes_de(secondes, nom), false}, std::nullopt});
    }
  }
  return plan;
}

std::optional<PlanCages> plan_enregistre(const fs::path& db_path, const std::map<std::string, long long>& secondes,
                                         std::string* erreur) {
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    PlanCages plan;
    for (const auto& c : lire_combats_numerotes(db)) {
      // The rows are kept in the order they are read, and debuts_categories relies on that being
      // the fighting order within a cage.
      plan[c.cage].push_back({c.categorie, {c.rowid, secondes_de(secondes, c.categorie), c.vainqueur.has_value()}, c.vainqueur});
    }
    return plan;
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Horaires estimés : lecture des combats impossible : " << e.what() << '\n';
    if (erreur) *erreur = raison_erreur(e);
    return std::nullopt;
  }
}

// A forecast gives an empty map, since none of its fights has a winner.
std::map<long long, long long> vainqueurs_du_plan(const PlanCages& plan) {
  std::map<long long, long long> vainqueurs;
  for (const auto& [cage, combats] : plan) {
    for (const auto& c : combats) {
      if (c.vainqueur) vainqueurs[c.combat.id] = *c.vainqueur;
    }
  }
  return vainqueurs;
}

std::map<std::string, long long> debuts_categories(const PlanCages& plan, const std::map<long long, long long>& heures,
                                                   long long maintenant) {
  std::map<std::string, long long> debuts;
  for (const auto& [cage, combats] : plan) {
    std::vector<CombatAPlanifier> a_planifier;
    for (const auto& c : combats) a_planifier.push_back(c.combat);
    // Each cage is estimated by itself, from the same current time.
    const auto par_combat = estimer_debuts(a_planifier, heures, maintenant);
    for (const auto& c : combats) {  // in fighting order: the first one left is the category's start
      const auto it = par_combat.find(c.combat.id);
      // emplace keeps the first start met: with fights at 1200 and then 1500, the category gets
      // 1200. A fight without an estimate is passed over.
      if (it != par_combat.end()) debuts.emplace(c.categorie, it->second);
    }
  }
  return debuts;
}

}  // namespace korvalis
