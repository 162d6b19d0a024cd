#pragma once
// The bracket board: the window the organiser runs the event in. It shows one bracket at a time
// (a category, one of its pools, or the final between pool winners) drawn on a graphics scene,
// with the filters and navigation above it and a floating information panel. What it shows and
// reads lives in NavigationTableau and the drawing plan (bracket/geometrie_tableau.h); this window builds
// the widgets, turns the plan into scene items and keeps the view placed.
#include <QGraphicsView>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "board/navigation_tableau.h"
#include "bracket/geometrie_tableau.h"
#include "store/gestion_bdd.h"

class QComboBox;
class QFrame;
class QGraphicsScene;
class QLabel;
class QPushButton;

namespace korvalis {

class GradientCanvasButton;
class CorrectionsTableau;
class QualificationTableau;
struct InstantaneQualification;

// The board's canvas: reports wheel steps, size changes, vertical scrolls and box clicks to its
// window, which decides what they do.
class CanevasTableau : public QGraphicsView {
  Q_OBJECT

 public:
  explicit CanevasTableau(QWidget* parent);

  // One call per completed wheel step, with a delta of one notch (positive away from the user).
  std::function<void(int delta, bool ctrl)> sur_molette;
  std::function<void(QSize)> sur_taille;
  std::function<void(QPointF scene, bool double_clic, bool echange)> sur_clic;
  std::function<void(QPointF scene)> sur_survol;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  CumulMolette molette_;
};

class VisualisationTableau : public QWidget {
  Q_OBJECT

 public:
  // A top-level window of its own, not modal, deleted when closed; it shows itself maximised and
  // draws once its canvas has its real size. Without `db_config_globale`, the parent's
  // "db_config" or "db_config_globale" property, else the application's configuration database.
  VisualisationTableau(QWidget* parent, const CombattantsParCategorie& dictionnaire_categories,
                       const std::string& cat_initiale, const std::string& nom_competition,
                       std::filesystem::path db_path, std::optional<std::filesystem::path> db_config_globale = {});
  ~VisualisationTableau() override;

  // Navigation and selection.
  void charger_categorie(const std::string& nomcat, bool draw = true);
  void next_category();
  void prev_category();
  void on_cage_selected();
  void on_bracket_selected();
  void on_pool_selected();
  void refresh_liste_categories_ui(bool reload_if_changed = false, bool force_reload = false, bool reset_selection = false);
  void refresh_pool_ui_for_category(bool redraw = false);
  void _set_affichage_pool(int pool_idx, bool redraw = true);
  void _set_affichage_interpool(bool redraw = true);
  void update_category_display();
  void update_panneau_infos();
  void refresh_cage();

  // Drawing and view.
  void dessiner();
  void zoom_in();
  void zoom_out();
  void reset_zoom();
  void on_mouse_wheel(int delta, bool ctrl);
  void planifier_recentrage_horizontal();
  void planifier_recentrage_vertical();
  void recentrer_horizontalement();
  void recentrer_verticalement();
  void _apply_vertical_stops();
  void on_canvas_configure(QSize taille);
  void _apply_canvas_resize();
  // The tag ("slot_" + code) of the box at a scene point, or none.
  std::optional<std::string> _get_slot_tag_at_canvas_xy(double cx, double cy, double pad = 2) const;

  void toggle_fullscreen(std::optional<bool> force = std::nullopt);
  void show_when_ready(int tentative = 0);
  void on_quitter();

  // The board's own writes on the shown category (results, their undo and redo, swaps, the new
  // draw) go through here, so that only what they change is read again.
  template <class Ecriture>
  auto ecrire(Ecriture&& ecriture) {
    return navigation_.ecrire(std::forward<Ecriture>(ecriture));
  }

  // Entered results, their undo and redo, swaps and the new draw bind here.
  void annuler_derniere_qualification();
  void retablir_derniere_qualification();
  void on_box_double_click(const std::string& tag);
  void on_box_swap_click(const std::string& tag);

  // A result entered (or, with `annulation`, taken back) beside cage `cage`, `s` its snapshot: the
  // status line says `statut`, the board draws again when it shows that category or cage (any
  // board, without a snapshot), and, with `empiler`, the result goes on this board's undo list as
  // if it had been double-clicked here (the program gives it to one board only); a result taken
  // back leaves both lists.
  void apres_bord_cage(bool annulation, int cage, const std::optional<InstantaneQualification>& s,
                       const std::string& libelle, const std::string& statut, bool empiler);
  const std::filesystem::path& db_path() const { return db_path_; }
  // Grows each time a board is opened or comes to the front: the largest is the board the
  // organiser used last.
  std::uint64_t derniere_activation() const { return derniere_activation_; }

  // What tests and the next features read.
  const NavigationTableau& navigation() const { return navigation_; }
  const PlanDessin& plan() const { return plan_; }
  double zoom_level() const { return zoom_.valeur(); }
  int nombre_dessins() const { return nombre_dessins_; }
  int annulations_demandees() const { return annulations_demandees_; }
  int retablissements_demandes() const { return retablissements_demandes_; }
  QLabel* ligne_statut() const { return ligne_statut_; }
  bool fullscreen() const { return fullscreen_; }
  CanevasTableau* canvas() const { return canvas_; }
  QualificationTableau* qualification() const { return qualification_; }
  CorrectionsTableau* corrections() const { return corrections_; }
  QGraphicsScene* scene() const { return scene_; }
  QFrame* panneau() const { return panneau_; }
  const std::string& nom_cat_actuelle() const { return navigation_.categorie(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void construire_interface();
  QWidget* construire_barre_outils();
  QWidget* construire_barre_controle();
  void construire_panneau();
  void lier_raccourcis();
  void ouvrir_qualite_du_tirage();
  void remplir_categories(const std::vector<std::string>& liste);
  void appliquer_boites_pool(const EtatBoitesPool& etat);
  void apres_navigation();
  void dessiner_plan();
  void placer_panneau();
  void zoomer(bool possible);
  void _restaurer_vue_canvas();
  void apres_changement_categorie();

  NavigationTableau navigation_;
  std::string nom_competition_;
  std::filesystem::path db_path_;
  std::filesystem::path db_config_;
  LectureBracket lecture_;
  ConfigurationMemorisee configuration_;
  PlanDessin plan_;
  Zoom zoom_;
  int generation_vue_ = 0;

  bool dessin_en_cours_ = false;
  bool conserver_vue_zoom_ = false;
  std::optional<double> vue_avant_zoom_;
  bool butees_en_cours_ = false;
  QSize derniere_taille_;
  QTimer minuterie_resize_;
  QTimer minuterie_recentrage_h_;
  QTimer minuterie_recentrage_v_;
  int nombre_dessins_ = 0;
  int annulations_demandees_ = 0;
  int retablissements_demandes_ = 0;
  bool fullscreen_ = false;
  std::uint64_t derniere_activation_ = 0;

  // Sizes that follow the screen.
  bool petit_ecran_ = false;
  int taille_police_ = 10;
  int taille_petite_ = 9;
  int taille_compteur_ = 16;

  QComboBox* choix_cage_ = nullptr;
  QComboBox* choix_categorie_ = nullptr;
  QComboBox* choix_mode_ = nullptr;
  QComboBox* choix_pool_ = nullptr;
  GradientCanvasButton* bouton_relancer_ = nullptr;
  GradientCanvasButton* bouton_annuler_ = nullptr;
  QualificationTableau* qualification_ = nullptr;  // results and their undo
  CorrectionsTableau* corrections_ = nullptr;      // swaps, new draw and printing
  QLabel* compteur_ = nullptr;
  QLabel* ligne_statut_ = nullptr;  // what the last undo or redo did
  CanevasTableau* canvas_ = nullptr;
  QGraphicsScene* scene_ = nullptr;
  QFrame* panneau_ = nullptr;
  QLabel* ligne_cage_ = nullptr;
  QLabel* ligne_discipline_ = nullptr;
  QLabel* ligne_categorie_ = nullptr;
  QLabel* ligne_combats_ = nullptr;
  QLabel* ligne_combattants_ = nullptr;
  QLabel* ligne_duree_ = nullptr;
};

}  // namespace korvalis
