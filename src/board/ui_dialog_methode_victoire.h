#pragma once
// The small modal dialog that asks for the victory method when a winner is entered on the board:
// "(Ne pas renseigner)" first, then the methods of the competition's discipline (or every active
// method). Return validates, Escape and the close button cancel.
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QComboBox;

namespace korvalis {

class DialogMethodeVictoire : public QWidget {
  Q_OBJECT

 public:
  // Destroyed when closed; `result()` outlives it. Without `db_config_path`, the application's
  // configuration database. objectNames: "dialog_methode_victoire", "choix_methode",
  // "bouton_valider", "bouton_annuler".
  DialogMethodeVictoire(QWidget* parent, std::filesystem::path db_config_path = {},
                        const std::filesystem::path& db_competition_path = {},
                        const std::string& title = "Méthode de victoire");

  // None while open or once cancelled; "" for "(Ne pas renseigner)"; otherwise the method's label.
  std::shared_ptr<const std::optional<std::string>> result() const { return result_; }

  void valider();
  void annuler();

 private:
  std::shared_ptr<std::optional<std::string>> result_ = std::make_shared<std::optional<std::string>>();
  QComboBox* choix_ = nullptr;
};

// Shows the dialog over `parent` and waits until it closes; its result.
std::optional<std::string> demander_methode_victoire(QWidget* parent, const std::filesystem::path& db_config_path = {},
                                                     const std::filesystem::path& db_competition_path = {});

}  // namespace korvalis
