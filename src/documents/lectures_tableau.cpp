/*
 * Turns the fight rows of a competition database into the maps a bracket page draws from, and
 * reads the identity, counts, pools and rules shown with them. LecturesCompetitionPdf owns one
 * connection opened on demand and remembers what it has read; the free readings of a competition
 * database each build a temporary one, so they share nothing. A bracket's rows go through
 * lignes_pdf, then carte_tirage, carte_progression and numeros_par_slot work on that same copy.
 * Fight, count and identity results are stored after a successful reading, so a failed one is
 * tried again. In a collection, valides() has to run before the rules are asked for them to be
 * read in one batch.
 */
#include "documents/lectures_tableau.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "base/texte.h"
#include "bracket/gestion_tableaux.h"
#include "bracket/slots.h"
#include "platform/dossiers_application.h"
#include "store/combats_bdd.h"
#include "store/combats_lus.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// One fight row with the fighters its corners and winner name (none where the id is empty or
// names no fighter).
struct LigneCombatPdf {
  // Key of the draw map and of the fight numbers; the progression and the methods are keyed from
  // niveau instead.
  std::string slot;
  std::string niveau;
  std::optional<long long> numero;
  // A missing, zero or negative cage counts as no cage in plus_petite_cage.
  std::optional<long long> cage;
  std::optional<CombattantPdf> rouge;
  std::optional<CombattantPdf> bleu;
  std::optional<CombattantPdf> vainqueur;
};

// An empty corner stays empty, which the map builders test before writing a box.
std::optional<CombattantPdf> combattant_pdf(const std::optional<CombattantJoint>& c) {
  if (!c) return std::nullopt;
  return CombattantPdf{c->nom, c->prenom, c->club, c->id, c->tete_de_serie};
}

// Row order is kept because it decides ties later: when two rows write the same box, the last one
// wins.
std::vector<LigneCombatPdf> lignes_pdf(const std::vector<CombatJoint>& combats) {
  std::vector<LigneCombatPdf> lignes;
  for (const auto& c : combats) {
    lignes.push_back({c.slot, c.niveau, c.numero, c.cage, combattant_pdf(c.rouge), combattant_pdf(c.bleu),
                      combattant_pdf(c.vainqueur)});
  }
  return lignes;
}

// Ascending fight number, a missing number first (as SQL sorts NULL), storage order among equals.
std::vector<const LigneCombatPdf*> par_numero(const std::vector<LigneCombatPdf>& lignes) {
  // The pointers aim into the caller's vector, which must outlive the result and not change
  // meanwhile.
  std::vector<const LigneCombatPdf*> tri;
  for (const auto& l : lignes) tri.push_back(&l);
  // The maps filled from this order let a later row overwrite an earlier one, so for a repeated
  // slot the highest fight number wins, and the last stored row between equal numbers.
  std::stable_sort(tri.begin(), tri.end(), [](const LigneCombatPdf* a, const LigneCombatPdf* b) {
    return a->numero.value_or(std::numeric_limits<long long>::min()) <
           b->numero.value_or(std::numeric_limits<long long>::min());
  });
  return tri;
}

// Changes the first 'R' alone, so "QR2" gives "QB2"; a code without one comes back as it was.
std::string code_bleu_du_slot(const std::string& slot) {
  std::string code = slot;
  const auto r = code.find('R');
  if (r != std::string::npos) code[r] = 'B';
  return code;
}

// Walks the rows by fight number and skips those without a slot. A fighter whose surname is empty
// is not placed, so an earlier row's fighter stays in that box.
CarteSlots carte_tirage(const std::vector<LigneCombatPdf>& lignes) {
  CarteSlots carte;
  for (const LigneCombatPdf* l : par_numero(lignes)) {
    if (l->slot.empty()) continue;
    if (l->rouge && !l->rouge->nom.empty()) carte[l->slot] = *l->rouge;
    // The stored slot names the red corner, so the blue box has to be derived: a row at "QR2"
    // fills "QR2" and "QB2".
    if (l->bleu && !l->bleu->nom.empty()) carte[code_bleu_du_slot(l->slot)] = *l->bleu;
  }
  return carte;
}

// Keys come from the level, not the stored slot: level "Q2" fills "QR2" and "QB2". Rows are taken
// in storage order, and an empty corner leaves the box as an earlier row set it.
CarteSlots carte_progression(const std::vector<LigneCombatPdf>& lignes) {
  CarteSlots carte;
  for (const auto& l : lignes) {
    if (l.niveau.empty()) continue;
    const char lettre = lettre_slot(l.niveau);
    const int numero = numero_slot(l.niveau);
    if (l.rouge) carte[code_slot(lettre, 'R', numero)] = *l.rouge;
    if (l.bleu) carte[code_slot(lettre, 'B', numero)] = *l.bleu;
    // The final has no following fight to show its winner in a corner, hence a box of its own.
    // Winners of other levels appear here only if a row already names them in a corner.
    if (lettre == 'F' && l.vainqueur) carte[SLOT_VAINQUEUR] = *l.vainqueur;
  }
  return carte;
}

// Smallest positive cage among the rows, or 0 when there is none: cages 3, 0, none and 2 give 2.
int plus_petite_cage(const std::vector<LigneCombatPdf>& lignes) {
  std::optional<long long> cage;
  for (const auto& l : lignes) {
    if (l.cage && *l.cage > 0 && (!cage || *l.cage < *cage)) cage = l.cage;
  }
  // Capped before the cast, as a stored value beyond the range of int would otherwise change when
  // narrowed.
  return cage ? static_cast<int>(std::min<long long>(*cage, std::numeric_limits<int>::max())) : 0;
}

// Numbers come from a single cage, the smallest, so that a bracket present in two cages does not
// mix their numberings. Without any cage, every numbered row with a slot counts.
NumerosCombats numeros_par_slot(const std::vector<LigneCombatPdf>& lignes) {
  NumerosCombats n;
  n.cage = plus_petite_cage(lignes);
  for (const LigneCombatPdf* l : par_numero(lignes)) {
    if (l->slot.empty() || !l->numero) continue;
    // Once a cage is chosen, rows without one are dropped too: with cages 2, 3 and none, only
    // those of cage 2 remain.
    if (n.cage > 0 && l->cage != n.cage) continue;
    n.par_slot[l->slot] = *l->numero;
  }
  return n;
}

// Separates a failed reading (nullopt) from a category without fights (an empty vector). The error
// is printed once per message, so a caller building several maps from one reading reports each map
// that is lost.
std::optional<std::vector<LigneCombatPdf>> lignes_ou_rien(LecturesCompetitionPdf& lectures, const std::string& cat,
                                                          const std::optional<CibleBracket>& cible,
                                                          const std::vector<const char*>& messages) {
  try {
    return lignes_pdf(lectures.combats(cat, cible));
  } catch (const std::exception& e) {
    for (const char* m : messages) std::cerr << m << e.what() << '\n';
    return std::nullopt;
  }
}

constexpr const char* ERREUR_TIRAGE = "Erreur lecture tirage: ";
constexpr const char* ERREUR_PROGRESSION = "Erreur lecture progression: ";
constexpr const char* ERREUR_NUMEROS = "Erreur lecture num_combat: ";

template <class Combat>
ParCategorie<Combat> par_categorie(std::vector<Combat> combats) {
  ParCategorie<Combat> groupes;
  // The group is found from the row's category before push_back moves the row away; rows of one
  // category keep their order.
  for (auto& c : combats) groupes[c.categorie].push_back(std::move(c));
  return groupes;
}

// An unknown category gives a shared empty vector rather than a new entry in the map. The
// reference otherwise points into `groupes` and lasts as long as that entry.
template <class Combat>
const std::vector<Combat>& de_la_categorie(const ParCategorie<Combat>& groupes, const std::string& cat) {
  static const std::vector<Combat> aucun;
  const auto it = groupes.find(cat);
  return it == groupes.end() ? aucun : it->second;
}

}  // namespace

// Opens nothing: a wrong path shows up at the first reading that needs the connection.
LecturesCompetitionPdf::LecturesCompetitionPdf(fs::path dbpath, fs::path dbconfig, bool toute_la_competition)
    : dbpath_(std::move(dbpath)), dbconfig_(std::move(dbconfig)), toute_la_competition_(toute_la_competition) {}

SQLite::Database& LecturesCompetitionPdf::connexion() {
  // If opening throws, db_ stays empty and the next call tries again.
  if (!db_) db_.emplace(ouvrir_base_existante(dbpath_, Acces::Lecture));
  return *db_;
}

ColonnesCombats LecturesCompetitionPdf::colonnes() {
  if (colonnes_) return *colonnes_;
  const auto noms = colonnes_table(connexion(), "combats");
  // A table missing now may be back for the next page.
  if (noms.empty()) return colonnes_combats_depuis(noms);
  return colonnes_.emplace(colonnes_combats_depuis(noms));
}

// Outside a collection, the query itself does the restriction to the category and bracket. In a
// collection, the table is read once and each call copies its part out of joints_.
std::vector<CombatJoint> LecturesCompetitionPdf::combats(const std::string& cat, const std::optional<CibleBracket>& cible) {
  const ColonnesCombats col = colonnes();
  if (!toute_la_competition_) return lire_combats_joints(connexion(), col, cat, cible);
  // Every page draws from one reading of the whole table: one statement, not one per page.
  if (!joints_) joints_ = par_categorie(lire_tous_combats_joints(connexion(), col));
  // As the reading of one bracket: the bracket and pool only count on a file that can hold pools.
  const bool filtrer = cible && col.pools;
  // Without a target, or on a file that cannot hold pools, all the category's fights are returned;
  // storage order is kept either way.
  std::vector<CombatJoint> du_bracket;
  for (const CombatJoint& c : de_la_categorie(*joints_, cat)) {
    if (!filtrer || c.cible == cible) du_bracket.push_back(c);
  }
  return du_bracket;
}

// Returns the whole category whatever the bracket, so methodes() has to filter by target itself.
std::vector<CombatLu> LecturesCompetitionPdf::combats_lus(const std::string& cat) {
  const ColonnesCombats col = colonnes();
  if (!toute_la_competition_) return lire_combats_categorie(connexion(), col, cat);
  if (!lus_) lus_ = par_categorie(lire_tous_combats(connexion()));
  return de_la_categorie(*lus_, cat);
}

// The three maps come from one reading and so agree with each other. The methods are read
// separately and handle their own errors: if that fails, the page keeps its fighters and loses
// only the methods.
LectureBracketPdf LecturesCompetitionPdf::bracket(const std::string& cat, const std::optional<CibleBracket>& cible) {
  const auto lignes = lignes_ou_rien(*this, cat, cible, {ERREUR_TIRAGE, ERREUR_PROGRESSION, ERREUR_NUMEROS});
  if (!lignes) return {};
  return {carte_tirage(*lignes), carte_progression(*lignes), numeros_par_slot(*lignes), methodes(cat, cible)};
}

MethodesParSlot LecturesCompetitionPdf::methodes(const std::string& cat, const std::optional<CibleBracket>& cible) {
  MethodesParSlot methodes;
  try {
    // As every reading of the page: the bracket and pool only count on a file that can hold pools.
    const bool filtrer = cible && colonnes().pools;
    for (const auto& c : combats_lus(cat)) {
      if ((filtrer && !(c.cible == *cible)) || c.niveau.empty() || !c.vainqueur) continue;
      // A method made of blanks counts as none and leaves no entry.
      const std::string methode = trim(c.methode);
      if (methode.empty()) continue;
      // The winner is matched against the corners to find the box: level "Q2" won by the blue
      // corner is stored under "QB2".
      const char coin = c.vainqueur == c.rouge ? 'R' : c.vainqueur == c.bleu ? 'B' : '\0';
      if (coin == '\0') continue;  // a winner who is in neither corner has no box to stand by
      methodes[code_slot(lettre_slot(c.niveau), coin, numero_slot(c.niveau))] = methode;
    }
  } catch (const std::exception& e) {
    std::cerr << "Erreur lecture méthodes de victoire: " << e.what() << '\n';
  }
  return methodes;
}

InfoCompetition LecturesCompetitionPdf::info(const std::string& fallback_nom) {
  InfoCompetition info{fallback_nom, "", ""};
  // The outer optional tells whether the reading was done, the inner one whether a row exists. A
  // missing row is therefore remembered, while an error is not.
  if (!identite_) {
    try {
      identite_ = lire_identite_competition(connexion());
    } catch (const std::exception& e) {
      std::cerr << "⚠️ Lecture de l'identité de la compétition impossible : " << e.what() << '\n';
      return info;
    }
  }
  if (!*identite_) return info;
  // A blank value leaves the target alone, so an empty stored name does not erase the fallback.
  const auto remplacer = [](std::string& cible, const std::string& valeur) {
    const std::string propre = trim(valeur);
    if (!propre.empty()) cible = propre;
  };
  remplacer(info.nom, (*identite_)->nom);
  remplacer(info.date, (*identite_)->date);
  remplacer(info.lieu, (*identite_)->lieu);
  return info;
}

std::optional<std::map<std::string, int, std::less<>>> LecturesCompetitionPdf::lire_comptes(const std::string& cat) {
  // A collection passes no category, which makes one query count them all.
  const std::optional<std::string> seule = toute_la_competition_ ? std::nullopt : std::optional<std::string>(cat);
  // A file without the validation columns counts every fighter of the category.
  for (const bool valides_seulement : {true, false}) {
    try {
      return compter_par_categorie(connexion(), valides_seulement, seule);
    } catch (const std::exception&) {
      // The next, simpler count is the fallback.
    }
  }
  // Both counts failed. This differs from an empty map, which valides() would remember as zero.
  return std::nullopt;
}

int LecturesCompetitionPdf::valides(const std::string& cat) {
  if (!comptes_complets_ && !comptes_.contains(cat)) {
    const auto lus = lire_comptes(cat);
    // The 0 given on failure is not stored, so the next call counts again.
    if (!lus) return 0;
    comptes_.insert(lus->begin(), lus->end());
    // After a full count, a category missing from the map is known to have 0 fighters. After a
    // single count, the 0 is added only if the reading gave no entry, because emplace leaves an
    // existing one alone.
    if (toute_la_competition_) comptes_complets_ = true;
    else comptes_.emplace(cat, 0);
  }
  const auto it = comptes_.find(cat);
  return it == comptes_.end() ? 0 : it->second;
}

int LecturesCompetitionPdf::nb_pools(const std::string& cat) {
  if (const auto it = pools_.find(cat); it != pools_.end()) return it->second;
  try {
    const auto n = pool_max_ecrit(connexion(), colonnes(), cat);
    // Held between 1 and 3: nothing stored, 0 or 1 gives 1, 2 stays 2, and 5 gives 3. The result
    // is remembered, unlike the 1 returned on error.
    return pools_[cat] = n && *n > 1 ? static_cast<int>(std::min<long long>(*n, 3)) : 1;
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Nombre de pools de " << cat << " illisible : " << e.what() << '\n';
    return 1;
  }
}

ReglesCombat LecturesCompetitionPdf::regles(const std::string& cat) {
  if (!config_trouvee_) config_trouvee_ = trouver_dbconfig(dbconfig_);
  // Neither the given file nor the user's configuration exists as a path, so the default rules
  // apply.
  if (config_trouvee_->empty()) return REGLES_DEFAUT_DISPATCH;
  // The collection reads the rules of every counted category over one connection.
  if (comptes_complets_ && !regles_lues_) {
    // Set before reading, so the batch is attempted once; categories it could not read go through
    // the single reading below.
    regles_lues_ = true;
    std::vector<std::string> libelles;
    for (const auto& [libelle, n] : comptes_) libelles.push_back(libelle);
    // Results are matched to labels by position, so `libelles` must keep its order until the loop
    // ends.
    const auto lues = regles_ou_defaut(*config_trouvee_, libelles, REGLES_DEFAUT_DISPATCH);
    // One that failed is read again alone, as a single page would read it.
    for (std::size_t i = 0; i < libelles.size(); ++i) {
      if (!lues[i].erreur) regles_.emplace(libelles[i], lues[i].regles);
    }
  }
  if (const auto it = regles_.find(cat); it != regles_.end()) return it->second;
  return regles_ou_defaut(*config_trouvee_, cat, REGLES_DEFAUT_DISPATCH);
}

long long LecturesCompetitionPdf::duree_estimee_min(const std::string& cat, int nb_valides) {
  // Tested first, so the configuration is not opened for a category without a fight to time.
  if (nb_valides < 2) return 0;
  return minutes_categorie_arrondies(regles(cat), nb_valides);
}

std::optional<CibleBracket> LecturesCompetitionPdf::cible_de_page(const std::string& cat,
                                                                  const std::optional<CibleBracket>& cible) {
  // Pool 1 is the one target that may stand for an unsplit category; any other is returned
  // unchanged.
  if (!cible || !(*cible == CibleBracket::de_pool(1))) return cible;
  // Stored pools are checked before the size rule. With 2 stored pools, pool 1 is kept without
  // counting fighters; with 1 stored pool, the target is dropped only if the rule also gives a
  // single pool.
  if (nb_pools(cat) > 1) return cible;
  if (tailles_pools_pdf(valides(cat)).size() > 1) return cible;
  return std::nullopt;
}

LectureBracketPdf lire_bracket_pdf(const fs::path& dbpath, const std::string& cat, const std::optional<CibleBracket>& cible) {
  return LecturesCompetitionPdf(dbpath).bracket(cat, cible);
}

MethodesParSlot lire_methodes_par_slot(const fs::path& dbpath, const std::string& cat,
                                       const std::optional<CibleBracket>& cible) {
  return LecturesCompetitionPdf(dbpath).methodes(cat, cible);
}

CarteSlots lire_tirage_avec_slots(const fs::path& dbpath, const std::string& cat, const std::optional<CibleBracket>& cible) {
  LecturesCompetitionPdf lectures(dbpath);
  // Uses the rows directly instead of bracket(), so the methods are not read and an error prints
  // one line.
  const auto lignes = lignes_ou_rien(lectures, cat, cible, {ERREUR_TIRAGE});
  return lignes ? carte_tirage(*lignes) : CarteSlots{};
}

CarteSlots lire_progression_bdd(const fs::path& dbpath, const std::string& cat, const std::optional<CibleBracket>& cible) {
  LecturesCompetitionPdf lectures(dbpath);
  const auto lignes = lignes_ou_rien(lectures, cat, cible, {ERREUR_PROGRESSION});
  return lignes ? carte_progression(*lignes) : CarteSlots{};
}

NumerosCombats lire_nums_par_slot(const fs::path& dbpath, const std::string& cat, const std::optional<CibleBracket>& cible) {
  LecturesCompetitionPdf lectures(dbpath);
  const auto lignes = lignes_ou_rien(lectures, cat, cible, {ERREUR_NUMEROS});
  return lignes ? numeros_par_slot(*lignes) : NumerosCombats{};
}

InfoCompetition lire_info_competition(const fs::path& dbpath, const std::string& fallback_nom) {
  return LecturesCompetitionPdf(dbpath).info(fallback_nom);
}

int compter_combattants_valides_bdd(const fs::path& dbpath, const std::string& cat) {
  return LecturesCompetitionPdf(dbpath).valides(cat);
}

fs::path trouver_dbconfig(const fs::path& dbconfig) {
  std::error_code ec;
  // With the error code, a path that cannot be examined falls through to the user's configuration
  // instead of throwing.
  if (!dbconfig.empty() && fs::is_regular_file(dbconfig, ec)) return dbconfig;
  return get_config_db_path();
}

ReglesCombat lire_parametres_categorie_cfg(const fs::path& dbconfig, const std::string& cat) {
  // Unlike the class's own rules, an empty path is not replaced by the user's configuration here.
  if (dbconfig.empty()) return REGLES_DEFAUT_DISPATCH;
  return regles_ou_defaut(dbconfig, cat, REGLES_DEFAUT_DISPATCH);
}

long long calculer_duree_estimee_min_bdd(const fs::path& dbpath, const std::string& cat, const fs::path& dbconfig,
                                         std::optional<int> nb_valides) {
  LecturesCompetitionPdf lectures(dbpath, dbconfig);
  // The database is counted only when no number is given; an explicit 0 is used as it is and gives
  // 0 minutes.
  return lectures.duree_estimee_min(cat, nb_valides ? *nb_valides : lectures.valides(cat));
}

int nb_pools_effectif_bdd(const fs::path& dbpath, const std::string& cat) {
  return LecturesCompetitionPdf(dbpath).nb_pools(cat);
}

// With pool sizes 4 and 3, the interpool final holds 2, pool 2 holds 3, and an out-of-range pool 5
// falls back on the first size, 4.
int effectif_du_bracket(int nb_valides, const std::optional<CibleBracket>& cible) {
  const std::vector<int> tailles = tailles_pools_pdf(nb_valides);
  if (!cible || tailles.size() <= 1) return nb_valides;
  if (cible->bracket == BRACKET_INTERPOOL) return static_cast<int>(tailles.size());
  if (cible->pool >= 1 && cible->pool <= static_cast<int>(tailles.size())) return tailles[static_cast<std::size_t>(cible->pool - 1)];
  return tailles.front();
}

std::optional<CibleBracket> cible_de_page(const fs::path& dbpath, const std::string& cat,
                                          const std::optional<CibleBracket>& cible) {
  return LecturesCompetitionPdf(dbpath).cible_de_page(cat, cible);
}

}  // namespace korvalis
