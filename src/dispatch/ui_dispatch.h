#pragma once
// The dispatch window: the organiser spreads the categories over the cages, by hand or
// automatically, then validates, which writes every fight. A thin window over EtatDispatch (what
// it shows) and the dispatch core (what it reads and writes).
#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dispatch/etat_dispatch.h"
#include "store/estimation_horaires.h"
#include "store/gestion_bdd.h"

class QLabel;
class QSpinBox;
class QTreeWidget;
class QVBoxLayout;
class QGridLayout;

namespace korvalis {

class GradientCanvasButton;

class FenetreDispatch : public QWidget {
  Q_OBJECT

 public:
  // A top-level window of its own, shown maximised and deleted when closed. `on_close` runs when
  // it closes and right after the dispatch is deleted.
  FenetreDispatch(QWidget* parent, const CombattantsParCategorie& valides, std::filesystem::path db_path,
                  std::filesystem::path config_db, std::function<void()> on_close = {});

  void update_cages(int nb);
  void assigner(int cage);
  void retirer(int cage);
  void reset_dispatch();
  void dispatch_automatique();
  void valider_et_sauvegarder();
  void annulerdispatchbdd();
  void rafraichir_affichage();
  // Only the estimated start column of the cage tables.
  void rafraichir_horaires();

  // The cage tables' columns: label, duration, estimated start.
  static constexpr int COLONNE_DEBUT = 2;

  const EtatDispatch& etat() const { return etat_; }
  bool modifications_non_validees() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct PanneauCage {
    QWidget* cadre = nullptr;
    QTreeWidget* table = nullptr;
    QLabel* total = nullptr;
  };

  void charger_dispatch_existant();
  void construire_interface();
  // The cage panels and the "→ AIRE" buttons, made again for the current number of cages.
  void construire_cages();
  // A fixed-width column after the stretching "Catégorie" one.
  struct ColonneFixe {
    const char* entete;
    int largeur;
  };
  QTreeWidget* nouvelle_table(QWidget* parent, const std::vector<ColonneFixe>& colonnes, int largeur_min_categorie);
  void appeler_on_close();
  void prendre_signature();

  EtatDispatch etat_;
  std::map<std::string, long long> secondes_par_combat_;  // by category label
  SuiviResultats suivi_resultats_;
  SignatureDispatch signature_sauvee_;
  std::filesystem::path db_path_;
  std::function<void()> on_close_;

  // Sizes that follow the screen.
  int hauteur_ecran_ = 0;
  int largeur_ecran_ = 0;
  int taille_police_ = 10;

  QSpinBox* choix_cages_ = nullptr;
  QTreeWidget* table_attente_ = nullptr;
  QWidget* zone_assigner_ = nullptr;
  QVBoxLayout* boutons_assigner_ = nullptr;
  QWidget* zone_cages_ = nullptr;
  QGridLayout* grille_cages_ = nullptr;
  GradientCanvasButton* bouton_valider_ = nullptr;
  // Enabled while the file holds a validated dispatch, whose draw it reports.
  GradientCanvasButton* bouton_qualite_ = nullptr;
  bool dispatch_enregistre_ = false;
  std::vector<PanneauCage> panneaux_;
  std::vector<QWidget*> boutons_aire_;
};

}  // namespace korvalis
