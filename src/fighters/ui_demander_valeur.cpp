/*
 * Asks for one line of text in a popup and makes the caller wait for the answer. The buttons and
 * the Return key only store a result and close the popup; a local event loop, ended by the popup's
 * destruction, then lets the function return that result.
 */
#include "fighters/ui_demander_valeur.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "base/texte.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_popups.h"

namespace korvalis {

std::optional<std::string> demander_valeur(QWidget* parent, const std::string& titre, const std::string& message,
                                           const std::string& valeur_initiale) {
  // Stays empty unless the entry is confirmed, which is how a cancel is told apart from an empty
  // text. It is shared because the callbacks keep their own copy.
  auto resultat = std::make_shared<std::optional<std::string>>();
  auto* popup = new QWidget(parent, Qt::Window);
  popup->setObjectName(QStringLiteral("demander_valeur"));
  popup->setWindowTitle(qstr(titre));
  prepare_popup(popup, parent);

  auto* racine = new QVBoxLayout(popup);
  racine->setContentsMargins(16, 14, 16, 14);
  auto* etiquette = new QLabel(qstr(message), popup);
  etiquette->setFont(QFont(QStringLiteral("Arial"), 10));
  racine->addWidget(etiquette);
  auto* champ = new QLineEdit(popup);
  champ->setObjectName(QStringLiteral("champ_valeur"));
  champ->setFixedWidth(champ->fontMetrics().averageCharWidth() * 25 + 12);
  // A stored "0", or " 0 " once trimmed, counts as no value and starts the entry blank, whereas
  // "72.5" is shown selected, so typing replaces it.
  const bool vide = valeur_initiale.empty() || trim(valeur_initiale) == "0";
  champ->setText(vide ? QString() : qstr(valeur_initiale));
  champ->selectAll();
  racine->addWidget(champ);

  QPointer<QWidget> garde(popup);
  const auto valider = [resultat, champ, garde] {
    *resultat = trim(utf8(champ->text()));
    if (garde) garde->close();
  };
  auto* boutons = new QHBoxLayout;
  auto* ok = make_action_button(popup, "✅ VALIDER", {.command = valider, .kind = "valid", .width = 12});
  ok->setObjectName(QStringLiteral("bouton_valider"));
  auto* annuler = make_action_button(popup, "❌ ANNULER", {.command = [garde] { if (garde) garde->close(); },
                                                          .kind = "quit", .width = 12});
  annuler->setObjectName(QStringLiteral("bouton_annuler"));
  boutons->addWidget(ok);
  boutons->addWidget(annuler);
  racine->addLayout(boutons);
  QObject::connect(champ, &QLineEdit::returnPressed, popup, valider);

  // As wide as the work area allows, as tall as its content: a fixed height left an empty band
  // under the buttons.
  const int hauteur = popup->sizeHint().height();
  finalize_popup(popup, parent,
                 {.size = OptionsGeometrie{.w_ratio = 0.2, .h_ratio = 0.0, .min_w = 360, .min_h = hauteur}});
  // The popup may already be gone when finalize_popup() returns; popup and champ would then be
  // dangling pointers.
  if (!garde) return *resultat;
  popup->setFixedSize(popup->size());  // not resizable
  champ->setFocus();

  // The loop keeps the interface running while this call waits. It ends on destroyed and not on
  // closing, so the popup has to be deleted when it closes.
  QEventLoop boucle;
  QObject::connect(popup, &QObject::destroyed, &boucle, &QEventLoop::quit);
  // If the popup were already destroyed, its signal would have passed and the loop would never
  // end.
  if (garde) boucle.exec();
  return *resultat;
}

}  // namespace korvalis
