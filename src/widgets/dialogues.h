#pragma once
// Every message box, file chooser and prompt of the program goes through this service, so that
// tests can read what a window said and answer its questions. Texts are UTF-8.
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace korvalis {

// A file-chooser filter: a label and its patterns, e.g. {"Fichiers CSV", "*.csv"}.
using FiltreFichier = std::pair<std::string, std::string>;

class Dialogues {
 public:
  virtual ~Dialogues() = default;

  virtual void information(QWidget* parent, const std::string& titre, const std::string& texte) = 0;
  virtual void avertissement(QWidget* parent, const std::string& titre, const std::string& texte) = 0;
  virtual void erreur(QWidget* parent, const std::string& titre, const std::string& texte) = 0;
  virtual bool question_oui_non(QWidget* parent, const std::string& titre, const std::string& texte) = 0;
  // The same question with "Non" as the default answer (Return says no), for a "yes" that destroys
  // work. Services that make no difference between the two ask the plain question.
  virtual bool question_oui_non_defaut_non(QWidget* parent, const std::string& titre, const std::string& texte) {
    return question_oui_non(parent, titre, texte);
  }

  // Paths are UTF-8; none when the user cancels.
  virtual std::optional<std::string> fichier_a_ouvrir(QWidget* parent, const std::string& titre,
                                                      const std::string& dossier_initial,
                                                      const std::vector<FiltreFichier>& filtres) = 0;
  virtual std::optional<std::string> fichier_a_enregistrer(QWidget* parent, const std::string& titre,
                                                           const std::string& dossier_initial,
                                                           const std::string& nom_propose,
                                                           const std::vector<FiltreFichier>& filtres) = 0;
  virtual std::optional<std::string> dossier(QWidget* parent, const std::string& titre,
                                             const std::string& dossier_initial) = 0;

  // The standard prompts; none when cancelled. Bounds are inclusive when given.
  virtual std::optional<long long> nombre_entier(QWidget* parent, const std::string& titre,
                                                 const std::string& texte,
                                                 std::optional<long long> valeur_initiale = std::nullopt,
                                                 std::optional<long long> minimum = std::nullopt,
                                                 std::optional<long long> maximum = std::nullopt) = 0;
  virtual std::optional<std::string> texte(QWidget* parent, const std::string& titre,
                                           const std::string& invite,
                                           const std::string& valeur_initiale = "") = 0;
};

// The service in use: the Qt one unless a test installed another (nullptr restores it).
Dialogues& dialogues();
void installer_dialogues(Dialogues* remplacement);

}  // namespace korvalis
