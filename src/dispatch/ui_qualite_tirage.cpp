/*
 * Shows, in a modal dialog, how many first-round fights of the stored draw pit club-mates against
 * each other, and lists those fights. The opening function reads the report from the database and
 * hands it to the dialog, which keeps its own copy and never reads the file again. The upper table
 * has one row per category, in report order, then a total row; selecting a row refills the lower
 * table. That link rests on row numbers: row i of the upper table is entry i of the report, so the
 * rows must not be sorted or reordered separately.
 */
#include "dispatch/ui_qualite_tirage.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "store/sqlite_outils.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

QTreeWidget* table(QWidget* parent, const char* nom, const QStringList& entetes) {
  auto* t = new QTreeWidget(parent);
  t->setObjectName(QString::fromLatin1(nom));
  t->setColumnCount(static_cast<int>(entetes.size()));
  t->setHeaderLabels(entetes);
  t->setRootIsDecorated(false);
  t->setUniformRowHeights(true);
  // With row selection, the focus mark spans the whole line. Uniform heights, set above, let Qt
  // measure one row for the whole table, so a taller cell would not get its own height.
  t->setAllColumnsShowFocus(true);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->header()->setSectionsMovable(false);
  return t;
}

// Avoidable meetings win over the plain count: 2 meetings with 1 avoidable give red, 2 with none
// avoidable dark grey, and 0 meetings light grey.
QColor couleur_verdict(int evitables, int rencontres) {
  if (evitables > 0) return QColor(0xc0, 0x39, 0x2b);
  return rencontres > 0 ? QColor(0x2d, 0x34, 0x36) : QColor(0x7f, 0x8c, 0x8d);
}

}  // namespace

FenetreQualiteTirage::FenetreQualiteTirage(QWidget* parent, std::vector<QualiteTirageCategorie> rapport)
    : QDialog(parent), rapport_(std::move(rapport)) {
  setObjectName(QStringLiteral("fenetre_qualite_tirage"));
  setWindowTitle(qstr("Qualité du tirage"));
  prepare_popup(this, parent);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(14, 12, 14, 12);
  // Computed from the member, since the `rapport` parameter has already been moved from.
  const BilanQualiteTirage bilan = bilan_qualite_tirage(rapport_);
  auto* resume = new QLabel(qstr(texte_bilan_qualite_tirage(bilan)), this);
  resume->setObjectName(QStringLiteral("bilan"));
  QFont gras = resume->font();
  gras.setBold(true);
  resume->setFont(gras);
  resume->setWordWrap(true);
  col->addWidget(resume);

  // The column order must match the COLONNE_ constants of the header, as COLONNE_VERDICT picks the
  // cell to colour.
  categories_ = table(this, "table_categories",
                      {qstr("Catégorie"), qstr("Combats entre coéquipiers au 1er tour"), qstr("Minimum possible"),
                       qstr("Verdict")});
  QList<QTreeWidgetItem*> lignes;
  for (const auto& q : rapport_) {
    auto* l = new QTreeWidgetItem({qstr(q.categorie), QString::number(q.rencontres), QString::number(q.minimum),
                                   qstr(verdict_qualite_tirage(q))});
    l->setForeground(COLONNE_VERDICT, couleur_verdict(q.evitables(), q.rencontres));
    lignes.append(l);
  }
  int minimum_total = 0;
  for (const auto& q : rapport_) minimum_total += q.minimum;
  auto* total = new QTreeWidgetItem(
      {qstr("Total"), QString::number(bilan.rencontres), QString::number(minimum_total), qstr(verdict_bilan_qualite_tirage(bilan))});
  for (int c = 0; c < 4; ++c) total->setFont(c, gras);
  total->setForeground(COLONNE_VERDICT, couleur_verdict(bilan.evitables, bilan.rencontres));
  // Appended last, the total sits at index rapport_.size(), which montrer_rencontres takes to mean
  // every category.
  lignes.append(total);
  for (auto* l : lignes) {
    for (int c = 1; c < 4; ++c) l->setTextAlignment(c, Qt::AlignCenter);
  }
  categories_->addTopLevelItems(lignes);
  categories_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < 4; ++c) categories_->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  col->addWidget(categories_, 3);

  titre_rencontres_ = new QLabel(this);
  titre_rencontres_->setObjectName(QStringLiteral("titre_rencontres"));
  titre_rencontres_->setFont(gras);
  col->addWidget(titre_rencontres_);
  rencontres_ = table(this, "table_rencontres",
                      {qstr("Catégorie"), qstr("Tableau"), qstr("Combat"), qstr("Rouge"), qstr("Bleu"), qstr("Club")});
  for (int c = 0; c < 6; ++c) rencontres_->header()->setSectionResizeMode(c, c >= 3 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  col->addWidget(rencontres_, 2);

  auto* ligne = new QHBoxLayout();
  ligne->addStretch(1);
  auto* fermer = new QPushButton(qstr("Fermer"), this);
  fermer->setObjectName(QStringLiteral("fermer"));
  // Otherwise Enter, pressed while the table has the focus, could click this button and close the
  // dialog.
  fermer->setAutoDefault(false);
  connect(fermer, &QPushButton::clicked, this, &QDialog::close);
  ligne->addWidget(fermer);
  col->addLayout(ligne);

  connect(categories_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { montrer_rencontres(item ? categories_->indexOfTopLevelItem(item) : -1); });
  // The first category with a meeting, else the total: what the organiser came to look at.
  int premiere = static_cast<int>(rapport_.size());
  // With meeting counts 0, 2, 1 this stops at row 1; with 0, 0, 0 `premiere` stays 3, the total
  // row. An empty report gives 0, again the total.
  for (std::size_t i = 0; i < rapport_.size(); ++i) {
    if (rapport_[i].rencontres > 0) {
      premiere = static_cast<int>(i);
      break;
    }
  }
  categories_->setCurrentItem(categories_->topLevelItem(premiere));
  // Fills the lower table even if setting the current row signalled no change; a second fill does
  // no harm, as each one starts by clearing.
  montrer_rencontres(premiere);
  setFocusProxy(categories_);
  resize(900, 560);
}

// Any index outside the report, -1 for no current row or the total's own, lists the fights of all
// categories together.
void FenetreQualiteTirage::montrer_rencontres(int categorie) {
  rencontres_->clear();
  const bool toutes = categorie < 0 || categorie >= static_cast<int>(rapport_.size());
  QList<QTreeWidgetItem*> lignes;
  for (std::size_t i = 0; i < rapport_.size(); ++i) {
    if (!toutes && static_cast<int>(i) != categorie) continue;
    const auto& q = rapport_[i];
    for (const auto& r : q.liste) {
      // A fight whose number is not above 0 shows a dash in place of the number.
      auto* l = new QTreeWidgetItem({qstr(q.categorie), qstr(place_rencontre(r, q.en_pools)),
                                     r.numero > 0 ? QString::number(r.numero) : QStringLiteral("—"), qstr(r.rouge),
                                     qstr(r.bleu), qstr(r.club)});
      l->setTextAlignment(2, Qt::AlignCenter);
      lignes.append(l);
    }
  }
  rencontres_->addTopLevelItems(lignes);
  // The report is indexed only when `toutes` is false, so `categorie` is then within its bounds.
  const std::string sujet = toutes ? "toutes catégories" : rapport_[static_cast<std::size_t>(categorie)].categorie;
  titre_rencontres_->setText(
      qstr(lignes.isEmpty() ? "Aucun combat de premier tour entre coéquipiers (" + sujet + ")."
                            : "Combats de premier tour entre coéquipiers (" + sujet + ") :"));
}

QPointer<FenetreQualiteTirage> ouvrir_qualite_tirage(QWidget* parent, const fs::path& db_path) {
  std::vector<QualiteTirageCategorie> rapport;
  try {
    // Read before the dialog is built, so a failure leaves no half-filled window behind.
    rapport = lire_qualite_tirage(db_path);
  } catch (const std::exception& e) {
    dialogues().erreur(parent, "Qualité du tirage", "Lecture du tirage impossible : " + raison_erreur(e));
    return nullptr;
  }
  // The QPointer turns null once the dialog is destroyed, so callers must test it before each use.
  QPointer<FenetreQualiteTirage> fenetre = new FenetreQualiteTirage(parent, std::move(rapport));
  OptionsFinalisation options;
  options.size = OptionsGeometrie{.w_ratio = 0.66, .h_ratio = 0.78, .min_w = 640, .min_h = 420};
  finalize_popup(fenetre, parent, options);
  return fenetre;
}

}  // namespace korvalis
