#include "dispatch/validation_dispatch.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "base/hachage_texte.h"
#include "bracket/gestion_tableaux.h"
#include "bracket/gestion_tirage.h"
#include "bracket/qualite_tirage.h"
#include "bracket/slots.h"
#include "dispatch/tirage_categorie.h"
#include "store/combats_bdd.h"
#include "store/combats_ecrits.h"
#include "store/instantanes.h"
#include "store/sqlite_outils.h"
#include "store/tete_de_serie_bdd.h"
#include "widgets/message_sauvegardes.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PHASES = "HQDF";
constexpr int POOL_HORS_POOLS = 999;  // sorts the final bracket after every pool
// Rows per INSERT statement: 9 values each stays far below SQLite's oldest limit of 999 parameters.
constexpr std::size_t LIGNES_PAR_INSERTION = 64;

// A write that should touch one row and did not is a fault: the caller rolls everything back.
void exiger_une_ligne(int n, const std::string& quoi) {
  if (n != 1) throw std::runtime_error(quoi + " : " + std::to_string(n) + " ligne(s) modifiée(s) au lieu d'une");
}

// Each requested category's validated fighters, in table order, read in one pass.
std::vector<CategorieADessiner> lire_categories(SQLite::Database& db,
                                                const std::vector<std::vector<std::string>>& categories_par_cage) {
  std::vector<CategorieADessiner> categories;
  TableParTexte<std::size_t> index;  // looked up once per fighter, with the text the row holds
  for (std::size_t c = 0; c < categories_par_cage.size(); ++c) {
    for (const auto& nom : categories_par_cage[c]) {
      if (!index.emplace(nom, categories.size()).second) {
        throw std::runtime_error("la catégorie '" + nom + "' est placée deux fois");
      }
      categories.push_back({static_cast<int>(c) + 1, nom, {}});
    }
  }
  SQLite::Statement q(db, "SELECT rowid, nom, prenom, club, categorie, " +
                              selection_tete_de_serie(registre_a_tete_de_serie(db)) +
                              " FROM combattants WHERE poids_valide = 1 AND dossier_valide = 1 ORDER BY rowid");
  ClesClubs cles;
  while (q.executeStep()) {
    const auto it = index.find(vue_texte_ou_vide(q.getColumn(4)));
    if (it == index.end()) continue;
    auto& inscrit = categories[it->second].combattants.emplace_back(
        inscrit_tirage(vue_texte_ou_vide(q.getColumn(1)), vue_texte_ou_vide(q.getColumn(2)),
                       vue_texte_ou_vide(q.getColumn(3)), q.getColumn(0).getInt64(), cles));
    inscrit.tete_de_serie = tete_de_serie_lue(q.getColumn(5));
  }
  return categories;
}

int taille(const CategorieADessiner& c) { return static_cast<int>(c.combattants.size()); }

Message message_non_geree(const CategorieADessiner& c) {
  return {Message::Genre::Avertissement, "Catégorie non gérée",
          "Catégorie '" + c.nom + "': " + std::to_string(taille(c)) + " combattants.\nNon géré (max 48 avec 3 pools)."};
}

Message message_sans_tirage(const std::vector<std::string>& noms) {
  std::string liste;
  for (const auto& nom : noms) liste += (liste.empty() ? "" : ", ") + nom;
  return {Message::Genre::Avertissement, "Dispatch",
          "Catégorie(s) sans tirage (moins de 2 combattants validés) : " + liste + "."};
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

// A fight row of the dispatch, every value known before it is written.
struct LignePrevue {
  const CategorieADessiner* categorie = nullptr;
  std::string niveau;
  std::string slot;
  CibleBracket cible;
  std::optional<std::int64_t> id_rouge;
  std::optional<std::int64_t> id_bleu;
  bool tiree = false;  // a drawn bracket's fight, not the final between pool winners
  long long numero = 0;
};

// The category's first-round club-mate fights in its drawn brackets (both corners drawn: no fight of
// a fresh draw waits for a winner there), and those the fewest possible would not have.
void compter_rencontres(const CategorieADessiner& c, const std::vector<BracketTire>& tires, BilanQualiteTirage& bilan) {
  std::unordered_map<std::int64_t, const std::string*> clubs;
  for (const auto& i : c.combattants) clubs.emplace(i.rowid, &i.cle_du_club);
  const auto club = [&](const std::optional<std::int64_t>& id) -> const std::string* {
    if (!id) return nullptr;
    const auto it = clubs.find(*id);
    return it == clubs.end() || it->second->empty() ? nullptr : it->second;
  };
  int rencontres = 0;
  for (const auto& bracket : tires) {
    for (const auto& combat : bracket.combats) {
      const std::string* rouge = club(combat.id_rouge);
      const std::string* bleu = club(combat.id_bleu);
      if (rouge && bleu && *rouge == *bleu) ++rencontres;
    }
  }
  if (rencontres == 0) return;
  bilan.rencontres += rencontres;
  bilan.evitables += std::max(0, rencontres - minimum_rencontres_premier_tour(c.combattants));
}

// The category's rows in the order they are stored, each drawn bracket's corners on its fights (the
// draw and the rows follow the same templates, fight for fight).
void prevoir_lignes(const CategorieADessiner& c, const std::vector<BracketTire>& tires, std::vector<LignePrevue>& lignes) {
  for (const auto& bracket : brackets_de_categorie(taille(c))) {
    const auto tire = std::find_if(tires.begin(), tires.end(), [&](const BracketTire& t) { return t.cible == bracket.cible; });
    for (std::size_t k = 0; k < bracket.combats.size(); ++k) {
      LignePrevue l{&c, bracket.combats[k].niveau, bracket.combats[k].slot_rouge, bracket.cible, {}, {}, false, 0};
      if (tire != tires.end()) {
        if (k >= tire->combats.size() || tire->combats[k].combat.niveau != l.niveau) {
          throw std::runtime_error("Tirage de '" + c.nom + "' " + l.niveau + " : combat absent du tirage");
        }
        l.id_rouge = tire->combats[k].id_rouge;
        l.id_bleu = tire->combats[k].id_bleu;
        l.tiree = true;
      }
      lignes.push_back(std::move(l));
    }
  }
}

// Each row's number, from 1 in every cage, in the order ordre_de_numerotation gives; a row's index
// in `lignes`, the order it is inserted in, stands for its rowid.
void numeroter(std::vector<LignePrevue>& lignes, const std::vector<std::vector<std::string>>& categories_par_cage,
               bool pools) {
  std::map<int, std::map<std::string, std::vector<LigneNumerotee>>> par_cage;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const LignePrevue& p = lignes[i];
    LigneNumerotee l{static_cast<std::int64_t>(i), p.niveau};
    if (pools) {
      l.pool = p.cible.bracket == BRACKET_POOL;
      l.numero_pool = p.cible.pool;
    }
    par_cage[p.categorie->cage][p.categorie->nom].push_back(std::move(l));
  }
  static const std::vector<std::string> aucune;
  for (const auto& [cage, par_categorie] : par_cage) {
    const auto& liste = cage >= 1 && static_cast<std::size_t>(cage) <= categories_par_cage.size()
                            ? categories_par_cage[static_cast<std::size_t>(cage - 1)]
                            : aucune;
    long long compteur = 1;
    for (const auto& [nom, l] : ordre_de_numerotation(liste, par_categorie)) {
      lignes[static_cast<std::size_t>(l->rowid)].numero = compteur++;
    }
  }
}

}  // namespace

std::string texte_copie_de_securite_impossible(const std::string& cause) {
  return "Validation annulée : la copie de sécurité des résultats déjà saisis n'a pas pu être faite.\n" + cause +
         "\n\nLe dispatch et les résultats actuels sont conservés.";
}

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

long long ecrire_dispatch(SQLite::Database& db, const std::vector<CategorieADessiner>& categories,
                          const std::vector<std::vector<std::string>>& categories_par_cage, GenerateurAleatoire& gen,
                          BilanQualiteTirage* bilan) {
  IndexCombatsSuspendus index(db);
  InsertionCombats ins(db);
  std::vector<LignePrevue> lignes;
  // A bracket of n fighters has n - 1 fights; a category split into pools adds at most two for the
  // final between them.
  std::size_t prevues = 0;
  for (const auto& c : categories) prevues += c.combattants.size() + 2;
  lignes.reserve(prevues);
  try {
    for (const auto& c : categories) {
      exiger_pools_possibles(ins.pools(), c.nom, taille(c));
      const auto tires = tirer_brackets(c.combattants, gen);
      if (bilan) compter_rencontres(c, tires, *bilan);
      prevoir_lignes(c, tires, lignes);
    }
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur tirage: " << e.what() << '\n';
    throw;
  }
  try {
    numeroter(lignes, categories_par_cage, ins.pools());
  } catch (const std::exception& e) {
    std::cerr << "Erreur numrotation " << e.what() << '\n';
    throw;
  }
  // Each row written once, whole, its drawn corners and its number with it, by batches.
  const auto combat = [](const LignePrevue& l) {
    return CombatNouveau{l.categorie->nom, l.niveau, l.categorie->cage, l.slot, l.cible, l.numero, l.id_rouge, l.id_bleu};
  };
  std::vector<CombatNouveau> lot;
  for (std::size_t debut = 0; debut < lignes.size(); debut += LIGNES_PAR_INSERTION) {
    const std::size_t fin = std::min(lignes.size(), debut + LIGNES_PAR_INSERTION);
    lot.clear();
    for (std::size_t i = debut; i < fin; ++i) lot.push_back(combat(lignes[i]));
    try {
      if (ins.inserer(lot) == static_cast<int>(lot.size())) continue;
    } catch (const std::exception&) {
      // Told below, by the row at fault.
    }
    // The batch is written again row by row to name the row at fault and the step it belongs to;
    // whatever either pass wrote goes with the whole validation's rollback.
    for (std::size_t i = debut; i < fin; ++i) {
      const LignePrevue& l = lignes[i];
      try {
        exiger_une_ligne(ins.inserer(combat(l)),
                         (l.tiree ? "Tirage de '" : "Numérotation de '") + l.categorie->nom + "' " + l.niveau);
      } catch (const std::exception& e) {
        // The console tells which step failed, as each step did when they were written apart.
        if (l.tiree) std::cerr << "❌ Erreur tirage: " << e.what() << '\n';
        else std::cerr << "Erreur numrotation " << e.what() << '\n';
        throw;
      }
    }
    throw std::runtime_error("Écriture des combats : " + std::to_string(lot.size()) +
                             " combats écrits ensemble ne l'ont pas été tous");
  }
  index.retablir();
  return static_cast<long long>(lignes.size());
}

ResultatValidation valider_dispatch(const fs::path& base, const std::vector<std::vector<std::string>>& categories_par_cage,
                                    GenerateurAleatoire& gen) {
  ResultatValidation r;
  migrer_structure_pools_si_necessaire(base);  // a failure shows below as a file without pools
  try {
    // Opened, used and closed here alone: the thousands of calls that read the fighters and bind
    // the fights' values take no lock each.
    auto db = ouvrir_ecriture_un_fil(base);
    // The transaction below rewrites the whole fights table and its indexes: in SQLite's default
    // 2 MiB page cache, a large event's changed pages spill to the file before the commit, each
    // spill syncing the journal first.
    db.exec("PRAGMA cache_size = -32768");
    garder_journal_entre_transactions(db);
    // Taking the write lock first: nothing can change the fighters between their reading and the draw.
    TransactionEcriture t(db);
    const auto categories = lire_categories(db, categories_par_cage);
    if (!combats_avec_pools(db)) {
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
    std::vector<std::string> sans_tirage;
    for (const auto& c : categories) {
      if (taille(c) < TAILLE_MIN_TABLEAU) {
        std::cout << "⚠️ Catégorie '" << c.nom << "' : moins de 2 combattants validés, aucun combat.\n";
        sans_tirage.push_back(c.nom);
      } else if (_tailles_pools(taille(c)).empty()) {
        r.avertissements.push_back(message_non_geree(c));
      } else {
        a_generer = true;
      }
    }
    // A fighter un-validated while the window was open leaves a category without fights: the
    // organiser must see which before the competition starts.
    if (!sans_tirage.empty()) r.avertissements.push_back(message_sans_tirage(sans_tirage));
    if (!a_generer) {
      // Deleting the earlier fights to write none would wipe a dispatch for nothing.
      r.titre_erreur = "Erreur";
      r.erreur = "Erreur de génération: aucune catégorie ne peut être générée.";
      return r;
    }
    // Under the write lock taken above: the snapshot keeps exactly the state deleted below. Without
    // it, the results entered so far would be lost for good.
    if (const auto echec = instantane_avant_remplacement_resultats(base)) {
      r.titre_erreur = "Dispatch";
      r.erreur = texte_copie_de_securite_impossible(*echec);
      return r;  // rolled back: nothing written
    }
    supprimer_tous_combats(db);
    r.combats_ecrits = ecrire_dispatch(db, categories, categories_par_cage, gen, &r.bilan_tirage);
    t.commit();
    r.succes = true;
    instantane_apres_action(base, ActionInstantane::ValidationDispatch);
    if (auto m = message_sauvegardes(base)) r.avertissements.push_back(std::move(*m));
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur de génération du dispatch : " << e.what() << '\n';
    r.succes = false;
    r.titre_erreur = "Erreur";
    r.erreur = "Erreur de génération: " + raison_erreur(e);
    r.combats_ecrits = 0;
    r.avertissements.clear();  // nothing was written: the error alone is shown
    r.bilan_tirage = {};
  }
  return r;
}

std::string texte_succes_validation(const ResultatValidation& r) {
  std::string texte = "Dispatch généré avec succès.\n\n";
  return texte + texte_bilan_qualite_tirage(r.bilan_tirage);
}

}  // namespace korvalis
