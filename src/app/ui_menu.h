#pragma once
#include <QMainWindow>

#include <filesystem>
#include <string>

#include "app/demarrage.h"

class QLabel;

namespace korvalis {

// The program's main window: it holds the loaded competition and opens every other window.
class MenuPrincipal : public QMainWindow {
  Q_OBJECT

 public:
  explicit MenuPrincipal(QWidget* parent = nullptr);

  const std::filesystem::path& db_path() const { return db_path_; }
  const std::string& nom_competition() const { return nom_competition_; }
  const DossiersMenu& dossiers() const { return dossiers_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void appliquer_geometrie();
  void construire_interface();

  std::filesystem::path db_path_;
  std::string nom_competition_;
  DossiersMenu dossiers_;
  QLabel* statut_ = nullptr;
};

}  // namespace korvalis
