#pragma once
// "📡 DIFFUSION EN DIRECT": the organiser starts and stops the live pages, picks the port and the
// network (this computer only until they choose the venue's), and reads the address as text and
// as a QR code. The server lives as long as this window object: closing the window hides it and
// the pages stay on the air; the main window deletes it when another competition is loaded.
// The networks are read again each time the window opens: the computer may have joined the venue's
// Wi-Fi since.
// A second tab turns on, while the pages are on the air, the entry of results from beside the
// cages: the organiser picks the cages, each gets a code drawn anew (shown here in large digits
// and inside its cage's QR, never written anywhere else) and can be revoked at once.
#include <QDialog>
#include <QPixmap>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "direct/qt_serveur_direct.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QSpinBox;
class QTabWidget;

namespace korvalis {

class GradientCanvasButton;
struct CodeQr;

inline constexpr const char* TITRE_DIFFUSION = "Diffusion en direct";
inline constexpr int PORT_DIFFUSION_DEFAUT = 8080;

// The symbol with its quiet zone, as the window shows it.
QPixmap image_qr(const CodeQr& c, int pixels_par_module = 5);

class FenetreDiffusion : public QDialog {
  Q_OBJECT

 public:
  using SourceAdresses = std::function<std::vector<AdresseDiffusion>()>;
  // What the server is handed for the cage-side entry of this competition; the main window gives
  // it, as the one writer of results lives above this window.
  using FabriqueServicesBordCage = std::function<ServicesBordCage()>;

  // `adresses` lists the networks (the machine's own by default; a test gives its own).
  FenetreDiffusion(QWidget* parent, std::filesystem::path db_path, std::filesystem::path config_db,
                   SourceAdresses adresses = adresses_diffusion);
  ~FenetreDiffusion() override;

  const std::filesystem::path& db_path() const { return db_path_; }
  ServeurDirect* serveur() const { return serveur_.get(); }
  void demarrer();
  void arreter();

  void definir_services_bord_cage(FabriqueServicesBordCage fabrique);
  // Where the codes' random numbers come from (std::random_device unless given): tests and the
  // manual's pictures draw known codes.
  void definir_tirage_codes(AccesBordCage::Tirage tirage) { tirage_codes_ = std::move(tirage); }
  // The cages that have fights, as read at the window's last opening.
  const std::vector<int>& cages() const { return cages_; }
  // Cage-side entry for the ticked cages, with new codes; only while the pages are on the air.
  void activer_bord_cage();
  void desactiver_bord_cage();
  void revoquer_code(int cage);
  void nouveau_code(int cage);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void basculer();
  void lire_reseaux();
  void afficher_etat();
  bool reseau_local() const;
  QWidget* construire_bord_cage();
  void lire_cages();
  // The states and texts of the cage-side tab; the panels of the codes are built again only
  // when entry is turned on or off.
  void afficher_bord_cage();
  void construire_panneaux();
  void ajuster_panneaux();
  void afficher_code(int cage);
  // On the cage-side tab, Tab goes from the tabs to the cages' boxes, the switch, then the cages'
  // buttons, before the window's own buttons.
  void ordonner_tabulation();

  std::filesystem::path db_path_;
  std::filesystem::path config_db_;
  SourceAdresses source_adresses_;
  std::unique_ptr<ServeurDirect> serveur_;
  QComboBox* interfaces_ = nullptr;
  QSpinBox* port_ = nullptr;
  QLabel* etat_ = nullptr;
  QLabel* adresse_ = nullptr;
  QLabel* qr_ = nullptr;
  QLabel* conseil_ = nullptr;  // who can open the address, and how to open it to the venue
  QLabel* frequentation_ = nullptr;
  QTimer compteur_;
  GradientCanvasButton* bascule_ = nullptr;

  QTabWidget* onglets_ = nullptr;
  FabriqueServicesBordCage fabrique_bord_cage_;
  AccesBordCage::Tirage tirage_codes_;
  std::vector<int> cages_;
  std::map<int, bool> cages_cochees_;  // kept over the readings of the cages
  std::map<int, QCheckBox*> cases_cages_;
  QHBoxLayout* ligne_cages_ = nullptr;
  QLabel* etat_bord_cage_ = nullptr;
  QLabel* conseil_bord_cage_ = nullptr;
  GradientCanvasButton* bascule_bord_cage_ = nullptr;
  QScrollArea* defilement_ = nullptr;
  QWidget* panneaux_ = nullptr;
  QGridLayout* grille_panneaux_ = nullptr;
  bool panneaux_actifs_ = false;
};

}  // namespace korvalis
