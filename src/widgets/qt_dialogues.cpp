// The dialogue service over Qt's standard boxes and choosers.
#include <QPushButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include <limits>

#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"

namespace korvalis {

namespace {

QString q(const std::string& s) { return qstr(s); }
std::string u(const QString& s) { return utf8(s); }

// Builds Qt's filter string: each pair becomes "Fichiers CSV (*.csv)" and the entries are joined
// with ";;", the separator Qt splits on. An empty list gives an empty string.
QString filtres_qt(const std::vector<FiltreFichier>& filtres) {
  QStringList parts;
  for (const auto& [libelle, motifs] : filtres) parts << q(libelle) + " (" + q(motifs) + ")";
  return parts.join(";;");
}

bool question(QWidget* parent, const std::string& titre, const std::string& texte, bool non_par_defaut) {
  // No standard buttons: the two added below carry their own French captions, whatever translation
  // Qt has loaded.
  QMessageBox box(QMessageBox::Question, q(titre), q(texte), QMessageBox::NoButton, parent);
  QPushButton* oui = box.addButton(QStringLiteral("Oui"), QMessageBox::YesRole);
  QPushButton* non = box.addButton(QStringLiteral("Non"), QMessageBox::NoRole);
  if (non_par_defaut) {
    // Return and Escape must both land on "Non", so that neither key can confirm by reflex.
    box.setDefaultButton(non);
    box.setEscapeButton(non);
  }
  box.exec();
  // Only a click on "Oui" counts as yes; any other way out gives false. The box owns both buttons
  // and is still alive here, so comparing the pointers is valid.
  return box.clickedButton() == oui;
}

// Holds no data of its own: each call converts its UTF-8 texts to QString, runs a modal Qt dialog
// and converts the answer back. Cancelling becomes nullopt, or false for a question.
class DialoguesQt : public Dialogues {
 public:
  void information(QWidget* parent, const std::string& titre, const std::string& texte) override {
    QMessageBox::information(parent, q(titre), q(texte));
  }
  void avertissement(QWidget* parent, const std::string& titre, const std::string& texte) override {
    QMessageBox::warning(parent, q(titre), q(texte));
  }
  void erreur(QWidget* parent, const std::string& titre, const std::string& texte) override {
    QMessageBox::critical(parent, q(titre), q(texte));
  }
  bool question_oui_non(QWidget* parent, const std::string& titre, const std::string& texte) override {
    return question(parent, titre, texte, false);
  }
  bool question_oui_non_defaut_non(QWidget* parent, const std::string& titre, const std::string& texte) override {
    return question(parent, titre, texte, true);
  }
  std::optional<std::string> fichier_a_ouvrir(QWidget* parent, const std::string& titre,
                                              const std::string& dossier_initial,
                                              const std::vector<FiltreFichier>& filtres) override {
    const QString f = QFileDialog::getOpenFileName(parent, q(titre), q(dossier_initial), filtres_qt(filtres));
    // Qt reports a cancelled chooser as an empty path.
    if (f.isEmpty()) return std::nullopt;
    return u(f);
  }
  std::optional<std::string> fichier_a_enregistrer(QWidget* parent, const std::string& titre,
                                                   const std::string& dossier_initial,
                                                   const std::string& nom_propose,
                                                   const std::vector<FiltreFichier>& filtres) override {
    QString depart = q(dossier_initial);
    // The chooser takes folder and proposed name as one path: "/docs" and "a.csv" give
    // "/docs/a.csv". With no folder the name stands alone, because a leading "/" would point at
    // the root.
    if (!nom_propose.empty()) depart = depart.isEmpty() ? q(nom_propose) : depart + "/" + q(nom_propose);
    const QString f = QFileDialog::getSaveFileName(parent, q(titre), depart, filtres_qt(filtres));
    if (f.isEmpty()) return std::nullopt;
    return u(f);
  }
  std::optional<std::string> dossier(QWidget* parent, const std::string& titre,
                                     const std::string& dossier_initial) override {
    const QString d = QFileDialog::getExistingDirectory(parent, q(titre), q(dossier_initial));
    if (d.isEmpty()) return std::nullopt;
    return u(d);
  }
  std::optional<long long> nombre_entier(QWidget* parent, const std::string& titre, const std::string& texte,
                                         std::optional<long long> valeur_initiale,
                                         std::optional<long long> minimum,
                                         std::optional<long long> maximum) override {
    // QInputDialog::getInt is limited to int; the program never asks for more.
    const int lo = static_cast<int>(minimum.value_or(std::numeric_limits<int>::min()));
    // A missing bound becomes the limit of int, which leaves that side open.
    const int hi = static_cast<int>(maximum.value_or(std::numeric_limits<int>::max()));
    bool ok = false;
    // Without an initial value the prompt starts at 0, or at the minimum when that is positive: a
    // minimum of 5 starts at 5, one of -10 at 0.
    const int v = QInputDialog::getInt(parent, q(titre), q(texte),
                                       static_cast<int>(valeur_initiale.value_or(std::max(lo, 0))), lo, hi, 1, &ok);
    // `ok` tells a cancel from an accepted value; the number alone could not, 0 being a valid
    // answer.
    if (!ok) return std::nullopt;
    return v;
  }
  std::optional<std::string> texte(QWidget* parent, const std::string& titre, const std::string& invite,
                                   const std::string& valeur_initiale) override {
    bool ok = false;
    const QString t = QInputDialog::getText(parent, q(titre), q(invite), QLineEdit::Normal, q(valeur_initiale), &ok);
    // An empty text that was accepted is returned as an empty string; only a cancel gives nullopt.
    if (!ok) return std::nullopt;
    return u(t);
  }
};

// Not owned: nothing here deletes it, so the installer must keep the object alive until it is
// replaced or removed.
Dialogues* g_remplacement = nullptr;

}  // namespace

// The Qt service is built on first use and kept. The replacement is looked up on each call, so
// callers should ask again rather than keep the reference across an installation.
Dialogues& dialogues() {
  static DialoguesQt qt;
  return g_remplacement ? *g_remplacement : qt;
}

// There is one slot, not a stack: nullptr goes back to the Qt service, not to a replacement
// installed earlier.
void installer_dialogues(Dialogues* remplacement) { g_remplacement = remplacement; }

}  // namespace korvalis
