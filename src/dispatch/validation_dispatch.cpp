#include "dispatch/validation_dispatch.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>

#include "board/tirage_categorie.h"
#include "bracket/gestion_tableaux.h"
#include "bracket/gestion_tirage.h"
#include "bracket/slots.h"
#include "store/combats_bdd.h"
#include "store/instantanes.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PHASES = "HQDF";
constexpr int POOL_HORS_POOLS = 999;  // sorts the final bracket after every pool

// A write that should touch one row and did not is a fault: the caller rolls everything back.
void exiger_une_ligne(SQLite::Statement& q, const std::string& quoi) {
  const int n = q.exec();
  if (n != 1) throw std::runtime_error(quoi + " : " + std::to_string(n) + " ligne(s) modifiée(s) au lieu d'une");
}

// Each requested category's validated fighters, in table order, read in one pass.
std::vector<CategorieADessiner> lire_categories(SQLite::Database& db,
                                                const std::vector<std::vector<std::string>>& categories_par_cage) {
  std::vector<CategorieADessiner> categories;
  std::map<std::string, std::size_t> index;
  for (std::size_t c = 0; c < categories_par_cage.size(); ++c) {
    for (const auto& nom : categories_par_cage[c]) {
      if (!index.emplace(nom, categories.size()).second) {
        throw std::runtime_error("la catégorie '" + nom + "' est placée deux fois");
      }
      categories.push_back({static_cast<int>(c) + 1, nom, {}});
    }
  }
  SQLite::Statement q(db,
                      "SELECT rowid, nom, prenom, club, categorie FROM combattants "
                      "WHERE poids_valide = 1 AND dossier_valide = 1 ORDER BY rowid");
  while (q.executeStep()) {
    const auto it = index.find(texte_ou_vide(q.getColumn(4)));
    if (it == index.end()) continue;
    categories[it->second].combattants.push_back(inscrit_tirage(texte_ou_vide(q.getColumn(1)),
                                                                texte_ou_vide(q.getColumn(2)),
                                                                texte_ou_vide(q.getColumn(3)), q.getColumn(0).getInt64()));
  }
  return categories;
}

int taille(const CategorieADessiner& c) { return static_cast<int>(c.combattants.size()); }

MessageDispatch message_non_geree(const CategorieADessiner& c) {
  return {"Catégorie non gérée",
          "Catégorie '" + c.nom + "': " + std::to_string(taille(c)) + " combattants.\nNon géré (max 48 avec 3 pools)."};
}

// The cage's categories in its list order, then those found only in the rows, alphabetically.
std::vector<std::string> ordre_categories(const std::vector<std::string>& liste,
                                          const std::map<std::string, std::vector<LigneNumerotee>>& lignes) {
  std::vector<std::string> ordre;
  std::set<std::string> vues;
  for (const auto& nom : liste) {
    if (lignes.contains(nom) && vues.insert(nom).second) ordre.push_back(nom);
  }
  for (const auto& [nom, _] : lignes) {  // a std::map walks its keys in ascending order
    if (!vues.contains(nom)) ordre.push_back(nom);
  }
  return ordre;
}

}  // namespace

std::vector<std::pair<std::string, const LigneNumerotee*>> ordre_de_numerotation(
    const std::vector<std::string>& liste, const std::map<std::string, std::vector<LigneNumerotee>>& lignes) {
  std::vector<std::pair<std::string, const LigneNumerotee*>> ordre;
  const auto categories = ordre_categories(liste, lignes);
  for (const char phase : PHASES) {
    for (const auto& nom : categories) {
      std::vector<const LigneNumerotee*> a_numeroter;
      for (const auto& l : lignes.at(nom)) {
        if (lettre_slot(l.niveau) == phase) a_numeroter.push_back(&l);
      }
      const auto cle = [](const LigneNumerotee* l) {
        return std::tuple(l->pool ? 0 : 1, l->pool ? l->numero_pool : POOL_HORS_POOLS, numero_slot(l->niveau));
      };
      std::stable_sort(a_numeroter.begin(), a_numeroter.end(),
                       [&](const LigneNumerotee* a, const LigneNumerotee* b) { return cle(a) < cle(b); });
      for (const LigneNumerotee* l : a_numeroter) ordre.emplace_back(nom, l);
    }
  }
  return ordre;
}

long long inserer_combats(SQLite::Database& db, const ColonnesCombats& colonnes,
                          const std::vector<CategorieADessiner>& categories) {
  const std::string sql =
      colonnes.pools ? "INSERT INTO combats (categorie, niveau, cage, slot, " + colonnes.num_combat +
                           ", pool, bracket) VALUES (?, ?, ?, ?, 0, ?, ?)"
                     : "INSERT INTO combats (categorie, niveau, cage, slot, " + colonnes.num_combat +
                           ") VALUES (?, ?, ?, ?, 0)";
  SQLite::Statement ins(db, sql);
  long long ecrits = 0;
  for (const auto& c : categories) {
    for (const auto& bracket : brackets_de_categorie(taille(c))) {
      for (const auto& combat : bracket.combats) {
        ins.reset();
        ins.bind(1, c.nom);
        ins.bind(2, combat.niveau);
        ins.bind(3, c.cage);
        ins.bind(4, combat.slot_rouge);
        if (colonnes.pools) {
          ins.bind(5, bracket.cible.pool);
          ins.bind(6, bracket.cible.bracket);
        }
        exiger_une_ligne(ins, "Insertion de '" + c.nom + "' " + combat.niveau);
        ++ecrits;
      }
    }
  }
  return ecrits;
}

void effectuer_tirage_complet(SQLite::Database& db, const ColonnesCombats& colonnes,
                              const std::vector<CategorieADessiner>& categories, GenerateurAleatoire& gen) {
  for (const auto& c : categories) tirer_categorie(db, colonnes, c.nom, c.combattants, gen);
}

void numeroter_combats_final(SQLite::Database& db, const ColonnesCombats& colonnes,
                             const std::vector<std::vector<std::string>>& categories_par_cage) {
  // Cage → category → its rows in read order.
  std::map<int, std::map<std::string, std::vector<LigneNumerotee>>> par_cage;
  SQLite::Statement q(db, colonnes.pools
                              ? "SELECT rowid, cage, categorie, niveau, bracket, pool FROM combats WHERE cage <> 0 ORDER BY rowid"
                              : "SELECT rowid, cage, categorie, niveau FROM combats WHERE cage <> 0 ORDER BY rowid");
  while (q.executeStep()) {
    LigneNumerotee l{q.getColumn(0).getInt64(), texte_ou_vide(q.getColumn(3))};
    if (colonnes.pools) {
      l.pool = texte_ou_vide(q.getColumn(4)) == BRACKET_POOL;
      l.numero_pool = q.getColumn(5).getInt();
    }
    par_cage[q.getColumn(1).getInt()][texte_ou_vide(q.getColumn(2))].push_back(std::move(l));
  }

  SQLite::Statement maj(db, "UPDATE combats SET " + colonnes.num_combat + " = ? WHERE rowid = ?");
  static const std::vector<std::string> aucune;
  for (auto& [cage, lignes] : par_cage) {
    const auto& liste = cage >= 1 && static_cast<std::size_t>(cage) <= categories_par_cage.size()
                            ? categories_par_cage[static_cast<std::size_t>(cage - 1)]
                            : aucune;
    long long compteur = 1;
    for (const auto& [nom, l] : ordre_de_numerotation(liste, lignes)) {
      maj.reset();
      maj.bind(1, static_cast<int64_t>(compteur++));
      maj.bind(2, static_cast<int64_t>(l->rowid));
      exiger_une_ligne(maj, "Numérotation de '" + nom + "' " + l->niveau);
    }
  }
}

ResultatValidation valider_dispatch(const fs::path& base, const std::vector<std::vector<std::string>>& categories_par_cage,
                                    GenerateurAleatoire& gen) {
  ResultatValidation r;
  migrer_structure_pools_si_necessaire(base);  // a failure shows below as a file without pools
  try {
    auto db = ouvrir_base_existante(base);
    // Taking the write lock first: nothing can change the fighters between their reading and the draw.
    SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
    const auto colonnes = lire_colonnes_combats(db);
    const auto categories = lire_categories(db, categories_par_cage);
    if (!colonnes.pools) {
      const bool pools_demandees = std::any_of(categories.begin(), categories.end(),
                                               [](const auto& c) { return taille(c) > TAILLE_MAX_TABLEAU; });
      if (pools_demandees) {
        r.titre_erreur = "Schéma BDD incomplet";
        r.erreur =
            "Votre BDD 'combats' n'a pas les colonnes pool/bracket.\n"
            "Créez une nouvelle base avec le nouveau schéma (ou migrez la table combats),\n"
            "puis relancez le dispatch.";
        return r;  // rolled back: nothing written
      }
    }
    bool a_generer = false;
    for (const auto& c : categories) {
      if (taille(c) < TAILLE_MIN_TABLEAU)
        std::cout << "⚠️ Catégorie '" << c.nom << "' : moins de 2 combattants validés, aucun combat.\n";
      else if (_tailles_pools(taille(c)).empty()) r.avertissements.push_back(message_non_geree(c));
      else a_generer = true;
    }
    if (!a_generer) {
      // Deleting the earlier fights to write none would wipe a dispatch for nothing.
      r.titre_erreur = "Erreur";
      r.erreur = "Erreur de génération: aucune catégorie ne peut être générée.";
      return r;
    }
    // Under the write lock taken above: the snapshot keeps exactly the state deleted below.
    instantane_avant_remplacement_resultats(base);
    db.exec("DELETE FROM combats");
    r.combats_ecrits = inserer_combats(db, colonnes, categories);
    // Each step says on the console where it failed; the failure itself undoes everything below.
    try {
      effectuer_tirage_complet(db, colonnes, categories, gen);
    } catch (const std::exception& e) {
      std::cerr << "❌ Erreur tirage: " << e.what() << '\n';
      throw;
    }
    try {
      numeroter_combats_final(db, colonnes, categories_par_cage);
    } catch (const std::exception& e) {
      std::cerr << "Erreur numrotation " << e.what() << '\n';
      throw;
    }
    t.commit();
    r.succes = true;
    instantane_apres_action(base, ActionInstantane::ValidationDispatch);
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur de génération du dispatch : " << e.what() << '\n';
    r.succes = false;
    r.titre_erreur = "Erreur";
    r.erreur = std::string("Erreur de génération: ") + e.what();
    r.combats_ecrits = 0;
    r.avertissements.clear();  // nothing was written: the error alone is shown
  }
  return r;
}

}  // namespace korvalis
