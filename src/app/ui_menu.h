#pragma once
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/demarrage.h"
#include "app/menu_principal.h"
#include "direct/ui_diffusion.h"

class QLabel;
class QPushButton;
class QGridLayout;

namespace korvalis {

// The program's main window: it holds the loaded competition and opens every other window.
class MenuPrincipal : public QMainWindow {
  Q_OBJECT

 public:
  explicit MenuPrincipal(QWidget* parent = nullptr);

  const std::filesystem::path& db_path() const { return db_path_; }
  const std::string& nom_competition() const { return nom_competition_; }
  const DossiersMenu& dossiers() const { return dossiers_; }

  // The operations behind the buttons.
  QWidget* popup_creation();
  void ouvrir_db();
  void lancer_gestion();
  void lancer_stats();
  void lancerfeuillecontrole();
  void lancer_dispatch();
  void lancer_visualisation();
  void lancer_export_pdf();
  void lancer_stats_post();
  void ouvrir_referentiel();
  void ouvrir_methodes_victoire();
  QWidget* ouvrir_popup_fiche_inscription();
  void ouvrir_fichiers_generes();
  void ouvrir_sauvegardes();
  void tutorial();
  // The live pages of the loaded competition: one window (and its server) per competition.
  void lancer_diffusion();
  FenetreDiffusion* fenetre_diffusion() const { return diffusion_; }
  void afficher_a_propos();
  void quitter_app();

  // Creates a competition and loads it; false (the popup stays open) when it could not be created.
  bool executer_creation_base(const std::string& nom, const std::optional<std::filesystem::path>& liste,
                              const std::string& date, const std::string& lieu, long long discipline_id);
  void charger_env(const std::filesystem::path& chemin, const std::string& nom, const std::string& date,
                   const std::string& lieu);
  void rafraichir_acces_arbres();
  // Before a restoration: closes every window but this one and `sauf`; false when one stayed open
  // (it asked about unsaved changes and was kept).
  bool fermer_autres_fenetres(QWidget* sauf);
  // After a restoration: the loaded competition read again (identity, enabled buttons).
  void recharger_competition();
  // Opens a folder with the system, creating it first; an error box over `parent` on failure.
  void ouvrir_dossier(QWidget* parent, const std::filesystem::path& dossier);
  void creer_fiche_inscription_excel(std::optional<long long> discipline_id);
  // Asks for a discipline and waits for the answer; none when cancelled or impossible.
  std::optional<long long> _popup_choisir_discipline();

  // The button of an operation, by its label (for the enable rules and the tests).
  QPushButton* bouton(const std::string& libelle) const;
  QLabel* label_statut() const { return statut_; }
  QLabel* label_date_lieu() const { return date_lieu_; }
  QLabel* fond() const { return fond_; }
  int espace_statut() const;
  QWidget* zone_contenu() const { return contenu_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* objet, QEvent* event) override;

 private:
  void appliquer_geometrie();
  void construire_interface();
  void appliquer_etat(const EtatBoutons& etat);
  // The dispatch state of the loaded competition; an unreadable one is reported to the user.
  DispatchRealise lire_etat_dispatch();
  // Loads a competition file under its identity, or its file name when that cannot be read.
  void charger_depuis_fichier(const std::filesystem::path& chemin);
  // A damaged database: offers its newest sound snapshot, or says there is none.
  void proposer_restauration_si_endommagee(const std::filesystem::path& chemin);
  void _update_label_date_lieu(const std::string& date, const std::string& lieu);
  void recalculer_espace_statut();
  void redessiner_fond();
  // The Excel or CSV list chosen at creation, with its messages; creation goes on whatever happens.
  void importer_liste_creation(const std::filesystem::path& liste);

  std::filesystem::path db_path_;
  std::string nom_competition_;
  DossiersMenu dossiers_;
  bool quitter_confirme_ = false;

  QWidget* contenu_ = nullptr;
  QGridLayout* grille_ = nullptr;
  QLabel* fond_ = nullptr;
  QLabel* statut_ = nullptr;
  QLabel* date_lieu_ = nullptr;
  std::map<std::string, QPushButton*> boutons_;
  QImage image_fond_;  // null when no picture could be loaded
  QTimer minuterie_fond_;
  QPointer<FenetreDiffusion> diffusion_;
};

}  // namespace korvalis
