// The real yes/no question: which answer Return and Escape give.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>

#include "widgets/dialogues.h"

namespace korvalis {
namespace {

TEST(QuestionOuiNon, ReponseParDefautAuClavier) {
  struct Cas {
    bool non_par_defaut;
    Qt::Key touche;
    bool attendu;
  };
  // Return follows the default button, so its answer flips with the default.
  const Cas cas[] = {
      {false, Qt::Key_Return, true},
      {true, Qt::Key_Return, false},
      {true, Qt::Key_Escape, false},
  };
  for (const auto& c : cas) {
    QString defaut;
    QObject contexte;  // the timer ends with this case, never firing in a later one
    // The question blocks in its own event loop, so the key press must be scheduled before the
    // call; the timer fires once that loop runs and the box is the active modal window.
    QTimer::singleShot(0, &contexte, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      if (box->defaultButton()) defaut = box->defaultButton()->text();
      QKeyEvent appui(QEvent::KeyPress, c.touche, Qt::NoModifier);
      // Sent to the box itself, not to a button, so the box's own key handling picks the answer.
      QApplication::sendEvent(box, &appui);
    });
    const bool reponse = c.non_par_defaut ? dialogues().question_oui_non_defaut_non(nullptr, "Titre", "Continuer ?")
                                          : dialogues().question_oui_non(nullptr, "Titre", "Continuer ?");
    EXPECT_EQ(reponse, c.attendu) << c.non_par_defaut << " " << c.touche;
    if (c.non_par_defaut) EXPECT_EQ(defaut, QStringLiteral("Non"));
  }
}

}  // namespace
}  // namespace korvalis
