/*
 * Turns the competition database into one in-memory snapshot, then into the JSON text of the live
 * pages. lire_instantane_direct reads the fights before the fighters and categories derived from
 * them, all in one transaction, and adds the expected durations afterwards from the separate
 * configuration file. PublicationDirect takes that snapshot with the result times and the current
 * moment, estimates each cage's schedule, and writes the home and cage answers at once; category
 * and search answers are built from the same data when asked. The helpers pass pointers into the
 * snapshot's vectors, which must therefore not change meanwhile.
 */
#include "direct/donnees_direct.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <set>

#include "base/texte.h"
#include "bracket/geometrie_tableau.h"
#include "bracket/gestion_tableaux.h"
#include "bracket/slots.h"
#include "direct/json_direct.h"
#include "store/combats_lus.h"
#include "store/duree_categorie.h"
#include "store/estimation_horaires.h"
#include "store/heures_resultats.h"
#include "store/ordre_categories.h"
#include "store/tableau_bdd.h"
#include "store/sqlite_outils.h"
#include "store/tete_de_serie_bdd.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

void lire_identite(SQLite::Database& db, InstantaneDirect& i) {
  // A file without this table, or with an empty one, is still a readable competition: the name,
  // date and place just stay empty.
  if (!table_existe(db, "info_competition")) return;
  SQLite::Statement q(db, "SELECT nom, date, lieu FROM info_competition LIMIT 1");
  if (!q.executeStep()) return;
  i.nom = texte_ou_vide(q.getColumn(0));
  i.date = texte_ou_vide(q.getColumn(1));
  i.lieu = texte_ou_vide(q.getColumn(2));
}

void lire_combats(SQLite::Database& db, InstantaneDirect& i) {
  for (auto& l : lire_tous_combats(db)) {
    CombatDirect c;
    c.id = l.id;
    c.categorie = std::move(l.categorie);
    c.niveau = normaliser_niveau(l.niveau);
    c.cible = std::move(l.cible);
    c.numero = l.numero;
    c.rouge = l.rouge;
    c.bleu = l.bleu;
    c.vainqueur = l.vainqueur;
    c.methode = trim(l.methode);
    c.cage = l.cage;
    i.combats.push_back(std::move(c));
  }
  // Later code leans on this order instead of sorting again: the first undecided fight of a cage
  // is taken as the one on now, and the last decided ones are found by walking backwards. The id
  // settles equal numbers, so the order is the same at each reading.
  std::stable_sort(i.combats.begin(), i.combats.end(), [](const CombatDirect& a, const CombatDirect& b) {
    return std::tie(a.cage, a.numero, a.id) < std::tie(b.cage, b.numero, b.id);
  });
}

// Only the public columns are ever selected.
void lire_combattants_places(SQLite::Database& db, InstantaneDirect& i) {
  // Needs i.combats to be filled already. The winner is collected beside the two corners, so that
  // a winner who stands in neither is still read.
  std::set<long long> places;
  for (const auto& c : i.combats) {
    for (const auto& id : {c.rouge, c.bleu, c.vainqueur}) {
      if (id) places.insert(*id);
    }
  }
  SQLite::Statement q(db, "SELECT rowid, nom, prenom, club, " + selection_tete_de_serie(registre_a_tete_de_serie(db)) +
                              " FROM combattants");
  while (q.executeStep()) {
    const long long id = q.getColumn(0).getInt64();
    // The query walks the whole register and the filter is applied here, so a registered fighter
    // without any fight never enters the snapshot and cannot be found by the search.
    if (!places.contains(id)) continue;
    i.combattants[id] = {trim(texte_ou_vide(q.getColumn(1))), trim(texte_ou_vide(q.getColumn(2))),
                         trim(texte_ou_vide(q.getColumn(3))), tete_de_serie_lue(q.getColumn(4))};
  }
}

// The brackets of a category as the board walks them: its pools then their final, or one bracket.
std::vector<BracketDirect> brackets_categorie(SQLite::Database& db, const LectureCompetition& lc,
                                              const std::string& nom) {
  const auto& infos = lc.infos(nom);
  const auto tailles = _tailles_pools(infos.nb_valides);
  std::vector<BracketDirect> b;
  // A category without pools, or with at most one pool size, is read as pool 1 with an empty
  // suffix. That empty suffix matters later: recherche takes it as the sign that the bracket's
  // final decides the category.
  if (!lc.pools() || tailles.size() <= 1) {
    b.push_back({CibleBracket::de_pool(1), "", infos.nb_valides, {}});
  } else {
    // The larger of the stored and the computed number of pools wins, so no stored pool is
    // dropped. With sizes 5 and 4 but 3 pools in the database, p is 3, the third pool borrows the
    // first size, 5, and the final between pools is drawn for 2.
    const int p = std::max(infos.nb_pools_bdd, static_cast<int>(tailles.size()));
    for (int k = 1; k <= p; ++k) {
      const int n = k <= static_cast<int>(tailles.size()) ? tailles[k - 1] : tailles.front();
      b.push_back({CibleBracket::de_pool(k), suffixe_pool(CibleBracket::de_pool(k), p), n, {}});
    }
    b.push_back({CibleBracket::interpool(), suffixe_pool(CibleBracket::interpool(), p),
                 static_cast<int>(tailles.size()), {}});
  }
  // The fights of each bracket are read only now, once its target is settled; until here lecture
  // is empty.
  for (auto& br : b) br.lecture = lire_bracket(db, nom, br.cible);
  return b;
}

void lire_categories(SQLite::Database& db, InstantaneDirect& i) {
  std::map<std::string, int> noms;
  // The categories come from the fights, so one without any fight does not appear on the pages.
  // emplace ignores the repeats.
  for (const auto& c : i.combats) noms.emplace(c.categorie, 0);
  const LectureCompetition lc = lire_competition(db, noms);
  std::map<std::string, OrdreLu> ordres;
  std::vector<std::string> liste;
  for (const auto& [nom, infos] : lc.categories) {
    ordres[nom] = infos.ordre;
    liste.push_back(nom);
  }
  // The set gives each cage once, in ascending order; a category without a cage adds nothing.
  std::set<int> cages;
  for (const auto& nom : trier_par_cage_et_combat(liste, ordres)) {
    const auto& infos = lc.infos(nom);
    i.categories.push_back({nom, infos.cage, infos.nb_valides, brackets_categorie(db, lc, nom)});
    if (infos.cage) cages.insert(*infos.cage);
  }
  i.cages.assign(cages.begin(), cages.end());
}

void appliquer_regles(const fs::path& config_db, InstantaneDirect& i) {
  std::vector<std::string> libelles;
  for (const auto& c : i.categories) libelles.push_back(c.nom);
  std::error_code ec;
  std::map<std::string, long long> durees;
  // The error_code form of exists does not throw on a path that cannot be examined: the default
  // rules then apply, as they do for an empty path.
  const bool config = !config_db.empty() && fs::exists(config_db, ec);
  const auto regles = config ? regles_ou_defaut(config_db, libelles, REGLES_DEFAUT_DISPATCH) : std::vector<ReglesLues>{};
  for (std::size_t k = 0; k < libelles.size(); ++k) {
    // regles is matched to libelles by position, so both must keep the same order. An index past
    // its end, which is every index when there is no configuration, takes the default rules.
    durees[libelles[k]] = secondes_par_combat(k < regles.size() ? regles[k].regles : REGLES_DEFAUT_DISPATCH);
  }
  for (auto& c : i.combats) {
    const auto it = durees.find(c.categorie);
    c.duree_prevue = it == durees.end() ? secondes_par_combat(REGLES_DEFAUT_DISPATCH) : it->second;
  }
}

}  // namespace

InstantaneDirect lire_instantane_direct(const fs::path& db_path, const fs::path& config_db) {
  InstantaneDirect i;
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    // The transaction is opened before the first query, and each reader below uses this same
    // connection; a query made through another one would fall outside the snapshot.
    SQLite::Transaction lecture(db);  // one snapshot for every query below
    lire_identite(db, i);
    // A database without the fights table is still readable: it gives an identity and no cages or
    // categories. Inside the block lire_combats must come first, since the two calls after it
    // start from i.combats.
    if (table_existe(db, "combats")) {
      lire_combats(db, i);
      lire_combattants_places(db, i);
      lire_categories(db, i);
      i.heures_resultats = lire_heures_resultats(db);
    }
    lecture.commit();
    i.lisible = true;
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Diffusion : lecture de la compétition impossible : " << e.what() << '\n';
    // A fresh snapshot is returned, not i, so that nothing read before the failure is published;
    // lisible keeps its default, false.
    InstantaneDirect vide;
    vide.erreur = raison_erreur(e);
    return vide;
  }
  // Runs once the transaction is over, as it reads another file, and outside the try: an exception
  // thrown here goes to the caller instead of marking the competition unreadable.
  appliquer_regles(config_db, i);
  return i;
}

void observer(SuiviResultats& suivi, const InstantaneDirect& instantane, long long maintenant) {
  if (!instantane.lisible) return;
  std::map<long long, long long> vainqueurs;
  for (const auto& c : instantane.combats) {
    // Undecided fights are left out of the map, and the follower is given the whole set of winners
    // at each call, not just the new ones.
    if (c.vainqueur) vainqueurs[c.id] = *c.vainqueur;
  }
  suivi.observer(vainqueurs, maintenant, instantane.heures_resultats);
}

VueDessin vue_dessin(const PlanDessin& plan) {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  for (std::size_t k = 0; k < plan.boites.size(); ++k) {
    const auto& bo = plan.boites[k];
    // The first box sets the bounds instead of being compared with 0, which would stretch the view
    // to the origin. One box at (100, 50) of 200 by 40 gives the view (80, 30) of 240 by 80.
    // Without boxes the result is the margin alone, (-20, -20) of 40 by 40.
    x1 = k == 0 ? bo.x : std::min(x1, bo.x);
    y1 = k == 0 ? bo.y : std::min(y1, bo.y);
    x2 = k == 0 ? bo.x + bo.w : std::max(x2, bo.x + bo.w);
    y2 = k == 0 ? bo.y + bo.h : std::max(y2, bo.y + bo.h);
  }
  return {x1 - 20, y1 - 20, x2 - x1 + 40, y2 - y1 + 40};
}

std::string libelle_tour(const std::string& niveau) {
  switch (lettre_slot(niveau)) {
    case 'H': return "Huitième de finale";
    case 'Q': return "Quart de finale";
    case 'D': return "Demi-finale";
    case 'F': return "Finale";
    default: return niveau;
  }
}

namespace {

const CategorieDirect* trouver_categorie(const InstantaneDirect& i, const std::string& nom) {
  const auto it = std::find_if(i.categories.begin(), i.categories.end(),
                               [&](const CategorieDirect& c) { return c.nom == nom; });
  return it == i.categories.end() ? nullptr : &*it;
}

std::string suffixe_de(const InstantaneDirect& i, const CombatDirect& c) {
  if (const auto* cat = trouver_categorie(i, c.categorie)) {
    for (const auto& b : cat->brackets) {
      // Empty is returned both for a category drawn as one bracket and when no bracket matches, so
      // a caller cannot tell the two apart.
      if (b.cible == c.cible) return b.suffixe;
    }
  }
  return {};
}

// The fights of each cage that have a number, in order, as the estimate takes them.
std::map<int, std::vector<const CombatDirect*>> combats_par_cage(const InstantaneDirect& i) {
  std::map<int, std::vector<const CombatDirect*>> m;
  for (const auto& c : i.combats) {
    // Fights without a cage or a number have no place in a cage's order and are skipped. The
    // others keep the order of i.combats, so each list is sorted by number without more work.
    if (c.cage > 0 && c.numero > 0) m[c.cage].push_back(&c);
  }
  return m;
}

std::map<int, EstimationCage> estimer(const InstantaneDirect& i, const std::map<long long, long long>& heures,
                                      long long maintenant, long long sans_resultat) {
  std::map<int, EstimationCage> par_cage;
  for (const auto& [cage, combats] : combats_par_cage(i)) {
    std::vector<CombatAPlanifier> plan;
    // The plan keeps the decided fights too, flagged as such, in fighting order; estimer_cage
    // receives them together with the times of the results.
    for (const auto* c : combats) plan.push_back({c->id, c->duree_prevue, c->termine()});
    par_cage[cage] = estimer_cage(plan, heures, maintenant, sans_resultat);
  }
  return par_cage;
}

// The fight of the same bracket whose winner fills this corner, for "Vainqueur du combat 3".
const CombatDirect* combat_source(const InstantaneDirect& i, const CombatDirect& c, const std::string& slot) {
  for (const auto& autre : i.combats) {
    if (autre.categorie == c.categorie && autre.cible == c.cible && autre.id != c.id &&
        destination_vainqueur(autre.niveau) == slot) {
      return &autre;
    }
  }
  return nullptr;
}

}  // namespace

PublicationDirect::PublicationDirect(InstantaneDirect instantane, std::map<long long, long long> heures,
                                     long long maintenant, std::optional<long long> sans_resultat)
    : instantane_(std::move(instantane)), heures_(std::move(heures)), maintenant_(maintenant) {
  for (auto& [cage, e] : estimer(instantane_, heures_, maintenant_, sans_resultat.value_or(maintenant_))) {
    if (!e.debut_connu && !e.debuts.empty()) debuts_inconnus_.insert(e.debuts.begin()->first);
    if (e.fin) fins_[cage] = *e.fin;
    // merge moves the entries out of e.debuts, so whatever reads that map must come before this
    // line.
    debuts_.merge(e.debuts);
  }
  // The answers are written last because they read debuts_, debuts_inconnus_ and fins_; written
  // earlier, they would lack the estimated times.
  accueil_ = ecrire_accueil();
  for (int numero : instantane_.cages) cages_[numero] = ecrire_cage(numero);
}

std::optional<long long> PublicationDirect::debut_estime(long long id_combat) const {
  const auto it = debuts_.find(id_combat);
  return it == debuts_.end() ? std::nullopt : std::optional<long long>(it->second);
}

std::optional<std::string> PublicationDirect::cage(int numero) const {
  // Only the cages listed in the snapshot have an answer; for another number the caller gets
  // nullopt, not an empty page.
  const auto it = cages_.find(numero);
  return it == cages_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

namespace {

void ecrire_combattant(EcrivainJson& j, const InstantaneDirect& i, const std::optional<long long>& id) {
  const auto it = id ? i.combattants.find(*id) : i.combattants.end();
  // An empty corner and an id missing from the register are both written as null. Exactly one
  // value is written in each case, which the callers count on, having just written a key or opened
  // an array.
  if (it == i.combattants.end()) {
    j.nul();
    return;
  }
  j.objet().champ("nom", majuscules(it->second.nom)).champ("prenom", it->second.prenom).champ("club", it->second.club);
  if (it->second.tete_de_serie != 0) j.champ("tds", it->second.tete_de_serie);
  j.fin_objet();
}

std::string cote_vainqueur(const CombatDirect& c) {
  if (!c.vainqueur) return {};
  // The winner has a value here, so an empty corner cannot equal it. A winner found in neither
  // corner gives an empty text, which ecrire_combat writes as null although the fight counts as
  // decided.
  if (c.vainqueur == c.rouge) return "rouge";
  if (c.vainqueur == c.bleu) return "bleu";
  return {};
}

void ecrire_entete(EcrivainJson& j, const InstantaneDirect& i, long long maintenant) {
  j.cle("competition").objet().champ("nom", i.nom).champ("date", i.date).champ("lieu", i.lieu).fin_objet();
  // The time shown is the moment the publication was built, also in answers written later on
  // demand: it tells the age of the data, not of the request.
  j.champ("lisible", i.lisible).champ("maj", heure_minutes_locale(maintenant));
}

}  // namespace

void PublicationDirect::ecrire_combat(EcrivainJson& j, const CombatDirect& c) const {
  const auto& i = instantane_;
  j.objet().champ("numero", c.numero).champ("cage", c.cage).champ("categorie", c.categorie);
  j.champ("bracket", trim(suffixe_de(i, c))).champ("tour", libelle_tour(c.niveau));
  j.cle("rouge");
  ecrire_combattant(j, i, c.rouge);
  j.cle("bleu");
  ecrire_combattant(j, i, c.bleu);
  // Only an empty corner gets a waiting text. It names the feeding fight if that one has a number:
  // when fight 3 feeds the red corner, attente_rouge is "Vainqueur du combat 3". A feeding fight
  // without a number, or none at all, gives "À déterminer".
  for (const auto& [cle, coin, slot] : {std::tuple{"attente_rouge", c.rouge, slot_rouge_du_niveau(c.niveau)},
                                        std::tuple{"attente_bleu", c.bleu, slot_bleu_du_niveau(c.niveau)}}) {
    const auto* source = coin ? nullptr : combat_source(i, c, slot);
    if (source && source->numero > 0) j.champ(cle, "Vainqueur du combat " + std::to_string(source->numero));
    else if (!coin) j.champ(cle, "À déterminer");
  }
  const auto vainqueur = cote_vainqueur(c);
  j.cle("vainqueur");
  if (vainqueur.empty()) j.nul();
  else j.texte(vainqueur);
  j.champ("methode", c.methode);
  const auto d = debut_estime(c.id);
  // debut_estime also returns a moment for the fights in debuts_inconnus_, so they are filtered
  // out here; without this test the pages would show a start that nobody observed.
  if (d && !debuts_inconnus_.contains(c.id)) j.champ("debut", *d).champ("heure", heure_minutes_locale(*d));
  j.fin_objet();
}

std::string PublicationDirect::ecrire_accueil() const {
  const auto& i = instantane_;
  EcrivainJson j;
  j.objet();
  ecrire_entete(j, i, maintenant_);
  const auto par_cage = combats_par_cage(i);
  // The progress counts every fight, even one without a cage or number, while restants below
  // covers numbered fights in a cage. The two need not add up.
  int total = 0, termines = 0;
  for (const auto& c : i.combats) {
    ++total;
    termines += c.termine() ? 1 : 0;
  }
  j.cle("progression").objet().champ("termines", termines).champ("total", total).fin_objet();
  j.cle("cages").tableau();
  for (int numero : i.cages) {
    j.objet().champ("numero", numero);
    const auto it = par_cage.find(numero);
    const CombatDirect* en_cours = nullptr;
    int restants = 0;
    if (it != par_cage.end()) {
      for (const auto* c : it->second) {
        if (c->termine()) continue;
        // The first undecided fight is held to be on now and is counted in restants as well: with
        // three fights and one decided, restants is 2.
        if (!en_cours) en_cours = c;
        ++restants;
      }
    }
    j.champ("restants", restants);
    j.cle("en_cours");
    if (en_cours) ecrire_combat(j, *en_cours);
    else j.nul();
    const auto fin = fins_.find(numero);
    // The end is shown only while something remains to be fought; a finished cage gets no such
    // field.
    if (restants > 0 && fin != fins_.end()) j.champ("fin_estimee", heure_minutes_locale(fin->second));
    j.fin_objet();
  }
  j.fin_tableau();
  j.cle("categories").tableau();
  for (const auto& cat : i.categories) {
    int n = 0, faits = 0;
    for (const auto& c : i.combats) {
      if (c.categorie != cat.nom) continue;
      ++n;
      faits += c.termine() ? 1 : 0;
    }
    j.objet().champ("nom", cat.nom).champ("combattants", cat.nb_combattants).champ("combats", n).champ("termines", faits);
    j.cle("cage");
    if (cat.cage) j.entier(*cat.cage);
    else j.nul();
    j.fin_objet();
  }
  j.fin_tableau();
  ecrire_medailles(j);
  j.fin_objet();
  return j.resultat();
}

std::string PublicationDirect::ecrire_cage(int numero) const {
  const auto& i = instantane_;
  EcrivainJson j;
  j.objet();
  ecrire_entete(j, i, maintenant_);
  j.champ("cage", numero);
  const auto par_cage = combats_par_cage(i);
  std::vector<CombatAPlanifier> plan;
  std::vector<const CombatDirect*> a_venir;
  int termines = 0;
  if (const auto it = par_cage.find(numero); it != par_cage.end()) {
    for (const auto* c : it->second) {
      // The plan takes decided and undecided fights alike, as mesurer_allure is given the whole
      // cage, while a_venir keeps just the undecided ones, still by number.
      plan.push_back({c->id, c->duree_prevue, c->termine()});
      if (c->termine()) ++termines;
      else a_venir.push_back(c);
    }
  }
  const Allure allure = mesurer_allure(plan, heures_, ResultatsRapproches::EnLot);
  j.champ("termines", termines).champ("restants", static_cast<long long>(a_venir.size()));
  j.champ("allure", allure.facteur).champ("mesures", allure.mesures);
  j.cle("en_cours");
  if (a_venir.empty()) j.nul();
  else ecrire_combat(j, *a_venir.front());
  j.cle("a_suivre").tableau();
  // Starts at 1 because a_venir[0] was written as en_cours. With eight fights to come, those at 1
  // to 5 are listed and the last two are left out.
  for (std::size_t k = 1; k < a_venir.size() && k <= NB_A_SUIVRE; ++k) ecrire_combat(j, *a_venir[k]);
  j.fin_tableau();
  ecrire_derniers_resultats(j, numero);
  j.fin_objet();
  return j.resultat();
}

bool boite_vaincue(const InstantaneDirect& i, const CategorieDirect& cat, const BracketDirect& b,
                   const BoiteDessinee& boite) {
  // A box without a known fighter cannot show a loser, nor can one whose slot belongs to no fight.
  // Past these tests, the fighter has lost when the fight of that slot is decided for someone
  // else; while it is undecided the box stays normal.
  if (!boite.combattant || !boite.combattant->id) return false;
  const auto niveau = niveau_slot(boite.slot);
  if (!niveau) return false;
  for (const auto& c : i.combats) {
    if (c.categorie == cat.nom && c.cible == b.cible && c.niveau == *niveau) {
      return c.vainqueur && *c.vainqueur != *boite.combattant->id;
    }
  }
  return false;
}

std::optional<std::string> PublicationDirect::categorie(const std::string& nom) const {
  const auto& i = instantane_;
  const auto* cat = trouver_categorie(i, nom);
  if (!cat) return std::nullopt;
  EcrivainJson j;
  j.objet();
  ecrire_entete(j, i, maintenant_);
  j.champ("nom", cat->nom).champ("combattants", cat->nb_combattants);
  j.cle("cage");
  if (cat->cage) j.entier(*cat->cage);
  else j.nul();
  j.cle("brackets").tableau();
  for (const auto& b : cat->brackets) {
    // A canvas far larger than any bracket: the plan comes at its base size (scale 1).
    const PlanDessin plan = planifier_dessin(b.n, b.lecture, 100000, 100000, 1.0);
    j.objet().champ("titre", trim(b.suffixe)).champ("n", b.n);
    if (plan.message) j.champ("message", plan.message->texte);
    // The view is computed from the same plan as the boxes, connectors and circles below, so all
    // the coordinates sent for a bracket share one scale.
    const VueDessin vue = vue_dessin(plan);
    j.cle("vue").tableau().entier(vue.x).entier(vue.y).entier(vue.largeur).entier(vue.hauteur).fin_tableau();
    j.cle("boites").tableau();
    for (const auto& bo : plan.boites) {
      j.objet().champ("slot", bo.slot).champ("x", bo.x).champ("y", bo.y).champ("w", bo.w).champ("h", bo.h);
      j.champ("couleur", bo.couleur).champ("nom", bo.ligne_nom).champ("club", bo.ligne_club);
      if (bo.tete_de_serie != 0) j.champ("tds", bo.tete_de_serie);
      j.champ("vaincu", boite_vaincue(i, *cat, b, bo)).fin_objet();
    }
    j.fin_tableau().cle("connecteurs").tableau();
    for (const auto& s : plan.connecteurs) j.tableau().reel(s.x1).reel(s.y1).reel(s.x2).reel(s.y2).fin_tableau();
    j.fin_tableau().cle("cercles").tableau();
    for (const auto& c : plan.cercles) {
      j.objet().champ("x", c.cx).champ("y", c.cy).champ("r", c.rayon).champ("texte", c.texte).fin_objet();
    }
    j.fin_tableau().cle("combats").tableau();
    for (const auto& c : i.combats) {
      if (c.categorie == cat->nom && c.cible == b.cible) ecrire_combat(j, c);
    }
    j.fin_tableau().fin_objet();
  }
  j.fin_tableau();
  ecrire_podium(j, cat->nom);
  j.fin_objet();
  return j.resultat();
}

const CombatDirect* PublicationDirect::prochain_combat(long long id) const {
  for (const auto& c : instantane_.combats) {  // by cage then number: the first undecided one
    if (!c.termine() && c.numero > 0 && (c.rouge == id || c.bleu == id)) return &c;
  }
  return nullptr;
}

std::string PublicationDirect::recherche(const std::string& requete) const {
  const auto& i = instantane_;
  std::vector<std::string> mots;
  // A longer request is not cut and searched: it leaves mots empty and so finds nobody. Only the
  // text echoed back is shortened.
  if (requete.size() <= MAX_OCTETS_RECHERCHE) {
    const std::string cle = cle_recherche(requete);
    for (std::size_t debut = 0; debut < cle.size();) {
      // For the last word find returns npos, which min brings back to the end of the key. In "du
      // pont" the words span 0 to 2 and 3 to 7, then debut becomes 8 and the loop ends. Two spaces
      // in a row give an empty span, which is skipped.
      const auto fin = std::min(cle.find(' ', debut), cle.size());
      if (fin > debut) mots.push_back(cle.substr(debut, fin - debut));
      debut = fin + 1;
    }
  }
  std::size_t octets = 0;
  for (const auto& m : mots) octets += m.size();
  struct Trouve {
    std::string tri;
    long long id;
  };
  std::vector<Trouve> trouves;
  // At least two bytes are asked for over all the words together, so "a b" searches and "a" does
  // not. The test also keeps out the empty list, for which all_of is true and every fighter would
  // match.
  if (octets >= 2) {
    for (const auto& [id, c] : i.combattants) {
      const std::string nom = cle_recherche(c.nom + " " + c.prenom);
      // Each word may stand anywhere in the last name or first name, in either order and even
      // inside a name.
      const bool tous = std::all_of(mots.begin(), mots.end(), [&](const std::string& m) { return nom.find(m) != std::string::npos; });
      if (tous) trouves.push_back({nom, id});
    }
  }
  // The fighters were visited by ascending id, and the stable sort keeps that order between
  // namesakes.
  std::stable_sort(trouves.begin(), trouves.end(), [](const Trouve& a, const Trouve& b) { return a.tri < b.tri; });
  EcrivainJson j;
  j.objet();
  ecrire_entete(j, i, maintenant_);
  j.champ("requete", requete.substr(0, MAX_OCTETS_RECHERCHE)).champ("trop", trouves.size() > MAX_RESULTATS_RECHERCHE);
  j.cle("resultats").tableau();
  for (std::size_t k = 0; k < trouves.size() && k < MAX_RESULTATS_RECHERCHE; ++k) {
    const long long id = trouves[k].id;
    const auto& c = i.combattants.at(id);
    j.objet().champ("nom", majuscules(c.nom)).champ("prenom", c.prenom).champ("club", c.club);
    if (c.tete_de_serie != 0) j.champ("tds", c.tete_de_serie);
    std::string categorie;
    bool champion = false;
    for (const auto& f : i.combats) {
      if (f.rouge != id && f.bleu != id && f.vainqueur != id) continue;
      if (categorie.empty()) categorie = f.categorie;
      // Winning the final of a pool does not make a champion: the final must be the one between
      // pools, or belong to a bracket without a suffix, the only one of its category.
      const bool finale_de_categorie = est_niveau_finale(f.niveau) && (f.cible.bracket == BRACKET_INTERPOOL ||
                                                                      suffixe_de(i, f).empty());
      if (finale_de_categorie && f.vainqueur == id) champion = true;
    }
    j.champ("categorie", categorie);
    const auto* prochain = prochain_combat(id);
    j.cle("prochain");
    if (prochain) ecrire_combat(j, *prochain);
    else j.nul();
    // A fight still to come takes precedence over a title already won.
    j.champ("statut", prochain ? "Prochain combat" : champion ? "Vainqueur de la catégorie" : "Aucun combat à venir");
    j.fin_objet();
  }
  j.fin_tableau().fin_objet();
  return j.resultat();
}

Podium PublicationDirect::podium(const std::string& categorie) const {
  std::vector<CombatPodium> combats;
  for (const auto& c : instantane_.combats) {
    // Undecided fights are passed as well; it is for calculer_podium to judge whether the final
    // has been decided.
    if (c.categorie == categorie) combats.push_back({c.cible, c.niveau, c.rouge, c.bleu, c.vainqueur});
  }
  return calculer_podium(combats);
}

// null until the final is decided; a 2nd or 3rd not known (an empty corner, an undecided
// semi-final) is simply not there.
void PublicationDirect::ecrire_podium(EcrivainJson& j, const std::string& categorie) const {
  const Podium p = podium(categorie);
  j.cle("podium");
  if (!p.decide()) {
    j.nul();
    return;
  }
  j.objet().cle("premier");
  ecrire_combattant(j, instantane_, p.premier);
  j.cle("deuxieme");
  // The key is written even when the second is not known, with null as its value, whereas
  // troisiemes simply gets shorter.
  ecrire_combattant(j, instantane_, p.deuxieme);
  j.cle("troisiemes").tableau();
  for (long long id : p.troisiemes) ecrire_combattant(j, instantane_, id);
  j.fin_tableau().fin_objet();
}

void PublicationDirect::ecrire_medailles(EcrivainJson& j) const {
  std::vector<MedailleClub> medailles;
  auto ajouter = [&](const std::optional<long long>& id, int rang) {
    const auto it = id ? instantane_.combattants.find(*id) : instantane_.combattants.end();
    // A medallist who is not in the snapshot has no club to credit, so the medal is left out of
    // the table.
    if (it != instantane_.combattants.end()) medailles.push_back({it->second.club, rang});
  };
  for (const auto& cat : instantane_.categories) {
    const Podium p = podium(cat.nom);
    // A category counts for nothing until its final is decided, even if a semi-final already has
    // its loser.
    if (!p.decide()) continue;
    ajouter(p.premier, 1);
    ajouter(p.deuxieme, 2);
    for (long long id : p.troisiemes) ajouter(id, 3);
  }
  j.cle("medailles").tableau();
  for (const auto& l : tableau_medailles(medailles)) {
    j.objet().champ("club", l.club).champ("or", l.or_).champ("argent", l.argent).champ("bronze", l.bronze).fin_objet();
  }
  j.fin_tableau();
}

// The cage's last decided fights, the latest (by number) first.
void PublicationDirect::ecrire_derniers_resultats(EcrivainJson& j, int cage) const {
  std::vector<const CombatDirect*> faits;
  for (const auto& c : instantane_.combats) {
    if (c.cage == cage && c.numero > 0 && c.termine()) faits.push_back(&c);
  }
  j.cle("derniers").tableau();
  // faits is in ascending order of number, so it is read from its end: with fights 1, 2, 3 and 5
  // decided, the answer lists 5, 3 and 2. The number decides, not the time of entry.
  for (auto it = faits.rbegin(); it != faits.rend() && it - faits.rbegin() < NB_DERNIERS_RESULTATS; ++it) {
    ecrire_combat(j, **it);
  }
  j.fin_tableau();
}

}  // namespace korvalis
