/*
 * Tracks which category and which pool or inter-pool bracket the board shows, over a cached
 * reading of the competition. Moves between views first call actualiser, which reads the database
 * again only when its signature differs, then change the category, and appliquer_boites_pool
 * brings the filters back within what that category has. That order matters, because the pool
 * count depends on both the reading and the current category. Drawing takes its bracket from a
 * second cache, and apres_ecriture refreshes just the current category after a write.
 */
#include "board/navigation_tableau.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "base/texte.h"
#include "bracket/gestion_tableaux.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// The whole trimmed text must be a number: " 12 " gives 12, while "12a", "+3" and an empty text
// give none.
std::optional<int> entier(const std::string& texte) {
  const std::string t = trim(texte);
  int v = 0;
  const auto [fin, erreur] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || erreur != std::errc() || fin != t.data() + t.size()) return std::nullopt;
  return v;
}

std::ptrdiff_t position(const std::vector<std::string>& liste, const std::string& nom) {
  const auto it = std::find(liste.begin(), liste.end(), nom);
  return it == liste.end() ? -1 : it - liste.begin();
}

}  // namespace

// With categories to show, the first one of the sorted list replaces cat_initiale. The reading has
// to come before the list, which is ordered and filtered from it.
NavigationTableau::NavigationTableau(std::vector<std::pair<std::string, int>> categories, std::string cat_initiale,
                                     fs::path db_path)
    : categories_(std::move(categories)), db_path_(std::move(db_path)), categorie_(std::move(cat_initiale)) {
  for (const auto& [nom, taille] : categories_) tailles_.emplace(nom, taille);
  relire();
  // The cage list and each category's cage for the filter are those of the opening.
  std::set<int> cages;
  for (const auto& [nom, infos] : lecture_.categories) {
    if (!infos.cage) continue;
    cages_ouverture_[nom] = *infos.cage;
    cages.insert(*infos.cage);
  }
  choix_cages_.push_back(TEXTE_TOUTES_AIRES);
  for (int c : cages) choix_cages_.push_back(std::to_string(c));

  if (categories_.empty()) return;
  const auto liste = _liste_categories_rencontres();
  if (!liste.empty()) categorie_ = liste.front();
  charger_sans_relire(categorie_);
  // Showing the first category is the starting state, not a change of category.
  generation_ = 0;
}

void NavigationTableau::relire() {
  // Taken before the reading: a write landing during it shows at the next check.
  signature_ = signature_base(db_path_);
  bracket_.reset();
  ++lectures_.competition;
  lecture_ = lire_competition(db_path_, tailles_);
}

// A signature that cannot be taken, now or at the last reading, counts as a change, so the
// database is read again rather than a stale view kept.
bool NavigationTableau::base_changee() const {
  const auto maintenant = signature_base(db_path_);
  return !maintenant || !signature_ || *maintenant != *signature_;
}

void NavigationTableau::actualiser() {
  if (base_changee()) relire();
}

// Takes one of three paths: a changed database reads the categories and the shown bracket
// together; an unchanged one reads the bracket alone when the category or target differs from the
// cached one; otherwise the cached bracket is returned without any reading.
LectureBracket NavigationTableau::relire_pour_dessin() {
  const CibleBracket montre = cible();
  if (base_changee()) {
    signature_ = signature_base(db_path_);
    ++lectures_.competition;
    ++lectures_.bracket;
    // The cache entry must exist before the call below, which fills its reading in place.
    bracket_ = BracketLu{categorie_, montre, {}};
    lecture_ = lire_affichage(db_path_, tailles_, categorie_, montre, bracket_->lecture);
  } else if (!bracket_ || bracket_->categorie != categorie_ || !(bracket_->cible == montre)) {
    ++lectures_.bracket;
    bracket_ = BracketLu{categorie_, montre, lecture_.colonnes_lues ? lire_bracket(db_path_, categorie_, montre) : LectureBracket{}};
  }
  return bracket_->lecture;
}

// When a_jour is false the old signature stays, so the next check sees a difference and reads
// everything. When true, the signature is taken before the category is read again and adopted only
// if that reading succeeds; a failure clears it, which also forces a full reading.
void NavigationTableau::apres_ecriture(bool a_jour) {
  bracket_.reset();
  if (!a_jour) return;  // another window wrote first: everything is read again at the next check
  // Another window committing between the check before the write and this signature would be
  // taken for the write itself: a moment as short as the write, during which its own lock keeps
  // the others waiting anyway.
  const auto apres = signature_base(db_path_);
  ++lectures_.categorie;
  if (relire_categorie(db_path_, categorie_, lecture_)) signature_ = apres;
  else signature_.reset();
}

CibleBracket NavigationTableau::cible() const {
  return bracket_filter_ == BRACKET_INTERPOOL ? CibleBracket::interpool() : CibleBracket::de_pool(pool_filter_);
}

// Each filter gives way rather than leave the board empty: if no category has two validated
// fighters, all are listed, and if none belongs to the chosen cage, the filter is ignored. The
// cage compared is the one known at opening, so a category moved since then still answers to its
// first cage.
std::vector<std::string> NavigationTableau::_liste_categories_rencontres() const {
  std::vector<std::string> noms;
  noms.reserve(categories_.size());
  std::map<std::string, OrdreLu> ordres;
  for (const auto& [nom, taille] : categories_) {
    noms.push_back(nom);
    ordres[nom] = lecture_.infos(nom).ordre;
  }
  const auto tries = trier_par_cage_et_combat(noms, ordres);
  std::vector<std::string> deux_au_moins;
  for (const auto& nom : tries) {
    if (compter_combattants_valides(nom) >= 2) deux_au_moins.push_back(nom);
  }
  std::vector<std::string> liste = deux_au_moins.empty() ? tries : deux_au_moins;
  if (!cage_filter_) return liste;
  std::vector<std::string> de_la_cage;
  for (const auto& nom : liste) {
    const auto it = cages_ouverture_.find(nom);
    if (it != cages_ouverture_.end() && it->second == *cage_filter_) de_la_cage.push_back(nom);
  }
  return de_la_cage.empty() ? liste : de_la_cage;
}

int NavigationTableau::compter_combattants_valides(const std::string& nomcat) const {
  if (const auto it = lecture_.categories.find(nomcat); it != lecture_.categories.end()) return it->second.nb_valides;
  return 0;
}

std::vector<int> NavigationTableau::_tailles_pools(const std::string& nomcat) const {
  return korvalis::_tailles_pools(compter_combattants_valides(nomcat));
}

// The larger of the pools found in the database and those computed from the validated fighters: 4
// in the database and 3 computed show 4.
int NavigationTableau::nb_pools_affiches(const std::string& nomcat) const {
  return std::max(lecture_.infos(nomcat).nb_pools_bdd, static_cast<int>(_tailles_pools(nomcat).size()));
}

// The computed sizes decide whether there are pools at all: with a single computed size the answer
// is 1, whatever the database holds.
int NavigationTableau::_nb_pools_effectif(const std::string& nomcat) const {
  if (!lecture_.pools() || _tailles_pools(nomcat).size() <= 1) return 1;
  return nb_pools_affiches(nomcat);
}

// The inter-pool bracket counts one fighter per pool, so 3 pools give 3. A pool beyond the
// computed sizes, possible since nb_pools_affiches may exceed them, falls back to the size of the
// first pool.
int NavigationTableau::_n_affichage() const {
  const auto tailles = _tailles_pools(categorie_);
  if (!lecture_.pools() || tailles.size() <= 1) return compter_combattants_valides(categorie_);
  if (bracket_filter_ == BRACKET_INTERPOOL) return static_cast<int>(tailles.size());
  if (pool_filter_ >= 1 && pool_filter_ <= static_cast<int>(tailles.size())) return tailles[pool_filter_ - 1];
  return tailles.front();
}

std::string NavigationTableau::label_pool_ui() const {
  if (!lecture_.pools() || _tailles_pools(categorie_).size() <= 1) return {};
  return suffixe_pool(cible(), nb_pools_affiches(categorie_));
}

std::string NavigationTableau::texte_compteur() const { return texte_compteur(_liste_categories_rencontres()); }

// Positions are shown from 1, as in "(3/12)"; a category outside the list gets its name and pool
// label without a counter.
std::string NavigationTableau::texte_compteur(const std::vector<std::string>& liste) const {
  const std::string texte = categorie_ + label_pool_ui();
  const auto pos = position(liste, categorie_);
  if (pos < 0) return texte;
  return texte + " (" + std::to_string(pos + 1) + "/" + std::to_string(liste.size()) + ")";
}

std::optional<int> NavigationTableau::numero_cage() const { return lecture_.infos(categorie_).cage; }

// Rebuilds the state of the two boxes and corrects the filters themselves, from the data already
// read. Without several pools the view is forced to pool 1; in inter-pool mode the pool is 0. Call
// it after any change of category, mode or pool.
void NavigationTableau::appliquer_boites_pool() {
  EtatBoitesPool b;
  if (!lecture_.pools() || _tailles_pools(categorie_).size() <= 1) {
    bracket_filter_ = BRACKET_POOL;
    pool_filter_ = 1;
    b.modes = {BRACKET_POOL, BRACKET_INTERPOOL};
    b.mode = BRACKET_POOL;
    b.pools = {"1"};
    b.pool = "1";
    boites_ = b;
    return;
  }
  b.actives = true;
  const int p = nb_pools_affiches(categorie_);
  b.modes = {BRACKET_POOL, BRACKET_INTERPOOL};
  if (bracket_filter_ != BRACKET_INTERPOOL) bracket_filter_ = BRACKET_POOL;
  b.mode = bracket_filter_;
  if (bracket_filter_ == BRACKET_POOL) {
    for (int i = 1; i <= p; ++i) b.pools.push_back(std::to_string(i));
    // A number kept from another category, or the 0 left by the inter-pool view, may not exist
    // here: pool 5 in a category of 3 pools becomes pool 1.
    if (pool_filter_ < 1 || pool_filter_ > p) pool_filter_ = 1;
    b.pool_active = true;
  } else {
    pool_filter_ = 0;
    b.pools = {"0"};
  }
  b.pool = std::to_string(pool_filter_);
  boites_ = b;
}

EtatBoitesPool NavigationTableau::refresh_pool_ui_for_category() {
  actualiser();
  appliquer_boites_pool();
  return boites_;
}

// The generation moves only when the name really changes, so loading the same category again
// leaves it as it was.
void NavigationTableau::devenir_courante(const std::string& nomcat) {
  if (nomcat != categorie_) ++generation_;
  categorie_ = nomcat;
}

// For callers that have already called actualiser, so that one action does not check the database
// twice.
void NavigationTableau::charger_sans_relire(const std::string& nomcat) {
  devenir_courante(nomcat);
  appliquer_boites_pool();
}

void NavigationTableau::charger_categorie(const std::string& nomcat) {
  actualiser();
  charger_sans_relire(nomcat);
}

void NavigationTableau::_set_affichage_pool(int pool_idx) {
  bracket_filter_ = BRACKET_POOL;
  pool_filter_ = std::max(1, pool_idx);
  appliquer_boites_pool();
}

void NavigationTableau::_set_affichage_interpool() {
  bracket_filter_ = BRACKET_INTERPOOL;
  pool_filter_ = 0;
  appliquer_boites_pool();
}

void NavigationTableau::_set_affichage_debut_categorie() { _set_affichage_pool(1); }

void NavigationTableau::_set_affichage_fin_categorie() {
  if (_nb_pools_effectif(categorie_) > 1) _set_affichage_interpool();
  else _set_affichage_pool(1);
}

// Goes through the pools, then the inter-pool bracket, then on to pool 1 of the next category,
// wrapping after the last. With 3 pools: 1, 2, 3, inter-pool, next category.
bool NavigationTableau::next_category() {
  actualiser();
  const int p = _nb_pools_effectif(categorie_);
  if (lecture_.pools() && p > 1 && bracket_filter_ != BRACKET_INTERPOOL) {
    if (pool_filter_ < p) _set_affichage_pool(pool_filter_ + 1);
    else _set_affichage_interpool();
    return true;
  }
  const auto liste = _liste_categories_rencontres();
  if (liste.empty()) return false;
  const auto pos = std::max<std::ptrdiff_t>(position(liste, categorie_), 0);
  charger_sans_relire(liste[static_cast<std::size_t>(pos + 1) % liste.size()]);
  // Must follow the change of category, since the pool limits are those of the current one.
  _set_affichage_debut_categorie();
  return true;
}

// The reverse path of next_category: the inter-pool bracket leads to the last pool, and pool 1 to
// the end of the previous category, which is its inter-pool bracket when it has several pools.
bool NavigationTableau::prev_category() {
  actualiser();
  const int p = _nb_pools_effectif(categorie_);
  if (lecture_.pools() && p > 1 && (bracket_filter_ == BRACKET_INTERPOOL || pool_filter_ > 1)) {
    if (bracket_filter_ == BRACKET_INTERPOOL) _set_affichage_pool(p);
    else _set_affichage_pool(pool_filter_ - 1);
    return true;
  }
  const auto liste = _liste_categories_rencontres();
  if (liste.empty()) return false;
  const auto pos = std::max<std::ptrdiff_t>(position(liste, categorie_), 0);
  // The list size is added before subtracting 1 to keep the index from going negative: at position
  // 0 of 5, (0 + 5 - 1) % 5 gives 4, the last.
  charger_sans_relire(liste[static_cast<std::size_t>(pos + static_cast<std::ptrdiff_t>(liste.size()) - 1) % liste.size()]);
  _set_affichage_fin_categorie();
  return true;
}

// Returns the text to put back in the box when the entry is neither a number nor a "toutes"
// choice, and none otherwise. Only the filter changes here; it takes effect the next time the list
// is computed.
std::optional<std::string> NavigationTableau::on_cage_selected(const std::string& valeur) {
  const std::string v = trim(valeur);
  std::optional<std::string> a_remettre;
  if (v.empty() || minuscules(v).starts_with("toutes")) {
    cage_filter_.reset();
  } else if (const auto n = entier(v)) {
    cage_filter_ = *n;
  } else {
    cage_filter_.reset();
    a_remettre = TEXTE_TOUTES_AIRES;
  }
  return a_remettre;
}

// Any text other than the inter-pool mode selects the pool mode. Coming back from inter-pool, the
// pool number is still 0 and the refresh turns it into 1.
void NavigationTableau::on_bracket_selected(const std::string& valeur) {
  const std::string mode = majuscules(trim(valeur));
  bracket_filter_ = mode == BRACKET_INTERPOOL ? BRACKET_INTERPOOL : BRACKET_POOL;
  if (bracket_filter_ == BRACKET_INTERPOOL) pool_filter_ = 0;
  refresh_pool_ui_for_category();
}

// Unreadable text and numbers below 1 become 1 here; a number above the pool count is corrected by
// the refresh.
void NavigationTableau::on_pool_selected(const std::string& valeur) {
  pool_filter_ = std::max(1, entier(valeur).value_or(1));
  refresh_pool_ui_for_category();
}

// The current category is kept while it is still listed, unless reset_selection asks for the first
// one. A redraw is requested when forced, or when the category changed and reload_if_changed is
// set; the view then restarts at pool 1.
ListeCategoriesUi NavigationTableau::refresh_liste_categories_ui(bool reload_if_changed, bool force_reload,
                                                                 bool reset_selection) {
  actualiser();
  ListeCategoriesUi r{_liste_categories_rencontres(), false};
  if (r.liste.empty()) {
    devenir_courante("");
    return r;
  }
  const std::string avant = categorie_;
  if (reset_selection || position(r.liste, categorie_) < 0) devenir_courante(r.liste.front());
  if (force_reload || (reload_if_changed && categorie_ != avant)) {
    charger_sans_relire(categorie_);
    _set_affichage_debut_categorie();
    r.dessiner = true;
  } else {
    // Even without a redraw the reading may be new, and the number of pools with it.
    appliquer_boites_pool();
  }
  return r;
}

// In a knockout each fight removes one fighter, so 8 fighters make 7 fights; the lower bound keeps
// an empty category at 0 instead of -1.
LignesPanneau lignes_panneau(std::optional<int> cage, const std::string& discipline, const std::string& categorie,
                             const std::string& suffixe_pool, int n, long long minutes) {
  return {cage ? "AIRE " + std::to_string(*cage) : "AIRE ?",
          "Discipline : " + (discipline.empty() ? std::string("?") : discipline),
          "Catégorie " + categorie + suffixe_pool,
          "Combats : " + std::to_string(std::max(0, n - 1)),
          "Combattants : " + std::to_string(n),
          "Durée estimée : " + std::to_string(minutes) + " min"};
}

}  // namespace korvalis
