/*
 * Shows the window where the number of control posts is typed, then carries the request through to
 * the written PDF. The box accepts wrong numbers on purpose and leaves judging them to generer(),
 * which the button and the Return key both call. generer() checks the number, loads the fighters,
 * asks for a path, writes the file and opens it. Any refusal, failure or cancelled choice returns
 * to the open popup with the number still there; it closes by itself only after a success.
 */
#include "documents/ui_feuille_controle.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "documents/feuille_controle.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_ouverture.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// These limits bind the arrows alone; a typed number is judged by lire_nombre_postes.
constexpr int FLECHES_MIN = 1;
constexpr int FLECHES_MAX = 20;

// The arrows go from 1 to 20; any whole number can be typed, so that the popup, not the box,
// says what is wrong with it. Return in the box confirms the number typed.
class SpinPostes : public QSpinBox {
 public:
  SpinPostes(QWidget* parent, std::function<void()> valider) : QSpinBox(parent), valider_(std::move(valider)) {
    // Wide enough for negative and oversized numbers to be typed; a range of 1 to 20 would make
    // the box block them before the popup could explain the refusal.
    setRange(-9999, 99999);
    setValue(2);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // Return stops here and is not passed to QSpinBox, so one press starts one generation.
      event->accept();
      valider_();
      return;
    }
    QSpinBox::keyPressEvent(event);
  }
  // Brings a typed number back into the arrows' range: from 50, one step down gives 20, and from
  // -5, one step up gives 1.
  void stepBy(int pas) override { setValue(std::clamp(value() + pas, FLECHES_MIN, FLECHES_MAX)); }
  // Matches stepBy: at 1 only the up arrow works, at 20 or above only the down arrow.
  StepEnabled stepEnabled() const override {
    StepEnabled e = StepNone;
    if (value() > FLECHES_MIN) e |= StepDownEnabled;
    if (value() < FLECHES_MAX) e |= StepUpEnabled;
    return e;
  }

 private:
  std::function<void()> valider_;
};

// The parent owns the label and deletes it, so callers keep a plain pointer.
QLabel* libelle(QWidget* parent, const char* texte) {
  auto* l = new QLabel(qstr(texte), parent);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

}  // namespace

// The database path is just stored here; the file is read when generation is asked for.
PopupNombrePostes::PopupNombrePostes(QWidget* parent, fs::path dbpath, std::string nomcompetition)
    : QWidget(parent, Qt::Window), dbpath_(std::move(dbpath)), nomcompetition_(std::move(nomcompetition)) {
  setObjectName(QStringLiteral("popup_postes"));
  setWindowTitle(QStringLiteral("Feuilles de contrôle PDF"));
  prepare_popup(this, parent);
  setMinimumSize(400, 300);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(20, 16, 20, 16);
  auto* titre = libelle(this, "Nombre de postes de contrôle disponibles :");
  QFont gras(QStringLiteral("Arial"), 12);
  gras.setBold(true);
  titre->setFont(gras);
  col->addWidget(titre);

  // The callback captures the popup, which is also the box's parent, so the box does not outlive
  // it.
  spin_ = new SpinPostes(this, [this] { generer(); });
  spin_->setObjectName(QStringLiteral("nombre_postes"));
  spin_->setFont(QFont(QStringLiteral("Arial"), 20));
  spin_->setAlignment(Qt::AlignCenter);
  // Room for six zeros plus 40 pixels: at 15 pixels a digit, 130. The font must be set before this
  // line, since its metrics give the width.
  spin_->setFixedWidth(QFontMetrics(spin_->font()).horizontalAdvance(QLatin1Char('0')) * 6 + 40);
  col->addWidget(spin_, 0, Qt::AlignHCenter);

  auto* explication = libelle(this, "Répartition équitable des combattants sur les différents postes.");
  explication->setWordWrap(true);
  explication->setMaximumWidth(490);
  col->addWidget(explication, 0, Qt::AlignHCenter);
  auto* info = libelle(this, "");
  info->setObjectName(QStringLiteral("info"));
  info->setStyleSheet(QStringLiteral("color: #555555;"));
  col->addWidget(info);

  auto* generer_b = make_action_button(this, "💾 Générer les feuilles au format PDF", {.kind = "valid", .width = 240});
  generer_b->setObjectName(QStringLiteral("generer"));
  generer_b->configure(OptionsBouton{.command = Commande([this] { generer(); })});
  auto* annuler = make_action_button(this, "❌ Annuler", {.kind = "quit", .width = 240});
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->configure(OptionsBouton{.command = Commande([this] { close(); })});
  col->addWidget(generer_b, 0, Qt::AlignHCenter);
  col->addWidget(annuler, 0, Qt::AlignHCenter);
  col->addStretch(1);

  finalize_popup(this, parent);
  spin_->setFocus();
  // The proposed 2 is selected, so typing a number replaces it.
  spin_->selectAll();
}

void PopupNombrePostes::generer() {
  // Takes the text rather than value(), which could return an earlier valid number when the box is
  // empty or half typed.
  const SaisiePostes saisie = lire_nombre_postes(utf8(spin_->text()));
  if (!saisie.nombre) {
    dialogues().avertissement(this, "Saisie invalide", saisie.message);
    return;
  }
  // Loaded again at each attempt, and before the file chooser, so no path is asked for when there
  // is nothing to print.
  const PreparationFeuilles p = preparer_feuilles_controle(dbpath_, nomcompetition_, *saisie.nombre);
  if (p.genre == PreparationFeuilles::Genre::BaseIntrouvable) {
    dialogues().erreur(this, "Erreur", "Base de données introuvable.");
    return;
  }
  if (p.genre == PreparationFeuilles::Genre::AucunCombattant) {
    dialogues().avertissement(this, "Aucun combattant", "Aucun combattant trouvé dans la base.");
    return;
  }
  const auto choix = dialogues().fichier_a_enregistrer(this, "Enregistrer les feuilles de contrôle",
                                                       vers_utf8(dossier_initial_feuilles(dbpath_)),
                                                       NOM_FEUILLES_CONTROLE, {{"PDF", "*.pdf"}});
  // Cancelling the chooser is not an error: no message, and the popup stays open.
  if (!choix) return;
  // The extension is settled once here, so writing, the success message and the opening all use
  // the same path.
  const fs::path chemin = avec_extension_pdf(depuis_utf8(*choix));
  std::string erreur;
  if (!genererpdffeuillescontrole(chemin, p.infos.nom, p.infos.date, p.infos.lieu, p.postes, &erreur)) {
    dialogues().erreur(this, "Erreur PDF", erreur);
    return;
  }
  dialogues().information(this, "Succès", "PDF généré avec succès.\n" + vers_utf8(chemin));
  // Runs before close() because the popup is passed as the parent.
  ouvrir_fichier_ou_proposer_dossier(this, chemin);
  close();
}

}  // namespace korvalis
