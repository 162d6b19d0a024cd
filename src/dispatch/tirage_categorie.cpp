#include "dispatch/tirage_categorie.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "bracket/gestion_tableaux.h"
#include "bracket/gestion_tirage.h"
#include "bracket/qualite_tirage.h"
#include "store/combats_ecrits.h"
#include "store/sqlite_outils.h"
#include "store/tete_de_serie_bdd.h"

namespace korvalis {

namespace {

// What the draw does beyond the first search draws from a generator of its own, seeded from the next
// output of a copy of the shared one: the shared generator is not moved on, so that every bracket
// and category drawn after an improved one is drawn exactly as it would have been.
GenerateurAleatoire generateur_de_reprise(const GenerateurAleatoire& gen) {
  GenerateurAleatoire copie = gen;
  return GenerateurAleatoire(copie());
}

// The search, and a further one only when the order it found has a first-round meeting that another
// draw of the same fighters would avoid: an order already at the minimum is kept as it was drawn.
std::vector<InscritTirage> placer(std::vector<InscritTirage> equilibree, GenerateurAleatoire& gen) {
  auto ordre = remplir_positionnement_intelligent(std::move(equilibree), ESSAIS_PLACEMENT_DEFAUT, gen);
  if (rencontres_premier_tour(ordre) == 0) return ordre;
  const int minimum = minimum_rencontres_premier_tour(ordre);
  if (rencontres_premier_tour(ordre) <= minimum) return ordre;
  auto reprise = generateur_de_reprise(gen);
  return reprendre_positionnement(std::move(ordre), minimum, reprise);
}

// A split category's pools: the seeds each to its pool along the snake, then the others in balanced
// order, round robin into the places left. Without seeds, the pools are shared as they always were.
std::vector<std::vector<InscritTirage>> partager_en_pools(std::vector<InscritTirage> equilibree,
                                                          const std::vector<int>& tailles) {
  const auto tetes = tetes_de_serie(equilibree);
  if (tetes.empty()) return _distribuer_en_pools(std::move(equilibree), tailles);
  const int nb_pools = static_cast<int>(tailles.size());
  std::vector<std::vector<InscritTirage>> tetes_par_pool(tailles.size());
  std::vector<int> places = tailles;
  std::vector<bool> tete(equilibree.size(), false);
  for (std::size_t rang = 0; rang < tetes.size(); ++rang) {
    const auto p = static_cast<std::size_t>(pool_tete_de_serie(nb_pools, static_cast<int>(rang)) - 1);
    tetes_par_pool[p].push_back(equilibree[tetes[rang]]);
    --places[p];
    tete[tetes[rang]] = true;
  }
  std::vector<InscritTirage> autres;
  for (std::size_t i = 0; i < equilibree.size(); ++i) {
    if (!tete[i]) autres.push_back(std::move(equilibree[i]));
  }
  auto pools = _distribuer_en_pools(std::move(autres), places);
  for (std::size_t p = 0; p < pools.size(); ++p) {
    for (auto& t : tetes_par_pool[p]) pools[p].push_back(std::move(t));
  }
  return pools;
}

// The seeds past the fourth drawn as everyone: a pool must not take them for seeds of its own.
std::vector<InscritTirage> sans_tetes_en_trop(std::vector<InscritTirage> combattants) {
  const auto nb_tetes = std::count_if(combattants.begin(), combattants.end(),
                                      [](const InscritTirage& i) { return i.tete_de_serie > 0; });
  if (nb_tetes <= static_cast<std::ptrdiff_t>(TETES_DE_SERIE_MAX)) return combattants;
  std::vector<bool> garde(combattants.size(), false);
  for (std::size_t i : tetes_de_serie(combattants)) garde[i] = true;
  for (std::size_t i = 0; i < combattants.size(); ++i) {
    if (!garde[i]) combattants[i].tete_de_serie = 0;
  }
  return combattants;
}

int somme_minimums(const std::vector<std::vector<InscritTirage>>& pools) {
  int total = 0;
  for (const auto& pool : pools) total += minimum_rencontres_premier_tour(pool);
  return total;
}

// Each pool in balanced order again, then placed; a pool too small for a bracket is left as it is.
std::vector<std::vector<InscritTirage>> placer_pools(std::vector<std::vector<InscritTirage>> pools,
                                                     GenerateurAleatoire& gen) {
  for (auto& pool : pools) {
    if (pool.size() >= TAILLE_MIN_TABLEAU) pool = placer(preparer_liste_equilibree(std::move(pool), gen), gen);
  }
  return pools;
}

int rencontres_des_pools(const std::vector<std::vector<InscritTirage>>& ordres) {
  int total = 0;
  for (const auto& ordre : ordres) total += rencontres_premier_tour(ordre);
  return total;
}

// When the share itself makes a first-round meeting unavoidable (too many of one club in a pool
// that has too few places away from them, say), unseeded fighters of two different clubs trade
// pools, one trade at a time, as long as a trade lowers the pools' minimums added up, until the
// category's minimum is reached. Draws nothing; a share that already allows the minimum is kept.
// True when fighters moved.
bool repartir_si_evitable(std::vector<std::vector<InscritTirage>>& pools, int minimum) {
  const int depart = somme_minimums(pools);
  int actuel = depart;
  while (actuel > minimum) {
    bool mieux = false;
    for (std::size_t p = 0; p < pools.size() && !mieux; ++p) {
      for (std::size_t q = p + 1; q < pools.size() && !mieux; ++q) {
        // One fighter per club on each side: two club-mates of one pool would trade alike.
        std::vector<std::string> vus_p;
        for (std::size_t i = 0; i < pools[p].size() && !mieux; ++i) {
          const auto& a = pools[p][i];
          if (a.tete_de_serie > 0 || std::find(vus_p.begin(), vus_p.end(), a.cle_du_club) != vus_p.end()) continue;
          vus_p.push_back(a.cle_du_club);
          std::vector<std::string> vus_q;
          for (std::size_t j = 0; j < pools[q].size() && !mieux; ++j) {
            const auto& b = pools[q][j];
            if (b.tete_de_serie > 0 || b.cle_du_club == pools[p][i].cle_du_club ||
                std::find(vus_q.begin(), vus_q.end(), b.cle_du_club) != vus_q.end()) {
              continue;
            }
            vus_q.push_back(b.cle_du_club);
            std::swap(pools[p][i], pools[q][j]);
            const int essai = somme_minimums(pools);
            if (essai < actuel) {
              actuel = essai;
              mieux = true;
            } else {
              std::swap(pools[p][i], pools[q][j]);
            }
          }
        }
      }
    }
    if (!mieux) break;
  }
  return actuel < depart;
}

}  // namespace

std::vector<InscritTirage> lire_inscrits_categorie(SQLite::Database& db, const std::string& categorie) {
  SQLite::Statement q(db,
                      "SELECT rowid, nom, prenom, club FROM combattants "
                      "WHERE categorie = ? AND poids_valide = 1 AND dossier_valide = 1 ORDER BY rowid");
  q.bind(1, categorie);
  std::vector<InscritTirage> inscrits;
  ClesClubs cles;
  while (q.executeStep()) {
    inscrits.push_back(inscrit_tirage(texte_ou_vide(q.getColumn(1)), texte_ou_vide(q.getColumn(2)),
                                      texte_ou_vide(q.getColumn(3)), q.getColumn(0).getInt64(), cles));
  }
  completer_tetes_de_serie(db, categorie, inscrits);
  return inscrits;
}

std::vector<BracketTire> tirer_brackets(const std::vector<InscritTirage>& combattants, GenerateurAleatoire& gen) {
  const int n = static_cast<int>(combattants.size());
  if (n < TAILLE_MIN_TABLEAU) return {};
  const auto tailles = _tailles_pools(n);
  if (tailles.empty()) return {};
  // Each list below is moved on to the next step: the fighters are copied once, here.
  auto equilibree = preparer_liste_equilibree(sans_tetes_en_trop(combattants), gen);
  if (tailles.size() == 1) return {{CibleBracket::de_pool(1), appliquer_ordre_tire(placer(std::move(equilibree), gen))}};
  auto ordres = placer_pools(partager_en_pools(std::move(equilibree), tailles), gen);
  // The pools' draws can each be at their own minimum while another share of the fighters would
  // avoid a meeting: then fighters trade pools and the pools are drawn again. A category without a
  // first-round meeting never pays for the minimum.
  if (const int rencontres = rencontres_des_pools(ordres); rencontres > 0) {
    const int minimum = minimum_rencontres_premier_tour(combattants);
    if (rencontres > minimum && repartir_si_evitable(ordres, minimum)) {
      auto reprise = generateur_de_reprise(gen);
      ordres = placer_pools(std::move(ordres), reprise);
    }
  }
  std::vector<BracketTire> brackets;
  for (std::size_t p = 0; p < ordres.size(); ++p) {
    if (ordres[p].size() < TAILLE_MIN_TABLEAU) continue;
    brackets.push_back({CibleBracket::de_pool(static_cast<int>(p) + 1), appliquer_ordre_tire(ordres[p])});
  }
  return brackets;
}

void exiger_pools_possibles(bool pools, const std::string& categorie, int n) {
  if (!pools && _tailles_pools(n).size() > 1) {
    throw std::runtime_error("'" + categorie + "' demande des pools que la base ne peut pas tenir");
  }
}

long long tirer_categorie(SQLite::Database& db, const std::string& categorie, const std::vector<InscritTirage>& combattants,
                          GenerateurAleatoire& gen) {
  const int n = static_cast<int>(combattants.size());
  if (n < TAILLE_MIN_TABLEAU || _tailles_pools(n).empty()) return 0;
  EcritureCoins coins(db);
  exiger_pools_possibles(coins.pools(), categorie, n);
  long long ecrits = 0;
  for (const auto& bracket : tirer_brackets(combattants, gen)) {
    for (const auto& combat : bracket.combats) {
      // A write that should touch one row and did not is a fault: the caller rolls everything back.
      const int m = coins.ecrire(categorie, combat.combat.niveau, bracket.cible, combat.id_rouge, combat.id_bleu);
      if (m != 1) {
        throw std::runtime_error("Tirage de '" + categorie + "' " + combat.combat.niveau + " : " + std::to_string(m) +
                                 " ligne(s) modifiée(s) au lieu d'une");
      }
      ecrits += m;
    }
  }
  return ecrits;
}

}  // namespace korvalis
