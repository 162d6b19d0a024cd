/*
 * Reads the figures of the categories and the fights of one bracket into the maps that a drawing
 * looks up. The overloads taking a path open a read-only connection and log a failure to
 * std::cerr; those taking a connection run the same inner functions on it. A LectureCompetition
 * starts from the fallback sizes, then separate steps refine it, each able to fail alone;
 * relire_categorie works on such a value once filled. ConfigurationMemorisee keeps the last
 * configuration read together with the key it was read under.
 */
#include "store/tableau_bdd.h"

#include <algorithm>
#include <iostream>

#include "base/texte.h"
#include "bracket/slots.h"
#include "store/combats_bdd.h"
#include "store/combats_lus.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// Lives as long as the program, so that infos() can return a reference to it for an unknown
// category.
const InfosCategorie INFOS_VIDES{};

void lire_comptes_valides(SQLite::Database& db, LectureCompetition& l) {
  SQLite::Statement q(db,
                      "SELECT categorie, COUNT(*) FROM combattants WHERE poids_valide = 1 AND dossier_valide = 1 "
                      "GROUP BY categorie");
  // Counts are gathered apart before the categories are touched: if the query throws midway, the
  // fallback sizes are still whole. Once it succeeds, a category without a row gets 0, not its
  // fallback.
  std::map<std::string, int> comptes;
  while (q.executeStep()) comptes[texte_ou_vide(q.getColumn(0))] = q.getColumn(1).getInt();
  for (auto& [nom, infos] : l.categories) {
    const auto it = comptes.find(nom);
    infos.nb_valides = it == comptes.end() ? 0 : it->second;
  }
}

// Those of every category, or of the one given.
void lire_pools_ecrits(SQLite::Database& db, LectureCompetition& l, const std::string* categorie = nullptr) {
  SQLite::Statement q(db, std::string("SELECT categorie, MAX(pool) FROM combats WHERE bracket = ?") +
                              (categorie ? " AND categorie = ?" : "") + " GROUP BY categorie");
  q.bind(1, BRACKET_POOL);
  if (categorie) q.bind(2, *categorie);
  while (q.executeStep()) {
    const auto it = l.categories.find(texte_ou_vide(q.getColumn(0)));
    // MAX is NULL when no row of the group has a pool number, and the default of 1 then stays. A
    // stored 0 is also raised to 1.
    if (it != l.categories.end() && !q.getColumn(1).isNull()) it->second.nb_pools_bdd = std::max(1, q.getColumn(1).getInt());
  }
}

void appliquer_ordre(InfosCategorie& infos, const OrdreLu& ordre) {
  infos.ordre = ordre;
  // The marker for an unknown cage stays in ordre, where sorting uses it, but must not reach
  // infos.cage, which stays empty instead.
  if (ordre.cage != CAGE_INCONNUE_TRI) infos.cage = ordre.cage;
}

std::optional<long long> lire_discipline_id(SQLite::Database& db) {
  // A file without the table or the column gives no discipline here, where preparing the query
  // below would throw.
  if (!colonnes_table(db, "info_competition").contains("discipline_id")) return std::nullopt;
  SQLite::Statement q(db, "SELECT discipline_id FROM info_competition LIMIT 1");
  if (!q.executeStep() || q.getColumn(0).isNull()) return std::nullopt;
  const long long id = q.getColumn(0).getInt64();
  // An id of 0 counts as no discipline, like NULL.
  return id == 0 ? std::nullopt : std::optional<long long>(id);
}

// Each step has its own fallback, so that one unreadable table leaves the others' figures.
template <class Etape>
void essayer(const char* quoi, Etape&& etape) {
  // What a step stored before it threw is kept; only the remainder of that step is lost.
  try {
    etape();
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Tableaux : lecture " << quoi << " impossible : " << e.what() << '\n';
  }
}

std::optional<CombattantAffiche> affiche(const std::optional<CombattantJoint>& c) {
  if (!c) return std::nullopt;
  return CombattantAffiche{c->nom, c->prenom, c->club, c->id, c->tete_de_serie};
}

std::string slot_bleu_du_slot(std::string slot) {
  // Each R in the code is replaced, so it must appear there only as the mark of the red side.
  std::replace(slot.begin(), slot.end(), 'R', 'B');
  return slot;
}

}  // namespace

const InfosCategorie& LectureCompetition::infos(const std::string& categorie) const {
  const auto it = categories.find(categorie);
  return it == categories.end() ? INFOS_VIDES : it->second;
}

namespace {

void lire_competition_sur(SQLite::Database& db, LectureCompetition& l) {
  essayer("des combattants validés", [&] { lire_comptes_valides(db, l); });
  essayer("des combats", [&] {
    if (!table_existe(db, "combats")) return;
    l.colonnes = lire_colonnes_combats(db);
    // Set as soon as the columns are known: if the orders or pools below then throw,
    // lire_affichage can still read the bracket.
    l.colonnes_lues = true;
    for (const auto& [nom, ordre] : lire_ordres_categories(db)) {
      // Categories found only in the database are skipped, never added: the map keeps exactly the
      // keys of tailles_repli.
      const auto it = l.categories.find(nom);
      if (it != l.categories.end()) appliquer_ordre(it->second, ordre);
    }
    if (l.colonnes.pools) lire_pools_ecrits(db, l);
  });
  essayer("de la discipline", [&] { l.discipline_id = lire_discipline_id(db); });
}

LectureCompetition competition_repli(const std::map<std::string, int>& tailles_repli) {
  LectureCompetition l;
  for (const auto& [nom, taille] : tailles_repli) l.categories[nom].nb_valides = taille;
  return l;
}

}  // namespace

LectureCompetition lire_competition(const fs::path& db_path, const std::map<std::string, int>& tailles_repli) {
  LectureCompetition l = competition_repli(tailles_repli);
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    lire_competition_sur(db, l);
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Tableaux : base de la compétition illisible : " << e.what() << '\n';
  }
  return l;
}

bool relire_categorie(const fs::path& db_path, const std::string& categorie, LectureCompetition& l) {
  const auto it = l.categories.find(categorie);
  // Nothing to refresh counts as success; false is kept for a database that failed.
  if (it == l.categories.end() || !l.colonnes_lues) return true;
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    InfosCategorie& infos = it->second;
    const int nb_valides = infos.nb_valides;
    // The reset matters because the two readings below write only what they find: if the
    // category's last fight was deleted, the old cage and pool count would otherwise remain. The
    // validated count is not read again, hence the copy put back.
    infos = {};
    infos.nb_valides = nb_valides;
    if (const auto ordre = lire_ordre_categorie(db, categorie)) appliquer_ordre(infos, *ordre);
    if (l.colonnes.pools) lire_pools_ecrits(db, l, &categorie);
    return true;
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Tableaux : lecture des combats de " << categorie << " impossible : " << e.what() << '\n';
    return false;
  }
}

namespace {

LectureBracket lire_bracket_sur(SQLite::Database& db, const std::string& categorie, const CibleBracket& cible) {
  LectureBracket l;
  try {
    struct Tire {
      long long numero;
      std::string slot;
      std::optional<CombattantAffiche> rouge, bleu;
    };
    std::vector<Tire> tires;
    for (const auto& c : lire_combats_joints(db, categorie, cible)) {
      // A fight without a number sorts as 0, but the test on numero_lu below keeps that 0 out of
      // numeros.
      const long long numero = c.numero_lu.value_or(0);
      const auto rouge = affiche(c.rouge);
      const auto bleu = affiche(c.bleu);
      if (!c.slot.empty()) tires.push_back({numero, c.slot, rouge, bleu});
      if (c.niveau.empty()) continue;
      // The first numbered row of a level gives its number; later rows of that level do not
      // replace it, though their fighters do replace those in progression.
      if (c.numero_lu && !l.numeros.contains(c.niveau)) l.numeros[c.niveau] = numero;
      const char lettre = lettre_slot(c.niveau);
      const int n = numero_slot(c.niveau);
      if (rouge) l.progression[code_slot(lettre, 'R', n)] = *rouge;
      if (bleu) l.progression[code_slot(lettre, 'B', n)] = *bleu;
      // affiche returns nothing only for an empty argument, so testing c.vainqueur is what makes
      // the dereference valid.
      if (lettre == 'F' && c.vainqueur) l.progression[SLOT_VAINQUEUR] = *affiche(c.vainqueur);
    }
    // The draw by slot follows the fight numbers; the ids stay with the progression.
    std::stable_sort(tires.begin(), tires.end(), [](const Tire& a, const Tire& b) { return a.numero < b.numero; });
    // Written in ascending order, so the highest number wins when a slot repeats: with fights 3
    // and 8 on one slot, the fighters of 8 stay. A corner with no fighter or an empty name writes
    // nothing and leaves an earlier entry in place.
    for (auto& t : tires) {
      if (t.rouge && !t.rouge->nom.empty()) l.tirage[t.slot] = {t.rouge->nom, t.rouge->prenom, t.rouge->club, {}};
      if (t.bleu && !t.bleu->nom.empty()) l.tirage[slot_bleu_du_slot(t.slot)] = {t.bleu->nom, t.bleu->prenom, t.bleu->club, {}};
    }
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Tableaux : lecture du tableau " << categorie << " impossible : " << e.what() << '\n';
    // A bracket read halfway is dropped whole instead of being shown with missing fights.
    return {};
  }
  return l;
}

}  // namespace

LectureBracket lire_bracket(const fs::path& db_path, const std::string& categorie, const CibleBracket& cible) {
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    return lire_bracket_sur(db, categorie, cible);
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Tableaux : base de la compétition illisible : " << e.what() << '\n';
    return {};
  }
}

LectureCompetition lire_competition(SQLite::Database& db, const std::map<std::string, int>& tailles_repli) {
  LectureCompetition l = competition_repli(tailles_repli);
  lire_competition_sur(db, l);
  return l;
}

LectureBracket lire_bracket(SQLite::Database& db, const std::string& categorie, const CibleBracket& cible) {
  return lire_bracket_sur(db, categorie, cible);
}

LectureCompetition lire_affichage(const fs::path& db_path, const std::map<std::string, int>& tailles_repli,
                                  const std::string& categorie, const CibleBracket& cible, LectureBracket& bracket) {
  LectureCompetition l = competition_repli(tailles_repli);
  // Emptied before the opening, so that a failure cannot leave the previously shown bracket in the
  // caller's variable.
  bracket = {};
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    lire_competition_sur(db, l);
    if (l.colonnes_lues) bracket = lire_bracket_sur(db, categorie, cible);
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Tableaux : base de la compétition illisible : " << e.what() << '\n';
  }
  return l;
}

LectureConfiguration lire_configuration(const fs::path& config_db, const fs::path& db_path,
                                        std::optional<long long> discipline_id, const std::string& categorie) {
  LectureConfiguration l;
  std::error_code ec;
  if (config_db.empty() || !fs::exists(config_db, ec)) return l;
  l.regles = regles_ou_defaut(config_db, categorie, REGLES_DEFAUT_DISPATCH);
  // The competition file is only checked for existence, not read; without it the rules are still
  // returned, with an empty discipline name.
  if (!discipline_id || !fs::exists(db_path, ec)) return l;
  try {
    auto db = ouvrir_base_existante(config_db, Acces::Lecture);
    SQLite::Statement q(db, "SELECT nom FROM disciplines WHERE id = ?");
    // Where int64_t is long, long long is a distinct type that matches no bind overload exactly,
    // and the call would be ambiguous without the cast.
    q.bind(1, static_cast<int64_t>(*discipline_id));
    if (q.executeStep()) l.discipline = trim(texte_ou_vide(q.getColumn(0)));
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Tableaux : configuration illisible : " << e.what() << '\n';
  }
  return l;
}

const LectureConfiguration& ConfigurationMemorisee::lire(const fs::path& config_db, const fs::path& db_path,
                                                         std::optional<long long> discipline_id, const std::string& categorie) {
  // A file that cannot be looked at is read every time, as it would have been without this memory.
  const auto signature = signature_base(config_db);
  // The signature was taken before the reading: a write landing between the two leaves an older
  // signature in the key, so the next call reads again. Taken afterwards, it would hide that
  // write.
  std::optional<Cle> cle;
  if (signature) cle = Cle{config_db, discipline_id, categorie, *signature};
  if (!cle || cle != cle_) lecture_ = lire_configuration(config_db, db_path, discipline_id, categorie);
  cle_ = std::move(cle);
  // The reference points into this object, and the next call that reads again changes what it
  // shows.
  return lecture_;
}

long long calculer_duree_estimee_min(const ReglesCombat& regles, int n) { return minutes_categorie_arrondies(regles, n); }

}  // namespace korvalis
