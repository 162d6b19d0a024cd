#pragma once
// The window side of the registration workbook: the warning when the discipline has no category
// and the "Fiche créée" confirmation that offers to open the file or its folder.
#include <QDialog>

#include <filesystem>
#include <optional>
#include <string>

#include "documents/creer_fiche_inscription.h"

namespace korvalis {

// Creates the workbook (CreerFicheInscription::creer_fiche). With a parent the lack of categories is
// a warning over it and a creation is confirmed by DialogueFicheCreee, this call returning once the
// dialog is closed; without one everything goes to the console. A failed save is only returned: the
// caller tells the user.
FicheInscription creer_fiche_inscription(const std::string& nom_club, QWidget* parent_ui = nullptr,
                                         const std::optional<std::filesystem::path>& chemin_app_racine = std::nullopt,
                                         const std::optional<std::filesystem::path>& db_competition_path = std::nullopt,
                                         std::optional<long long> discipline_id = std::nullopt);

// "Fiche créée": the path of the new workbook, "Ouvrir le fichier", "Ouvrir le dossier", "Fermer".
class DialogueFicheCreee : public QDialog {
  Q_OBJECT

 public:
  DialogueFicheCreee(QWidget* parent, std::filesystem::path chemin_fichier);

 private:

  std::filesystem::path chemin_fichier_;
};

}  // namespace korvalis
