#include "store/rapport_tirage.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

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
#include "store/tete_de_serie_bdd.h"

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

struct CombatLuRapport {
  std::string niveau;  // as normaliser_niveau gives it
  long long numero = 0;
  const InscritTirage* rouge = nullptr;  // none when the corner names no registered fighter
  const InscritTirage* bleu = nullptr;
};

// One pool bracket's fights in storage order.
using BracketLu = std::vector<CombatLuRapport>;

struct CategorieLue {
  std::map<int, BracketLu> pools;  // by pool number
  bool tiree = false;
  // Its lowest cage and fight number above 0, which give its place on the board.
  std::optional<long long> cage;
  std::optional<long long> premier_combat;
  std::vector<std::size_t> valides;  // its validated fighters, by place in the register's reading
};

std::string nom_affiche(const InscritTirage& c) {
  std::string nom = majuscules(c.nom);
  if (!c.prenom.empty()) nom += (nom.empty() ? "" : " ") + c.prenom;
  return nom;
}

// The bracket names are ASCII: a byte comparison, whatever the case, is enough.
bool est_interpool(std::string_view bracket) {
  const std::string b = trim(bracket);
  constexpr std::string_view interpool = BRACKET_INTERPOOL;
  return b.size() == interpool.size() && std::equal(b.begin(), b.end(), interpool.begin(), [](char x, char y) {
           return (x >= 'a' && x <= 'z' ? static_cast<char>(x - 'a' + 'A') : x) == y;
         });
}

// The entry of a category by its name as the row holds it, the last one found kept: rows come
// category after category, and a lookup then costs a comparison.
class CategoriesLues {
 public:
  CategorieLue& de(std::string_view nom) {
    if (derniere_ && derniere_->first == nom) return derniere_->second;
    auto it = table_.find(nom);
    if (it == table_.end()) it = table_.emplace(std::string(nom), CategorieLue{}).first;
    derniere_ = &*it;
    return it->second;
  }
  const TableParTexte<CategorieLue>& table() const { return table_; }
  TableParTexte<CategorieLue>& table() { return table_; }

 private:
  TableParTexte<CategorieLue> table_;
  TableParTexte<CategorieLue>::value_type* derniere_ = nullptr;
};

std::vector<QualiteTirageCategorie> lire_dans_la_transaction(SQLite::Database& db) {
  CategoriesLues categories;
  // The fighters, once, in rowid order: every fighter a corner may name, found again by halving, and
  // each category's validated ones in table order, as the draw reads them.
  std::vector<InscritTirage> combattants;
  {
    ClesClubs cles;
    // The seeds too: the fewest meetings depend on where the seed rules put them.
    SQLite::Statement q(db, "SELECT rowid, nom, prenom, club, categorie, poids_valide = 1 AND dossier_valide = 1, " +
                                selection_tete_de_serie(registre_a_tete_de_serie(db)) +
                                " FROM combattants ORDER BY rowid");
    while (q.executeStep()) {
      combattants.push_back(inscrit_tirage(vue_texte_ou_vide(q.getColumn(1)), vue_texte_ou_vide(q.getColumn(2)),
                                           vue_texte_ou_vide(q.getColumn(3)), q.getColumn(0).getInt64(), cles));
      combattants.back().tete_de_serie = tete_de_serie_lue(q.getColumn(6));
      if (q.getColumn(5).getInt() != 0) categories.de(vue_texte_ou_vide(q.getColumn(4))).valides.push_back(combattants.size() - 1);
    }
  }
  const auto inscrit = [&](const SQLite::Column& colonne) -> const InscritTirage* {
    const auto id = entier_ou_rien(colonne);
    if (!id) return nullptr;
    const auto it = std::lower_bound(combattants.begin(), combattants.end(), *id,
                                     [](const InscritTirage& c, long long v) { return c.rowid < v; });
    return it != combattants.end() && it->rowid == *id ? &*it : nullptr;
  };

  // The fights, once, the pool brackets only.
  const ColonnesCombats col = lire_colonnes_combats(db);
  {
    // The board's order comes with the same reading, by the same casts as lire_ordres_categories.
    SQLite::Statement q(db, "SELECT categorie, niveau, " + std::string(col.pools ? "bracket, pool" : "'POOL', 1") +
                                ", " + col.num_combat + ", " + col.id_rouge + ", " + col.id_bleu +
                                ", CAST(cage AS INTEGER), CAST(" + col.num_combat + " AS INTEGER) FROM combats ORDER BY rowid");
    while (q.executeStep()) {
      CategorieLue& cat = categories.de(vue_texte_ou_vide(q.getColumn(0)));
      const auto garder_minimum = [&](std::optional<long long>& minimum, int colonne) {
        const SQLite::Column c = q.getColumn(colonne);
        if (c.isNull() || c.getInt64() <= 0) return;
        if (!minimum || c.getInt64() < *minimum) minimum = c.getInt64();
      };
      garder_minimum(cat.cage, 7);
      garder_minimum(cat.premier_combat, 8);
      if (est_interpool(vue_texte_ou_vide(q.getColumn(2)))) continue;
      CombatLuRapport c{normaliser_niveau(trim(vue_texte_ou_vide(q.getColumn(1)))),
                        entier_ou_rien(q.getColumn(4)).value_or(0), inscrit(q.getColumn(5)), inscrit(q.getColumn(6))};
      if (c.rouge || c.bleu) cat.tiree = true;
      cat.pools[static_cast<int>(entier_ou_rien(q.getColumn(3)).value_or(1))].push_back(std::move(c));
    }
  }

  std::vector<std::string> noms;
  std::map<std::string, OrdreLu> ordres;
  for (const auto& [nom, cat] : categories.table()) {
    if (!cat.tiree) continue;
    noms.push_back(nom);
    OrdreLu& o = ordres[nom];
    if (cat.cage) o.cage = static_cast<int>(*cat.cage);
    if (cat.premier_combat) o.premier_combat = *cat.premier_combat;
  }
  std::sort(noms.begin(), noms.end());  // a fixed order before the stable sort by cage and fight
  noms = trier_par_cage_et_combat(noms, ordres);

  std::vector<QualiteTirageCategorie> rapport;
  rapport.reserve(noms.size());
  for (const auto& nom : noms) {
    const CategorieLue& cat = categories.table().find(nom)->second;
    QualiteTirageCategorie q{nom, 0, 0, {}, cat.pools.size() > 1};
    for (const auto& [pool, combats] : cat.pools) {
      std::set<std::string_view> niveaux;
      for (const auto& c : combats) niveaux.insert(c.niveau);
      const auto& premier_tour = niveaux_premier_tour(static_cast<int>(niveaux.size()) + 1);
      for (const auto& c : combats) {
        if (!c.rouge || !c.bleu || c.rouge->cle_du_club.empty() || c.rouge->cle_du_club != c.bleu->cle_du_club ||
            !premier_tour.contains(c.niveau)) {
          continue;
        }
        q.liste.push_back({CibleBracket::de_pool(pool), c.niveau, c.numero, c.rouge->club, nom_affiche(*c.rouge),
                           nom_affiche(*c.bleu)});
      }
    }
    q.rencontres = static_cast<int>(q.liste.size());
    rapport.push_back(std::move(q));
  }
  // Every meeting is read: the fighters are no longer looked up and each category's validated ones
  // go whole to the computation of its minimum.
  for (auto& q : rapport) {
    const auto& valides = categories.table().find(q.categorie)->second.valides;
    if (valides.size() < 2) continue;
    std::vector<InscritTirage> inscrits;
    inscrits.reserve(valides.size());
    for (const std::size_t i : valides) inscrits.push_back(std::move(combattants[i]));
    q.minimum = minimum_rencontres_premier_tour(inscrits);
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

std::string verdict_bilan_qualite_tirage(const BilanQualiteTirage& bilan) {
  if (bilan.rencontres == 0) return "—";
  if (bilan.evitables == 0) return bilan.rencontres == 1 ? "inévitable" : "tous inévitables";
  return "dont " + std::to_string(bilan.evitables) + (bilan.evitables == 1 ? " évitable" : " évitables");
}

std::string texte_bilan_qualite_tirage(const BilanQualiteTirage& bilan) {
  if (bilan.rencontres == 0) return "Aucun combat de premier tour entre membres d'un même club.";
  const std::string texte = "Combats de premier tour entre membres d'un même club : " + std::to_string(bilan.rencontres);
  const std::string verdict = verdict_bilan_qualite_tirage(bilan);
  return bilan.evitables == 0 ? texte + " (" + verdict + ")." : texte + ", " + verdict + ".";
}

std::string verdict_qualite_tirage(const QualiteTirageCategorie& categorie) {
  if (categorie.rencontres == 0) return "—";
  return categorie.evitables() > 0 ? "évitable" : "inévitable";
}

std::string place_rencontre(const RencontreClubPremierTour& rencontre, bool en_pools) {
  return en_pools ? "Pool " + std::to_string(rencontre.cible.pool) + " - " + rencontre.niveau : rencontre.niveau;
}

}  // namespace korvalis
