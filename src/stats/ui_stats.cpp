#include "stats/ui_stats.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/dossiers_application.h"
#include "stats/disposition_stats.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace {

constexpr int HAUTEUR_LIGNE = 26;
constexpr int LIGNES_MINIMUM = 6;  // what a 720-pixel work area leaves the tables
constexpr const char* BLEU_PREVU = "#1b4f9b";
constexpr const char* ORANGE_REEL = "#a34b00";
constexpr const char* ROUGE_POULES = "#d32f2f";
constexpr const char* FOND_PLUS_DE_16 = "#ffd6d6";
constexpr const char* FOND_TOTAL = "#d9d9d9";
constexpr const char* FOND_SURVOL = "#cfe8ff";
// Zebra colours of odd rows (1, 3, 5 ...) and even rows, per table.
constexpr const char* ZEBRE[3][2] = {{"#f7f7f7", "#ffffff"}, {"#e3f0ff", "#eef6ff"}, {"#ffe9d6", "#fff3e8"}};
constexpr const char* ID_TOTAL = "total";
constexpr const char* PROPRIETE_LEGENDE = "legende";

QFont police(int points, bool gras = false) {
  QFont f(QStringLiteral("Arial"), points);
  f.setBold(gras);
  return f;
}

QLabel* etiquette(QWidget* parent, const char* texte, int points, bool gras = false, const char* couleur = nullptr) {
  auto* l = new QLabel(qstr(texte), parent);
  l->setFont(police(points, gras));
  if (couleur) l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(couleur)));
  return l;
}

// A summary line: its caption followed by its value, "-" until filled.
QLabel* ligne_resume(QWidget* parent, const char* nom, const char* legende, int points, bool gras = false,
                     const char* couleur = nullptr) {
  QLabel* l = etiquette(parent, legende, points, gras, couleur);
  l->setObjectName(QLatin1String(nom));
  l->setProperty(PROPRIETE_LEGENDE, qstr(legende));
  l->setText(qstr(legende) + QStringLiteral("-"));
  return l;
}

void donner_valeur(QLabel* l, const std::string& valeur) {
  l->setText(l->property(PROPRIETE_LEGENDE).toString() + qstr(valeur));
}

QStringList cote(const ChiffresCote& c) {
  return {QString::number(c.combattants), QString::number(c.combats), qstr(c.duree()), QString::number(c.poules)};
}

}  // namespace

FenetreStats::FenetreStats(QWidget* parent, std::filesystem::path db_path, std::string nom_competition)
    : QWidget(parent, Qt::Window),
      db_path_(std::move(db_path)),
      config_db_(get_config_db_path()),
      nom_competition_(std::move(nom_competition)) {
  setObjectName(QStringLiteral("fenetre_stats"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(qstr("Statistiques Pré-compétition - " + nom_competition_));
  resize(1320, 760);
  setMinimumSize(960, 550);
  // Other windows of the program get no input until this one closes.
  setWindowModality(Qt::ApplicationModal);
  construire_interface();
  // Modal and maximised: Escape is the keyboard's way out, whatever control has the focus.
  fermer_sur_echap(this);

  disposition_en_attente_.setSingleShot(true);
  disposition_en_attente_.setInterval(80);
  connect(&disposition_en_attente_, &QTimer::timeout, this, [this] { _autosize_tables(); });

  // Shown before the figures are read, so that a read error is reported over this window.
  afficher_maximisee(this);
  remplir_resume();
  afficher_stats();
  _autosize_tables();
  QTimer::singleShot(0, this, [this] { _autosize_tables(); });
  barre_->setFocus();
}

void FenetreStats::construire_interface() {
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(12, 10, 12, 10);
  racine->setSpacing(8);

  auto* titre = etiquette(this, "Statistiques Pré-Compétition", 16, true);
  titre->setAlignment(Qt::AlignCenter);
  racine->addWidget(titre);

  // Summary, header band and tables keep their columns' widths in a window narrower than they need
  // (a screen smaller than the window's minimum): they scroll sideways as one, rather than losing
  // their right-hand columns behind the window's edge.
  defilement_ = new QScrollArea(this);
  defilement_->setObjectName(QStringLiteral("defilement_horizontal"));
  defilement_->setFrameShape(QFrame::NoFrame);
  defilement_->setWidgetResizable(true);
  defilement_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the tables have their own bar
  defilement_->setFocusPolicy(Qt::NoFocus);
  auto* contenu = new QWidget(defilement_);
  auto* pile = new QVBoxLayout(contenu);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(8);

  // Summary: the competition, then the forecast and actual totals.
  auto* resume = new QGroupBox(qstr(" Résumé Global "), contenu);
  resume->setFont(police(11, true));
  auto* g = new QGridLayout(resume);
  // No side margin nor spacing: the columns take the tables' widths within the frame, and the
  // labels keep their own indent.
  g->setContentsMargins(0, 6, 0, 8);
  g->setHorizontalSpacing(0);
  g->setVerticalSpacing(3);
  g->addWidget(etiquette(resume, "Compétition", 11, true), 0, 0);
  nom_ = ligne_resume(resume, "resume_nom", "Nom : ", 10);
  discipline_ = ligne_resume(resume, "resume_discipline", "Discipline : ", 10);
  date_ = ligne_resume(resume, "resume_date", "Date : ", 10);
  lieu_ = ligne_resume(resume, "resume_lieu", "Lieu : ", 10);
  nom_->setWordWrap(true);
  lieu_->setWordWrap(true);
  g->addWidget(etiquette(resume, "Prévisionnel", 11, true, BLEU_PREVU), 0, 1);
  inscrits_ = ligne_resume(resume, "resume_inscrits", "Athlètes inscrits : ", 11);
  clubs_inscrits_ = ligne_resume(resume, "resume_clubs_inscrits", "Clubs inscrits : ", 11);
  combats_prevu_ = ligne_resume(resume, "resume_combats_prevu", "Combats (prév.) : ", 11);
  duree_prevu_ = ligne_resume(resume, "resume_duree_prevu", "Durée totale (prév.) : ", 11, true, BLEU_PREVU);
  g->addWidget(etiquette(resume, "Réel", 11, true, ORANGE_REEL), 0, 2);
  valides_ = ligne_resume(resume, "resume_valides", "Athlètes validés : ", 11);
  clubs_valides_ = ligne_resume(resume, "resume_clubs_valides", "Clubs représentés : ", 11);
  combats_reel_ = ligne_resume(resume, "resume_combats_reel", "Combats (réel) : ", 11);
  duree_reel_ = ligne_resume(resume, "resume_duree_reel", "Occupation totale cumulée : ", 11, true, ORANGE_REEL);
  QLabel* const colonnes[3][4] = {{nom_, discipline_, date_, lieu_},
                                  {inscrits_, clubs_inscrits_, combats_prevu_, duree_prevu_},
                                  {valides_, clubs_valides_, combats_reel_, duree_reel_}};
  for (int c = 0; c < 3; ++c) {
    g->itemAtPosition(0, c)->widget()->setContentsMargins(10, 0, 6, 0);
    for (int r = 0; r < 4; ++r) {
      colonnes[c][r]->setContentsMargins(10, 0, 6, 0);
      colonnes[c][r]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      g->addWidget(colonnes[c][r], r + 1, c);  // the whole column, so that wrapped lines use its width
    }
  }
  pile->addWidget(resume);

  // Header band over the three tables; its last column stands over the scrollbar.
  auto* bande = new QWidget(contenu);
  auto* gb = new QGridLayout(bande);
  gb->setContentsMargins(0, 0, 0, 0);
  gb->setSpacing(0);
  const struct {
    const char* texte;
    const char* fond;
    Qt::Alignment alignement;
  } entetes[3] = {{"Catégorie", "#f0f0f0", Qt::AlignLeft | Qt::AlignVCenter},
                  {"Données prévisionnelles", "#dbeeff", Qt::AlignCenter},
                  {"Données réelles", "#ffe5cf", Qt::AlignCenter}};
  for (int c = 0; c < 3; ++c) {
    QLabel* l = etiquette(bande, entetes[c].texte, 12, true);
    l->setAlignment(entetes[c].alignement);
    l->setStyleSheet(QStringLiteral("background: %1; padding: 4px 6px;").arg(QLatin1String(entetes[c].fond)));
    gb->addWidget(l, 0, c);
  }
  pile->addWidget(bande);

  // The three tables and their one scrollbar.
  cadre_tables_ = new QWidget(contenu);
  cadre_tables_->setObjectName(QStringLiteral("cadre_tables"));
  auto* gt = new QGridLayout(cadre_tables_);
  gt->setContentsMargins(0, 0, 0, 0);
  gt->setSpacing(0);
  tables_[Categories] = creer_table("table_categories", {qstr("Catégorie")}, nullptr);
  tables_[Prevu] = creer_table("table_prevu",
                               {qstr("Combattants (prév.)"), qstr("Combats (prév.)"), qstr("Durée (prév.)"),
                                qstr("Poules (prév.)")},
                               "#eef6ff");
  tables_[Reel] = creer_table("table_reel",
                              {qstr("Combattants (réel)"), qstr("Combats (réel)"), qstr("Durée (réelle)"),
                               qstr("Poules (réel)")},
                              "#fff3e8");
  for (int t = 0; t < 3; ++t) gt->addWidget(tables_[t], 0, t);
  barre_ = new QScrollBar(Qt::Vertical, cadre_tables_);
  barre_->setObjectName(QStringLiteral("barre_defilement"));
  barre_->setFocusPolicy(Qt::StrongFocus);  // arrows and page keys scroll the tables
  gt->addWidget(barre_, 0, 3);
  pile->addWidget(cadre_tables_, 1);
  defilement_->setWidget(contenu);
  // The window keeps the height of everything inside, and of the sideways bar when it shows.
  defilement_->setMinimumHeight(contenu->minimumSizeHint().height() +
                                defilement_->horizontalScrollBar()->sizeHint().height());
  racine->addWidget(defilement_, 1);
  defilement_->viewport()->installEventFilter(this);
  grilles_ = {g, gb, gt};
  for (QGridLayout* grille : grilles_) {
    grille->setColumnStretch(1, 1);
    grille->setColumnStretch(2, 1);
  }

  // The three tables move together, whichever of them or the bar moved.
  QScrollBar* interne = tables_[Categories]->verticalScrollBar();
  connect(interne, &QScrollBar::rangeChanged, barre_, [this, interne](int min, int max) {
    barre_->setRange(min, max);
    barre_->setPageStep(interne->pageStep());
  });
  connect(barre_, &QScrollBar::valueChanged, this, [this](int v) {
    for (QTreeWidget* t : tables_) t->verticalScrollBar()->setValue(v);
  });
  for (QTreeWidget* t : tables_) connect(t->verticalScrollBar(), &QScrollBar::valueChanged, barre_, &QScrollBar::setValue);

  auto* pied = new QHBoxLayout();
  pied->addStretch(1);
  quitter_ = make_action_button(this, "❌ QUITTER", OptionsAction{.command = Commande([this] { close(); }), .kind = "quit"});
  quitter_->setObjectName(QStringLiteral("bouton_quitter"));
  pied->addWidget(quitter_);
  racine->addLayout(pied);
}

QTreeWidget* FenetreStats::creer_table(const char* nom, const QStringList& entetes, const char* fond) {
  auto* t = new QTreeWidget(cadre_tables_);
  t->setObjectName(QLatin1String(nom));
  t->setColumnCount(static_cast<int>(entetes.size()));
  t->setHeaderLabels(entetes);
  t->setRootIsDecorated(false);
  t->setItemsExpandable(false);
  t->setUniformRowHeights(true);
  t->setSelectionMode(QAbstractItemView::NoSelection);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setFocusPolicy(Qt::NoFocus);  // the shared scrollbar takes the keyboard
  t->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setFont(police(10));
  t->viewport()->setMouseTracking(true);
  t->viewport()->installEventFilter(this);
  if (fond) {
    QPalette p = t->palette();
    p.setColor(QPalette::Base, QColor(QLatin1String(fond)));
    t->setPalette(p);
  }
  QHeaderView* h = t->header();
  h->setFont(police(10, true));
  // A heading wider than its column goes on two lines rather than being cut (see
  // ajuster_hauteur_entetes).
  h->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
  connect(h, &QHeaderView::sectionResized, this, [this] { ajuster_hauteur_entetes(); });
  h->setSectionsMovable(false);
  h->setStretchLastSection(false);
  h->setMinimumSectionSize(MIN_POULES);
  if (entetes.size() == 1) {
    h->setSectionResizeMode(0, QHeaderView::Stretch);
  } else {
    // Fighters and duration share what the fixed fights and pools columns leave.
    const QHeaderView::ResizeMode modes[4] = {QHeaderView::Stretch, QHeaderView::Fixed, QHeaderView::Stretch,
                                              QHeaderView::Fixed};
    for (int c = 0; c < 4; ++c) h->setSectionResizeMode(c, modes[c]);
  }
  const int entete_deux_lignes = h->sizeHint().height() + QFontMetrics(h->font()).lineSpacing();
  t->setMinimumHeight(entete_deux_lignes + LIGNES_MINIMUM * HAUTEUR_LIGNE + 2 * t->frameWidth());
  t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return t;
}

void FenetreStats::remplir_resume() {
  const ResumeCompetition r = lire_resume_competition(db_path_, config_db_);
  donner_valeur(nom_, r.nom);
  donner_valeur(discipline_, r.discipline);
  donner_valeur(date_, r.date);
  donner_valeur(lieu_, r.lieu);
}

void FenetreStats::afficher_stats() {
  if (stats_chargees_) return;
  stats_chargees_ = true;
  for (QTreeWidget* t : tables_) t->clear();
  marques_.clear();
  ligne_survolee_ = -1;

  // The rules' connection lasts as long as this one reading.
  ReglesStatistiques regles(config_db_);
  StatsPreCompetition stats;
  std::string erreur;
  const bool lu = calculer_stats_pre_competition(db_path_, regles, stats, &erreur);
  int i = 0;
  for (const LigneCategorie& l : stats.categories) {
    ++i;
    Marques m;
    m.plus_de_16 = l.prevu.combattants > TAILLE_MAX_TABLEAU;  // more than one bracket holds
    m.poules_prevu = l.prevu.poules >= 2;
    m.poules_reel = l.reel.poules >= 2;
    ajouter_ligne("row_" + std::to_string(i), {qstr(l.nom)}, cote(l.prevu), cote(l.reel), m);
  }
  ajouter_total(stats);
  afficher_totaux_resume(stats);
  if (!lu) dialogues().erreur(this, "Erreur", "Lecture des statistiques impossible :\n" + erreur);
}

void FenetreStats::ajouter_ligne(const std::string& id, const QStringList& categorie, const QStringList& prevu,
                                 const QStringList& reel, const Marques& marques) {
  const QStringList* textes[3] = {&categorie, &prevu, &reel};
  for (int t = 0; t < 3; ++t) {
    auto* item = new QTreeWidgetItem(*textes[t]);
    item->setData(0, Qt::UserRole, qstr(id));
    if (t == Categories) item->setToolTip(0, item->text(0));  // a long label is cut off in its column
    for (int c = 0; c < item->columnCount(); ++c) {
      item->setSizeHint(c, QSize(0, HAUTEUR_LIGNE));
      item->setTextAlignment(c, t == Categories ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    }
    tables_[t]->addTopLevelItem(item);
  }
  marques_.push_back(marques);
  peindre_ligne(static_cast<int>(marques_.size()) - 1);
}

void FenetreStats::ajouter_total(const StatsPreCompetition& s) {
  const auto total = [](const ChiffresCote& c) {
    return QStringList{QString::number(c.combattants), QString::number(c.combats), qstr(c.duree()), QString()};
  };
  ajouter_ligne(ID_TOTAL, {QStringLiteral("TOTAL")}, total(s.total_prevu), total(s.total_reel), Marques{.total = true});
}

void FenetreStats::afficher_totaux_resume(const StatsPreCompetition& s) {
  donner_valeur(inscrits_, std::to_string(s.total_prevu.combattants));
  donner_valeur(clubs_inscrits_, std::to_string(s.clubs_inscrits));
  donner_valeur(combats_prevu_, std::to_string(s.total_prevu.combats));
  // The summary shows a duration even without fights ("0 min").
  donner_valeur(duree_prevu_, formater_temps(s.total_prevu.minutes()));
  donner_valeur(valides_, std::to_string(s.total_reel.combattants));
  donner_valeur(clubs_valides_, std::to_string(s.clubs_valides));
  donner_valeur(combats_reel_, std::to_string(s.total_reel.combats));
  donner_valeur(duree_reel_, formater_temps(s.total_reel.minutes()));
}

// One background per row, the strongest mark winning: hover, then total, then over 16, then zebra.
void FenetreStats::peindre_ligne(int ligne) {
  if (ligne < 0 || ligne >= static_cast<int>(marques_.size())) return;
  const Marques& m = marques_[static_cast<std::size_t>(ligne)];
  for (int t = 0; t < 3; ++t) {
    QTreeWidgetItem* item = tables_[t]->topLevelItem(ligne);
    if (!item) continue;
    const char* fond = ZEBRE[t][ligne % 2];  // row 1 (index 0) is odd
    if (m.plus_de_16) fond = FOND_PLUS_DE_16;
    if (m.total) fond = FOND_TOTAL;
    if (ligne == ligne_survolee_) fond = FOND_SURVOL;
    const bool poules = (t == Prevu && m.poules_prevu) || (t == Reel && m.poules_reel);
    const QFont f = police(10, m.total || poules);
    for (int c = 0; c < item->columnCount(); ++c) {
      item->setBackground(c, QColor(QLatin1String(fond)));
      item->setFont(c, f);
      if (poules) item->setForeground(c, QColor(QLatin1String(ROUGE_POULES)));
    }
  }
}

void FenetreStats::survoler(int ligne) {
  if (ligne >= 0 && ligne < static_cast<int>(marques_.size()) && marques_[static_cast<std::size_t>(ligne)].total)
    ligne = -1;
  if (ligne == ligne_survolee_) return;
  const int ancienne = ligne_survolee_;
  ligne_survolee_ = ligne;
  peindre_ligne(ancienne);
  peindre_ligne(ligne);
}

void FenetreStats::defiler(int unites) { barre_->setValue(barre_->value() + unites); }

bool FenetreStats::eventFilter(QObject* objet, QEvent* event) {
  if (defilement_ && objet == defilement_->viewport()) {
    if (event->type() == QEvent::Resize) disposition_en_attente_.start();
    return QWidget::eventFilter(objet, event);
  }
  QTreeWidget* table = nullptr;
  for (QTreeWidget* t : tables_)
    if (t && objet == t->viewport()) table = t;  // a table is watched before the others exist
  if (!table) return QWidget::eventFilter(objet, event);

  switch (event->type()) {
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      QTreeWidgetItem* item = table->itemAt(e->position().toPoint());
      survoler(item ? table->indexOfTopLevelItem(item) : -1);
      return (e->buttons() & Qt::LeftButton) != 0;  // no drag selection
    }
    case QEvent::Leave:
      survoler(-1);
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease:
      table->clearSelection();
      return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::Wheel: {
      const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
      if (delta != 0) defiler(delta > 0 ? -1 : 1);
      return true;
    }
    default:
      return QWidget::eventFilter(objet, event);
  }
}

void FenetreStats::_autosize_tables() {
  if (!stats_chargees_) return;
  // The width in view, not the tables' own: they never get narrower than the last layout made them.
  const int w = defilement_->viewport()->width();
  if (w <= 1 || w == derniere_largeur_) return;
  derniere_largeur_ = w;
  const std::optional<int> s = barre_->width() > 1 ? std::optional<int>(barre_->width()) : std::nullopt;
  const auto d = calculer_disposition_tables(w, s);
  if (!d) return;

  nom_->setMaximumWidth(std::max(1, d->retour_ligne));
  lieu_->setMaximumWidth(std::max(1, d->retour_ligne));
  for (QGridLayout* g : grilles_) {
    g->setColumnMinimumWidth(0, d->categorie);
    g->setColumnMinimumWidth(1, d->groupe);
    g->setColumnMinimumWidth(2, d->groupe);
  }
  // The band's last column and the tables' scrollbar column have the bar's width.
  grilles_[1]->setColumnMinimumWidth(3, s.value_or(LARGEUR_BARRE_DEFAUT));
  for (Table t : {Prevu, Reel}) {
    QHeaderView* h = tables_[t]->header();
    h->resizeSection(1, d->combats);
    h->resizeSection(3, d->poules);
  }
  ajuster_hauteur_entetes();
}

// The three headings keep one height, so that the rows of the three tables stay level.
void FenetreStats::ajuster_hauteur_entetes() {
  if (!tables_[Reel]) return;
  int lignes = 1;
  for (QTreeWidget* t : tables_) {
    QHeaderView* h = t->header();
    const QFontMetrics fm(h->font());
    const int marge = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 4;
    for (int c = 0; c < t->columnCount(); ++c) {
      if (fm.horizontalAdvance(t->headerItem()->text(c)) + marge > h->sectionSize(c)) lignes = 2;
    }
  }
  const QFontMetrics fm(tables_[Reel]->header()->font());
  const int hauteur = fm.height() + (lignes - 1) * fm.lineSpacing() + 10;
  for (QTreeWidget* t : tables_) {
    if (t->header()->height() != hauteur) t->header()->setFixedHeight(hauteur);
  }
}

void FenetreStats::closeEvent(QCloseEvent* event) {
  // Hiding ends the grab at once; the window is then deleted (delete on close).
  disposition_en_attente_.stop();
  hide();
  setWindowModality(Qt::NonModal);
  QWidget::closeEvent(event);
}

}  // namespace korvalis
