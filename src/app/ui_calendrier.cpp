/*
 * Draws a month as a grid of day buttons and returns the chosen day through a callback. The
 * constructor builds the arrows, the title and an empty grid, then afficher fills them; the arrows
 * call afficher again with the month before or after mois_, and a day button goes to choisir_jour.
 * A day is read against mois_, the month on display.
 */
#include "app/ui_calendrier.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_popups.h"

namespace korvalis {

CalendarDialog::CalendarDialog(QWidget* parent, const std::string& initial_date_str,
                               std::function<void(const std::string&)> on_select)
    : QWidget(parent, Qt::Window), mois_(mois_initial(initial_date_str, date_du_jour())), on_select_(std::move(on_select)) {
  setObjectName(QStringLiteral("calendrier"));
  setWindowTitle(QStringLiteral("Choix d'une date"));
  prepare_popup(this, parent);
  auto* col = new QVBoxLayout(this);
  auto* haut = new QHBoxLayout();
  // The text fonts lack the arrows, and the emoji fonts that buttons fall back on draw them in
  // colour; Windows' symbol font has them plain, and elsewhere the name resolves to the default
  // sans-serif font (DejaVu Sans), which has them too.
  const Police fleches{"Segoe UI Symbol", 10, "normal"};
  auto* precedent = make_action_button(this, "◀", {.command = [this] { afficher(mois_precedent(mois_)); }, .width = 3, .font = fleches});
  precedent->setObjectName(QStringLiteral("precedent"));
  auto* suivant = make_action_button(this, "▶", {.command = [this] { afficher(mois_suivant(mois_)); }, .width = 3, .font = fleches});
  suivant->setObjectName(QStringLiteral("suivant"));
  titre_ = new QLabel(this);
  titre_->setObjectName(QStringLiteral("mois"));
  titre_->setAlignment(Qt::AlignCenter);
  QFont f(QStringLiteral("Arial"), 12);
  f.setBold(true);
  titre_->setFont(f);
  haut->addWidget(precedent);
  haut->addWidget(titre_, 1);
  haut->addWidget(suivant);
  col->addLayout(haut);
  jours_ = new QGridLayout();
  jours_->setSpacing(3);
  col->addLayout(jours_);
  col->addStretch(1);
  // Needs titre_ and jours_, both created above, and puts the first month in place before the
  // popup is finalised.
  afficher(mois_);
  OptionsFinalisation options;
  options.size = OptionsGeometrie{.w_ratio = 0.35, .h_ratio = 0.4, .min_w = 420, .min_h = 270};
  finalize_popup(this, parent, options);
}

void CalendarDialog::afficher(const Mois& mois) {
  mois_ = mois;
  titre_->setText(qstr(libelle_mois(mois_)));
  // takeAt hands over the layout item, freed here, but not its widget, which deleteLater removes
  // once control is back in the event loop.
  while (QLayoutItem* item = jours_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  for (int c = 0; c < 7; ++c) {
    auto* entete = new QLabel(qstr(JOURS_SEMAINE[c]), this);
    entete->setAlignment(Qt::AlignCenter);
    jours_->addWidget(entete, 0, c);
  }
  const int vides = cases_vides_avant(mois_);
  const int n = jours_dans_mois(mois_.mois, mois_.annee);
  for (int jour = 1; jour <= n; ++jour) {
    // Cells count from 0 in weeks of seven, below the header row: with 2 empty cells, day 1 is
    // cell 2 (row 1, column 2) and day 6 is cell 7 (row 2, column 0).
    const int cellule = vides + jour - 1;
    auto* b = make_action_button(this, std::to_string(jour), {.command = [this, jour] { choisir_jour(jour); }, .width = 4});
    b->setObjectName(QStringLiteral("jour_%1").arg(jour));
    jours_->addWidget(b, 1 + cellule / 7, cellule % 7);
  }
}

void CalendarDialog::choisir_jour(int jour) {
  const std::string texte = ecrire_date({jour, mois_.mois, mois_.annee});
  // The callback runs before close, since the picker that holds it destroys itself when closed.
  if (on_select_) on_select_(texte);
  close();
}

}  // namespace korvalis
