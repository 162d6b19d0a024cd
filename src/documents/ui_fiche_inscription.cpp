/*
 * Creates a registration workbook and tells the user the outcome, through dialogs when there is a
 * parent window and on the console otherwise. creer_fiche_inscription lets CreerFicheInscription
 * do the work, then reports from the returned result. On success with a parent, confirmer shows a
 * DialogueFicheCreee and waits for it to close before the result goes back to the caller.
 */
#include "documents/ui_fiche_inscription.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <iostream>

#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_ouverture.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// The minimum width follows the button's own font: with a '0' 7 pixels wide, 18 characters give
// 126 pixels. Auto-default is off so that a focused button does not take Return from the dialog's
// default button.
QPushButton* bouton(QWidget* parent, const char* texte, const char* nom, int caracteres) {
  auto* b = new QPushButton(qstr(texte), parent);
  b->setObjectName(QString::fromLatin1(nom));
  b->setAutoDefault(false);
  b->setMinimumWidth(QFontMetrics(b->font()).horizontalAdvance(QLatin1Char('0')) * caracteres);
  return b;
}

// The workbook already exists at this point, so an exception while showing the dialog is turned
// into console lines and does not undo or hide the creation.
void confirmer(QWidget* parent_ui, const fs::path& chemin) {
  try {
    auto* dialogue = new DialogueFicheCreee(parent_ui, chemin);
    // QPointer becomes null when the dialog is destroyed, so the wait never holds a dangling
    // pointer.
    const QPointer<QWidget> garde(dialogue);
    OptionsFinalisation options;
    options.on_screen = false;  // centred over the window that asked for it
    finalize_popup(dialogue, parent_ui, options);
    attendre_fermeture(garde);
  } catch (const std::exception& e) {
    std::cout << "⚠ Impossible d'afficher la confirmation graphique: " << e.what() << '\n';
    std::cout << "✅ Fiche créée : " << vers_utf8(chemin) << '\n';
  }
}

}  // namespace

DialogueFicheCreee::DialogueFicheCreee(QWidget* parent, fs::path chemin_fichier)
    : QDialog(parent), chemin_fichier_(std::move(chemin_fichier)) {
  setObjectName(QStringLiteral("fiche_creee"));
  setWindowTitle(QStringLiteral("Fiche créée"));
  prepare_popup(this, parent);
  setFixedSize(520, 210);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(20, 18, 20, 14);
  auto* titre = new QLabel(QStringLiteral("La fiche d'inscription a été créée avec succès."), this);
  QFont gras(QStringLiteral("Arial"), 11);
  gras.setBold(true);
  titre->setFont(gras);
  col->addWidget(titre);
  // Reads the member, because the constructor parameter of nearly the same name has been moved
  // from.
  auto* chemin = new QLabel(qstr(chemin_fichier_), this);
  chemin->setObjectName(QStringLiteral("chemin"));
  chemin->setWordWrap(true);
  chemin->setMaximumWidth(470);
  chemin->setStyleSheet(QStringLiteral("color: #333333;"));
  chemin->setTextInteractionFlags(Qt::TextSelectableByMouse);
  col->addWidget(chemin);
  col->addStretch(1);

  auto* ligne = new QHBoxLayout();
  auto* fichier = bouton(this, "Ouvrir le fichier", "ouvrir_fichier", 18);
  auto* dossier = bouton(this, "Ouvrir le dossier", "ouvrir_dossier", 18);
  auto* fermer = bouton(this, "Fermer", "fermer", 12);
  // Passing `this` as context ends the connection with the dialog, so the captured pointer cannot
  // outlive it.
  connect(fichier, &QPushButton::clicked, this, [this] { ouvrir_fichier_ou_proposer_dossier(this, chemin_fichier_); });
  connect(dossier, &QPushButton::clicked, this, [this] { ouvrir_dossier_ou_signaler(this, chemin_fichier_.parent_path()); });
  connect(fermer, &QPushButton::clicked, this, &QDialog::close);
  ligne->addWidget(fichier);
  ligne->addWidget(dossier);
  ligne->addStretch(1);
  ligne->addWidget(fermer);
  col->addLayout(ligne);
  // Return closes the dialog, and focus given to the dialog itself lands on the same button.
  fermer->setDefault(true);
  setFocusProxy(fermer);
}

FicheInscription creer_fiche_inscription(const std::string& nom_club, QWidget* parent_ui,
                                         const std::optional<fs::path>& chemin_app_racine,
                                         const std::optional<fs::path>& db_competition_path,
                                         std::optional<long long> discipline_id) {
  CreerFicheInscription createur(chemin_app_racine);
  const FicheInscription fiche = createur.creer_fiche(nom_club, db_competition_path, discipline_id);
  if (fiche.issue == FicheInscription::Issue::SansCategorie) {
    if (parent_ui) {
      dialogues().avertissement(parent_ui, TITRE_SANS_CATEGORIES, fiche.message);
    } else {
      std::cout << "⚠ " << fiche.message << '\n';
    }
  }
  // Tested separately from the missing categories, not as an else branch: reussie() alone decides
  // on the confirmation. An unsuccessful result of another kind reaches the caller without being
  // shown here.
  if (fiche.reussie()) {
    if (parent_ui) {
      confirmer(parent_ui, fiche.chemin_fichier);
    } else {
      std::cout << "✅ Fiche créée : " << vers_utf8(fiche.chemin_fichier) << '\n';
    }
  }
  return fiche;
}

}  // namespace korvalis
