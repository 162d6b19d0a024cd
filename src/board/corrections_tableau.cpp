#include "board/corrections_tableau.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "bracket/gestion_tableaux.h"
#include "bracket/slots.h"
#include "dispatch/tirage_categorie.h"
#include "store/combats_bdd.h"
#include "store/combats_ecrits.h"
#include "store/combats_lus.h"
#include "store/heures_resultats.h"
#include "store/transaction_journalisee.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// A correction refused for a reason the operator is told as it is.
struct Refus : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void exiger_aucun_vainqueur(SQLite::Database& db, const std::string& categorie) {
  if (categorie_a_un_vainqueur(db, categorie)) throw Refus("au moins un combat de la catégorie a déjà un vainqueur");
}

std::optional<bool> lire_commencee(const fs::path& db_path, const std::string& categorie) {
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    return categorie_a_un_vainqueur(db, categorie);
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Tableaux : lecture des résultats de '" << categorie << "' impossible : " << e.what() << '\n';
    return std::nullopt;
  }
}

ConditionSql par_rowid(long long rowid) { return {"rowid = ?", {rowid}}; }

// One corner of the bracket on screen: the row of its fight and its column.
struct Coin {
  long long rowid = 0;
  std::string colonne;
  ValeurSql valeur;
};

// The level and the corner column (in the table's spelling) of a slot; none for "VAINQUEUR" or an
// empty code.
std::optional<std::pair<std::string, std::string>> _slot_to_niveau_and_col(const std::string& slot,
                                                                           const BracketCategorie& b) {
  const auto niveau = niveau_slot(slot);
  if (!niveau || est_slot_vainqueur(slot)) return std::nullopt;
  return std::pair(*niveau, colonne_slot(slot, b.colonnes));
}

// The first row of the shown bracket with that level.
std::optional<long long> _get_rowid_for_niveau(SQLite::Database& db, const BracketCategorie& b, const std::string& niveau) {
  return premier_entier(db, "rowid", b.niveau(niveau));
}

// The fight of the slot's level is created first when the file lacks it, inside the caller's
// transaction, so that a failed exchange takes the new fight back too.
Coin trouver_coin(SQLite::Database& db, const BracketCategorie& b, const std::string& slot, long long& crees) {
  const auto niveau_col = _slot_to_niveau_and_col(slot, b);
  if (!niveau_col) throw Refus("la case " + slot + " n'a pas de combat");
  const auto& [niveau, colonne] = *niveau_col;
  if (!niveau_existe(db, b, niveau)) crees += _upsert_combat_si_absent(db, b, niveau);
  const auto rowid = _get_rowid_for_niveau(db, b, niveau);
  if (!rowid) throw Refus("aucun combat " + niveau + " dans ce tableau");
  Coin c{*rowid, colonne, {}};
  const auto valeur = lire_valeur_combat(db, c.rowid, c.colonne);
  if (!valeur) throw Refus("combat " + niveau + " introuvable");
  c.valeur = *valeur;
  return c;
}

int exiger_une_ligne(int n, const std::string& quoi) {
  if (n != 1) throw std::runtime_error(quoi + " : " + std::to_string(n) + " ligne(s) modifiée(s) au lieu d'une");
  return n;
}

ResultatCorrection echec(const char* quoi, const std::exception& e) {
  std::cerr << "❌ " << quoi << " : " << e.what() << '\n';
  ResultatCorrection r;
  r.erreur = dynamic_cast<const Refus*>(&e) ? e.what() : raison_erreur(e);
  return r;
}

// The fights a category of n fighters should have, identified as lire_cles_combats gives them.
std::vector<CleCombat> cles_attendues(bool pools, int n) {
  std::vector<CleCombat> cles;
  for (const auto& bracket : brackets_de_categorie(n)) {
    for (const auto& combat : bracket.combats) {
      cles.push_back({pools ? bracket.cible.bracket : "", pools ? bracket.cible.pool : 0, normaliser_niveau(combat.niveau)});
    }
  }
  std::sort(cles.begin(), cles.end());
  return cles;
}

std::vector<CleCombat> cles_ecrites(SQLite::Database& db, const std::string& categorie) {
  auto cles = lire_cles_combats(db, categorie);
  std::sort(cles.begin(), cles.end());
  return cles;
}

// A new draw must fill exactly the fights the dispatch wrote: anything else would leave fighters
// out or corners of fights that no longer belong to the category.
void verifier_combats(SQLite::Database& db, bool pools, const std::string& categorie, int n) {
  if (n < TAILLE_MIN_TABLEAU) throw Refus("moins de 2 combattants validés dans la catégorie ; relancez le dispatch.");
  if (n > MAX_COMBATTANTS_POOLS) throw Refus("plus de 48 combattants validés dans la catégorie ; relancez le dispatch.");
  if (n > TAILLE_MAX_TABLEAU && !pools) {
    throw Refus("plus de 16 combattants validés sur une base sans colonnes pool/bracket ; relancez le dispatch.");
  }
  if (cles_ecrites(db, categorie) != cles_attendues(pools, n)) {
    throw Refus("les combats de la catégorie ne correspondent plus à ses " + std::to_string(n) +
                " combattants validés (combattants validés ou retirés depuis le dispatch) ; relancez le dispatch.");
  }
}

}  // namespace

bool competition_commencee(const fs::path& db_path, const std::string& categorie) {
  return lire_commencee(db_path, categorie).value_or(false);
}

bool categorie_verrouillee(const fs::path& db_path, const std::string& categorie) {
  return lire_commencee(db_path, categorie).value_or(true);
}

ResultatCorrection _swap_slots_bdd(const ContexteTableau& ctx, const std::string& slot_a, const std::string& slot_b) {
  try {
    if (slot_a == slot_b) throw Refus("une case ne s'échange pas avec elle-même");
    auto db = ouvrir_base_existante(ctx.db_path);
    TransactionJournalisee t(db, ctx.db_path, ActionInstantane::Permutation);
    const auto b = BracketCategorie::sur(db, ctx.categorie, ctx.cible);
    exiger_aucun_vainqueur(db, ctx.categorie);
    HeuresResultatsCategorie heures(db, ctx.categorie);
    long long crees = 0;
    const Coin a = trouver_coin(db, b, slot_a, crees);
    const Coin c = trouver_coin(db, b, slot_b, crees);
    ResultatCorrection r;
    if (a.rowid == c.rowid) {
      r.lignes = exiger_une_ligne(mettre_a_jour(db, a.colonne + " = ?, " + c.colonne + " = ?", {c.valeur, a.valeur},
                                                par_rowid(a.rowid)),
                                  "Interversion " + slot_a + " / " + slot_b);
    } else {
      r.lignes = exiger_une_ligne(mettre_a_jour(db, a.colonne + " = ?", {c.valeur}, par_rowid(a.rowid)), "Interversion " + slot_a) +
                 exiger_une_ligne(mettre_a_jour(db, c.colonne + " = ?", {a.valeur}, par_rowid(c.rowid)), "Interversion " + slot_b);
    }
    r.lignes += crees;
    // No result is left in the category: any time an older version left behind goes now.
    heures.enregistrer(maintenant_resultats());
    t.commit();
    r.succes = true;
    return r;
  } catch (const std::exception& e) {
    return echec("Interversion impossible", e);
  }
}

ResultatCorrection relancer_tirage(const fs::path& db_path, const std::string& categorie, GenerateurAleatoire& gen) {
  try {
    auto db = ouvrir_base_existante(db_path);
    // The write lock first: no result and no fighter can change between the checks and the draw.
    TransactionJournalisee t(db, db_path, ActionInstantane::NouveauTirage);
    const bool pools = combats_avec_pools(db);
    exiger_aucun_vainqueur(db, categorie);
    HeuresResultatsCategorie heures(db, categorie);
    const auto inscrits = lire_inscrits_categorie(db, categorie);
    verifier_combats(db, pools, categorie, static_cast<int>(inscrits.size()));
    ResultatCorrection r;
    r.lignes = vider_combats_categorie(db, categorie);
    if (r.lignes == 0) throw Refus("la catégorie n'a aucun combat ; relancez le dispatch.");
    tirer_categorie(db, categorie, inscrits, gen);
    heures.enregistrer(maintenant_resultats());
    t.commit();
    r.succes = true;
    return r;
  } catch (const std::exception& e) {
    return echec("Relance du tirage impossible", e);
  }
}

}  // namespace korvalis
