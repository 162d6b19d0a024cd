/*
 * Presents the results of a competition in a tabbed window of texts, sortable tables and painted
 * charts, and exports them as CSV or PDF. One load reads the statistics and the podiums from the
 * competition database, keeps both in memory and fills the tabs from them; the exports reuse these
 * records and compute one only when it is absent. The fighters tab works by position: the filter
 * yields positions in the loaded rows, each table line carries its own, and a selection uses it to
 * find the details. The widgets must exist before the load, and the filter must be rebuilt before
 * it is applied.
 */
#include "stats/ui_stats_post_competition.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "platform/environnement.h"
#include "stats/rapport_palmares.h"
#include "store/sqlite_outils.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

constexpr const char* TEXTE_GRAPHIQUE = "#2d3436";
constexpr const char* SELECTIONNEZ = "Sélectionnez un combattant pour voir les détails.";
// Wait after the last keystroke before the fighters table is filtered again.
constexpr int DELAI_FILTRE_MS = 120;
constexpr int ROLE_INDEX = Qt::UserRole + 1;  // the row's place in the record's fighter rows

QFont police(int points, bool gras = false, bool italique = false) {
  QFont f(QStringLiteral("Arial"), points);
  f.setBold(gras);
  f.setItalic(italique);
  return f;
}

QLabel* etiquette(QWidget* parent, const std::string& texte, const QFont& f) {
  auto* l = new QLabel(qstr(texte), parent);
  l->setFont(f);
  return l;
}

// ---- Tables ----

struct Colonne {
  const char* titre;
  int largeur;
  bool numerique = false;
  std::optional<int> minimum{};  // 60 px or 55 % of the width when not given
  bool fixe = false;
};

// A row whose numeric cells sort on their value ("100.0%" after "66.7%"), the others on their text
// without regard to case.
class LigneTable : public QTreeWidgetItem {
 public:
  // The flags are kept by reference, so the vector passed must outlive the row; TableStats passes
  // its own member, never a temporary.
  LigneTable(const QStringList& textes, const std::vector<bool>& numeriques)
      : QTreeWidgetItem(textes), numeriques_(numeriques) {}

  // Compares in the column the tree is sorted on, or column 0 for a row outside a tree. A numeric
  // column puts "9" before "10", which text order would reverse. Equal values fall through to the
  // text comparison, as does a column with no flag.
  bool operator<(const QTreeWidgetItem& autre) const override {
    const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (c >= 0 && c < static_cast<int>(numeriques_.size()) && numeriques_[c]) {
      const double a = valeur_de_tri(utf8(text(c))), b = valeur_de_tri(utf8(autre.text(c)));
      if (a != b) return a < b;
    }
    return text(c).toCaseFolded() < autre.text(c).toCaseFolded();
  }

 private:
  const std::vector<bool>& numeriques_;
};

// A table with scrollbars whose columns fill its width (see largeurs_colonnes_stats) and that sorts
// on a heading's click; until then its rows keep the record's order.
class TableStats : public QTreeWidget {
 public:
  // Splits each column description into what later steps need: the numeric flag for sorting and
  // alignment, and the width, minimum and fixed mark for every resize. Both vectors get one entry
  // per column, in column order, because they are indexed by column number.
  TableStats(QWidget* parent, const char* nom, std::vector<Colonne> colonnes) : QTreeWidget(parent) {
    setObjectName(QLatin1String(nom));
    QStringList titres;
    for (const Colonne& c : colonnes) {
      titres << qstr(c.titre);
      numeriques_.push_back(c.numerique);
      // With no minimum given, a width of 340 yields 187, while a width of 90 yields 49 and is
      // raised to 60.
      disposition_.push_back({c.largeur, c.minimum.value_or(std::max(60, c.largeur * 55 / 100)), c.fixe});
    }
    setColumnCount(static_cast<int>(colonnes.size()));
    setHeaderLabels(titres);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tree views stretch their last column by default, which would override the width computed for
    // it.
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < columnCount(); ++c) {
      headerItem()->setTextAlignment(c, colonnes[c].numerique ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
      setColumnWidth(c, colonnes[c].largeur);
    }
    // Sorting is driven from here and not by Qt's own sorting mode, which would reorder the rows
    // as soon as it is switched on and lose the record's order before the first click.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { trier_sur(c); });
  }

  // Empties the table and puts these rows in, in this order (then the user's sort, if any).
  void remplacer(std::vector<QStringList> lignes, const std::vector<std::pair<long long, int>>& ids = {}) {
    // Painting is suspended so that the emptied table is not drawn before its new rows are in.
    setUpdatesEnabled(false);
    // Deletes the former rows along with their selection, so item pointers taken before this call
    // must not be used afterwards.
    clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(lignes.size()));
    for (std::size_t i = 0; i < lignes.size(); ++i) {
      auto* ligne = new LigneTable(lignes[i], numeriques_);
      // ids is matched to lignes by position. A row without an entry gets index -1 and stores no
      // identity, which is the case for all the tables filled without ids.
      if (i < ids.size()) preparer(ligne, ids[i].first, ids[i].second);
      else preparer(ligne, 0, -1);
      items.append(ligne);
    }
    addTopLevelItems(items);
    // tri_ and ordre_ survive the replacement, so a refresh or a new filter keeps the order the
    // user chose.
    if (tri_ >= 0) sortItems(tri_, ordre_);
    setUpdatesEnabled(true);
  }

 protected:
  // Shares the width out again at each resize, replacing both the constructor's widths and those
  // dragged by the user. The viewport's width is used because it leaves out the frame and a
  // visible vertical scrollbar. The result is indexed by column, so it must hold one width for
  // each.
  void resizeEvent(QResizeEvent* event) override {
    QTreeWidget::resizeEvent(event);
    const std::vector<int> l = largeurs_colonnes_stats(disposition_, viewport()->width());
    for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, l[c]);
  }

 private:
  // Centres the numeric cells and, for an index of 0 or more, attaches the id and the index to
  // column 0. Data attached to the item moves with it, so sorting never separates a row from its
  // record.
  void preparer(LigneTable* ligne, long long id, int index) {
    for (int c = 0; c < columnCount(); ++c)
      if (numeriques_[c]) ligne->setTextAlignment(c, Qt::AlignCenter);
    if (index >= 0) {
      ligne->setData(0, Qt::UserRole, QVariant::fromValue(id));
      ligne->setData(0, ROLE_INDEX, index);
    }
  }

  // Numbers first sort from the largest, texts from A; a second click on the heading reverses.
  void trier_sur(int c) {
    // The test needs the previous tri_, hence its assignment afterwards. A first click on a
    // numeric column gives descending, a second on the same one ascending, and a click on a text
    // column then starts at ascending whatever came before.
    ordre_ = c == tri_ ? (ordre_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder)
                       : (numeriques_[c] ? Qt::DescendingOrder : Qt::AscendingOrder);
    tri_ = c;
    header()->setSortIndicatorShown(true);
    // The indicator is set before the sort because the row comparison asks the tree which column
    // is being sorted.
    header()->setSortIndicator(c, ordre_);
    sortItems(c, ordre_);
  }

  std::vector<bool> numeriques_;
  // Width, minimum and fixed mark of each column, read again at every resize.
  std::vector<ColonneTable> disposition_;
  // Column of the user's sort; -1 until a heading is clicked, which leaves the rows in the order
  // given.
  int tri_ = -1;
  Qt::SortOrder ordre_ = Qt::AscendingOrder;
};

// An unchecked cast, valid only for widgets created as TableStats. podiums_ is a plain QTreeWidget
// and must not go through here.
TableStats* table(QTreeWidget* t) { return static_cast<TableStats*>(t); }

QString nombre(int n) { return QString::number(n); }
// A missing number becomes an empty cell, which keeps it distinct from a real 0.
QString nombre(const std::optional<int>& n) { return n ? QString::number(*n) : QString(); }

QPlainTextEdit* texte_lecture(QWidget* parent, const char* nom) {
  auto* t = new QPlainTextEdit(parent);
  t->setObjectName(QLatin1String(nom));
  t->setReadOnly(true);
  t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  t->setTabChangesFocus(true);  // Tab moves on to the next control
  t->setFont(police(10));
  return t;
}

// ---- Charts ----

// Text anchored at its left edge, vertically centred on y.
void texte_ouest(QPainter& p, int x, int y, const QString& texte) {
  const QFontMetrics m(p.font());
  p.drawText(QPointF(x, y + (m.ascent() - m.descent()) / 2.0), texte);
}

// Draws each label over its bar from the bar's left edge, and the value 6 px beyond the bar's end.
// The text colour is the pen already set by the caller; fillRect ignores it.
void peindre_barres(QPainter& p, const std::vector<ItemGraphique>& items, int w, int h) {
  p.setFont(police(9));
  for (const Barre& b : plan_barres(items, w, h)) {
    p.fillRect(MARGE_BARRES, b.y, b.largeur, HAUTEUR_BARRE, QColor(QStringLiteral("#74b9ff")));
    const int milieu = b.y + HAUTEUR_BARRE / 2;
    texte_ouest(p, MARGE_BARRES, milieu, qstr(b.libelle));
    texte_ouest(p, MARGE_BARRES + b.largeur + 6, milieu, qstr(b.valeur));
  }
}

// Works in two passes, slices then legend, because they need different pens and only the slices
// are antialiased.
void peindre_camembert(QPainter& p, const std::vector<ItemGraphique>& items, int w, int h) {
  const PlanCamembert plan = plan_camembert(items, w, h);
  // The circle is given to drawPie by its bounding square: a centre at 150 with a radius of 50
  // spans 100 to 200.
  const QRect cercle(plan.cx - plan.rayon, plan.cy - plan.rayon, 2 * plan.rayon, 2 * plan.rayon);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The white outline separates neighbouring slices.
  p.setPen(QPen(Qt::white, 1));
  for (const PartCamembert& part : plan.parts) {
    p.setBrush(QColor(qstr(part.couleur)));
    // drawPie counts in sixteenths of a degree, so 90 degrees becomes 1440. Rounding, where a cast
    // alone would truncate, keeps each angle within half a unit of the plan.
    p.drawPie(cercle, static_cast<int>(std::lround(part.debut * 16)), static_cast<int>(std::lround(part.etendue * 16)));
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setFont(police(9));
  for (const PartCamembert& part : plan.parts) {
    // A negative legende_y ends the legend: that part and those after it get no entry, though
    // their slices are already drawn.
    if (part.legende_y < 0) break;
    const QColor c(qstr(part.couleur));
    p.fillRect(plan.legende_x, part.legende_y, 12, 12, c);
    p.setPen(QColor(QLatin1String(TEXTE_GRAPHIQUE)));
    // The swatch is 12 px square, so +6 centres the text on it and +18 leaves a gap of 6 px.
    texte_ouest(p, plan.legende_x + 18, part.legende_y + 6, qstr(part.legende));
  }
}

// A disc of the medal's colour before the rank, as on the ceremony sheet.
QIcon pastille_medaille(int rang) {
  static const char* couleurs[] = {"#d4af37", "#a8a9ad", "#cd7f32"};
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  // The clamp keeps the index inside the three colours: rank 5 takes the third one, and a rank
  // below 1 takes the first.
  p.setBrush(QColor(QLatin1String(couleurs[std::clamp(rang, 1, 3) - 1])));
  p.drawEllipse(1, 1, 12, 12);
  return QIcon(pixmap);
}

}  // namespace

GraphiqueStats::GraphiqueStats(QWidget* parent, Genre genre) : QWidget(parent), genre_(genre) {
  setMinimumSize(200, 150);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Takes both arguments by value, so the chart owns its data and the caller's may disappear before
// the repaint. update() only schedules that repaint; nothing is drawn during this call.
void GraphiqueStats::definir(std::string titre, std::vector<ItemGraphique> items) {
  titre_ = std::move(titre);
  items_ = std::move(items);
  update();
}

// Repaints everything from titre_ and items_: background, border, title, then the bars or the pie.
// The planning functions depend on the current width and height, so a resized chart is laid out
// anew.
void GraphiqueStats::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  p.fillRect(rect(), Qt::white);
  p.setPen(QColor(QStringLiteral("#dfe6e9")));
  // A one-pixel outline falls one pixel beyond the given width and height, so subtracting 1 keeps
  // the right and bottom edges visible.
  p.drawRect(0, 0, w - 1, h - 1);
  const int marge = genre_ == Genre::Barres ? MARGE_BARRES : MARGE_CAMEMBERT;
  p.setPen(QColor(QLatin1String(TEXTE_GRAPHIQUE)));
  p.setFont(police(11, true));
  texte_ouest(p, marge, 18, qstr(titre_));
  // An empty list stops here, so the bar and pie painters are reached only with at least one item.
  if (items_.empty()) {
    p.setFont(police(10));
    p.setPen(QColor(QStringLiteral("#636e72")));
    texte_ouest(p, marge, 60, QStringLiteral("Aucune donnée."));
    return;
  }
  if (genre_ == Genre::Barres) peindre_barres(p, items_, w, h);
  else peindre_camembert(p, items_, w, h);
}

// Builds the widgets, sets up the filter's timer, shows the window, then loads the figures. A
// failed load is reported and leaves the window open with nothing loaded, a state the other
// methods handle by testing stats_.
FenetreStatsPostCompetition::FenetreStatsPostCompetition(QWidget* parent, fs::path db_path, std::string nom_competition)
    : QWidget(parent, Qt::Window), db_path_(std::move(db_path)), nom_competition_(std::move(nom_competition)) {
  setObjectName(QStringLiteral("fenetre_stats_post"));
  // Closing the window destroys it, so it must be created with new and not used after close().
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Statistiques post-compétition"));
  resize(1400, 900);
  setMinimumSize(980, 600);
  _build_ui();

  filtre_en_attente_.setSingleShot(true);
  filtre_en_attente_.setInterval(DELAI_FILTRE_MS);
  connect(&filtre_en_attente_, &QTimer::timeout, this, [this] { _apply_fighter_filter(); });

  // Shown first, so that an error box about the figures stands over this window.
  afficher_maximisee(this);
  try {
    _load_all();
  } catch (const std::exception& e) {
    dialogues().erreur(this, "Erreur", "Calcul des statistiques impossible :\n" + raison_erreur(e));
  }
  onglets_->setFocus();
}

// Creates every widget empty; the content arrives with _load_all. onglets_ comes before the pages
// because the page builders use it as their parent, and the tabs appear in the order of the addTab
// calls, not of creation.
void FenetreStatsPostCompetition::_build_ui() {
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(12, 8, 12, 8);
  racine->setSpacing(6);
  racine->addWidget(etiquette(this, "STATISTIQUES - " + nom_competition_, police(14, true)));
  QLabel* base = etiquette(this, "Base: " + vers_utf8(db_path_), police(9, false, true));
  base->setStyleSheet(QStringLiteral("color: #636e72;"));
  base->setTextInteractionFlags(Qt::TextSelectableByMouse);
  racine->addWidget(base);

  onglets_ = new QTabWidget(this);
  onglets_->setObjectName(QStringLiteral("onglets"));
  resume_ = texte_lecture(onglets_, "texte_resume");
  tournoi_ = texte_lecture(onglets_, "texte_tournoi");
  clubs_ = new TableStats(onglets_, "table_clubs",
                          {{"Club", 340}, {"Combattants", 110, true}, {"Combats", 100, true}, {"Victoires", 100, true},
                           {"Taux", 90, true}});
  categories_ = new TableStats(onglets_, "table_categories",
                               {{"Catégorie", 360}, {"Combattants", 120, true}, {"Combats", 100, true},
                                {"Méthode dominante", 220}});
  methodes_ = new TableStats(onglets_, "table_methodes",
                             {{"Méthode de victoire", 430}, {"Nombre", 120, true}, {"%", 80, true}});
  vainqueurs_ = new TableStats(onglets_, "table_vainqueurs", {{"Vainqueur", 320}, {"Club", 260}, {"Catégorie", 220}});
  uniques_ = new TableStats(onglets_, "table_uniques", {{"Athlète", 320}, {"Club", 260}, {"Catégorie", 220}});
  onglets_->addTab(resume_, QStringLiteral("Résumé"));
  onglets_->addTab(tournoi_, QStringLiteral("Tournoi"));
  onglets_->addTab(clubs_, QStringLiteral("Clubs"));
  onglets_->addTab(categories_, QStringLiteral("Catégories"));
  onglets_->addTab(methodes_, QStringLiteral("Méthodes"));
  onglets_->addTab(onglet_combattants(), QStringLiteral("Combattants"));
  onglets_->addTab(onglet_graphiques(), QStringLiteral("Graphiques"));
  onglets_->addTab(vainqueurs_, QStringLiteral("Vainqueurs (finales)"));
  onglets_->addTab(uniques_, QStringLiteral("Athlètes uniques"));
  onglets_->addTab(onglet_palmares(), QStringLiteral("Palmarès"));
  // The factor of 1 gives the tabs all the spare height, leaving the titles and the button row at
  // their natural size.
  racine->addWidget(onglets_, 1);

  auto* pied = new QHBoxLayout();
  const struct {
    const char* nom;
    const char* texte;
    const char* genre;
    std::function<void()> action;
  } boutons[] = {
      {"bouton_csv", "EXPORTER CSV", "auto", [this] { _export_csv(); }},
      {"bouton_pdf", "EXPORTER PDF", "auto", [this] { _export_pdf(); }},
      {"bouton_rafraichir", "RAFRAÎCHIR", "default", [this] { _load_all(); }},
      {"bouton_quitter", "QUITTER", "quit", [this] { close(); }},
  };
  for (std::size_t i = 0; i < std::size(boutons); ++i) {
    // The stretch goes in before the third button, which puts the two exports on the left and
    // refresh and quit on the right.
    if (i == 2) pied->addStretch(1);
    GradientCanvasButton* b = make_action_button(
        this, boutons[i].texte, OptionsAction{.command = Commande(boutons[i].action), .kind = boutons[i].genre});
    b->setObjectName(QLatin1String(boutons[i].nom));
    pied->addWidget(b);
  }
  racine->addLayout(pied);
}

// Builds the fighters page: filter and table on the left, details on the right, sharing the width
// 3 to 2. Typing leads to _schedule_fighter_filter and a change of selection to
// _on_fighter_select.
QWidget* FenetreStatsPostCompetition::onglet_combattants() {
  auto* onglet = new QWidget(onglets_);
  auto* ligne = new QHBoxLayout(onglet);
  auto* gauche = new QVBoxLayout();
  auto* barre = new QHBoxLayout();
  barre->addWidget(etiquette(onglet, "Filtrer :", police(9, true)));
  saisie_filtre_ = new QLineEdit(onglet);
  saisie_filtre_->setObjectName(QStringLiteral("filtre"));
  barre->addWidget(saisie_filtre_, 1);
  gauche->addLayout(barre);
  // W and L state their minimum because the default of 60 would exceed their width of 45.
  combattants_ = new TableStats(onglet, "table_combattants",
                                {{"Combattant", 260, false, 160},
                                 {"Club", 200, false, 120},
                                 {"Catégorie", 160, false, 110},
                                 {"W", 45, true, 45, true},
                                 {"L", 45, true, 45, true},
                                 {"Win%", 80, true, 70, true}});
  gauche->addWidget(combattants_, 1);
  ligne->addLayout(gauche, 3);

  auto* cadre = new QGroupBox(QStringLiteral("Détails"), onglet);
  auto* col = new QVBoxLayout(cadre);
  details_ = texte_lecture(cadre, "details");
  col->addWidget(details_);
  ligne->addWidget(cadre, 2);

  connect(saisie_filtre_, &QLineEdit::textChanged, this, [this] { _schedule_fighter_filter(); });
  connect(combattants_, &QTreeWidget::itemSelectionChanged, this, [this] { _on_fighter_select(); });
  return onglet;
}

// Creates a bar chart and a pie side by side and stores them at premier and premier + 1. Callers
// must pass even, distinct positions, since _redraw_graphs finds a pair's charts at 2p and 2p + 1.
QWidget* FenetreStatsPostCompetition::paire_graphiques(QWidget* parent, std::size_t premier) {
  auto* paire = new QWidget(parent);
  auto* l = new QHBoxLayout(paire);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(10);
  graphiques_[premier] = new GraphiqueStats(paire, GraphiqueStats::Genre::Barres);
  graphiques_[premier + 1] = new GraphiqueStats(paire, GraphiqueStats::Genre::Camembert);
  l->addWidget(graphiques_[premier], 1);
  l->addWidget(graphiques_[premier + 1], 1);
  return paire;
}

// The positions 0, 2, 4 and 6 must follow the order of the pairs in _redraw_graphs: categories,
// clubs by fighters, clubs by wins, methods. Otherwise a chart would show another subject's
// figures.
QWidget* FenetreStatsPostCompetition::onglet_graphiques() {
  auto* graphiques = new QTabWidget(onglets_);
  graphiques->setObjectName(QStringLiteral("onglets_graphiques"));
  graphiques->addTab(paire_graphiques(graphiques, 0), QStringLiteral("Catégories"));
  auto* clubs = new QWidget(graphiques);
  auto* col = new QVBoxLayout(clubs);
  col->addWidget(etiquette(clubs, "Répartition par combattants (Top 10)", police(10, true)));
  col->addWidget(paire_graphiques(clubs, 2), 1);
  col->addWidget(etiquette(clubs, "Répartition par victoires (Top 10)", police(10, true)));
  col->addWidget(paire_graphiques(clubs, 4), 1);
  graphiques->addTab(clubs, QStringLiteral("Clubs"));
  graphiques->addTab(paire_graphiques(graphiques, 6), QStringLiteral("Méthodes"));
  // Every slot is dereferenced here, so all the pairs must be created first.
  for (std::size_t i = 0; i < graphiques_.size(); ++i)
    graphiques_[i]->setObjectName(QStringLiteral("graphique_%1").arg(i));
  return graphiques;
}

// Builds the podium tree and the medal table, 3 to 2 in width, above their own export buttons. The
// tree is a plain QTreeWidget without the click sorting of TableStats, so categories and ranks
// stay in the order they were added.
QWidget* FenetreStatsPostCompetition::onglet_palmares() {
  auto* onglet = new QWidget(onglets_);
  auto* col = new QVBoxLayout(onglet);
  auto* ligne = new QHBoxLayout();
  auto* gauche = new QVBoxLayout();
  gauche->addWidget(etiquette(onglet, "Podiums par catégorie", police(10, true)));
  podiums_ = new QTreeWidget(onglet);
  podiums_->setObjectName(QStringLiteral("arbre_podiums"));
  podiums_->setColumnCount(3);
  podiums_->setHeaderLabels({QStringLiteral("Catégorie / rang"), QStringLiteral("Combattant"), QStringLiteral("Club")});
  podiums_->setRootIsDecorated(false);
  podiums_->setItemsExpandable(false);  // every podium stays open: nothing to unfold by hand
  podiums_->setUniformRowHeights(true);
  podiums_->setSelectionMode(QAbstractItemView::SingleSelection);
  podiums_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  podiums_->header()->setStretchLastSection(true);
  podiums_->setColumnWidth(0, 220);
  podiums_->setColumnWidth(1, 280);
  gauche->addWidget(podiums_, 1);
  ligne->addLayout(gauche, 3);
  auto* droite = new QVBoxLayout();
  droite->addWidget(etiquette(onglet, "Tableau des médailles", police(10, true)));
  medailles_ = new TableStats(onglet, "table_medailles",
                              {{"Rang", 60, true}, {"Club", 260}, {"Or", 60, true}, {"Argent", 70, true},
                               {"Bronze", 70, true}, {"Total", 60, true}});
  droite->addWidget(medailles_, 1);
  ligne->addLayout(droite, 2);
  col->addLayout(ligne, 1);

  auto* barre = new QHBoxLayout();
  const struct {
    const char* nom;
    const char* texte;
    std::function<void()> action;
  } boutons[] = {
      {"bouton_palmares_csv", "EXPORTER PALMARÈS CSV", [this] { _export_palmares_csv(); }},
      {"bouton_palmares_pdf", "EXPORTER PALMARÈS PDF", [this] { _export_palmares_pdf(); }},
  };
  for (const auto& b : boutons) {
    GradientCanvasButton* bouton =
        make_action_button(onglet, b.texte, OptionsAction{.command = Commande(b.action), .kind = "auto", .width = 17});
    bouton->setObjectName(QLatin1String(b.nom));
    barre->addWidget(bouton);
  }
  barre->addStretch(1);
  col->addLayout(barre);
  return onglet;
}

// Rebuilds the podium tree, one bold line per category with its medallists as children, then the
// medal table. The previous content is dropped first, so it can be called again after a refresh.
void FenetreStatsPostCompetition::remplir_palmares(const Palmares& p) {
  podiums_->setUpdatesEnabled(false);
  podiums_->clear();
  QFont gras = podiums_->font();
  gras.setBold(true);
  QFont italique = podiums_->font();
  italique.setItalic(true);
  for (const PodiumCategorie& c : p.podiums) {
    auto* categorie = new QTreeWidgetItem(podiums_, {qstr(c.categorie)});
    categorie->setFont(0, gras);
    // An undecided category carries its notice in the fighter column of its own line. The medal
    // loop below still runs for it and adds whatever medailles_du_podium returns.
    if (!c.decide) {
      categorie->setText(1, QStringLiteral("Finale à disputer"));
      categorie->setFont(1, italique);
      categorie->setForeground(1, QColor(QStringLiteral("#636e72")));
    }
    for (const auto& [rang, m] : medailles_du_podium(c)) {
      auto* medaille = new QTreeWidgetItem(categorie, {qstr(libelle_rang(rang)), qstr(m.nom), qstr(m.club)});
      medaille->setIcon(0, pastille_medaille(rang));
    }
  }
  // New items start collapsed, and the user cannot unfold them here, so the tree has to be
  // expanded after each filling.
  podiums_->expandAll();
  podiums_->setUpdatesEnabled(true);
  std::vector<QStringList> l;
  for (const LigneMedaillesRang& m : p.medailles)
    l.push_back({nombre(m.rang), qstr(m.ligne.club), nombre(m.ligne.or_), nombre(m.ligne.argent),
                 nombre(m.ligne.bronze), nombre(m.total())});
  table(medailles_)->remplacer(std::move(l));
}

// Reads everything again, then refreshes the tabs in turn. Exceptions are left to the caller. The
// text in the filter box is kept and applied to the new rows.
void FenetreStatsPostCompetition::_load_all() {
  // Both first: a failure changes nothing shown.
  StatsPostCompetition s = _compute_stats(db_path_, get_config_db_path());
  Palmares p = lire_palmares(db_path_);
  stats_ = std::move(s);
  palmares_ = std::move(p);
  remplir_palmares(*palmares_);
  resume_->setPlainText(qstr(texte_resume(*stats_)));
  tournoi_->setPlainText(qstr(texte_tournoi(*stats_)));
  remplir_tables(*stats_);
  // The filter returns positions in fighters_rows, so it has to be rebuilt once stats_ is replaced
  // and before _apply_fighter_filter. Positions from the former rows could point at another
  // fighter or past the end.
  filtre_ = FiltreCombattants(stats_->fighters_rows);
  details_->setPlainText(qstr(SELECTIONNEZ));
  _apply_fighter_filter();
  _redraw_graphs();
}

void FenetreStatsPostCompetition::remplir_tables(const StatsPostCompetition& s) {
  std::vector<QStringList> l;
  for (const auto& c : s.clubs_rows)
    l.push_back({qstr(c.club), nombre(c.combattants), nombre(c.combats), nombre(c.victoires), qstr(c.taux)});
  table(clubs_)->remplacer(std::move(l));
  // The vector has just been moved from; clear() brings it back to a known empty state before
  // reuse.
  l.clear();
  for (const auto& c : s.categories_rows)
    l.push_back({qstr(c.categorie), nombre(c.combattants), nombre(c.combats), qstr(c.methode_dominante)});
  table(categories_)->remplacer(std::move(l));
  l.clear();
  for (const auto& m : s.methodes_rows) l.push_back({qstr(m.methode), nombre(m.nombre), qstr(m.pourcentage)});
  table(methodes_)->remplacer(std::move(l));
  const auto athletes = [](const std::vector<LigneAthlete>& lignes) {
    std::vector<QStringList> r;
    for (const auto& a : lignes) r.push_back({qstr(a.nom), qstr(a.club), qstr(a.categorie)});
    return r;
  };
  table(vainqueurs_)->remplacer(athletes(s.vainqueurs_finales_rows));
  table(uniques_)->remplacer(athletes(s.athletes_uniques_rows));
}

// start() on a running timer begins the wait again, so quick typing leads to one filtering:
// keystrokes at 0, 50 and 100 ms trigger it at 220 ms.
void FenetreStatsPostCompetition::_schedule_fighter_filter() { filtre_en_attente_.start(); }

// Rebuilds the fighters table from the rows that match the text box. With no record loaded, the
// table is simply emptied.
void FenetreStatsPostCompetition::_apply_fighter_filter() {
  // A direct call, as from _load_all, makes a pending run pointless, so the timer is cancelled.
  filtre_en_attente_.stop();
  std::vector<QStringList> lignes;
  std::vector<std::pair<long long, int>> ids;
  if (stats_) {
    for (const std::size_t i : filtre_.filtrer(utf8(saisie_filtre_->text()))) {
      const LigneCombattantResultats& f = stats_->fighters_rows[i];
      lignes.push_back({qstr(f.nom), qstr(f.club), qstr(f.categorie), nombre(f.victoires), nombre(f.defaites),
                        qstr(f.pourcentage)});
      // The position stored is the one in fighters_rows, not in the table: if the filter keeps
      // rows 4 and 9, the first line shown carries 4. Selection still finds the right fighter
      // after filtering and sorting.
      ids.emplace_back(f.id, static_cast<int>(i));
    }
  }
  table(combattants_)->remplacer(std::move(lignes), ids);
  // The rows are all new items, so an earlier selection does not carry over and the panel goes
  // back to its prompt.
  if (combattants_->selectedItems().isEmpty()) details_->setPlainText(qstr(SELECTIONNEZ));
}

// Also runs when the selection becomes empty, as when the table is cleared; it then leaves the
// panel alone, and _apply_fighter_filter puts the prompt back.
void FenetreStatsPostCompetition::_on_fighter_select() {
  const QList<QTreeWidgetItem*> choix = combattants_->selectedItems();
  if (choix.isEmpty() || !stats_) return;
  const int i = choix.front()->data(0, ROLE_INDEX).toInt();
  const std::string d = stats_->details(static_cast<std::size_t>(i));
  details_->setPlainText(qstr(d.empty() ? std::string("Détails non disponibles.") : d));
}

// Gives both charts of a pair the same data under different titles. With no record the data is
// empty and each chart shows its notice instead.
void FenetreStatsPostCompetition::_redraw_graphs() {
  const DonneesGraphiques d = stats_ ? donnees_graphiques(*stats_) : DonneesGraphiques{};
  const std::pair<const char*, const std::vector<ItemGraphique>*> paires[4][2] = {
      {{"Top catégories (combattants)", &d.categories}, {"Catégories (Top 10 + Autres)", &d.categories}},
      {{"Top clubs (combattants)", &d.clubs_combattants}, {"Clubs (combattants)", &d.clubs_combattants}},
      {{"Top clubs (victoires)", &d.clubs_victoires}, {"Clubs (victoires)", &d.clubs_victoires}},
      {{"Méthodes de victoire", &d.methodes}, {"Méthodes (Top 10 + Autres)", &d.methodes}},
  };
  // p is the subject and k the kind, 0 for bars and 1 for pie: p = 2, k = 1 reaches chart 5, the
  // pie of clubs by wins. definir takes copies, so the local data may end with this function.
  for (std::size_t p = 0; p < 4; ++p)
    for (std::size_t k = 0; k < 2; ++k) graphiques_[2 * p + k]->definir(paires[p][k].first, *paires[p][k].second);
}

// Returns the loaded statistics, computing them only if no load succeeded, so an export normally
// matches what is on screen even if the database has changed since. A computation made here fills
// no tab. If it throws, stats_ stays empty and the next call tries again.
const StatsPostCompetition& FenetreStatsPostCompetition::record() {
  if (!stats_) stats_ = _compute_stats(db_path_, get_config_db_path());
  return *stats_;
}

// Works as record() does, for the podiums and medals; the two are cached separately, so an export
// computes only the one it needs.
const Palmares& FenetreStatsPostCompetition::palmares() {
  if (!palmares_) palmares_ = lire_palmares(db_path_);
  return *palmares_;
}

// Writes the podium and medal tables to the statistics folder and lists the files written. A
// folder that cannot be prepared is turned into an exception, so every failure reaches the single
// error box below.
void FenetreStatsPostCompetition::_export_palmares_csv() {
  try {
    std::string erreur;
    if (!_ensure_stats_dir(db_path_, &erreur)) throw std::runtime_error(erreur);
    const fs::path dossier = _stats_dir(db_path_);
    const std::string base = _export_basename(nom_competition_, db_path_);
    const std::vector<std::string> noms =
        ecrire_tables_csv(tables_csv_palmares(palmares()), dossier, base, horodatage_export(heure_locale()));
    std::string texte = "Exports CSV du palmarès terminés.\nDossier: " + vers_utf8(dossier);
    for (const std::string& n : noms) texte += "\n- " + n;
    dialogues().information(this, "Export CSV", texte);
  } catch (const std::exception& e) {
    dialogues().erreur(this, "Export CSV", "Erreur export CSV du palmarès:\n" + raison_erreur(e));
  }
}

void FenetreStatsPostCompetition::_export_palmares_pdf() {
  try {
    std::string erreur;
    if (!_ensure_stats_dir(db_path_, &erreur)) throw std::runtime_error(erreur);
    const std::string base = _export_basename(nom_competition_, db_path_);
    // The time is read once, so the stamp in the file name and the date printed in the document
    // agree.
    const std::tm maintenant = heure_locale();
    const fs::path chemin = _stats_dir(db_path_) / depuis_utf8(base + "_palmares_" + horodatage_export(maintenant) + ".pdf");
    // A name that is empty or only spaces would leave the document without a title, so the base of
    // the file name replaces it.
    const std::string titre = trim(nom_competition_).empty() ? base : nom_competition_;
    if (!ecrire_palmares_pdf(palmares(), {titre, date_generation(maintenant)}, chemin, &erreur))
      throw std::runtime_error(erreur);
    dialogues().information(this, "Export PDF", "Export PDF du palmarès terminé.\nFichier: " + vers_utf8(chemin));
  } catch (const std::exception& e) {
    dialogues().erreur(this, "Export PDF", "Erreur export PDF du palmarès:\n" + raison_erreur(e));
  }
}

// Follows the same steps as the podium export, but from record(), which may compute the statistics
// here if the first load failed.
void FenetreStatsPostCompetition::_export_csv() {
  try {
    std::string erreur;
    if (!_ensure_stats_dir(db_path_, &erreur)) throw std::runtime_error(erreur);
    const fs::path dossier = _stats_dir(db_path_);
    const std::string base = _export_basename(nom_competition_, db_path_);
    const std::vector<std::string> noms = ecrire_exports_csv(record(), dossier, base, horodatage_export(heure_locale()));
    std::string texte = "Exports CSV terminés.\nDossier: " + vers_utf8(dossier);
    for (const std::string& n : noms) texte += "\n- " + n;
    dialogues().information(this, "Export CSV", texte);
  } catch (const std::exception& e) {
    dialogues().erreur(this, "Export CSV", "Erreur export CSV:\n" + raison_erreur(e));
  }
}

void FenetreStatsPostCompetition::_export_pdf() {
  try {
    std::string erreur;
    if (!_ensure_stats_dir(db_path_, &erreur)) throw std::runtime_error(erreur);
    const std::string base = _export_basename(nom_competition_, db_path_);
    const std::tm maintenant = heure_locale();
    const std::string nom = base + "_stats_" + horodatage_export(maintenant) + ".pdf";
    // The name goes through depuis_utf8 because a path built straight from a std::string is read
    // in the system's code page on Windows, which would garble accented letters.
    const fs::path chemin = _stats_dir(db_path_) / depuis_utf8(nom);
    const std::string titre = trim(nom_competition_).empty() ? base : nom_competition_;
    // The writer reports failure by returning false with the reason in erreur, so the success
    // message appears only once the file is written.
    if (!ecrire_rapport_pdf(record(), {titre, vers_utf8(db_path_), date_generation(maintenant)}, chemin, &erreur))
      throw std::runtime_error(erreur);
    dialogues().information(this, "Export PDF", "Export PDF terminé.\nFichier: " + vers_utf8(chemin));
  } catch (const std::exception& e) {
    dialogues().erreur(this, "Export PDF", "Erreur export PDF:\n" + raison_erreur(e));
  }
}

}  // namespace korvalis
