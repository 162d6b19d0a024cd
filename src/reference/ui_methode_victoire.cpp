/*
 * Builds a window where methods of victory are created, renamed, deleted and attached in order to
 * a discipline. The constructor builds the widgets, then loads the disciplines; from there
 * _refresh_tables refills both lists from the database on each change of discipline and after each
 * successful write. Rows carry the method id, so actions turn a selection into ids, hand them to
 * bdd_, pass the result through abouti and find the rows again by id after the reload.
 * methode_editee_ and famille_imposee_ link the entry fields to these actions: which method is
 * being edited, and whether the label may still choose the family.
 */
#include "reference/ui_methode_victoire.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <vector>

#include "store/familles_methodes.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_messages.h"
#include "widgets/ui_popups.h"

namespace korvalis {

// While the pointer is over one of the watched lists, every wheel event of the window scrolls that
// list (lignes_molette) and goes no further. The application-wide filter exists only for
// that time: it is removed when the pointer leaves the list, when the list is hidden (the window
// closing) and at the latest when this object, a child of the window, is destroyed, so no filter
// ever outlives the window.
class RoutageMolette : public QObject {
 public:
  // At first the filter sits on the lists alone, which is enough to notice the pointer entering
  // one; demarrer extends it to the application. The lists must therefore exist before this object
  // is built.
  RoutageMolette(QObject* parent, std::initializer_list<QTreeWidget*> listes) : QObject(parent), listes_(listes) {
    for (QTreeWidget* l : listes_) l->installEventFilter(this);
  }
  // Needed when the window goes away while the pointer is still over a list; when no routing is
  // on, the application is left untouched.
  ~RoutageMolette() override { arreter(); }

 protected:
  // While routing is on, an Enter or Leave of a list can arrive here twice, through the
  // application filter and through the list's own, so starting and stopping must bear repetition.
  // A routed wheel event arrives once: the application filter runs first and its true return stops
  // the delivery. Enter, Leave and Hide return false so that the list still handles them itself.
  bool eventFilter(QObject* objet, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Enter:
        // While installed on the application the filter also sees other windows' lists: only
        // this window's two start the routing.
        for (QTreeWidget* l : listes_)
          if (objet == l) demarrer(l);
        return false;
      case QEvent::Leave:
      case QEvent::Hide:
        // The application filter also sees the Leave and Hide of other widgets; reacting to those
        // would end the routing while the pointer is still over the list.
        if (objet == liste_) arreter();
        return false;
      case QEvent::Wheel:
        // The test of liste_ must stay ahead of dans_la_fenetre, which dereferences it.
        if (!installe_ || !liste_ || !dans_la_fenetre(objet)) return false;
        faire_defiler(static_cast<QWheelEvent*>(event));
        // Consumed even when faire_defiler moved nothing, so a small wheel step does not scroll
        // another widget instead.
        return true;
      default:
        return false;
    }
  }

 private:
  // Going from one list to the other only changes the target; installe_ keeps the application
  // filter from being installed again.
  void demarrer(QTreeWidget* liste) {
    liste_ = liste;
    if (!installe_) qApp->installEventFilter(this);
    installe_ = true;
  }

  // May be called at any moment, several times in a row. qApp is tested because it is null once
  // the application object is gone.
  void arreter() {
    if (installe_ && qApp) qApp->removeEventFilter(this);
    installe_ = false;
    liste_ = nullptr;
  }

  // Only this window's widgets: a message box opened over it keeps its own wheel.
  bool dans_la_fenetre(QObject* objet) const {
    return objet->isWidgetType() && static_cast<QWidget*>(objet)->window() == liste_->window();
  }

  void faire_defiler(QWheelEvent* event) {
    // Only the vertical angle is used; a result of zero lines leaves the bar where it is.
    const int lignes = lignes_molette(event->angleDelta().y());
    if (lignes == 0) return;
    QScrollBar* barre = liste_->verticalScrollBar();
    // The lists scroll per item, so one unit of the bar is one row: at 5 with lignes = 3 it goes
    // to 8. setValue clamps to the bar's range, so the ends need no test here.
    barre->setValue(barre->value() + lignes);
  }

  const std::vector<QTreeWidget*> listes_;  // children of the window, as this object is
  // A QPointer turns null by itself when the list is destroyed, so the wheel test above sees a
  // missing list rather than a dangling pointer.
  QPointer<QTreeWidget> liste_;
  bool installe_ = false;
};

namespace {

// Where each row keeps its method id. Rows are looked up by this id and not by their label, and
// the id survives a reload while the items do not.
constexpr int ROLE_METHODE = Qt::UserRole;

const OptionsGeometrie TAILLE_FENETRE{.w_ratio = 0.78,
                                      .h_ratio = 0.78,
                                      .min_w = 980,
                                      .min_h = 620,
                                      .max_w_ratio = 0.96,
                                      .max_h_ratio = 0.94};

// The object name is converted as Latin-1, so keep it plain ASCII; the visible text may hold
// accents and symbols. Without largeur the width is left unset in the options.
GradientCanvasButton* bouton_action(QWidget* parent, const char* nom, const char* texte, const char* kind,
                                    std::function<void()> commande, std::optional<int> largeur = std::nullopt) {
  GradientCanvasButton* b =
      make_action_button(parent, texte, OptionsAction{.command = std::move(commande), .kind = kind, .width = largeur});
  b->setObjectName(QString::fromLatin1(nom));
  return b;
}

// A button sharing its row with others: it takes its part of the width, down to `minimum` pixels.
GradientCanvasButton* partager_rangee(GradientCanvasButton* b, int minimum) {
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  b->setMinimumWidth(minimum);
  return b;
}

// One of the two lists: a "Libellé" column that stretches (300 pixels asked, 200 at least), several
// rows selectable, scrolled a row at a time, about 16 rows high.
QTreeWidget* creer_liste(QWidget* parent, const char* nom) {
  auto* liste = new QTreeWidget(parent);
  liste->setObjectName(QString::fromLatin1(nom));
  liste->setColumnCount(1);
  liste->setHeaderLabels({qstr("Libellé")});
  liste->setRootIsDecorated(false);
  liste->setItemsExpandable(false);
  liste->setUniformRowHeights(true);
  liste->setSelectionMode(QAbstractItemView::ExtendedSelection);
  liste->setSelectionBehavior(QAbstractItemView::SelectRows);
  liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
  liste->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // Always shown, so the room left for the column does not change with the number of rows, and the
  // minimum width below can count the bar in.
  liste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  liste->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  liste->header()->setMinimumSectionSize(200);
  liste->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // Leaves the column its 200 pixels once the bar and both frame edges are taken: with a 17-pixel
  // bar and a 1-pixel frame, 200 + 17 + 2 = 219.
  liste->setMinimumWidth(200 + liste->verticalScrollBar()->sizeHint().width() + 2 * liste->frameWidth());
  // Estimated row height: the font's height plus 4 pixels. The minimum height is the header plus
  // six such rows, so a 16-pixel font gives 20 per row and 120 under the header.
  const int ligne = liste->fontMetrics().height() + 4;
  liste->setMinimumHeight(liste->header()->sizeHint().height() + 6 * ligne);
  return liste;
}

// Appends in the order of the vector without clearing, so the caller empties the list first. The
// tree takes ownership of the items, which are added in one go rather than one by one.
void remplir(QTreeWidget* liste, const std::vector<MethodeListee>& methodes) {
  QList<QTreeWidgetItem*> items;
  for (const MethodeListee& m : methodes) {
    auto* item = new QTreeWidgetItem(QStringList{qstr(m.libelle)});
    item->setData(0, ROLE_METHODE, static_cast<qlonglong>(m.id));
    item->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    items.append(item);
  }
  liste->addTopLevelItems(items);
}

// Null when the id is not in this list, as for a method that has just moved to the other one. The
// pointer is good only until the list is next cleared.
QTreeWidgetItem* ligne_de(QTreeWidget* liste, long long methode_id) {
  for (int i = 0; i < liste->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = liste->topLevelItem(i);
    if (item->data(0, ROLE_METHODE).toLongLong() == methode_id) return item;
  }
  return nullptr;
}

// First in row order from the top, not in the order the rows were clicked.
std::optional<long long> premiere_selectionnee(QTreeWidget* liste) {
  for (int i = 0; i < liste->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = liste->topLevelItem(i);
    if (item->isSelected()) return item->data(0, ROLE_METHODE).toLongLong();
  }
  return std::nullopt;
}

}  // namespace

// The order matters: charger_disciplines fills widgets that construire_interface creates, and may
// already show a load error before finalize_popup runs. The focus goes to the left list last, so
// the keyboard works there at once.
GestionMethodesVictoireFusion::GestionMethodesVictoireFusion(QWidget* parent, const std::filesystem::path& config_db,
                                                             std::optional<long long> discipline_ouverture)
    : QWidget(parent, Qt::Window), bdd_(config_db) {
  prepare_popup(this, parent);
  setWindowTitle(qstr("Paramètres avancés: Méthodes de victoire"));
  construire_interface();
  charger_disciplines(discipline_ouverture);
  finalize_popup(this, parent, OptionsFinalisation{.size = TAILLE_FENETRE});
  liste_toutes_->setFocus();
}

GestionMethodesVictoireFusion::~GestionMethodesVictoireFusion() = default;

// brancher_listes comes last because it connects both lists, which the two frame builders create.
void GestionMethodesVictoireFusion::construire_interface() {
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(12, 10, 12, 12);
  racine->setSpacing(10);
  racine->addLayout(construire_entete());

  // All methods | the two transfer buttons | the discipline's methods; the outer two share the width.
  auto* corps = new QHBoxLayout();
  corps->setSpacing(10);
  corps->addWidget(construire_cadre_toutes(), 1);
  corps->addLayout(construire_transferts());
  corps->addWidget(construire_cadre_autorisees(), 1);
  racine->addLayout(corps, 1);

  brancher_listes();
}

QHBoxLayout* GestionMethodesVictoireFusion::construire_entete() {
  auto* entete = new QHBoxLayout();
  auto* etiquette = new QLabel(qstr("Discipline :"), this);
  QFont gras(QStringLiteral("Arial"), 10);
  gras.setBold(true);
  etiquette->setFont(gras);
  entete->addWidget(etiquette);
  choix_discipline_ = new QComboBox(this);
  choix_discipline_->setObjectName("choix_discipline");
  choix_discipline_->setEditable(false);
  choix_discipline_->setMinimumContentsLength(32);
  // The width follows the 32 characters asked above and not the longest discipline name, so a long
  // name does not widen the window.
  choix_discipline_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  entete->addWidget(choix_discipline_);
  entete->addStretch(1);
  entete->addWidget(bouton_action(this, "bouton_fermer", "❌ Fermer", "quit", [this] { close(); }));
  // _refresh_tables uses the frame and the two lists, which are built after this header. The box
  // must stay empty until then: a first item moves the index from -1 to 0 and would fire this
  // signal too early.
  connect(choix_discipline_, &QComboBox::currentIndexChanged, this, [this](int) { _refresh_tables(); });
  return entete;
}

QGroupBox* GestionMethodesVictoireFusion::construire_cadre_toutes() {
  auto* cadre = new QGroupBox(qstr("Méthodes de Victoires"), this);
  auto* colonne = new QVBoxLayout(cadre);
  liste_toutes_ = creer_liste(cadre, "liste_toutes");
  colonne->addWidget(liste_toutes_, 1);
  auto* ligne_libelle = new QHBoxLayout();
  ligne_libelle->addWidget(new QLabel(qstr("Libellé :"), cadre));
  saisie_libelle_ = new QLineEdit(cadre);
  saisie_libelle_->setObjectName("saisie_libelle");
  ligne_libelle->addWidget(saisie_libelle_, 1);
  // Beside the label, what the figures will count it as.
  ligne_libelle->addWidget(new QLabel(qstr("Famille :"), cadre));
  choix_famille_ = new QComboBox(cadre);
  choix_famille_->setObjectName("choix_famille");
  choix_famille_->setEditable(false);
  for (const char* f : FAMILLES_METHODE) choix_famille_->addItem(qstr(f));
  // Must follow the filling of the box, since montrer_famille looks the family up by its text.
  montrer_famille(FAMILLE_AUTRE);
  ligne_libelle->addWidget(choix_famille_);
  colonne->addLayout(ligne_libelle);
  auto* boutons = new QHBoxLayout();
  boutons->addWidget(
      partager_rangee(bouton_action(cadre, "bouton_ajouter", "➕ AJOUTER", "valid", [this] { ajouter(); }), 110));
  boutons->addWidget(partager_rangee(
      bouton_action(cadre, "bouton_modifier", "✏️ MODIFIER", "auto", [this] { modifier_selection(); }), 110));
  boutons->addWidget(partager_rangee(
      bouton_action(cadre, "bouton_supprimer", "🗑 SUPPRIMER", "reset", [this] { supprimer_selection(); }), 110));
  colonne->addLayout(boutons);
  connect(saisie_libelle_, &QLineEdit::returnPressed, this, [this] { ajouter(); });
  // textEdited comes from typing only. When code fills the field, as double_clic does with
  // setText, the family is not worked out again from the label.
  connect(saisie_libelle_, &QLineEdit::textEdited, this, &GestionMethodesVictoireFusion::suivre_libelle);
  // `activated` comes from the user only (mouse or keys), never from montrer_famille.
  connect(choix_famille_, &QComboBox::activated, this, [this](int) { famille_imposee_ = true; });
  return cadre;
}

QVBoxLayout* GestionMethodesVictoireFusion::construire_transferts() {
  auto* milieu = new QVBoxLayout();
  milieu->addStretch(1);
  milieu->addWidget(bouton_action(this, "bouton_rattacher", "➡️ Ajouter", "valid", [this] { _ajouter_a_discipline(); }, 9));
  milieu->addWidget(bouton_action(this, "bouton_retirer", "⬅️ Retirer", "reset", [this] { _retirer_de_discipline(); }, 9));
  milieu->addStretch(1);
  return milieu;
}

// The frame is kept as a member because _refresh_tables rewrites its title with the discipline's
// name; the text given here is the one for no discipline.
QGroupBox* GestionMethodesVictoireFusion::construire_cadre_autorisees() {
  cadre_autorisees_ = new QGroupBox(qstr("Méthodes autorisées pour la discipline"), this);
  cadre_autorisees_->setObjectName("cadre_autorisees");
  auto* colonne = new QVBoxLayout(cadre_autorisees_);
  liste_discipline_ = creer_liste(cadre_autorisees_, "liste_discipline");
  colonne->addWidget(liste_discipline_, 1);
  auto* boutons = new QHBoxLayout();
  boutons->addWidget(partager_rangee(
      bouton_action(cadre_autorisees_, "bouton_monter", "⬆️ MONTER", "auto", [this] { _monter_selection(); }), 110));
  boutons->addWidget(partager_rangee(
      bouton_action(cadre_autorisees_, "bouton_descendre", "⬇️ DESCENDRE", "auto", [this] { _descendre_selection(); }),
      110));
  colonne->addLayout(boutons);
  return cadre_autorisees_;
}

void GestionMethodesVictoireFusion::brancher_listes() {
  connect(liste_toutes_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { _on_tree_all_double_click(item); });
  connect(liste_discipline_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { _on_tree_disc_double_click(item); });

  // From the keyboard, Return on a list's current row does what a double click does.
  for (QTreeWidget* liste : {liste_toutes_, liste_discipline_}) {
    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    for (const int touche : {Qt::Key_Return, Qt::Key_Enter}) {
      // WidgetShortcut limits the key to the list that has the focus, so Return in the label field
      // still adds a method. An empty list gives a null current item, which double_clic ignores.
      new QShortcut(
          QKeySequence(touche), liste, [this, liste] { double_clic(liste, liste->currentItem()); }, Qt::WidgetShortcut);
    }
  }

  molette_ = new RoutageMolette(this, {liste_toutes_, liste_discipline_});
}

// The common end of a write: a failure shows its message, if it has one, and a success shows
// nothing even when a message came with it. Callers go on only when this returns true, which
// leaves the entry fields as typed after a failure.
bool GestionMethodesVictoireFusion::abouti(const Ecriture& ecriture) {
  if (!ecriture.reussi && ecriture.message) afficher_message(this, *ecriture.message);
  return ecriture.reussi;
}

// The warning is already shown when this returns empty, so callers just leave.
std::optional<long long> GestionMethodesVictoireFusion::discipline_ou_avertir() {
  const auto discipline = discipline_selectionnee();
  if (!discipline) afficher_message(this, avertissement_discipline_methodes());
  return discipline;
}

// Rows that came with an error are still displayed, and the error is shown last, over a filled
// window.
void GestionMethodesVictoireFusion::charger_disciplines(std::optional<long long> discipline_ouverture) {
  const auto chargement = bdd_.charger_disciplines();
  {
    // Filling the box is not a user's choice: the lists are refreshed once, below.
    const QSignalBlocker bloque(choix_discipline_);
    choix_discipline_->clear();
    // disciplines_ and the box must keep the same order and length: discipline_selectionnee uses
    // the box's index directly in this vector.
    disciplines_ = chargement.lignes;
    // -1 for an empty list, otherwise the first row unless the opening discipline is found. With
    // ids 4, 7, 9 and an opening id of 7, courant ends at 1; with an id of 8 it stays 0.
    int courant = disciplines_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < disciplines_.size(); ++i) {
      choix_discipline_->addItem(qstr(disciplines_[i].nom));
      if (discipline_ouverture && disciplines_[i].id == *discipline_ouverture) courant = static_cast<int>(i);
    }
    choix_discipline_->setCurrentIndex(courant);
  }
  _refresh_tables();
  if (chargement.erreur) afficher_message(this, *chargement.erreur);
}

std::optional<long long> GestionMethodesVictoireFusion::discipline_selectionnee() const {
  // By position rather than by name: two active disciplines may share a name.
  const int i = choix_discipline_->currentIndex();
  // An empty box has index -1, which means no discipline.
  if (i < 0 || i >= static_cast<int>(disciplines_.size())) return std::nullopt;
  return disciplines_[static_cast<std::size_t>(i)].id;
}

void GestionMethodesVictoireFusion::_refresh_tables() {
  const auto discipline = discipline_selectionnee();
  cadre_autorisees_->setTitle(discipline ? qstr("Méthodes autorisées - ") + choix_discipline_->currentText()
                                         : qstr("Méthodes autorisées pour la discipline"));
  // Read before clear(), which deletes the items. Only the first selected row of each list is
  // kept, so a multiple selection comes back as a single row.
  const auto gardee_gauche = premiere_selectionnee(liste_toutes_);
  const auto gardee_droite = premiere_selectionnee(liste_discipline_);
  liste_toutes_->clear();
  liste_discipline_->clear();
  // Without a discipline both lists stay empty, the left one included.
  if (!discipline) return;

  const ListesMethodes listes = bdd_.charger_listes(discipline);
  remplir(liste_toutes_, listes.disponibles);
  remplir(liste_discipline_, listes.autorisees);
  // A method that has left this list is simply not found, and nothing is selected in its place.
  if (gardee_gauche) montrer(liste_toutes_, *gardee_gauche);
  if (gardee_droite) montrer(liste_discipline_, *gardee_droite);
  if (listes.erreur) afficher_message(this, *listes.erreur);
}

// Makes this row the only selected one, current and visible. When the id is absent it returns
// false and leaves the selection alone, which callers use to decide whether to move the focus.
bool GestionMethodesVictoireFusion::montrer(QTreeWidget* liste, long long methode_id) {
  QTreeWidgetItem* item = ligne_de(liste, methode_id);
  if (!item) return false;
  liste->clearSelection();
  liste->setCurrentItem(item);
  item->setSelected(true);
  liste->scrollToItem(item);
  return true;
}

// Ids come in row order from top to bottom, so back() is the lowest selected row whatever the
// order of the clicks.
std::vector<long long> GestionMethodesVictoireFusion::selection(QTreeWidget* liste) const {
  std::vector<long long> ids;
  for (int i = 0; i < liste->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = liste->topLevelItem(i);
    if (item->isSelected()) ids.push_back(item->data(0, ROLE_METHODE).toLongLong());
  }
  return ids;
}

// The left list wins over the right, and either wins over the method last loaded into the fields:
// with 12 selected on the left and 5 on the right, 12 is the target. methode_editee_ serves when
// no row is selected.
std::optional<long long> GestionMethodesVictoireFusion::methode_visee() const {
  if (const auto gauche = premiere_selectionnee(liste_toutes_)) return gauche;
  if (const auto droite = premiere_selectionnee(liste_discipline_)) return droite;
  return methode_editee_;
}

void GestionMethodesVictoireFusion::vider_saisie() {
  saisie_libelle_->clear();
  methode_editee_.reset();
  famille_imposee_ = false;
  // Called explicitly because clear() does not emit textEdited, so suivre_libelle does not run.
  montrer_famille(famille_par_defaut(""));
}

// The family follows the label as it is typed until the user picks one or a stored method is
// loaded; vider_saisie lets it follow again.
void GestionMethodesVictoireFusion::suivre_libelle(const QString& texte) {
  if (!famille_imposee_) montrer_famille(famille_par_defaut(utf8(texte)));
}

// An unknown family falls back to FAMILLE_AUTRE. The match is exact, case included.
void GestionMethodesVictoireFusion::montrer_famille(const std::string& famille) {
  const int i = choix_famille_->findText(qstr(famille));
  choix_famille_->setCurrentIndex(i >= 0 ? i : choix_famille_->findText(qstr(FAMILLE_AUTRE)));
}

std::string GestionMethodesVictoireFusion::famille_choisie() const { return utf8(choix_famille_->currentText()); }

void GestionMethodesVictoireFusion::double_clic(QTreeWidget* liste, QTreeWidgetItem* item) {
  if (!item) return;
  const long long id = item->data(0, ROLE_METHODE).toLongLong();
  montrer(liste, id);
  // Read from the database because the row holds only the id and label, not the family. If the
  // method no longer exists, the fields and methode_editee_ keep what they had.
  const auto methode = bdd_.methode(id);
  if (!methode) return;
  saisie_libelle_->setText(qstr(methode->libelle));
  montrer_famille(methode->famille);
  famille_imposee_ = true;  // the stored family stays while the label is retyped
  methode_editee_ = id;
}

void GestionMethodesVictoireFusion::_on_tree_all_double_click(QTreeWidgetItem* item) { double_clic(liste_toutes_, item); }

void GestionMethodesVictoireFusion::_on_tree_disc_double_click(QTreeWidgetItem* item) {
  double_clic(liste_discipline_, item);
}

void GestionMethodesVictoireFusion::ajouter() {
  if (!abouti(bdd_.ajouter(utf8(saisie_libelle_->text()), famille_choisie()))) return;
  _refresh_tables();
  vider_saisie();
  saisie_libelle_->setFocus();
}

// Renames and changes the family in one write, taking both from the fields, whichever way the
// method was targeted.
void GestionMethodesVictoireFusion::modifier_selection() {
  const auto id = methode_visee();
  if (!id) {
    afficher_message(this, information_selection_modification());
    return;
  }
  if (!abouti(bdd_.modifier(*id, utf8(saisie_libelle_->text()), famille_choisie()))) return;
  // The refresh may leave no row selected, for instance when no discipline is chosen; remembering
  // the id keeps the next change or deletion on this method.
  methode_editee_ = id;
  _refresh_tables();
  // The fields are filled again from the stored row, so they show what the database now holds
  // rather than what was typed.
  if (const auto methode = bdd_.methode(*id)) {
    saisie_libelle_->setText(qstr(methode->libelle));
    montrer_famille(methode->famille);
    famille_imposee_ = true;
  }
}

// The question comes only after the state is known: a read error, a method already gone or one
// still in use each end the action first. The delete's own result is still checked, as the
// database may change while the question is open.
void GestionMethodesVictoireFusion::supprimer_selection() {
  const auto id = methode_visee();
  if (!id) {
    afficher_message(this, information_selection_suppression());
    return;
  }
  const EtatMethode etat = bdd_.etat_methode(*id);
  if (etat.erreur) {
    afficher_message(this, *etat.erreur);
    return;
  }
  // Already gone: the window is brought up to date without any message.
  if (!etat.existe) {
    _refresh_tables();
    vider_saisie();
    return;
  }
  if (etat.nb_usages > 0) {
    afficher_message(this, avertissement_suppression_impossible(etat.libelle, etat.nb_usages));
    return;
  }
  if (!afficher_message(this, question_suppression_methode(etat.libelle))) return;
  if (!abouti(bdd_.supprimer(*id))) return;
  _refresh_tables();
  vider_saisie();
  saisie_libelle_->setFocus();
}

void GestionMethodesVictoireFusion::_ajouter_a_discipline() {
  const auto discipline = discipline_ou_avertir();
  if (!discipline) return;
  const std::vector<long long> ids = selection(liste_toutes_);
  if (ids.empty()) {
    afficher_message(this, information_selection_gauche());
    return;
  }
  if (!abouti(bdd_.ajouter_a_discipline(*discipline, ids))) return;
  _refresh_tables();
  // Selects the lowest of the rows just attached in the right list; the focus moves there only if
  // that row is really present.
  if (montrer(liste_discipline_, ids.back())) liste_discipline_->setFocus();
}

void GestionMethodesVictoireFusion::_retirer_de_discipline() {
  const auto discipline = discipline_ou_avertir();
  if (!discipline) return;
  const std::vector<long long> ids = selection(liste_discipline_);
  if (ids.empty()) {
    afficher_message(this, information_selection_droite());
    return;
  }
  if (!afficher_message(this, question_retrait(ids.size()))) return;
  // The outcome does not change what follows: the lists are reloaded after a failure too, so they
  // show the database's state.
  abouti(bdd_.retirer_de_discipline(*discipline, ids));
  _refresh_tables();
}

void GestionMethodesVictoireFusion::deplacer(Sens sens) {
  const auto discipline = discipline_ou_avertir();
  if (!discipline) return;
  const std::vector<long long> ids = selection(liste_discipline_);
  // A move concerns exactly one row; none or several selected gives the same message.
  if (ids.size() != 1) {
    afficher_message(this, information_selection_unique());
    return;
  }
  if (!abouti(bdd_.deplacer(*discipline, ids.front(), sens))) return;
  _refresh_tables();
  // The reload made new items, so the row is found again by id. With it selected and focused,
  // pressing the button again moves the same method one more time.
  if (montrer(liste_discipline_, ids.front())) liste_discipline_->setFocus();
}

void GestionMethodesVictoireFusion::_monter_selection() { deplacer(Sens::Monter); }

void GestionMethodesVictoireFusion::_descendre_selection() { deplacer(Sens::Descendre); }

}  // namespace korvalis
