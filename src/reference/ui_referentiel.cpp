/*
 * Builds the window that edits disciplines and their categories, and carries each user action to
 * the database and back. Rows read through bdd_ are kept in disciplines_ and lignes_; the choice
 * box matches disciplines_ by position, and each table row stores its index into lignes_. An
 * action gathers its input, calls bdd_, reloads the table if the write succeeded, then shows the
 * message if there is one to show. The widgets must exist before any loading, because the loaders
 * read the choice box and the search field. A reload replaces lignes_ and the table items, so
 * nothing pointing into them may be kept across it.
 */
#include "reference/ui_referentiel.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "platform/dossiers_application.h"
#include "widgets/dialogues.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_messages.h"
#include "widgets/ui_popups.h"
#include "widgets/qt_texte.h"

namespace korvalis {

namespace {

// Every button of the window is an action button at its default size (180 x 36); the button
// itself catches and shows an error raised by its command.
QWidget* bouton_action(QWidget* parent, const char* nom, const char* texte, const char* kind,
                       std::function<void()> commande) {
  GradientCanvasButton* b = make_action_button(parent, texte, OptionsAction{.command = std::move(commande), .kind = kind});
  b->setObjectName(QString::fromLatin1(nom));
  return b;
}

// A framed group whose title is drawn in full. The style sizes a group title from font metrics that
// under-measure emoji, which cut the end of the longer titles off; the frame stays the style's own.
// The title is drawn as plain text, so "&" is a character, not a mnemonic marker.
class CadreGroupe : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  // Draws in two passes: the style paints the group without its label, then the title is painted
  // by hand at the place the style gave it. Both passes share one painter, so the title lands on
  // top of the frame.
  void paintEvent(QPaintEvent*) override {
    QStylePainter peintre(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect zone_titre = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    option.subControls &= ~QStyle::SC_GroupBoxLabel;
    peintre.drawComplexControl(QStyle::CC_GroupBox, option);
    // The title's own advance plus two average characters: a title measuring 200 pixels with
    // 7-pixel characters asks for 214. The std::max below keeps the style's width when that is
    // larger, so the zone can only grow.
    const int largeur = fontMetrics().horizontalAdvance(title()) + fontMetrics().averageCharWidth() * 2;
    const QRect zone(zone_titre.left(), zone_titre.top(), std::max(zone_titre.width(), largeur), zone_titre.height());
    peintre.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    peintre.drawText(zone, Qt::AlignLeft | Qt::AlignVCenter, title());
  }
};

QGroupBox* groupe(const char* titre, QWidget* parent) { return new CadreGroupe(qstr(titre), parent); }

// An absent value gives an empty cell, which keeps it distinct from a stored 0.
QString nombre(const std::optional<long long>& v) { return v ? QString::number(*v) : QString(); }

// Role under which column 0 of a row holds the row's position in lignes_; the writer and both
// readers must use the same one.
constexpr int ROLE_INDEX = Qt::UserRole;

}  // namespace

// Qt::Window keeps this a separate window even with a parent. The interface comes first since the
// loaders use its widgets. The categories need their own call because filling the choice box is
// done with its signals blocked.
GestionReferentiel::GestionReferentiel(QWidget* parent)
    : QWidget(parent, Qt::Window), bdd_(get_config_db_path()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(qstr("Paramètres avancés: Gestion des Disciplines"));
  setMinimumSize(1200, 720);
  resize(1200, 720);
  construire_interface();
  charger_disciplines();
  charger_categories();
  afficher_maximisee(this);
}

// Creates the widgets from top to bottom and wires them. The two filter signals are connected
// while the box and the field are still empty, so no reload can start before table_ exists.
void GestionReferentiel::construire_interface() {
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(10, 10, 10, 10);
  racine->setSpacing(8);

  // 1. Discipline and search.
  auto* filtre = groupe(" 🔍 Filtre & Discipline ", this);
  auto* l1 = new QHBoxLayout(filtre);
  l1->addWidget(new QLabel(qstr("Discipline :"), filtre));
  choix_discipline_ = new QComboBox(filtre);
  choix_discipline_->setObjectName("choix_discipline");
  choix_discipline_->setEditable(false);
  l1->addWidget(choix_discipline_, 1);
  l1->addWidget(bouton_action(filtre, "bouton_nouvelle_discipline", "➕ Nouvelle discipline", "valid",
                              [this] { creer_discipline(); }));
  auto* separateur = new QFrame(filtre);
  separateur->setFrameShape(QFrame::VLine);
  separateur->setFrameShadow(QFrame::Sunken);
  l1->addWidget(separateur);
  l1->addWidget(new QLabel(qstr("Rechercher :"), filtre));
  recherche_ = new QLineEdit(filtre);
  recherche_->setObjectName("recherche");
  l1->addWidget(recherche_, 1);
  l1->addWidget(bouton_action(filtre, "bouton_reinitialiser", "🔄 Réinitialiser", "reset", [this] { _reset_filtres(); }));
  racine->addWidget(filtre);

  // Both filters reload the table from the database, the search field at each keystroke. These
  // signals also fire when code changes the widgets, so code that changes them blocks the signals
  // and reloads once itself.
  connect(choix_discipline_, &QComboBox::currentIndexChanged, this, [this](int) { charger_categories(); });
  connect(recherche_, &QLineEdit::textChanged, this, [this](const QString&) { charger_categories(); });

  // 2. New category.
  auto* ajout = groupe(" ➕ Ajouter une nouvelle catégorie type ", this);
  auto* l2 = new QHBoxLayout(ajout);
  l2->addWidget(new QLabel(qstr("Libellé :"), ajout));
  saisie_libelle_ = new QLineEdit(ajout);
  saisie_libelle_->setObjectName("saisie_libelle");
  l2->addWidget(saisie_libelle_, 1);
  l2->addWidget(bouton_action(ajout, "bouton_ajouter", "➕ AJOUTER", "valid", [this] { ajouter(); }));
  racine->addWidget(ajout);
  connect(saisie_libelle_, &QLineEdit::returnPressed, this, [this] { ajouter(); });

  // 3. The categories.
  table_ = new QTreeWidget(this);
  table_->setObjectName("table_categories");
  table_->setColumnCount(6);
  table_->setHeaderLabels({qstr("ID"), qstr("Discipline"), qstr("Libellé de la catégorie"), qstr("Rounds"),
                           qstr("Durée (sec)"), qstr("Repos (sec)")});
  table_->setRootIsDecorated(false);
  table_->setItemsExpandable(false);
  table_->setUniformRowHeights(true);
  table_->setAllColumnsShowFocus(true);
  // Several rows can be selected at once, which the grouped actions and the deletion rely on.
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // No in-place editor opens: a double click goes to modifier_valeur_unique, which asks for the
  // value and writes it.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont police_entetes = QApplication::font();
  police_entetes.setPointSize(10);
  police_entetes.setBold(true);
  QHeaderView* entetes = table_->header();
  entetes->setFont(police_entetes);
  entetes->setStretchLastSection(false);
  entetes->setSectionsMovable(false);
  entetes->setMinimumSectionSize(60);
  entetes->setDefaultAlignment(Qt::AlignCenter);
  // Widths follow the column order of the headers. Column 2, the label, stretches, so its 420 is
  // not a lasting width; the five fixed columns take 500 pixels together.
  const int largeurs[6] = {70, 120, 420, 90, 110, 110};
  for (int c = 0; c < 6; ++c) {
    entetes->setSectionResizeMode(c, c == 2 ? QHeaderView::Stretch : QHeaderView::Fixed);
    entetes->resizeSection(c, largeurs[c]);
  }
  // The stretching label column never gets narrower than 260 pixels.
  table_->setMinimumWidth(70 + 120 + 260 + 90 + 110 + 110 + 24);
  racine->addWidget(table_, 1);

  connect(table_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int colonne) { modifier_valeur_unique(item, colonne); });

  // 4. Grouped actions.
  auto* actions = groupe(" 🛠 Actions groupées (Sélectionnez plusieurs lignes) ", this);
  auto* l4 = new QHBoxLayout(actions);
  l4->addWidget(bouton_action(actions, "bouton_rounds", "✏️ Rounds", "auto", [this] { modif_groupee(Champ::rounds); }));
  l4->addWidget(bouton_action(actions, "bouton_duree_round", "✏️ Durée round", "auto",
                              [this] { modif_groupee(Champ::duree_round); }));
  l4->addWidget(bouton_action(actions, "bouton_repos", "✏️ Repos", "auto", [this] { modif_groupee(Champ::repos); }));
  l4->addStretch(1);
  racine->addWidget(actions);

  // 5. Footer.
  auto* pied = new QHBoxLayout();
  pied->addWidget(bouton_action(this, "bouton_dupliquer", "👯 DUPLIQUER", "auto", [this] { dupliquer_categorie(); }));
  pied->addWidget(bouton_action(this, "bouton_supprimer", "🗑 SUPPRIMER", "reset", [this] { supprimer(); }));
  pied->addStretch(1);
  pied->addWidget(bouton_action(this, "bouton_quitter", "❌ QUITTER", "quit", [this] { close(); }));
  racine->addLayout(pied);

  // Escape anywhere in the window closes it; Delete in the table deletes.
  fermer_sur_echap(this);
  // Key presses aimed at the table now reach eventFilter first. Only the table is watched, so
  // Delete keeps its usual meaning in the text fields.
  table_->installEventFilter(this);
}

// Returning true stops the key there, so the table does not handle it as well. Everything else
// goes on to the base class.
bool GestionReferentiel::eventFilter(QObject* cible, QEvent* evenement) {
  if (cible == table_ && evenement->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Delete) {
    supprimer();
    return true;
  }
  return QWidget::eventFilter(cible, evenement);
}

// A given parent makes the message belong to that window, as for the new discipline popup;
// otherwise it belongs to this one. The answer is dropped, so a question such as the one in
// supprimer must call afficher_message directly.
void GestionReferentiel::afficher(const Message& message, QWidget* parent) {
  afficher_message(parent ? parent : this, message);
}

// Qt gives index -1 when nothing is chosen, which becomes nullopt here. The lookup is right only
// while the box and disciplines_ hold the same entries in the same order.
std::optional<long long> GestionReferentiel::discipline_selectionnee() const {
  const int i = choix_discipline_->currentIndex();
  if (i < 0 || i >= static_cast<int>(disciplines_.size())) return std::nullopt;
  return disciplines_[static_cast<std::size_t>(i)].id;
}

void GestionReferentiel::remplir_disciplines(std::optional<long long> a_selectionner) {
  const auto chargement = bdd_.charger_disciplines();
  {
    // Filling the box is not a user's choice: the categories are loaded once, by the caller.
    const QSignalBlocker bloque(choix_discipline_);
    // The box is emptied and refilled together with disciplines_, in the same order, so that a box
    // index stays a valid index into the vector.
    choix_discipline_->clear();
    disciplines_ = chargement.lignes;
    for (const auto& d : disciplines_) choix_discipline_->addItem(qstr(d.nom));
    const auto index = discipline_a_selectionner(disciplines_, a_selectionner);
    // Set explicitly even when nothing is to be selected: Qt makes the first item added to an
    // empty box current, and -1 undoes that.
    choix_discipline_->setCurrentIndex(index ? static_cast<int>(*index) : -1);
  }
  if (chargement.erreur) afficher(*chargement.erreur);
}

// The current choice is read before the box is cleared, so a reload can ask for the same
// discipline again. The categories are left untouched.
void GestionReferentiel::charger_disciplines() { remplir_disciplines(discipline_selectionnee()); }

// Rebuilds the table from the two filters. The selection is lost, and pointers obtained from
// selection() or to table items are invalid afterwards. Rows that came with an error are still
// shown, before the message.
void GestionReferentiel::charger_categories() {
  table_->clear();
  lignes_.clear();
  const auto chargement = bdd_.charger_categories(discipline_selectionnee(), utf8(recherche_->text()));
  lignes_ = chargement.lignes;
  QList<QTreeWidgetItem*> items;
  for (std::size_t i = 0; i < lignes_.size(); ++i) {
    const CategorieType& c = lignes_[i];
    auto* item = new QTreeWidgetItem(QStringList{QString::number(c.id), qstr(c.code_discipline), qstr(c.libelle),
                                                 nombre(c.rounds), nombre(c.duree_round), nombre(c.repos)});
    // The third category, lignes_[2], stores 2. Reading the index back from the item avoids
    // depending on the row's place in the table.
    item->setData(0, ROLE_INDEX, static_cast<qulonglong>(i));
    for (int col = 0; col < 6; ++col) {
      item->setTextAlignment(col, col == 2 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
      // Only the height, 30 pixels, matters here. With uniform row heights the view applies the
      // first row's height to the whole table.
      item->setSizeHint(col, QSize(0, 30));
    }
    items.append(item);
  }
  // Added in one call rather than row by row; the table owns the items from here on.
  table_->addTopLevelItems(items);
  if (chargement.erreur) afficher(*chargement.erreur);
}

// Walks the rows from top to bottom, so the order does not depend on the order of the clicks. The
// pointers lead into lignes_ and last only until the next charger_categories.
std::vector<const CategorieType*> GestionReferentiel::selection() const {
  std::vector<const CategorieType*> r;
  for (int i = 0; i < table_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = table_->topLevelItem(i);
    if (!item->isSelected()) continue;
    const auto index = item->data(0, ROLE_INDEX).toULongLong();
    if (index < lignes_.size()) r.push_back(&lignes_[index]);
  }
  return r;
}

std::optional<long long> GestionReferentiel::demander_entier(const std::string& titre, const std::string& question,
                                                             std::optional<long long> initiale, long long minimum) {
  // Ends only on a cancel, which gives nullopt, or on an accepted value. With a minimum of 1,
  // answering 0 asks again and 3 is returned. Each new prompt starts from the initial value, not
  // from the refused answer.
  for (;;) {
    const auto v = dialogues().nombre_entier(this, titre, question, initiale, minimum, std::nullopt);
    if (!v) return std::nullopt;
    if (*v >= minimum) return v;
  }
}

void GestionReferentiel::_reset_filtres() {
  {
    // Resetting both filters would otherwise trigger up to two reloads; with the signals blocked,
    // the single one below does the work. The box goes back to its first entry, and an empty box
    // is left alone.
    const QSignalBlocker bloque_recherche(recherche_);
    const QSignalBlocker bloque_choix(choix_discipline_);
    recherche_->clear();
    if (choix_discipline_->count() > 0) choix_discipline_->setCurrentIndex(0);
  }
  charger_categories();
}

void GestionReferentiel::creer_discipline() {
  auto* popup = new QDialog(this);
  popup->setObjectName("popup_nouvelle_discipline");
  prepare_popup(popup, this);
  // A dialog may also end through done() (its own Escape handling), which hides without closing.
  connect(popup, &QDialog::finished, popup, &QObject::deleteLater);
  popup->setWindowTitle(qstr("Nouvelle discipline"));
  popup->setMinimumSize(420, 180);

  auto* grille = new QGridLayout(popup);
  grille->setContentsMargins(16, 16, 16, 16);
  grille->setHorizontalSpacing(10);
  grille->setVerticalSpacing(10);
  grille->addWidget(new QLabel(qstr("Code (ex: MMA, BJJ, GRAP) :"), popup), 0, 0);
  auto* code = new QLineEdit(popup);
  code->setObjectName("saisie_code");
  // Room for about twelve average characters: at 7 pixels each, 96 pixels. It limits the field on
  // screen, not the length of the text.
  code->setMaximumWidth(code->fontMetrics().averageCharWidth() * 12 + 12);
  grille->addWidget(code, 0, 1, Qt::AlignLeft);
  grille->addWidget(new QLabel(qstr("Nom (ex: GRAPPLING) :"), popup), 1, 0);
  auto* nom = new QLineEdit(popup);
  nom->setObjectName("saisie_nom");
  grille->addWidget(nom, 1, 1);
  grille->setColumnStretch(1, 1);

  // Reads both fields before the popup closes and does not touch them after. On failure the popup
  // stays open with what was typed, and the message appears over it.
  auto creer = [this, popup, code, nom] {
    const Resultat r = bdd_.creer_discipline(utf8(code->text()), utf8(nom->text()));
    if (!r.reussi) {
      if (r.message) afficher(*r.message, popup);
      return;
    }
    popup->close();
    // Selects the discipline just created. Its signals being blocked, the categories must then be
    // loaded by hand, or the table would still show those of the previous discipline.
    remplir_disciplines(r.id);
    charger_categories();
    if (r.message) afficher(*r.message);
  };
  auto* boutons = new QHBoxLayout();
  boutons->addStretch(1);
  boutons->addWidget(bouton_action(popup, "bouton_creer", "✅ CRÉER", "valid", creer));
  boutons->addWidget(bouton_action(popup, "bouton_annuler", "❌ ANNULER", "quit", [popup] { popup->close(); }));
  boutons->addStretch(1);
  grille->addLayout(boutons, 2, 0, 1, 2);

  finalize_popup(popup, this);
  code->setFocus();
}

// Runs from the button and from Return in the label field. Success clears the field and keeps the
// focus there, ready for another label, without a message; failure keeps the typed text so it can
// be corrected.
void GestionReferentiel::ajouter() {
  const Resultat r = bdd_.ajouter(discipline_selectionnee(), utf8(saisie_libelle_->text()));
  if (r.reussi) {
    saisie_libelle_->clear();
    saisie_libelle_->setFocus();
    charger_categories();
    return;
  }
  if (r.message) afficher(*r.message);
  saisie_libelle_->setFocus();
}

// Duplicates one category even when several rows are selected: the topmost. The discipline passed
// on is the one in the choice box.
void GestionReferentiel::dupliquer_categorie() {
  const auto choisies = selection();
  if (choisies.empty()) {
    afficher(avertissement_selection_duplication());
    return;
  }
  const auto discipline = discipline_selectionnee();
  if (!discipline) {
    afficher(avertissement_discipline());
    return;
  }
  // A copy, not a pointer into lignes_, so the source does not depend on that list while the
  // prompt is open.
  const CategorieType source = *choisies.front();
  const auto nouveau =
      dialogues().texte(this, TITRE_DUPLIQUER, question_copie(source.libelle), proposition_copie(source.libelle));
  if (!nouveau) return;
  const Resultat r = bdd_.dupliquer_categorie(discipline, source, *nouveau);
  if (r.reussi) charger_categories();
  if (r.message) afficher(*r.message);
}

// Gives one value to the chosen field of every selected row. The ids are collected before the
// prompt, so the write targets the rows selected when the action began.
void GestionReferentiel::modif_groupee(Champ champ) {
  std::vector<long long> ids;
  for (const CategorieType* c : selection()) ids.push_back(c->id);
  if (ids.empty()) {
    afficher(avertissement_selection_groupee());
    return;
  }
  // No current value is offered, since the selected rows may hold different ones.
  const auto valeur = demander_entier(TITRE_MODIF_GROUPEE, question_modif_groupee(champ), std::nullopt, minimum_champ(champ));
  if (!valeur) return;
  const Resultat r = bdd_.modif_groupee(champ, ids, *valeur);
  if (r.reussi) charger_categories();
  if (r.message) afficher(*r.message);
}

// Edits the double-clicked cell. A column for which champ_de_colonne gives no field is ignored.
void GestionReferentiel::modifier_valeur_unique(QTreeWidgetItem* item, int colonne) {
  if (!item) return;
  const auto champ = champ_de_colonne(colonne);
  if (!champ) return;
  const auto index = item->data(0, ROLE_INDEX).toULongLong();
  if (index >= lignes_.size()) return;
  // Narrows the selection to the edited row. NoUpdate lets setCurrentItem move the current cell
  // without changing that selection.
  table_->clearSelection();
  item->setSelected(true);
  table_->setCurrentItem(item, colonne, QItemSelectionModel::NoUpdate);
  const CategorieType categorie = lignes_[index];

  // Holds either a text or a whole number, depending on the field, and stays empty if the prompt
  // is cancelled.
  std::optional<ValeurChamp> valeur;
  if (*champ == Champ::libelle) {
    const auto texte = dialogues().texte(this, TITRE_MODIF_UNIQUE, question_modif_unique(*champ), categorie.libelle);
    // Tests whether an answer was given, not whether it has content: an empty text is still passed
    // on to bdd_.
    if (texte) valeur = *texte;
  } else {
    const std::optional<long long> actuelle = *champ == Champ::rounds        ? categorie.rounds
                                              : *champ == Champ::duree_round ? categorie.duree_round
                                                                             : categorie.repos;
    const auto n = demander_entier(TITRE_MODIF_UNIQUE, question_modif_unique(*champ), actuelle, minimum_champ(*champ));
    if (n) valeur = *n;
  }
  if (!valeur) return;
  const Resultat r = bdd_.modifier_valeur_unique(categorie.id, *champ, *valeur);
  // The reload deletes the item received as argument, so it must not be used past this point.
  if (r.reussi) charger_categories();
  if (r.message) afficher(*r.message);
}

// Reached from the button and from the Delete key in the table. An empty selection does nothing,
// without a message.
void GestionReferentiel::supprimer() {
  std::vector<long long> ids;
  for (const CategorieType* c : selection()) ids.push_back(c->id);
  if (ids.empty()) return;
  // The question states how many rows will go; unless it is accepted, nothing is written.
  if (!afficher_message(this, question_suppression(ids.size()))) return;
  const Resultat r = bdd_.supprimer(ids);
  if (r.reussi) charger_categories();
  if (r.message) afficher(*r.message);
}

}  // namespace korvalis
