#include "dispatch/tirage_categorie.h"

#include <optional>
#include <stdexcept>

#include "bracket/gestion_tableaux.h"
#include "bracket/gestion_tirage.h"
#include "store/combats_ecrits.h"
#include "store/sqlite_outils.h"
#include "store/tete_de_serie_bdd.h"

namespace korvalis {

namespace {

std::vector<InscritTirage> placer(std::vector<InscritTirage> equilibree, GenerateurAleatoire& gen) {
  return remplir_positionnement_intelligent(std::move(equilibree), ESSAIS_PLACEMENT_DEFAUT, gen);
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
  auto equilibree = preparer_liste_equilibree(combattants, gen);
  if (tailles.size() == 1) return {{CibleBracket::de_pool(1), appliquer_ordre_tire(placer(std::move(equilibree), gen))}};
  std::vector<BracketTire> brackets;
  auto pools = _distribuer_en_pools(std::move(equilibree), tailles);
  for (std::size_t p = 0; p < pools.size(); ++p) {
    if (pools[p].size() < TAILLE_MIN_TABLEAU) continue;
    const auto ordre = placer(preparer_liste_equilibree(std::move(pools[p]), gen), gen);
    brackets.push_back({CibleBracket::de_pool(static_cast<int>(p) + 1), appliquer_ordre_tire(ordre)});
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
