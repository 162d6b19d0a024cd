#pragma once
// What the bracket board shows and how the operator moves through it: the current category, the
// cage filter, the bracket (a pool or the final between pool winners), the categories in fighting
// order, "Suivant" / "Précédent" across pools and categories, and the texts of the counter and the
// information panel. No drawing and no widget: the board window asks this class, then draws.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/signature_base.h"
#include "store/tableau_bdd.h"
#include "bracket/cible_bracket.h"

namespace korvalis {

inline constexpr const char* TEXTE_TOUTES_AIRES = "Toutes les aires";

// The mode and pool boxes: their choices, what they show and whether they can be used.
struct EtatBoitesPool {
  bool actives = false;
  std::vector<std::string> modes;
  std::string mode;
  std::vector<std::string> pools;
  std::string pool;
  bool pool_active = false;
  bool operator==(const EtatBoitesPool&) const = default;
};

// What a rebuild of the category box gives the window.
struct ListeCategoriesUi {
  std::vector<std::string> liste;
  bool dessiner = false;  // the category was loaded again and its first bracket is to be drawn
};

class NavigationTableau {
 public:
  // `categories`: each category with its validated fighters as supplied at opening, in the
  // supplier's order. Reads the database and settles on the start category (the first in fighting
  // order, whatever `cat_initiale` is), without drawing.
  NavigationTableau(std::vector<std::pair<std::string, int>> categories, std::string cat_initiale,
                    std::filesystem::path db_path);

  // Reads again the figures of every category (one connection), whether or not the file changed.
  void relire();
  const LectureCompetition& lecture() const { return lecture_; }
  // What a drawing shows: the figures of every category, read again only when the file changed
  // since they were read (another window wrote), and the shown bracket, read again when it is
  // another one or the file changed. Nothing is read when neither did (a zoom step).
  LectureBracket relire_pour_dessin();

  // The board's own write on the shown category, run by `ecriture` (its result returned): then
  // only what it can change is read again (that category's order, pools and bracket), and the
  // other categories' figures stay, unless another window had written before it.
  template <class Ecriture>
  auto ecrire(Ecriture&& ecriture) {
    const bool a_jour = !base_changee();
    auto resultat = std::forward<Ecriture>(ecriture)();
    apres_ecriture(a_jour);
    return resultat;
  }

  // How many times the database was read, by kind, since the opening.
  struct Lectures {
    int competition = 0;  // the figures of every category
    int categorie = 0;    // those of the shown category after an own write
    int bracket = 0;      // the shown bracket
    // Moves whenever the file was found changed or the board wrote: what is kept beside these
    // readings is read again then.
    int changements() const { return competition + categorie; }
    bool operator==(const Lectures&) const = default;
  };
  const Lectures& lectures() const { return lectures_; }

  // Selection.
  const std::string& categorie() const { return categorie_; }
  std::optional<int> cage_filter() const { return cage_filter_; }
  const std::string& bracket_filter() const { return bracket_filter_; }
  int pool_filter() const { return pool_filter_; }
  CibleBracket cible() const;
  // Changes exactly when the shown category changes (not on a pool, a mode or a cage filter that
  // keeps it): the board then shows that category's own undo history.
  int generation_categorie() const { return generation_; }

  // The categories in fighting order: by cage, then first fight, then name; those of at least two
  // validated fighters (all when none has two); narrowed by the cage filter when it matches any.
  std::vector<std::string> _liste_categories_rencontres() const;
  // "Toutes les aires" then the cages of the categories, read at opening.
  const std::vector<std::string>& choix_cages() const { return choix_cages_; }

  int compter_combattants_valides(const std::string& nomcat) const;
  int compter_combattants_valides() const { return compter_combattants_valides(categorie_); }
  std::vector<int> _tailles_pools(const std::string& nomcat) const;
  int _nb_pools_effectif(const std::string& nomcat) const;
  // The number of fighters the shown bracket's template is chosen for.
  int _n_affichage() const;

  // Texts.
  std::string label_pool_ui() const;
  std::string texte_compteur() const;
  std::string texte_compteur(const std::vector<std::string>& liste) const;
  std::optional<int> numero_cage() const;

  // Operations; each reads the figures again when the file changed since they were read. Those
  // returning bool say whether to draw.
  EtatBoitesPool refresh_pool_ui_for_category();
  EtatBoitesPool etat_boites_pool() const { return boites_; }
  void charger_categorie(const std::string& nomcat);
  void _set_affichage_pool(int pool_idx);
  void _set_affichage_interpool();
  bool next_category();
  bool prev_category();
  // The cage box's value; returns the text to put back in the box when it was not understood.
  std::optional<std::string> on_cage_selected(const std::string& valeur);
  void on_bracket_selected(const std::string& valeur);
  void on_pool_selected(const std::string& valeur);
  ListeCategoriesUi refresh_liste_categories_ui(bool reload_if_changed = false, bool force_reload = false,
                                                bool reset_selection = false);

 private:
  void devenir_courante(const std::string& nomcat);
  void charger_sans_relire(const std::string& nomcat);
  void appliquer_boites_pool();
  void _set_affichage_debut_categorie();
  void _set_affichage_fin_categorie();
  int nb_pools_affiches(const std::string& nomcat) const;
  bool base_changee() const;
  void actualiser();
  void apres_ecriture(bool a_jour);

  std::vector<std::pair<std::string, int>> categories_;
  std::map<std::string, int> tailles_;
  std::filesystem::path db_path_;
  LectureCompetition lecture_;
  std::optional<SignatureBase> signature_;  // of the file when lecture_ was read; none: read again
  struct BracketLu {
    std::string categorie;
    CibleBracket cible;
    LectureBracket lecture;
  };
  std::optional<BracketLu> bracket_;
  Lectures lectures_;
  std::map<std::string, int> cages_ouverture_;
  std::vector<std::string> choix_cages_;

  std::string categorie_;
  std::optional<int> cage_filter_;
  std::string bracket_filter_ = BRACKET_POOL;
  int pool_filter_ = 1;
  EtatBoitesPool boites_;
  int generation_ = 0;
};

// The lines of the information panel.
struct LignesPanneau {
  std::string cage;
  std::string discipline;
  std::string categorie;
  std::string combats;
  std::string combattants;
  std::string duree;
};
LignesPanneau lignes_panneau(std::optional<int> cage, const std::string& discipline, const std::string& categorie,
                             const std::string& suffixe_pool, int n, long long minutes);

}  // namespace korvalis
