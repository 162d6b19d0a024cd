// Work run off the interface thread with its progress dialog: shown only for a job that lasts,
// cancelled from its button, the job's exception carried back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "ui_outils.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_progression.h"

namespace korvalis {
namespace {

QDialog* dialogue_progression() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QStringLiteral("progression") && w->isVisible()) return qobject_cast<QDialog*>(w);
  }
  return nullptr;
}

// The dialog seen while the job runs, and the label it showed, watched from the interface thread.
struct Observateur {
  QTimer minuterie;
  bool vu = false;
  int vues = 0;
  QString texte;
  bool annuler = false;
  Observateur() {
    QObject::connect(&minuterie, &QTimer::timeout, [this] {
      QDialog* d = dialogue_progression();
      if (!d) return;
      texte = d->findChild<QLabel*>(QStringLiteral("lignes_lues"))->text();
      // A picture to look at, when KORVALIS_CAPTURES names a folder.
      const char* dossier = std::getenv("KORVALIS_CAPTURES");
      if (++vues == 5 && dossier && *dossier) d->grab().save(QString::fromUtf8(dossier) + QStringLiteral("/progression.png"));
      vu = true;
      if (annuler && vues > 5 && texte.startsWith(QStringLiteral("Lignes lues : "))) {
        d->findChild<GradientCanvasButton*>(QStringLiteral("annuler"))->invoke();
      }
    });
    minuterie.start(20);
  }
};

TEST(Progression, TravailCourtSansDialogueHorsDuFilDeLInterface) {
  QWidget fenetre;
  fenetre.show();
  Observateur obs;
  std::thread::id fil;
  executer_avec_progression(&fenetre, "Import des combattants", [&](const Avancement& avancer) {
    fil = std::this_thread::get_id();
    EXPECT_TRUE(avancer(10));
  });
  EXPECT_NE(fil, std::this_thread::get_id());
  EXPECT_FALSE(obs.vu);
}

TEST(Progression, TravailLongAnnuleDepuisLeDialogue) {
  QWidget fenetre;
  fenetre.show();
  Observateur obs;
  obs.annuler = true;
  std::size_t lignes = 0;
  bool arrete = false;
  const auto debut = std::chrono::steady_clock::now();
  executer_avec_progression(&fenetre, "Import des combattants", [&](const Avancement& avancer) {
    // Runs until told to stop; a safety bound keeps a broken dialog from hanging the test.
    while (std::chrono::steady_clock::now() - debut < std::chrono::seconds(20)) {
      if (!avancer(++lignes * 10)) {
        arrete = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  EXPECT_TRUE(obs.vu);
  EXPECT_TRUE(arrete);
  EXPECT_TRUE(obs.texte.startsWith(QStringLiteral("Lignes lues : ")) ||
              obs.texte == QStringLiteral("Annulation en cours…"))
      << obs.texte.toStdString();
  EXPECT_EQ(dialogue_progression(), nullptr);  // gone with the job
}

TEST(Progression, ExceptionDuTravailRelanceeIci) {
  EXPECT_THROW(executer_avec_progression(nullptr, "Import", [](const Avancement&) { throw std::runtime_error("x"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace korvalis
