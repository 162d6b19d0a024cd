#pragma once
// "📡 DIFFUSION EN DIRECT": the organiser starts and stops the live pages, picks the port and the
// network (this computer only until they choose the venue's), and reads the address as text and
// as a QR code. The server lives as long as this window object: closing the window hides it and
// the pages stay on the air; the main window deletes it when another competition is loaded.
#include <QDialog>

#include <filesystem>
#include <memory>

class QComboBox;
class QLabel;
class QSpinBox;

namespace korvalis {

class GradientCanvasButton;
class ServeurDirect;

inline constexpr const char* TITRE_DIFFUSION = "Diffusion en direct";
inline constexpr int PORT_DIFFUSION_DEFAUT = 8080;

class FenetreDiffusion : public QDialog {
  Q_OBJECT

 public:
  FenetreDiffusion(QWidget* parent, std::filesystem::path db_path, std::filesystem::path config_db);
  ~FenetreDiffusion() override;

  const std::filesystem::path& db_path() const { return db_path_; }
  ServeurDirect* serveur() const { return serveur_.get(); }
  void demarrer();
  void arreter();

 private:
  void basculer();
  void afficher_etat();

  std::filesystem::path db_path_;
  std::filesystem::path config_db_;
  std::unique_ptr<ServeurDirect> serveur_;
  QComboBox* interfaces_ = nullptr;
  QSpinBox* port_ = nullptr;
  QLabel* etat_ = nullptr;
  QLabel* adresse_ = nullptr;
  QLabel* qr_ = nullptr;
  GradientCanvasButton* bascule_ = nullptr;
};

}  // namespace korvalis
