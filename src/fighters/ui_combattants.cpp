/*
 * Shows the fighters of one competition in a filterable, sortable table and lets the user edit
 * them from it. The register holds the loaded rows, while the model holds positions into them, so
 * filtering and sorting only replace a list of positions. An edit is written to the database
 * first, then read back through actualiser_combattant for one row or charger_donnees for the whole
 * table. Dialogs and popups can outlive the window or see it destroyed, hence the QPointer guards
 * tested after them and inside callbacks. Column widths are recomputed after a resize, once a
 * short timer has run out.
 */
#include "fighters/ui_combattants.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "fighters/fiche_combattant.h"
#include "fighters/import_liste.h"
#include "base/texte.h"
#include "bracket/tete_de_serie.h"
#include "fighters/ui_correction_categories.h"
#include "fighters/ui_demander_valeur.h"
#include "fighters/ui_fiche_combattant.h"
#include "fighters/ui_import_liste.h"
#include "platform/zone_travail.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_messages.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Model

void ModeleRegistre::definir(const RegistreCombattants* registre, std::vector<std::size_t> affichees) {
  // The register is borrowed, not copied, and must outlive its use here. The positions index
  // registre->lignes(), so a reload of the register has to be followed by a new call. The reset
  // makes the view drop its selection and current cell.
  beginResetModel();
  registre_ = registre;
  affichees_ = std::move(affichees);
  endResetModel();
}

// Goes from a displayed row to a register row: with affichees_ {4, 0, 7}, row 2 gives lignes()[7].
// The second range test covers positions left over from a longer register. The pointer leads into
// the register's own rows, so it must not be kept across a reload.
const LigneAffichee* ModeleRegistre::ligne(int rangee) const {
  if (!registre_ || rangee < 0 || static_cast<std::size_t>(rangee) >= affichees_.size()) return nullptr;
  const std::size_t position = affichees_[static_cast<std::size_t>(rangee)];
  return position < registre_->lignes().size() ? &registre_->lignes()[position] : nullptr;
}

// A linear search for the reverse step; -1 means that the fighter is loaded but not displayed, a
// value actualiser_rangee and retirer_rangee ignore.
int ModeleRegistre::rangee_de(std::size_t position) const {
  const auto it = std::find(affichees_.begin(), affichees_.end(), position);
  return it == affichees_.end() ? -1 : static_cast<int>(it - affichees_.begin());
}

void ModeleRegistre::actualiser_rangee(int rangee) {
  if (rangee < 0 || rangee >= rowCount()) return;
  // The whole row is announced, not one cell, because a changed flag also changes the status and
  // with it the background of the row's other cells.
  emit dataChanged(index(rangee, 0), index(rangee, NB_COLONNES_TABLE - 1));
}

// Takes the row out of the display; the register keeps the fighter. Unlike the reset in definir,
// this leaves the selection of the other rows alone. The erase has to sit between the two
// notifications, or the view and the model disagree on the row count.
void ModeleRegistre::retirer_rangee(int rangee) {
  if (rangee < 0 || rangee >= rowCount()) return;
  beginRemoveRows({}, rangee, rangee);
  affichees_.erase(affichees_.begin() + rangee);
  endRemoveRows();
}

int ModeleRegistre::rowCount(const QModelIndex& parent) const {
  // A valid parent asks for the children of a cell; a flat table has none and must answer 0.
  return parent.isValid() ? 0 : static_cast<int>(affichees_.size());
}

int ModeleRegistre::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : NB_COLONNES_TABLE; }

QVariant ModeleRegistre::data(const QModelIndex& index, int role) const {
  // An invalid index has row -1, for which ligne returns null, so the answer is an empty value.
  const LigneAffichee* l = ligne(index.row());
  if (!l || index.column() < 0 || index.column() >= NB_COLONNES_TABLE) return {};
  switch (role) {
    case Qt::DisplayRole: return qstr(l->valeur(index.column()));
    // The colour depends on the status and not on the column, which paints the row in one colour.
    case Qt::BackgroundRole: return QColor(QString::fromLatin1(couleur_statut(l->statut)));
    case Qt::ForegroundRole: return QColor(Qt::black);
    case Qt::TextAlignmentRole:
      return definition_colonne(index.column()).alignement == Alignement::Centre
                 ? QVariant(Qt::AlignCenter)
                 : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
  }
}

QVariant ModeleRegistre::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= NB_COLONNES_TABLE) return {};
  if (role == Qt::DisplayRole) return qstr(definition_colonne(section).entete);
  if (role == Qt::ToolTipRole && section == COL_TDS) return QString::fromUtf8(INFOBULLE_TDS);
  return {};
}

// ---------------------------------------------------------------------------------------------
// Observations popup

namespace {

constexpr int LARGEUR_RECHERCHE = 22;     // characters
constexpr int LARGEUR_CHOIX_FILTRE = 36;  // characters

int largeur_caracteres(const QWidget* w, int caracteres) {
  // The 12 are extra pixels around the text: 22 characters averaging 7 px ask for 22 * 7 + 12 =
  // 166 px.
  return w->fontMetrics().averageCharWidth() * caracteres + 12;
}

// The search entry asks for its nominal width but, unlike a fixed width, can be given less.
class ChampRecherche : public QLineEdit {
 public:
  ChampRecherche(QWidget* parent, int largeur) : QLineEdit(parent), largeur_(largeur) {}
  // Only the width is replaced; the height stays the one QLineEdit works out from its font and
  // frame. Being a hint, the width yields to the layout down to the minimum set on the field.
  QSize sizeHint() const override { return {largeur_, QLineEdit::sizeHint().height()}; }

 private:
  int largeur_;
};

QLabel* compteur(QWidget* parent, const char* fond, const char* couleur) {
  auto* l = new QLabel(parent);
  l->setStyleSheet(QStringLiteral("QLabel { font-family: Arial; font-size: 10pt; font-weight: bold; "
                                  "border: 1px ridge #9a9a9a; padding: 6px 12px; background: %1; color: %2; }")
                       .arg(QString::fromLatin1(fond), QString::fromLatin1(couleur)));
  return l;
}

// The confirmation of "🗑 EFFACER LA NOTE": 300 × 130, fixed, modal over the notes popup.
void confirmer_effacement(QWidget* popup, const std::function<void()>& effacer) {
  auto* conf = new QWidget(popup, Qt::Window);
  conf->setObjectName(QStringLiteral("confirmation_effacer_note"));
  conf->setWindowTitle(QStringLiteral("Confirmation"));
  prepare_popup(conf, popup);
  auto* racine = new QVBoxLayout(conf);
  auto* texte = new QLabel(QStringLiteral("Effacer définitivement cette note ?"), conf);
  texte->setAlignment(Qt::AlignCenter);
  racine->addWidget(texte);
  auto* ligne = new QHBoxLayout;
  // The confirmation is a child of the notes popup and is destroyed with it. effacer closes that
  // popup, so the confirmation is tested again before it is closed in its turn.
  QPointer<QWidget> garde(conf);
  // A write error reaches this button, which shows it; the confirmation then stays open.
  auto* oui = make_action_button(conf, "🗑 Oui, effacer", {.command = [garde, effacer] {
                                                            effacer();
                                                            if (garde) garde->close();
                                                          },
                                                          .kind = "reset", .width = 12});
  oui->setObjectName(QStringLiteral("bouton_oui_effacer"));
  auto* non = make_action_button(conf, "Non", {.command = [garde] { if (garde) garde->close(); },
                                               .kind = "default", .width = 10});
  non->setObjectName(QStringLiteral("bouton_non"));
  ligne->addWidget(oui);
  ligne->addWidget(non);
  racine->addLayout(ligne);
  conf->setFixedSize(300, 130);
  finalize_popup(conf, popup);
}

// The fighter was deleted (from a card or another window) while the note was open: nothing was
// written, and the user must know the note is lost rather than see the popup close as if saved.
void note_perdue(QWidget* popup) {
  std::cerr << "❌ Combattant introuvable à l'écriture de sa note\n";
  dialogues().erreur(popup, "Erreur", std::string("Impossible d'enregistrer la note : ") + TEXTE_INTROUVABLE);
}

}  // namespace

// Opens the editor on the note already loaded in the register, without reading the database; the
// note is empty when the rowid is not loaded. The popup keeps the rowid rather than a pointer to
// the row, since the register can be reloaded while the user is typing.
void GestionCombattants::ouvrir_popup_observations(long long rowid) {
  std::string note;
  for (const auto& c : registre_.tous_les_combattants())
    if (c.rowid == rowid) note = c.observations;
  auto* popup = new QWidget(this, Qt::Window);
  popup->setObjectName(QStringLiteral("popup_observations"));
  popup->setWindowTitle(QStringLiteral("Édition des Observations"));
  prepare_popup(popup, this);
  auto* racine = new QVBoxLayout(popup);
  auto* invite = new QLabel(QStringLiteral("Saisissez vos notes ci-dessous :"), popup);
  invite->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
  racine->addWidget(invite);
  auto* zone = new QPlainTextEdit(popup);
  zone->setObjectName(QStringLiteral("zone_observations"));
  zone->setFont(QFont(QStringLiteral("Arial"), 11));
  zone->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  zone->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  zone->setPlainText(qstr(note));
  const QFontMetrics fm(zone->font());
  // Half of 50 average characters by five lines: with 8 px characters the zone can shrink to 200
  // px wide, well below what the initial 550 by 400 window gives it.
  zone->setMinimumSize(fm.averageCharWidth() * 50 / 2, fm.lineSpacing() * 5);
  racine->addWidget(zone, 1);

  QPointer<GestionCombattants> moi(this);
  QPointer<QWidget> garde(popup);
  auto* boutons = new QHBoxLayout;
  // Write errors are not caught here: they reach the button, which shows them.
  auto* enregistrer = make_action_button(
      popup, "✅ ENREGISTRER",
      {.command =
           [moi, garde, zone, rowid] {
             if (!moi || !garde) return;
             // Saves the text as typed, with no trimming. If this throws, the lines below are
             // skipped and the popup stays open with the text still in it. A false result means
             // the fighter is gone: the user is told, and the refresh below then reloads the whole
             // table.
             const bool ecrite = enregistrer_observations(moi->db_path(), rowid, utf8(zone->toPlainText()));
             if (!ecrite) note_perdue(garde);
             moi->actualiser_combattant(rowid);
             if (garde) garde->close();
           },
       .kind = "valid", .width = 12});
  enregistrer->setObjectName(QStringLiteral("bouton_enregistrer"));
  auto* effacer = make_action_button(
      popup, "🗑 EFFACER LA NOTE",
      {.command =
           [moi, garde, rowid] {
             if (!garde) return;
             confirmer_effacement(garde, [moi, garde, rowid] {
               if (!moi) return;
               // Erasing a note is storing an empty one; the fighter's row itself stays.
               if (!enregistrer_observations(moi->db_path(), rowid, "")) note_perdue(garde);
               moi->actualiser_combattant(rowid);
               if (garde) garde->close();
             });
           },
       .kind = "reset", .width = 12});
  effacer->setObjectName(QStringLiteral("bouton_effacer"));
  auto* annuler = make_action_button(popup, "❌ ANNULER", {.command = [garde] { if (garde) garde->close(); },
                                                          .kind = "quit", .width = 12});
  annuler->setObjectName(QStringLiteral("bouton_annuler"));
  boutons->addWidget(enregistrer);
  boutons->addWidget(effacer);
  boutons->addWidget(annuler);
  racine->addLayout(boutons);
  popup->resize(550, 400);
  finalize_popup(popup, this);
  zone->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Window

GestionCombattants::GestionCombattants(QWidget* parent, fs::path db_path, std::string nom_competition)
    : QWidget(parent, Qt::Window), db_path_(std::move(db_path)), nom_competition_(std::move(nom_competition)) {
  setObjectName(QStringLiteral("gestion_combattants"));
  // Closing the window destroys it, which is why callbacks handed to popups and cards capture a
  // QPointer and test it instead of using a bare this.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(qstr(titre_registre(nom_competition_)));
  // A single shot restarted at each resize event: dragging the window's edge gives one width
  // computation, 60 ms after the last change.
  minuterie_largeurs_.setSingleShot(true);
  minuterie_largeurs_.setInterval(60);
  connect(&minuterie_largeurs_, &QTimer::timeout, this, &GestionCombattants::calculer_largeurs_colonnes);
  // The order matters: loading fills the choice boxes, the counters and the model that
  // construire_interface creates. The widths come last, through a zero timer, because the table
  // container has its real width only once the window is shown and the event loop has run the
  // layout.
  construire_interface();
  charger_donnees();
  afficher_fenetre();
  QTimer::singleShot(0, this, &GestionCombattants::calculer_largeurs_colonnes);
}

GestionCombattants::~GestionCombattants() {
  // The tip is created without a parent, so the window's destruction would not take it along. The
  // QPointer is null when the tip has already gone.
  if (infobulle_) delete infobulle_.data();
}

void GestionCombattants::construire_interface() {
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(10, 8, 10, 8);
  racine->setSpacing(8);

  // 1. Filters
  auto* groupe = new QGroupBox(QStringLiteral(" Filtres et Recherche "), this);
  auto* filtres = new QHBoxLayout(groupe);
  filtres->addWidget(new QLabel(QStringLiteral("Recherche :"), groupe));
  // The three fields take their nominal widths (22, 36 and 36 characters) when the screen has
  // room, and give way down to a third of them on the smallest screens, so that the row never makes
  // the window wider than a 1366-pixel work area.
  recherche_ = new ChampRecherche(groupe, largeur_caracteres(groupe, LARGEUR_RECHERCHE));
  recherche_->setObjectName(QStringLiteral("recherche"));
  recherche_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Integer division: 22 / 3 gives a floor of 7 characters here, and 36 / 3 gives 12 for the two
  // choice boxes.
  recherche_->setMinimumWidth(largeur_caracteres(groupe, LARGEUR_RECHERCHE / 3));
  filtres->addWidget(recherche_);
  filtres->addSpacing(10);
  filtres->addWidget(new QLabel(QStringLiteral("Club :"), groupe));
  club_ = new QComboBox(groupe);
  club_->setObjectName(QStringLiteral("filtre_club"));
  // Sizes the box from the fixed character count set on the next line instead of its longest
  // entry, so a long club name does not widen the filter row.
  club_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  club_->setMinimumContentsLength(LARGEUR_CHOIX_FILTRE);
  club_->setMinimumWidth(largeur_caracteres(groupe, LARGEUR_CHOIX_FILTRE / 3));
  filtres->addWidget(club_);
  filtres->addSpacing(10);
  filtres->addWidget(new QLabel(QStringLiteral("Catégorie :"), groupe));
  categorie_ = new QComboBox(groupe);
  categorie_->setObjectName(QStringLiteral("filtre_categorie"));
  categorie_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  categorie_->setMinimumContentsLength(LARGEUR_CHOIX_FILTRE);
  categorie_->setMinimumWidth(largeur_caracteres(groupe, LARGEUR_CHOIX_FILTRE / 3));
  filtres->addWidget(categorie_);
  filtres->addSpacing(10);
  invalides_ = new QCheckBox(QStringLiteral("⚠ Catégories invalides"), groupe);
  invalides_->setObjectName(QStringLiteral("filtre_invalides"));
  filtres->addWidget(invalides_);
  filtres->addStretch(1);
  auto* reset = make_action_button(groupe, "🔄 Réinitialiser",
                                   {.command = [this] { reset_filtres(); }, .kind = "reset", .width = 14});
  reset->setObjectName(QStringLiteral("bouton_reinitialiser"));
  filtres->addWidget(reset);
  racine->addWidget(groupe);

  // From here on, a value set on one of these fields runs appliquer_filtres, which needs the
  // counters and the model created further down. Initial values must therefore not be set in this
  // method after the connections.
  connect(recherche_, &QLineEdit::textChanged, this, [this] { appliquer_filtres(); });
  connect(club_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Index -1 means no entry is current; returning keeps the last choice in force. The choice
    // lives in club_choisi_ and not in the box, because remplir_choix can leave the box without a
    // current entry while a choice still applies.
    if (i < 0) return;
    club_choisi_ = utf8(club_->itemText(i));
    appliquer_filtres();
  });
  connect(categorie_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0) return;
    categorie_choisie_ = utf8(categorie_->itemText(i));
    appliquer_filtres();
  });
  connect(invalides_, &QCheckBox::toggled, this, [this] { appliquer_filtres(); });

  // 2. Actions
  auto* actions = new QHBoxLayout;
  auto* ajouter = make_action_button(this, "➕ Ajouter",
                                     {.command = [this] { ajouter_nouveau_combattant(); }, .kind = "valid", .width = 14});
  ajouter->setObjectName(QStringLiteral("bouton_ajouter"));
  auto* consulter = make_action_button(
      this, "✏️ Consulter / Modifier",
      {.command = [this] { ouvrir_fiche_combattant_selection(); }, .kind = "default", .width = 14});
  consulter->setObjectName(QStringLiteral("bouton_consulter"));
  auto* importer = make_action_button(
      this, "➕➕ Importer (csv/xlsx)", {.command = [this] { importer_liste_combattants(); }, .kind = "auto", .width = 14});
  importer->setObjectName(QStringLiteral("bouton_importer"));
  auto* corriger = make_action_button(
      this, "🧩 Corriger catégories",
      {.command = [this] { ouvrir_correction_categories(); }, .kind = "default", .width = 18});
  corriger->setObjectName(QStringLiteral("bouton_corriger"));
  auto* quitter = make_action_button(this, "❌ QUITTER", {.command = [this] { close(); }, .kind = "quit", .width = 14});
  quitter->setObjectName(QStringLiteral("bouton_quitter"));
  actions->addWidget(ajouter);
  actions->addWidget(consulter);
  actions->addWidget(importer);
  actions->addWidget(corriger);
  actions->addStretch(1);
  actions->addWidget(quitter);
  racine->addLayout(actions);

  // 3. Counters
  auto* compteurs = new QHBoxLayout;
  // The backgrounds of the last three counters are the row colours listed for couleur_statut in
  // registre.h; a change to one side has to be carried to the other.
  compteur_affiches_ = compteur(this, "#f8f9fa", "#000000");
  compteur_affiches_->setObjectName(QStringLiteral("compteur_affiches"));
  compteur_valides_ = compteur(this, "#c3e6cb", "#155724");
  compteur_valides_->setObjectName(QStringLiteral("compteur_valides"));
  compteur_partiels_ = compteur(this, "#f9ffa0", "#856404");
  compteur_partiels_->setObjectName(QStringLiteral("compteur_partiels"));
  compteur_incomplets_ = compteur(this, "#ef9a9a", "#721c24");
  compteur_incomplets_->setObjectName(QStringLiteral("compteur_incomplets"));
  for (QLabel* l : {compteur_affiches_, compteur_valides_, compteur_partiels_, compteur_incomplets_})
    compteurs->addWidget(l);
  compteurs->addStretch(1);
  auto* tout = make_action_button(this, "✅ Valider tout / ❌ Invalider tout",
                                  {.command = [this] { toggle_validation_globale(); }, .kind = "default", .width = 20});
  tout->setObjectName(QStringLiteral("bouton_valider_tout"));
  compteurs->addWidget(tout);
  racine->addLayout(compteurs);

  // 4. Table
  conteneur_table_ = new QWidget(this);
  auto* conteneur = new QVBoxLayout(conteneur_table_);
  conteneur->setContentsMargins(0, 0, 0, 0);
  table_ = new QTableView(conteneur_table_);
  table_->setObjectName(QStringLiteral("table_combattants"));
  modele_ = new ModeleRegistre(this);
  table_->setModel(modele_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Cells are not edited in place: a change goes through on_double_click, which writes to the
  // database and then refreshes the row.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Qt's own sorting would call the model's sort; header clicks go to trier_colonne instead, which
  // reorders the positions.
  table_->setSortingEnabled(false);
  table_->setWordWrap(false);
  table_->setShowGrid(true);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(24);
  // With the bar always present, the viewport keeps the same width whether a filter leaves three
  // rows or three hundred, so filtering does not call for new column widths.
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table_->setStyleSheet(QStringLiteral("QTableView { selection-background-color: #3d7bd9; selection-color: white; }"));
  QHeaderView* entetes = table_->horizontalHeader();
  // One limit for the whole header, so it must stay below the narrowest fixed column, the 50 px of
  // ID. The finer minimums per column are enforced by the sectionResized handler below.
  entetes->setMinimumSectionSize(40);
  entetes->setSectionsClickable(true);
  entetes->setHighlightSections(false);
  entetes->setStretchLastSection(false);
  entetes->setCursor(Qt::PointingHandCursor);
  for (int k = 0; k < NB_COLONNES; ++k) {
    const auto& c = COLONNES_REGISTRE[static_cast<std::size_t>(k)];
    // The user can drag the flexible columns; the fixed ones follow the width table alone.
    entetes->setSectionResizeMode(k, c.flexible ? QHeaderView::Interactive : QHeaderView::Fixed);
    entetes->resizeSection(k, c.largeur);
  }
  entetes->setSectionResizeMode(COL_TDS, QHeaderView::Fixed);
  entetes->resizeSection(COL_TDS, COLONNE_TDS.largeur);
  // Moves the display and not the data: the seed column goes from place 11 to COL_PESEE + 1 = 9,
  // pushing Observations to 10 and Statut to 11. Signals and model indexes go on using the logical
  // number COL_TDS, so sorting and double clicks need no conversion.
  entetes->moveSection(entetes->visualIndex(COL_TDS), POSITION_AFFICHEE_TDS);
  // The header's own minimum is one value for all sections: a flexible column dragged narrower
  // than its own minimum (or than the width a small screen left it) springs back to it.
  for (std::size_t k = 0; k < NB_COLONNES; ++k) planchers_[k] = COLONNES_REGISTRE[k].largeur;
  // Nom dragged to 120 px with a floor of 160 is set back to 160. That resize emits the signal
  // again, but 160 is no longer below the floor, so the handler stops there.
  connect(entetes, &QHeaderView::sectionResized, this, [this, entetes](int k, int, int largeur) {
    // The seed column has no entry in planchers_, which covers the eleven register columns; its
    // number would read past the end.
    if (k < 0 || k >= NB_COLONNES) return;
    const auto i = static_cast<std::size_t>(k);
    if (COLONNES_REGISTRE[i].flexible && largeur < planchers_[i]) entetes->resizeSection(k, planchers_[i]);
  });
  connect(entetes, &QHeaderView::sectionClicked, this, &GestionCombattants::trier_colonne);
  connect(table_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& i) { on_double_click(i.row(), i.column()); });
  // Without tracking, Qt sends move events only while a button is held, and neither the hand
  // pointer nor the observation tip would follow a plain hover.
  table_->setMouseTracking(true);
  table_->viewport()->setMouseTracking(true);
  // Three objects for three jobs in eventFilter: the viewport receives the mouse, the table the
  // keyboard, and the container the size changes that restart the width timer.
  table_->viewport()->installEventFilter(this);
  table_->installEventFilter(this);
  conteneur_table_->installEventFilter(this);
  conteneur->addWidget(table_);
  racine->addWidget(conteneur_table_, 1);

  // 5. Hint
  auto* astuce = new QLabel(QString::fromUtf8(ASTUCE_REGISTRE), this);
  astuce->setObjectName(QStringLiteral("astuce"));
  QFont f(QStringLiteral("Arial"), 9);
  f.setItalic(true);
  astuce->setFont(f);
  racine->addWidget(astuce);
}

void GestionCombattants::afficher_fenetre() {
  // On macOS the window takes the full screen, which Escape leaves through keyPressEvent;
  // elsewhere it is maximised.
  if (systeme_courant() == Systeme::MacOS) {
    showFullScreen();
    return;
  }
  afficher_maximisee(this);
}

void GestionCombattants::keyPressEvent(QKeyEvent* event) {
  // Escape is handled here only in full screen; otherwise the base class receives it like the
  // other keys.
  if (event->key() == Qt::Key_Escape && isFullScreen()) {
    showNormal();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Refills a choice box without losing the user's choice. valeur is both read and written: when
// empty, it takes the first entry, and otherwise it is left alone.
void GestionCombattants::remplir_choix(QComboBox* boite, const std::vector<std::string>& choix, std::string& valeur) {
  // clear() and the first addItem change the current index; unblocked, the handlers would
  // overwrite the stored choice and filter half-filled lists. Since nothing is signalled, the
  // caller has to apply the filters itself.
  const QSignalBlocker bloque(boite);
  boite->clear();
  for (const auto& c : choix) boite->addItem(qstr(c));
  if (valeur.empty() && !choix.empty()) valeur = choix.front();
  // The match is exact and respects case, so "Dojo" does not select an entry spelled "DOJO".
  const int i = boite->findText(qstr(valeur), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i >= 0) {
    boite->setCurrentIndex(i);
  } else {
    // A choice no longer listed stays in force and stays shown.
    boite->setCurrentIndex(-1);
    boite->setPlaceholderText(qstr(valeur));
  }
}

// Loads everything again and keeps the current filters. On an error the register keeps its
// previous content, so returning early leaves rows, choices and counters consistent with each
// other. On success the choices are filled before the filters run, because the first load gives
// club_choisi_ and categorie_choisie_ their values there.
void GestionCombattants::charger_donnees() {
  masquer_infobulle();
  if (const auto erreur = registre_.charger(db_path_)) {
    dialogues().erreur(this, "Erreur", *erreur);
    return;
  }
  remplir_choix(club_, registre_.choix_clubs(), club_choisi_);
  remplir_choix(categorie_, registre_.choix_categories(), categorie_choisie_);
  appliquer_filtres();
}

// Refreshes one fighter after a write without rebuilding the table, which keeps the sort order and
// the selection of the other rows. A failed read and a fighter no longer found both fall back on
// charger_donnees, which shows the error if the file still cannot be read.
void GestionCombattants::actualiser_combattant(long long rowid) {
  masquer_infobulle();
  std::optional<std::size_t> position;
  try {
    position = registre_.relire_combattant(db_path_, rowid);
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur relecture du combattant " << rowid << " : " << e.what() << '\n';
  }
  if (!position) {
    charger_donnees();
    return;
  }
  // A change to one fighter alters neither the clubs nor the categories: the filter choices stay.
  const int rangee = modele_->rangee_de(*position);
  // Tested against the filters last applied: an edit can make a row stop matching, and it then
  // leaves the display at once. For a fighter that was not displayed, rangee is -1 and either call
  // does nothing.
  if (registre_.retenue(*position, filtres_)) {
    modele_->actualiser_rangee(rangee);
  } else {
    modele_->retirer_rangee(rangee);
  }
  // Counted from the model after the row was refreshed or removed, so the totals match what is on
  // screen.
  mettre_a_jour_compteurs(registre_.compter(modele_->affichees()));
}

// Copies the fields into filtres_, which actualiser_combattant uses later to judge a single row,
// then recomputes the displayed positions. They come back in table order, so an earlier column
// sort is not kept.
void GestionCombattants::appliquer_filtres() {
  masquer_infobulle();
  filtres_.recherche = utf8(recherche_->text());
  filtres_.club = club_choisi_.empty() ? std::string(FILTRE_TOUS_CLUBS) : club_choisi_;
  filtres_.categorie = categorie_choisie_.empty() ? std::string(FILTRE_TOUTES_CATEGORIES) : categorie_choisie_;
  filtres_.invalides_seulement = invalides_->isChecked();
  auto affichees = registre_.filtrer(filtres_);
  // Counted before the list is moved into the model, since affichees must not be read after the
  // move.
  const Compteurs c = registre_.compter(affichees);
  modele_->definir(&registre_, std::move(affichees));
  mettre_a_jour_compteurs(c);
}

void GestionCombattants::mettre_a_jour_compteurs(const Compteurs& c) {
  compteur_affiches_->setText(qstr(texte_compteur_affiches(c.affiches)));
  compteur_valides_->setText(qstr(texte_compteur_valides(c.valides)));
  compteur_partiels_->setText(qstr(texte_compteur_partiels(c.partiels)));
  compteur_incomplets_->setText(qstr(texte_compteur_incomplets(c.incomplets)));
}

void GestionCombattants::reset_filtres() {
  {
    // Four fields change but the filters must run once, so the signals stay blocked until the
    // inner scope ends. The blocked handlers do not store the choices either, which is why both
    // strings are set by hand.
    const QSignalBlocker b1(recherche_), b2(club_), b3(categorie_), b4(invalides_);
    recherche_->clear();
    club_choisi_ = FILTRE_TOUS_CLUBS;
    categorie_choisie_ = FILTRE_TOUTES_CATEGORIES;
    club_->setCurrentIndex(club_->findText(QString::fromUtf8(FILTRE_TOUS_CLUBS)));
    categorie_->setCurrentIndex(categorie_->findText(QString::fromUtf8(FILTRE_TOUTES_CATEGORIES)));
    invalides_->setChecked(false);
  }
  appliquer_filtres();
}

void GestionCombattants::afficher_seulement_invalides(bool actif) {
  {
    // toggled fires only on a change of state. Blocking it and calling appliquer_filtres gives
    // exactly one pass, whether or not the box was already in the requested state.
    const QSignalBlocker b(invalides_);
    invalides_->setChecked(actif);
  }
  appliquer_filtres();
}

// Sorts a copy of the displayed positions and gives it back to the model; the same fighters stay
// displayed, so the counters need no update. The direction is a single flag shared by the columns
// and flips at each click, whichever header is clicked.
void GestionCombattants::trier_colonne(int colonne) {
  auto affichees = modele_->affichees();
  registre_.trier(affichees, colonne, sort_reverse_);
  sort_reverse_ = !sort_reverse_;
  modele_->definir(&registre_, std::move(affichees));
}

long long GestionCombattants::rowid_de_la_rangee(int rangee) const {
  const LigneAffichee* l = modele_->ligne(rangee);
  // -1 stands for a row outside the display.
  return l ? l->rowid : -1;
}

std::optional<int> GestionCombattants::premiere_rangee_selectionnee() const {
  const auto rangees = table_->selectionModel()->selectedRows();
  if (rangees.isEmpty()) return std::nullopt;
  // The selection model does not promise row order: a selection made as 7, 3, 5 has to give 3, the
  // topmost row.
  int premiere = rangees.front().row();
  for (const auto& r : rangees) premiere = std::min(premiere, r.row());
  return premiere;
}

// Single entry point for changing a cell, used by the mouse and by the Return key; the column
// decides between a card, a prompt, a toggle and the notes popup. Columns without a case do
// nothing.
void GestionCombattants::on_double_click(int rangee, int colonne) {
  const LigneAffichee* l = modele_->ligne(rangee);
  if (!l) return;
  // The rowid is copied because l points into the register, whose rows are replaced when data is
  // read again.
  const long long rowid = l->rowid;
  QPointer<GestionCombattants> moi(this);
  try {
    switch (colonne) {
      case COL_CAT:
        raise();
        activateWindow();
        popup_fiche_combattant(this, db_path_, rowid, [moi] { if (moi) moi->charger_donnees(); });
        break;
      case COL_POIDS: {
        const auto poids = demander_poids(valeur_initiale_poids(registre_.tous_les_combattants()[l->index]));
        // An outer none is a cancelled prompt and writes nothing; a present but empty value goes
        // on and clears the weight.
        if (!poids || !moi) return;
        const std::string categorie = registre_.tous_les_combattants()[l->index].categorie;
        enregistrer_poids(db_path_, rowid, *poids);
        actualiser_combattant(rowid);
        // The warning comes after the write and does not undo it: 72.5 kg entered for "-70 kg"
        // stays stored and the user is told. The window is tested again because the refresh can
        // open an error dialog.
        if (*poids && moi) {
          if (const auto alerte = avertissement_poids_categorie(**poids, categorie)) afficher_message(this, *alerte);
        }
        break;
      }
      case COL_DOSSIER:
      case COL_PESEE:
        // The stored flag is flipped in the database rather than computed from the displayed mark,
        // and the row is then read back to show the result.
        basculer_statut(db_path_, rowid, colonne == COL_DOSSIER ? ChampValidation::Dossier : ChampValidation::Poids);
        actualiser_combattant(rowid);  // reloads everything when the fighter is gone
        break;
      case COL_OBS: ouvrir_popup_observations(rowid); break;
      case COL_TDS: {
        const auto numero = demander_tete_de_serie(registre_.tous_les_combattants()[l->index].tete_de_serie);
        if (!numero || !moi) return;
        // A value here is a refusal to show, with nothing written; none means the seed is stored.
        // The row is refreshed in both cases, since a refusal can come from a change made
        // elsewhere since the last load.
        const auto refus = enregistrer_tete_de_serie(db_path_, rowid, *numero);
        if (refus) afficher_message(this, *refus);
        if (moi) actualiser_combattant(rowid);  // reloads everything when the fighter is gone
        break;
      }
      default: break;
    }
  } catch (const std::exception& e) {
    // A write refused by the database changes nothing; the window stays as it was.
    std::cerr << "❌ Erreur lors de la modification du combattant " << rowid << " : " << e.what() << '\n';
  }
}

// Asks until the entry is acceptable or the user gives up. The two levels of optional carry
// different answers: the outer one is empty when the prompt is cancelled or the window is gone,
// the inner one when the user asks for no weight. "72,5" returns 72.5, while "6600" brings the
// warning and the prompt again.
std::optional<std::optional<double>> GestionCombattants::demander_poids(std::string initiale) {
  QPointer<GestionCombattants> moi(this);
  for (;;) {
    const auto texte = demander_valeur(this, "Saisie du poids", "Poids réel (kg) :", initiale);
    if (!texte || !moi) return std::nullopt;
    const SaisiePoids saisie = lire_saisie_poids(*texte);
    // The explicit empty optional<double> matters: std::nullopt here would be read as a cancelled
    // prompt, and the weight would not be cleared.
    if (saisie.etat == SaisiePoids::Etat::Vide) return std::optional<double>();
    if (saisie.etat == SaisiePoids::Etat::Nombre) return std::optional<double>(saisie.valeur);
    dialogues().avertissement(this, TITRE_POIDS_INVALIDE, TEXTE_POIDS_INVALIDE);
    if (!moi) return std::nullopt;
    initiale = *texte;  // asked again with what was typed, to be mended
  }
}

// Same loop as demander_poids with a plainer result: none is a cancelled prompt, while 0 is an
// empty entry and removes the seed. The two must stay distinct, since 0 is written to the
// database.
std::optional<int> GestionCombattants::demander_tete_de_serie(int actuelle) {
  QPointer<GestionCombattants> moi(this);
  std::string initiale = texte_tete_de_serie(actuelle);
  for (;;) {
    const auto texte = demander_valeur(this, TITRE_TETE_DE_SERIE, "Tête de série (1 à 4, vide = aucune) :", initiale);
    if (!texte || !moi) return std::nullopt;
    const SaisieTeteDeSerie saisie = lire_saisie_tete_de_serie(*texte);
    if (saisie.etat == SaisieTeteDeSerie::Etat::Vide) return 0;
    if (saisie.etat == SaisieTeteDeSerie::Etat::Numero) return saisie.numero;
    dialogues().avertissement(this, "Saisie invalide", TEXTE_TETE_DE_SERIE_INVALIDE);
    if (!moi) return std::nullopt;
    initiale = *texte;  // asked again with what was typed, to be mended
  }
}

void GestionCombattants::ajouter_nouveau_combattant() {
  QPointer<GestionCombattants> moi(this);
  popup_ajouter_combattant(this, db_path_, [moi] { if (moi) moi->charger_donnees(); });
}

void GestionCombattants::ouvrir_fiche_combattant_selection() {
  const auto rangee = premiere_rangee_selectionnee();
  if (!rangee) {
    dialogues().avertissement(this, "Sélection", "Veuillez sélectionner un combattant dans la liste.");
    return;
  }
  // With several rows selected, the card opened is that of the topmost one.
  const long long rowid = rowid_de_la_rangee(*rangee);
  raise();
  activateWindow();
  QPointer<GestionCombattants> moi(this);
  popup_fiche_combattant(this, db_path_, rowid, [moi] { if (moi) moi->charger_donnees(); });
}

void GestionCombattants::importer_liste_combattants() {
  const fs::path dossier = get_app_data_dir() / depuis_utf8(NOM_DOSSIER_IMPORT);
  // Created before the dialog so that the suggested starting folder exists.
  creer_dossier(dossier);
  const auto fichier = dialogues().fichier_a_ouvrir(
      this, "Choisir un fichier CSV ou Excel", vers_utf8(dossier),
      {{"CSV", "*.csv"}, {"Excel", "*.xlsx *.xls"}, {"LibreOffice", "*.ods"}, {"Tous les fichiers", "*.*"}});
  // A cancelled dialog and an empty file name both end the import with nothing changed.
  if (!fichier || fichier->empty()) return;
  const IssueImportListe issue =
      importer_liste_avec_progression(this, RouteImport::Registre, db_path_, depuis_utf8(*fichier));
  // Reloaded before the messages, so the table behind them already shows the imported fighters. A
  // failed import shows its messages too but stops before the question about categories.
  if (issue.reussi()) charger_donnees();
  for (const Message& m : messages_import(RouteImport::Registre, issue)) afficher_message(this, m);
  if (!issue.reussi()) return;
  const int n = _compter_categories_invalides();
  if (n > 0 && dialogues().question_oui_non(this, "Catégories invalides détectées",
                                            std::to_string(n) +
                                                " combattant(s) ont une catégorie inconnue.\n"
                                                "Afficher la liste maintenant ?")) {
    ouvrir_correction_categories();
  }
}

std::vector<GroupeCategorie> GestionCombattants::_get_categories_invalides_groupes() const {
  // The namespace prefix is required: the member has the same name and hides the free function.
  // The same holds for _appliquer_correction_categorie below, which writes the correction and
  // reloads nothing itself.
  return korvalis::_get_categories_invalides_groupes(registre_.tous_les_combattants(), registre_.cats_officielles());
}

void GestionCombattants::_appliquer_correction_categorie(const std::vector<long long>& rowids,
                                                         const std::string& libelle) {
  korvalis::_appliquer_correction_categorie(db_path_, rowids, libelle);
}

void GestionCombattants::ouvrir_correction_categories() {
  auto groupes = _get_categories_invalides_groupes();
  // No official set means the check is off, not that the categories are right. This test must come
  // before the one for empty groups, or the user would be told that everything matches when
  // nothing was compared.
  if (!registre_.cats_officielles()) {
    dialogues().avertissement(this, "Référentiel indisponible",
                              "Impossible de corriger : discipline non définie ou config_globale.db indisponible.");
    return;
  }
  if (groupes.empty()) {
    dialogues().information(this, "Aucune catégorie invalide", "Toutes les catégories correspondent au référentiel.");
    return;
  }
  // The replacement labels are read again from the configuration at this point instead of being
  // taken from the register's loaded copy.
  new DialogueCorrectionCategories(*this, std::move(groupes), liste_remplacement(lire_categories_discipline(db_path_)));
}

// The action depends on every loaded fighter, including those hidden by the filters: with nine of
// ten fully validated it is VALIDER, and the reverse is offered only once the tenth is too. The
// write covers the same fighters, whatever is displayed.
void GestionCombattants::toggle_validation_globale() {
  const ActionGlobale action = action_validation_globale(registre_.tous_les_combattants());
  if (!dialogues().question_oui_non(this, "Confirmation", question_validation_globale(action))) return;
  if (const auto erreur = _set_validation_tous(db_path_, action.valeur))
    dialogues().erreur(this, "Erreur", "Impossible de mettre à jour tous les combattants : " + *erreur);
  // Reloaded even after a failed write, so the table shows what the database really holds.
  charger_donnees();
}

// Lays the columns out for the current container width, replacing widths the user may have
// dragged.
void GestionCombattants::calculer_largeurs_colonnes() {
  // The seed column's fixed width is taken first; the eleven others share what is left.
  const auto calculees = largeurs_colonnes(conteneur_table_->width() - COLONNE_TDS.largeur, true);
  // No widths means the container is not laid out yet; its next resize event restarts the timer
  // and brings the computation back here.
  if (!calculees) return;
  // The scroll bar and frame of this style are not exactly those the arithmetic assumes: what
  // would overflow the viewport is taken back from the flexible columns.
  const int visible = table_->viewport()->width() > 1 ? table_->viewport()->width() : conteneur_table_->width();
  // With a 1300 px viewport, the eleven columns share 1300 - 56 = 1244 px.
  const auto largeurs = ajuster_largeurs(*calculees, visible - COLONNE_TDS.largeur);
  // The floors must be updated before the resizing below, because the sectionResized handler
  // enforces them. If Nom is squeezed to 130, its floor drops from 160 to 130, or the handler
  // would push it back; at 200, the floor stays 160.
  for (std::size_t k = 0; k < NB_COLONNES; ++k) planchers_[k] = std::min(COLONNES_REGISTRE[k].largeur, largeurs[k]);
  QHeaderView* entetes = table_->horizontalHeader();
  for (int k = 0; k < NB_COLONNES; ++k) entetes->resizeSection(k, largeurs[static_cast<std::size_t>(k)]);
}

// ---------------------------------------------------------------------------------------------
// Pointer feedback and the observation tip

void GestionCombattants::masquer_infobulle() {
  if (infobulle_) {
    infobulle_->hide();
    // Deletion waits for the event loop, as this can run while the tip's own events are being
    // handled. The pointer is cleared at once, so a new tip can be created before the old one is
    // gone.
    infobulle_->deleteLater();
    infobulle_.clear();
  }
}

void GestionCombattants::afficher_infobulle(const std::string& texte, const QPoint& global) {
  // A top-level label without a parent: masquer_infobulle or the window's destructor has to free
  // it.
  auto* tip = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  tip->setObjectName(QStringLiteral("infobulle_observations"));
  // Keeps the activation on the register window, so hovering over a note does not interrupt
  // keyboard use of the table.
  tip->setAttribute(Qt::WA_ShowWithoutActivating);
  QFont police(QStringLiteral("Tahoma"), 10);
  tip->setFont(police);
  tip->setText(qstr(texte));
  // Notes are free text: one containing "<b>" must show those characters rather than turn bold.
  tip->setTextFormat(Qt::PlainText);
  tip->setWordWrap(true);
  tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  tip->setStyleSheet(QStringLiteral("QLabel { background: #ffffe0; color: black; border: 1px solid black; "
                                    "padding: 8px 10px; }"));
  const QFontMetrics fm(police);
  // Measures the note wrapped at 450 px in a rectangle tall enough not to limit it, so a short
  // note gets a narrow tip.
  const QRect texte_rect = fm.boundingRect(QRect(0, 0, 450, 100000), Qt::TextWordWrap, qstr(texte));
  // Adds the 10 px padding on both sides and the two 1 px borders: 120 px of text give 142, and
  // the widest tip is 472.
  const int largeur = std::min(450, texte_rect.width()) + 2 * 10 + 2;
  tip->setFixedWidth(largeur);
  tip->adjustSize();
  const QScreen* ecran = screen();
  const int largeur_ecran = ecran ? ecran->geometry().width() : 1920;
  // Placed last, because the pull back from the right edge needs the tip's final width.
  const Position p = position_infobulle(global.x(), global.y(), tip->width(), largeur_ecran);
  tip->move(p.x, p.y);
  tip->show();
  infobulle_ = tip;
}

// Sets the pointer shape for the cell under the mouse and decides whether the observation tip
// shows. position is in viewport coordinates, as indexAt expects, and is mapped to the screen only
// for the tip.
void GestionCombattants::survol_souris(const QPoint& position) {
  const QModelIndex index = table_->indexAt(position);
  const bool actif = index.isValid() && colonne_active(index.column());
  table_->viewport()->setCursor(actif ? Qt::PointingHandCursor : Qt::ArrowCursor);
  const LigneAffichee* l = index.isValid() ? modele_->ligne(index.row()) : nullptr;
  const std::string* note = (l && index.column() == COL_OBS) ? &l->valeurs[COL_OBS] : nullptr;
  // A note made of white space alone counts as none. This branch also hides the tip when the mouse
  // moves to another column or to the empty area below the rows.
  if (!note || trim(*note).empty()) {
    masquer_infobulle();
    return;
  }
  if (infobulle_) return;  // a tip shown stays where it is
  afficher_infobulle(*note, table_->viewport()->mapToGlobal(position));
}

bool GestionCombattants::eventFilter(QObject* objet, QEvent* event) {
  if (objet == conteneur_table_ && event->type() == QEvent::Resize) {
    minuterie_largeurs_.start();  // restarts the 60 ms on every change
  } else if (table_ && objet == table_->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      survol_souris(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::Leave) {
      masquer_infobulle();
    }
  } else if (table_ && objet == table_ && event->type() == QEvent::KeyPress) {
    // The keyboard's double click: Return on the current cell (moved with the arrow keys) toggles
    // or edits it as a double click does, so that a weigh-in can be run without the mouse.
    const int cle = static_cast<QKeyEvent*>(event)->key();
    const QModelIndex courant = table_->currentIndex();
    if ((cle == Qt::Key_Return || cle == Qt::Key_Enter) && courant.isValid()) {
      on_double_click(courant.row(), courant.column());
      // Consumed here, so the table does not handle the same key press a second time.
      return true;
    }
  }
  // Events watched above without being consumed, such as mouse moves and resizes, still reach
  // their own widget.
  return QWidget::eventFilter(objet, event);
}

}  // namespace korvalis
