#include "store/rapport_tirage.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "base/cles_clubs.h"
#include "base/hachage_texte.h"
#include "base/texte.h"
#include "bracket/gestion_tableaux.h"
#include "bracket/gestion_tirage.h"
#include "bracket/qualite_tirage.h"
#include "bracket/slots.h"
#include "store/combats_bdd.h"
#include "store/ordre_categories.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace {

// The levels of the template of n whose two corners are draw slots, for every n, computed once.
const std::set<std::string>& niveaux_premier_tour(int n) {
  static const std::array<std::set<std::string>, TAILLE_MAX_TABLEAU + 1> tables = [] {
    std::array<std::set<std::string>, TAILLE_MAX_TABLEAU + 1> t;
    for (int taille = TAILLE_MIN_TABLEAU; taille <= TAILLE_MAX_TABLEAU; ++taille) {
      const auto slots = obtenir_mapping_logique(taille);
      const auto tire = [&](const std::string& s) { return std::find(slots.begin(), slots.end(), s) != slots.end(); };
      for (const auto& c : obtenir_combats_logiques(taille)) {
        if (tire(c.slot_rouge) && tire(c.slot_bleu)) t[taille].insert(c.niveau);
      }
    }
    return t;
  }();
  static const std::set<std::string> aucun;
  return n >= TAILLE_MIN_TABLEAU && n <= TAILLE_MAX_TABLEAU ? tables[n] : aucun;
}

struct Combattant {
  InscritTirage inscrit;
  std::string categorie;
  bool valide = false;
};

struct CombatLuRapport {
  std::string niveau;  // as normaliser_niveau gives it
  long long numero = 0;
  std::optional<long long> rouge;
  std::optional<long long> bleu;
};

// One pool bracket's fights in storage order.
using BracketLu = std::vector<CombatLuRapport>;

struct CategorieLue {
  std::map<int, BracketLu> pools;  // by pool number
  bool tiree = false;
};

std::string nom_affiche(const InscritTirage& c) {
  std::string nom = majuscules(c.nom);
  if (!c.prenom.empty()) nom += (nom.empty() ? "" : " ") + c.prenom;
  return nom;
}

bool est_interpool(std::string_view bracket) { return majuscules(trim(bracket)) == BRACKET_INTERPOOL; }

std::vector<QualiteTirageCategorie> lire_dans_la_transaction(SQLite::Database& db) {
  // The fighters, once: every fighter a corner may name, and each category's validated ones in table
  // order, as the draw reads them.
  std::unordered_map<long long, Combattant> combattants;
  TableParTexte<std::vector<long long>> valides_par_categorie;
  {
    ClesClubs cles;
    SQLite::Statement q(db,
                        "SELECT rowid, nom, prenom, club, categorie, poids_valide = 1 AND dossier_valide = 1 "
                        "FROM combattants ORDER BY rowid");
    while (q.executeStep()) {
      const long long id = q.getColumn(0).getInt64();
      Combattant c{inscrit_tirage(vue_texte_ou_vide(q.getColumn(1)), vue_texte_ou_vide(q.getColumn(2)),
                                  vue_texte_ou_vide(q.getColumn(3)), id, cles),
                   texte_ou_vide(q.getColumn(4)), q.getColumn(5).getInt() != 0};
      if (c.valide) valides_par_categorie[c.categorie].push_back(id);
      combattants.emplace(id, std::move(c));
    }
  }
  const auto inscrit = [&](const std::optional<long long>& id) -> const InscritTirage* {
    if (!id) return nullptr;
    const auto it = combattants.find(*id);
    return it == combattants.end() ? nullptr : &it->second.inscrit;
  };

  // The fights, once, the pool brackets only.
  const ColonnesCombats col = lire_colonnes_combats(db);
  TableParTexte<CategorieLue> categories;
  {
    SQLite::Statement q(db, "SELECT categorie, niveau, " + std::string(col.pools ? "bracket, pool" : "'POOL', 1") +
                                ", " + col.num_combat + ", " + col.id_rouge + ", " + col.id_bleu +
                                " FROM combats ORDER BY rowid");
    while (q.executeStep()) {
      if (est_interpool(vue_texte_ou_vide(q.getColumn(2)))) continue;
      CategorieLue& cat = categories[texte_ou_vide(q.getColumn(0))];
      CombatLuRapport c{normaliser_niveau(trim(vue_texte_ou_vide(q.getColumn(1)))),
                        entier_ou_rien(q.getColumn(4)).value_or(0), entier_ou_rien(q.getColumn(5)),
                        entier_ou_rien(q.getColumn(6))};
      if (inscrit(c.rouge) || inscrit(c.bleu)) cat.tiree = true;
      cat.pools[static_cast<int>(entier_ou_rien(q.getColumn(3)).value_or(1))].push_back(std::move(c));
    }
  }

  std::vector<std::string> noms;
  for (const auto& [nom, cat] : categories) {
    if (cat.tiree) noms.push_back(nom);
  }
  std::sort(noms.begin(), noms.end());  // a fixed order before the stable sort by cage and fight
  noms = trier_par_cage_et_combat(noms, lire_ordres_categories(db));

  std::vector<QualiteTirageCategorie> rapport;
  rapport.reserve(noms.size());
  for (const auto& nom : noms) {
    const CategorieLue& cat = categories.find(nom)->second;
    QualiteTirageCategorie q{nom, 0, 0, {}, cat.pools.size() > 1};
    for (const auto& [pool, combats] : cat.pools) {
      std::set<std::string> niveaux;
      for (const auto& c : combats) niveaux.insert(c.niveau);
      const auto& premier_tour = niveaux_premier_tour(static_cast<int>(niveaux.size()) + 1);
      for (const auto& c : combats) {
        if (!premier_tour.contains(c.niveau)) continue;
        const InscritTirage* rouge = inscrit(c.rouge);
        const InscritTirage* bleu = inscrit(c.bleu);
        if (!rouge || !bleu || rouge->cle_du_club.empty() || rouge->cle_du_club != bleu->cle_du_club) continue;
        q.liste.push_back({CibleBracket::de_pool(pool), c.niveau, c.numero, rouge->club, nom_affiche(*rouge),
                           nom_affiche(*bleu)});
      }
    }
    q.rencontres = static_cast<int>(q.liste.size());
    if (const auto it = valides_par_categorie.find(nom); it != valides_par_categorie.end() && it->second.size() >= 2) {
      std::vector<InscritTirage> inscrits;
      inscrits.reserve(it->second.size());
      for (const long long id : it->second) inscrits.push_back(combattants.at(id).inscrit);
      q.minimum = minimum_rencontres_premier_tour(inscrits);
    }
    rapport.push_back(std::move(q));
  }
  return rapport;
}

}  // namespace

std::vector<QualiteTirageCategorie> lire_qualite_tirage(SQLite::Database& db) {
  if (!sqlite3_get_autocommit(db.getHandle())) return lire_dans_la_transaction(db);
  // Both readings see the same state of the file, whatever is written meanwhile.
  SQLite::Transaction t(db, SQLite::TransactionBehavior::DEFERRED);
  auto rapport = lire_dans_la_transaction(db);
  t.commit();
  return rapport;
}

std::vector<QualiteTirageCategorie> lire_qualite_tirage(const std::filesystem::path& db_path) {
  auto db = ouvrir_base_existante(db_path, Acces::Lecture);
  return lire_qualite_tirage(db);
}

BilanQualiteTirage bilan_qualite_tirage(const std::vector<QualiteTirageCategorie>& categories) {
  BilanQualiteTirage b;
  for (const auto& c : categories) {
    b.rencontres += c.rencontres;
    b.evitables += c.evitables();
  }
  return b;
}

std::string texte_bilan_qualite_tirage(const BilanQualiteTirage& bilan) {
  if (bilan.rencontres == 0) return "Aucun combat de premier tour entre membres d'un même club.";
  std::string texte = "Combats de premier tour entre membres d'un même club : " + std::to_string(bilan.rencontres);
  if (bilan.evitables == 0) return texte + (bilan.rencontres == 1 ? " (inévitable)." : " (tous inévitables).");
  return texte + ", dont " + std::to_string(bilan.evitables) + (bilan.evitables == 1 ? " évitable." : " évitables.");
}

std::string verdict_qualite_tirage(const QualiteTirageCategorie& categorie) {
  if (categorie.rencontres == 0) return "—";
  return categorie.evitables() > 0 ? "évitable" : "inévitable";
}

std::string place_rencontre(const RencontreClubPremierTour& rencontre, bool en_pools) {
  return en_pools ? "Pool " + std::to_string(rencontre.cible.pool) + " - " + rencontre.niveau : rencontre.niveau;
}

}  // namespace korvalis
