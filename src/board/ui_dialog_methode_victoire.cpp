/*
 * Builds the victory method dialog and offers a function that waits for its answer. The answer
 * sits in a shared optional that the widget and the caller both hold, so it can still be read once
 * the widget is destroyed. Validating or cancelling sets that optional and then closes; the
 * destruction that follows ends the waiting event loop.
 */
#include "board/ui_dialog_methode_victoire.h"

#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

#include "base/texte.h"
#include "board/methodes_victoire.h"
#include "platform/dossiers_application.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace {

constexpr int LARGEUR = 280;
constexpr int HAUTEUR = 150;
constexpr int MARGE = 12;

// Centred on the whole screen the parent is on (the primary screen without a parent).
void centrer_sur_ecran(QWidget* fenetre, QWidget* parent) {
  const QScreen* ecran = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (!ecran) return;
  const QRect g = ecran->geometry();
  // The offset of the screen is added for setups with several screens. On a 1920 x 1080 screen at
  // 0,0 the window goes to 820,465.
  fenetre->move(g.x() + (g.width() - LARGEUR) / 2, g.y() + (g.height() - HAUTEUR) / 2);
}

}  // namespace

DialogMethodeVictoire::DialogMethodeVictoire(QWidget* parent, std::filesystem::path db_config_path,
                                             const std::filesystem::path& db_competition_path, const std::string& title)
    : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("dialog_methode_victoire"));
  setWindowTitle(qstr(title));
  prepare_popup(this, parent);
  // The path is taken by value so that an empty one can be replaced here, before the list of
  // methods is read from it.
  if (db_config_path.empty()) db_config_path = get_config_db_path();

  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(MARGE, MARGE, MARGE, MARGE);
  auto* invite = new QLabel(qstr("Sélectionne la méthode de victoire :"), this);
  QFont gras(QStringLiteral("Arial"), 10);
  gras.setBold(true);
  invite->setFont(gras);
  invite->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  racine->addWidget(invite);

  choix_ = new QComboBox(this);
  choix_->setObjectName(QStringLiteral("choix_methode"));
  choix_->setEditable(false);
  for (const auto& m : choix_methodes_victoire(db_config_path, db_competition_path)) choix_->addItem(qstr(m));
  choix_->setCurrentIndex(0);
  // 35 characters wide, within the dialog's fixed width.
  choix_->setFixedWidth(std::min(LARGEUR - 2 * MARGE, choix_->fontMetrics().averageCharWidth() * 35 + 28));
  racine->addWidget(choix_);

  auto* boutons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("Valider"), this);
  ok->setObjectName(QStringLiteral("bouton_valider"));
  auto* non = new QPushButton(QStringLiteral("Annuler"), this);
  non->setObjectName(QStringLiteral("bouton_annuler"));
  boutons->addWidget(ok);
  boutons->addStretch(1);
  boutons->addWidget(non);
  racine->addLayout(boutons);
  connect(ok, &QPushButton::clicked, this, &DialogMethodeVictoire::valider);
  connect(non, &QPushButton::clicked, this, &DialogMethodeVictoire::annuler);
  // Return and the keypad's Enter are separate keys in Qt. The window context lets them validate
  // while the combo box has the focus.
  for (const auto touche : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* raccourci = new QShortcut(QKeySequence(touche), this);
    raccourci->setContext(Qt::WindowShortcut);
    connect(raccourci, &QShortcut::activated, this, &DialogMethodeVictoire::valider);
  }

  setFixedSize(LARGEUR, HAUTEUR);
  centrer_sur_ecran(this, parent);
  // Centring is turned off here because the window has just been placed on the screen.
  finalize_popup(this, parent, {.center = false});
  choix_->setFocus();
}

// No method chosen is stored as an empty string, not as an empty optional, which would read as a
// cancel. The result is set before `close`, since closing leads to destruction and wakes the
// caller.
void DialogMethodeVictoire::valider() {
  const auto methode = methode_choisie(utf8(choix_->currentText()));
  *result_ = methode.value_or(std::string());
  close();
}

void DialogMethodeVictoire::annuler() {
  result_->reset();
  close();
}

std::optional<std::string> demander_methode_victoire(QWidget* parent, const std::filesystem::path& db_config_path,
                                                     const std::filesystem::path& db_competition_path) {
  QPointer<DialogMethodeVictoire> dialogue(new DialogMethodeVictoire(parent, db_config_path, db_competition_path));
  // Taken before the loop runs: when it ends the dialog is gone, and only this shared pointer
  // still reaches the answer.
  const auto resultat = dialogue->result();
  QEventLoop boucle;
  // Waiting on the destruction covers each way of closing, and also the parent being deleted with
  // the dialog still open.
  QObject::connect(dialogue, &QObject::destroyed, &boucle, &QEventLoop::quit);
  if (dialogue) boucle.exec();
  return *resultat;
}

}  // namespace korvalis
