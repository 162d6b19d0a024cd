#pragma once
// Opening a file or a folder for the user with the system's default application, and saying so when
// it cannot be done: a viewer that does not start must never go unnoticed.
#include <filesystem>

class QWidget;

namespace korvalis {

// Opens the file. When the viewer does not start, asks "Impossible d'ouvrir le fichier : …" with the
// file's path and offers to open the folder that holds it. True only when the viewer started.
bool ouvrir_fichier_ou_proposer_dossier(QWidget* parent, const std::filesystem::path& fichier);

// Opens the folder; when that fails, an error box with the folder's path and the reason. True when
// the file manager started.
bool ouvrir_dossier_ou_signaler(QWidget* parent, const std::filesystem::path& dossier);

}  // namespace korvalis
