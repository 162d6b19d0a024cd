#pragma once
// "📡 DIFFUSION EN DIRECT": the organiser starts and stops the live pages, picks the port and the
// network (this computer only until they choose the venue's), and reads the address as text and
// as a QR code. The server lives as long as this window object: closing the window hides it and
// the pages stay on the air; the main window deletes it when another competition is loaded.
// The networks are read again each time the window opens: the computer may have joined the venue's
// Wi-Fi since.
#include <QDialog>
#include <QPixmap>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "direct/qt_serveur_direct.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace korvalis {

class GradientCanvasButton;
struct CodeQr;

inline constexpr const char* TITRE_DIFFUSION = "Diffusion en direct";
inline constexpr int PORT_DIFFUSION_DEFAUT = 8080;

// The symbol with its quiet zone, as the window shows it.
QPixmap image_qr(const CodeQr& c);

class FenetreDiffusion : public QDialog {
  Q_OBJECT

 public:
  using SourceAdresses = std::function<std::vector<AdresseDiffusion>()>;

  // `adresses` lists the networks (the machine's own by default; a test gives its own).
  FenetreDiffusion(QWidget* parent, std::filesystem::path db_path, std::filesystem::path config_db,
                   SourceAdresses adresses = adresses_diffusion);
  ~FenetreDiffusion() override;

  const std::filesystem::path& db_path() const { return db_path_; }
  ServeurDirect* serveur() const { return serveur_.get(); }
  void demarrer();
  void arreter();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void basculer();
  void lire_reseaux();
  void afficher_etat();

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
};

}  // namespace korvalis
