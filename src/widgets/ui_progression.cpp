#include "widgets/ui_progression.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace {

// What the two threads share: the worker writes the count and the end, the interface the request
// to stop.
struct Partage {
  std::atomic<std::size_t> lignes{0};
  std::atomic<bool> arreter{false};
  std::atomic<bool> fini{false};
  std::exception_ptr erreur;  // written by the worker before `fini`
};

// Closing the dialog by Escape or its close button cancels, but the dialog stays until the job
// has really stopped: until then nothing is written that a cancel would not roll back.
class DialogueProgression : public QDialog {
 public:
  DialogueProgression(QWidget* parent, const std::string& titre, Partage& partage)
      : QDialog(parent), partage_(partage) {
    setObjectName(QStringLiteral("progression"));
    setWindowTitle(qstr(titre));
    setWindowModality(Qt::ApplicationModal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 18, 24, 18);
    col->setSpacing(10);
    libelle_ = new QLabel(this);
    libelle_->setObjectName(QStringLiteral("lignes_lues"));
    libelle_->setMinimumWidth(320);
    col->addWidget(libelle_);
    auto* barre = new QProgressBar(this);
    barre->setRange(0, 0);  // a job of unknown length: the bar only shows it is alive
    barre->setTextVisible(false);
    col->addWidget(barre);
    annuler_ = make_action_button(this, "❌ Annuler", {.command = [this] { reject(); }, .kind = "quit", .width = 14});
    annuler_->setObjectName(QStringLiteral("annuler"));
    col->addWidget(annuler_, 0, Qt::AlignHCenter);
    connect(&rafraichir_, &QTimer::timeout, this, &DialogueProgression::afficher);
    rafraichir_.start(100);
    afficher();
  }

  void reject() override {
    partage_.arreter = true;
    annuler_->configure({.state = "disabled"});
    afficher();
  }

 private:
  void afficher() {
    libelle_->setText(partage_.arreter ? QStringLiteral("Annulation en cours…")
                                       : QStringLiteral("Lignes lues : %1").arg(partage_.lignes.load()));
  }

  Partage& partage_;
  QLabel* libelle_ = nullptr;
  GradientCanvasButton* annuler_ = nullptr;
  QTimer rafraichir_;
};

}  // namespace

void executer_avec_progression(QWidget* parent, const std::string& titre,
                               const std::function<void(const Avancement&)>& travail) {
  Partage partage;
  QEventLoop boucle;
  std::unique_ptr<DialogueProgression> dialogue;
  // The worker's end is seen by polling: the worker then never calls into Qt.
  QTimer sonde;
  QObject::connect(&sonde, &QTimer::timeout, &boucle, [&] {
    if (partage.fini) boucle.quit();
  });
  QTimer delai;
  delai.setSingleShot(true);
  QObject::connect(&delai, &QTimer::timeout, &boucle, [&] {
    if (partage.fini) return;
    dialogue = std::make_unique<DialogueProgression>(parent, titre, partage);
    center_window(dialogue.get(), parent, false);
    dialogue->show();
    boucle.quit();  // wait again, now taking input for the dialog
  });

  std::jthread ouvrier([&] {
    try {
      travail([&](std::size_t lignes) {
        partage.lignes = lignes;
        return !partage.arreter.load();
      });
    } catch (...) {
      partage.erreur = std::current_exception();
    }
    partage.fini = true;
  });
  // Whatever happens on this side, the job is asked to stop before it is waited for.
  struct Arret {
    Partage& p;
    std::jthread& t;
    ~Arret() {
      p.arreter = true;
      if (t.joinable()) t.join();
    }
  } arret{partage, ouvrier};

  sonde.start(15);
  delai.start(DELAI_DIALOGUE_PROGRESSION_MS);
  // Until the dialog shows, clicks and keys wait: the window must not start a second action
  // while this one runs.
  while (!partage.fini) boucle.exec(dialogue ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  ouvrier.join();
  dialogue.reset();
  if (partage.erreur) std::rethrow_exception(partage.erreur);
}

}  // namespace korvalis
