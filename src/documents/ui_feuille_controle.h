#pragma once
// The popup that asks how many control posts there are, then writes the control sheets where the
// user chooses and opens them.
#include <QWidget>

#include <filesystem>
#include <string>

class QSpinBox;

namespace korvalis {

class PopupNombrePostes : public QWidget {
  Q_OBJECT

 public:
  // Shows itself as a modal popup over `parent`; deleted when closed.
  PopupNombrePostes(QWidget* parent, std::filesystem::path dbpath, std::string nomcompetition = "");

  // The "Générer" button (and Return in the number box): reads the number of posts and the database
  // afresh, asks where to write, writes, says so with the file's path and opens the file (a viewer
  // that does not start is told). Every refusal or failure leaves the popup open.
  void generer();

  QSpinBox* nombre_postes() const { return spin_; }

 private:
  std::filesystem::path dbpath_;
  std::string nomcompetition_;
  QSpinBox* spin_ = nullptr;
};

}  // namespace korvalis
