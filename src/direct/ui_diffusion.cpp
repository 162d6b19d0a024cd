/*
 * Runs the window that puts the live pages on the venue's network and, in a second tab, gives
 * officials the codes for entering results beside a cage. The presence and state of serveur_
 * decide nearly everything shown: actions change the server, then call afficher_etat or one of its
 * cage-side parts, which read that state back into the widgets. A one-second timer calls the same
 * refresh while the window is visible, so a refresh must stay cheap and avoid rebuilding what has
 * not changed. Cage-side entry needs a running server, a services factory and at least one ticked
 * cage; its panels are rebuilt only when entry goes on or off.
 */
#include "direct/ui_diffusion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "direct/code_qr.h"
#include "direct/ui_site_resultats.h"
#include "store/combats_lus.h"
#include "store/sqlite_outils.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace {

// The labels come in pairs because one button serves both directions: the refresh methods swap its
// text to match the server's state, and the click handler reads that state again rather than the
// label.
constexpr const char* TEXTE_DEMARRER = "▶ DÉMARRER LA DIFFUSION";
constexpr const char* TEXTE_ARRETER = "⏹ ARRÊTER LA DIFFUSION";
constexpr const char* TEXTE_ACTIVER_BORD_CAGE = "▶ ACTIVER LA SAISIE";
constexpr const char* TEXTE_DESACTIVER_BORD_CAGE = "⏹ DÉSACTIVER LA SAISIE";
constexpr const char* TEXTE_REVOQUER = "🚫 RÉVOQUER";
constexpr const char* TEXTE_NOUVEAU_CODE = "🔑 NOUVEAU CODE";
// A cage's symbol is drawn smaller than the pages' one: several of them share the tab.
constexpr int PIXELS_PAR_MODULE_CAGE = 4;
constexpr int COLONNES_PANNEAUX = 3;

constexpr const char* INTRO_BORD_CAGE =
    "L'officiel assis au bord d'une cage saisit depuis son téléphone le vainqueur et la méthode de chaque "
    "combat de sa cage : le résultat arrive aussitôt sur les arbres, comme un double clic, et se défait "
    "de la même façon (Ctrl+Z).";
constexpr const char* AVERTISSEMENT_BORD_CAGE =
    "⚠ Toute personne qui détient le code d'une cage peut saisir des résultats pour cette cage. Donnez-le "
    "seulement à l'officiel de cette cage, sans l'afficher ni l'envoyer, et révoquez-le dès qu'un "
    "téléphone est perdu ou que le code a été vu.";
constexpr const char* CONSEIL_BORD_CAGE_LOCAL =
    "⚠ Avec « Cet ordinateur seulement », les téléphones des officiels ne peuvent pas se connecter. Arrêtez "
    "la diffusion, choisissez le réseau du lieu dans l'onglet « Pages du public », puis démarrez-la.";

constexpr const char* CONSEIL_LOCAL =
    "⚠ Avec « Cet ordinateur seulement », les téléphones et les écrans du lieu ne peuvent pas se "
    "connecter : seul un navigateur de cet ordinateur ouvre les pages.\nPour les offrir au public, "
    "choisissez le réseau du lieu (Wi-Fi ou câble) dans la liste « Réseau » avant de démarrer.";
// Differs from CONSEIL_LOCAL by asking to stop first: the network list is disabled while the pages
// are on the air, so choosing there directly is impossible.
constexpr const char* CONSEIL_LOCAL_ACTIF =
    "⚠ Avec « Cet ordinateur seulement », les téléphones et les écrans du lieu ne peuvent pas se "
    "connecter : seul un navigateur de cet ordinateur ouvre les pages.\nPour les offrir au public, "
    "arrêtez la diffusion, choisissez le réseau du lieu (Wi-Fi ou câble) dans la liste « Réseau », "
    "puis démarrez-la.";
// Closing and reopening is real advice here: showEvent reads the networks again, and nothing else
// does so after construction.
constexpr const char* CONSEIL_SANS_RESEAU =
    "⚠ Aucun réseau n'est disponible : les téléphones et les écrans du lieu ne peuvent pas se "
    "connecter.\nBranchez cet ordinateur au Wi-Fi ou au câble du lieu, puis fermez et rouvrez cette "
    "fenêtre pour le choisir dans la liste « Réseau ».";
constexpr const char* CONSEIL_RESEAU =
    "Les téléphones et les écrans branchés sur ce réseau ouvrent cette adresse ou lisent le code QR.";

// 4096 as "4 096", the French way, whatever the system's settings.
QString nombre_fr(int n) {
  // Separators go in from the right, so an insertion never shifts the positions still to come. For
  // 1234567 the size is 7: k = 4, then k = 1, giving 1 234 567; for 999, k starts at 0 and nothing
  // is inserted. U+202F is the narrow no-break space, which keeps the number on one line.
  QString s = QString::number(n);
  for (qsizetype k = s.size() - 3; k > 0; k -= 3) s.insert(k, QChar(0x202F));
  return s;
}

}  // namespace

// The symbol with its quiet zone of four light modules, as a phone's reader wants it.
QPixmap image_qr(const CodeQr& c, int pixels_par_module) {
  // The margin counts on both sides: a symbol of 21 modules at 5 pixels each gives (21 + 8) × 5 =
  // 145 pixels. Whole pixels per module keep every edge sharp. Only dark modules are painted, the
  // white fill serving as both light modules and quiet zone.
  const int marge = 4;
  const int cote = (c.cote + 2 * marge) * pixels_par_module;
  QImage image(cote, cote, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  for (int y = 0; y < c.cote; ++y) {
    for (int x = 0; x < c.cote; ++x) {
      if (c.sombre(x, y)) {
        p.fillRect((x + marge) * pixels_par_module, (y + marge) * pixels_par_module, pixels_par_module,
                   pixels_par_module, Qt::black);
      }
    }
  }
  return QPixmap::fromImage(image);
}

// Order matters in the body: afficher_etat touches widgets of both tabs and the bottom buttons, so
// it may run only once all of them exist. That is why the two reading and refreshing calls come
// last.
FenetreDiffusion::FenetreDiffusion(QWidget* parent, std::filesystem::path db_path, std::filesystem::path config_db,
                                   SourceAdresses adresses)
    : QDialog(parent),
      db_path_(std::move(db_path)),
      config_db_(std::move(config_db)),
      source_adresses_(std::move(adresses)) {
  setObjectName(QStringLiteral("diffusion"));
  setWindowTitle(qstr(TITRE_DIFFUSION));
  auto* racine = new QVBoxLayout(this);
  onglets_ = new QTabWidget(this);
  onglets_->setObjectName(QStringLiteral("onglets_diffusion"));
  racine->addWidget(onglets_, 1);
  auto* public_ = new QWidget(onglets_);
  auto* col = new QVBoxLayout(public_);
  auto* intro = new QLabel(qstr("Pages en lecture seule pour le public, sur le réseau du lieu :\n"
                                "téléphones, écrans près des cages. Aucun accès à Internet n'est nécessaire."),
                           this);
  intro->setWordWrap(true);
  col->addWidget(intro);

  auto* formulaire = new QFormLayout();
  interfaces_ = new QComboBox(this);
  interfaces_->setObjectName(QStringLiteral("interfaces"));
  // Filled before the connection below: a change signalled now would run afficher_etat while
  // port_, etat_ and the others are still null.
  lire_reseaux();
  connect(interfaces_, &QComboBox::currentIndexChanged, this, [this] { afficher_etat(); });
  formulaire->addRow(qstr("Réseau :"), interfaces_);
  port_ = new QSpinBox(this);
  port_->setObjectName(QStringLiteral("port"));
  // Starts above the ports that Unix-like systems reserve for privileged processes, and ends at
  // the largest 16-bit value, so the cast to quint16 in demarrer loses nothing.
  port_->setRange(1024, 65535);
  port_->setValue(PORT_DIFFUSION_DEFAUT);
  formulaire->addRow(qstr("Port :"), port_);
  col->addLayout(formulaire);
  onglets_->addTab(public_, qstr("Pages du public"));
  onglets_->addTab(construire_bord_cage(), qstr("Saisie au bord de la cage"));

  etat_ = new QLabel(this);
  etat_->setObjectName(QStringLiteral("etat"));
  col->addWidget(etat_);
  adresse_ = new QLabel(this);
  adresse_->setObjectName(QStringLiteral("adresse"));
  adresse_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QFont grande = adresse_->font();
  grande.setPointSize(14);
  grande.setBold(true);
  adresse_->setFont(grande);
  adresse_->setAlignment(Qt::AlignCenter);
  col->addWidget(adresse_);
  qr_ = new QLabel(this);
  qr_->setObjectName(QStringLiteral("qr"));
  qr_->setAlignment(Qt::AlignCenter);
  col->addWidget(qr_, 1);
  conseil_ = new QLabel(this);
  conseil_->setObjectName(QStringLiteral("conseil"));
  conseil_->setWordWrap(true);
  col->addWidget(conseil_);
  frequentation_ = new QLabel(this);
  frequentation_->setObjectName(QStringLiteral("frequentation"));
  col->addWidget(frequentation_);
  // Only the interval is set here. showEvent starts the timer and afficher_etat stops it once the
  // window is hidden.
  compteur_.setInterval(1000);
  connect(&compteur_, &QTimer::timeout, this, [this] { afficher_etat(); });

  auto* boutons = new QHBoxLayout();
  bascule_ = make_action_button(this, TEXTE_DEMARRER, {.command = [this] { basculer(); }, .kind = "valid", .width = 240});
  bascule_->setObjectName(QStringLiteral("bascule"));
  auto* fermer = make_action_button(this, "❌ FERMER", {.command = [this] { hide(); }, .kind = "quit", .width = 140});
  auto* site = make_action_button(this, TEXTE_BOUTON_EXPORT_SITE,
                                  {.command = [this] { exporter_site_depuis(this, db_path_, config_db_); }, .width = 220});
  site->setObjectName(QStringLiteral("exporter_site"));
  boutons->addWidget(bascule_);
  boutons->addWidget(site);
  boutons->addStretch(1);
  boutons->addWidget(fermer);
  racine->addLayout(boutons);
  // Needs the row, the switch and the panel area made by construire_bord_cage, since it ends by
  // setting the tab order through them.
  lire_cages();
  afficher_etat();
}

FenetreDiffusion::~FenetreDiffusion() = default;

void FenetreDiffusion::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // While on the air the list is locked on the address the pages are given.
  if (!(serveur_ && serveur_->actif())) lire_reseaux();
  // The dispatch may have given fights to other cages since; the ticks stay while entry is on.
  if (!(serveur_ && serveur_->saisie_bord_cage_active())) lire_cages();
  // Must come with the window already marked visible, which Qt does before it sends the show
  // event; otherwise the afficher_etat that follows would stop the timer at once.
  compteur_.start();
  afficher_etat();
}

// Refills the list while keeping the organiser's choice, recognised by its address, so it survives
// a change of label or position. If that address has gone, the first entry is taken.
void FenetreDiffusion::lire_reseaux() {
  const QString choisie = interfaces_->currentData().toString();
  // Clearing and refilling changes the current index several times; without the blocker each
  // change would run afficher_etat on a half-filled list. Callers refresh the window themselves
  // afterwards.
  const QSignalBlocker bloque(interfaces_);
  interfaces_->clear();
  for (const auto& a : source_adresses_()) interfaces_->addItem(a.libelle, a.adresse.toString());
  const int garde = interfaces_->findData(choisie);
  interfaces_->setCurrentIndex(garde >= 0 ? garde : 0);
}

// Asks the server, not the button's text, so a server that exists but is no longer active is
// started again rather than stopped.
void FenetreDiffusion::basculer() {
  if (serveur_ && serveur_->actif()) arreter();
  else demarrer();
}

// Builds and starts the new server in a local pointer and hands it to serveur_ only on success. A
// failed start, a port already taken for instance, destroys the local one and leaves serveur_ as
// it was.
void FenetreDiffusion::demarrer() {
  OptionsServeurDirect o;
  // The list stores addresses as text, so the choice is parsed back here. The server gets its
  // options now, which is why afficher_etat locks both fields until it stops.
  o.adresse = QHostAddress(interfaces_->currentData().toString());
  o.port = static_cast<quint16>(port_->value());
  auto s = std::make_unique<ServeurDirect>(db_path_, config_db_, o);
  QString erreur;
  if (!s->demarrer(&erreur)) {
    dialogues().erreur(this, "Erreur", "Impossible de démarrer la diffusion :\n" + erreur.toStdString());
    afficher_etat();
    return;
  }
  serveur_ = std::move(s);
  afficher_etat();
}

// Leaves serveur_ null, hence the null test before each use elsewhere. The refresh then finds
// entry inactive and, if code panels were showing, has construire_panneaux remove them.
void FenetreDiffusion::arreter() {
  // The server takes cage-side entry down with it.
  serveur_.reset();
  afficher_etat();
}

// ---------------------------------------------------------------------------------------------
// Cage-side entry

QWidget* FenetreDiffusion::construire_bord_cage() {
  // Only creates widgets: the ticks come from lire_cages and the texts from afficher_bord_cage,
  // both run later by the constructor, when the rest of the window exists.
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("page_bord_cage"));
  auto* col = new QVBoxLayout(page);
  auto* intro = new QLabel(qstr(INTRO_BORD_CAGE), page);
  intro->setWordWrap(true);
  col->addWidget(intro);
  auto* avertissement = new QLabel(qstr(AVERTISSEMENT_BORD_CAGE), page);
  avertissement->setObjectName(QStringLiteral("avertissement_bord_cage"));
  avertissement->setWordWrap(true);
  avertissement->setStyleSheet(QStringLiteral("color: #b03a2e; font-weight: bold;"));
  col->addWidget(avertissement);

  ligne_cages_ = new QHBoxLayout();
  ligne_cages_->addWidget(new QLabel(qstr("Cages :"), page));
  ligne_cages_->addStretch(1);
  col->addLayout(ligne_cages_);

  auto* ligne_etat = new QHBoxLayout();
  bascule_bord_cage_ = make_action_button(page, TEXTE_ACTIVER_BORD_CAGE, {.command = [this] {
    if (serveur_ && serveur_->saisie_bord_cage_active()) desactiver_bord_cage();
    else activer_bord_cage();
  }, .kind = "valid", .width = 240});
  bascule_bord_cage_->setObjectName(QStringLiteral("bascule_bord_cage"));
  ligne_etat->addWidget(bascule_bord_cage_);
  etat_bord_cage_ = new QLabel(page);
  etat_bord_cage_->setObjectName(QStringLiteral("etat_bord_cage"));
  etat_bord_cage_->setWordWrap(true);
  etat_bord_cage_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  ligne_etat->addWidget(etat_bord_cage_, 1);
  col->addLayout(ligne_etat);
  conseil_bord_cage_ = new QLabel(page);
  conseil_bord_cage_->setObjectName(QStringLiteral("conseil_bord_cage"));
  conseil_bord_cage_->setWordWrap(true);
  col->addWidget(conseil_bord_cage_);

  // The codes scroll when the cages are many; the window keeps its size.
  defilement_ = new QScrollArea(page);
  defilement_->setObjectName(QStringLiteral("defilement_bord_cage"));
  // Panels are added and removed long after setWidget: a resizable inner widget follows them
  // through its layout, where a fixed one would keep its first size.
  defilement_->setWidgetResizable(true);
  defilement_->setFrameShape(QFrame::NoFrame);
  // Tab goes to the cages' buttons, and the area scrolls to the one that has the focus.
  defilement_->setFocusPolicy(Qt::NoFocus);
  panneaux_ = new QWidget(defilement_);
  grille_panneaux_ = new QGridLayout(panneaux_);
  // Keeps the panels at their own size, at the top centre; without an alignment the grid would
  // stretch over the whole area.
  grille_panneaux_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  defilement_->setWidget(panneaux_);
  col->addWidget(defilement_, 1);
  return page;
}

// The cages that have fights; each keeps its tick over the readings, a new one comes ticked.
void FenetreDiffusion::lire_cages() {
  // Many fights share a cage: the set keeps each number once and in ascending order, which the
  // boxes and the list given to activer_bord_cage then follow.
  std::set<int> lues;
  try {
    auto db = ouvrir_base_existante(db_path_, Acces::Lecture);
    for (const auto& p : lire_placements_combats(db)) lues.insert(p.cage);
  } catch (const std::exception&) {
    // No fights table yet (before the dispatch): no cage to offer.
  }
  cages_.assign(lues.begin(), lues.end());
  // Immediate deletion works because the callers are the constructor and showEvent, never a box's
  // own signal. Deleting a box also takes it out of the row, so the new ones can again be inserted
  // from position 1, ahead of the stretch.
  for (auto& [cage, boite] : cases_cages_) delete boite;
  cases_cages_.clear();
  int position = 1;  // after "Cages :"
  for (int cage : cages_) {
    auto* boite = new QCheckBox(qstr("Cage " + std::to_string(cage)), ligne_cages_->parentWidget());
    boite->setObjectName(QStringLiteral("cage_%1").arg(cage));
    // emplace adds a ticked entry only for an unknown cage. If cage 3 was unticked earlier, its
    // stored false is returned and the new box comes unticked. The box is set before the
    // connection, so this does not trigger a refresh.
    boite->setChecked(cages_cochees_.emplace(cage, true).first->second);
    connect(boite, &QCheckBox::toggled, this, [this, cage](bool coche) {
      cages_cochees_[cage] = coche;
      afficher_bord_cage();
    });
    ligne_cages_->insertWidget(position++, boite);
    cases_cages_[cage] = boite;
  }
  // New boxes join the end of the focus chain, whatever their place in the row, so the order has
  // to be set again.
  ordonner_tabulation();
}

// Lists the tab's widgets in the wanted order, then links them pair by pair from the first. To be
// called after any boxes or panels are created.
void FenetreDiffusion::ordonner_tabulation() {
  std::vector<QWidget*> ordre = {onglets_};
  for (const auto& [cage, boite] : cases_cages_) ordre.push_back(boite);
  ordre.push_back(bascule_bord_cage_);
  // QLabel derives from QFrame, so a recursive search would also return the labels inside the
  // panels; the direct children are the panels alone.
  for (auto* p : panneaux_->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
    for (auto* b : p->findChildren<GradientCanvasButton*>()) ordre.push_back(b);
  }
  // The first tab's own widgets then follow, hidden while this tab shows, and the window's buttons.
  for (std::size_t i = 1; i < ordre.size(); ++i) setTabOrder(ordre[i - 1], ordre[i]);
}

// Until a factory is given, the switch stays disabled; the refresh lets it become usable at once
// if the other conditions hold.
void FenetreDiffusion::definir_services_bord_cage(FabriqueServicesBordCage fabrique) {
  fabrique_bord_cage_ = std::move(fabrique);
  afficher_bord_cage();
}

// Repeats the conditions that enable the switch, because the method is public and can be called
// without it. If one is missing, it returns without a message.
void FenetreDiffusion::activer_bord_cage() {
  if (!(serveur_ && serveur_->actif()) || !fabrique_bord_cage_) return;
  std::vector<int> choisies;
  for (int cage : cages_) {
    // The lookup cannot create an entry here: lire_cages has stored a tick for every number it put
    // in cages_.
    if (cages_cochees_[cage]) choisies.push_back(cage);
  }
  if (choisies.empty()) return;
  // Each activation makes a new access object and calls the factory again, so nothing carries over
  // from an earlier activation. The draw function stays in the window for the next one.
  serveur_->activer_saisie_bord_cage(std::make_shared<AccesBordCage>(choisies, AccesBordCage::Horloge{}, tirage_codes_),
                                     fabrique_bord_cage_());
  afficher_bord_cage();
}

void FenetreDiffusion::desactiver_bord_cage() {
  if (serveur_) serveur_->desactiver_saisie_bord_cage();
  afficher_bord_cage();
}

// Withdraws one cage's code and redraws that panel only; the other cages keep theirs.
// afficher_code then finds an empty code and turns the button into the one that asks for a new
// code.
void FenetreDiffusion::revoquer_code(int cage) {
  if (!(serveur_ && serveur_->saisie_bord_cage_active())) return;
  serveur_->acces_bord_cage()->revoquer(cage);
  afficher_code(cage);
}

void FenetreDiffusion::nouveau_code(int cage) {
  if (!(serveur_ && serveur_->saisie_bord_cage_active())) return;
  serveur_->acces_bord_cage()->ouvrir(cage);
  afficher_code(cage);
}

// Runs every second through afficher_etat as well as after each action. It only updates existing
// widgets, except when entry has changed state since the panels were last built.
void FenetreDiffusion::afficher_bord_cage() {
  const bool diffusion = serveur_ && serveur_->actif();
  const bool active = diffusion && serveur_->saisie_bord_cage_active();
  bool une_cochee = false;
  for (const auto& [cage, boite] : cases_cages_) {
    // The cages are fixed when entry is turned on, so a tick changed meanwhile would have no
    // effect on the codes in use.
    boite->setEnabled(!active);
    une_cochee = une_cochee || boite->isChecked();
  }
  // Turning off is possible whenever entry is active; turning on needs the pages on the air, the
  // factory and a tick. With the pages running and every box unticked, the switch is therefore
  // disabled.
  const bool possible = active || (diffusion && fabrique_bord_cage_ && une_cochee);
  bascule_bord_cage_->configure({.text = active ? TEXTE_DESACTIVER_BORD_CAGE : TEXTE_ACTIVER_BORD_CAGE,
                                 .state = std::string(possible ? ETAT_NORMAL : "disabled")});
  // The branches go in the order the organiser must clear the obstacles: cages with fights, pages
  // on the air, then a tick. Only the first one outstanding is named.
  std::string etat;
  if (active) {
    // The page without the fragment: an official without a QR reader types it, then the cage and its code.
    const auto cages_actives = serveur_->acces_bord_cage()->cages();
    // front() on an empty list is undefined behaviour, so 0 takes its place in that case.
    const QUrl page(serveur_->adresse_bord_cage(cages_actives.empty() ? 0 : cages_actives.front(), {}));
    etat = "🟢 Saisie active. Chaque officiel lit le code QR de sa cage, ou ouvre " +
           page.adjusted(QUrl::RemoveFragment).toString().toStdString() + " et y tape le numéro de la cage et son code.";
  }
  else if (cages_.empty()) etat = "Aucune cage n'a de combats : faites d'abord le dispatch.";
  else if (!diffusion) etat = "🔴 Saisie désactivée. Démarrez d'abord la diffusion : la saisie passe par les mêmes pages.";
  else if (!une_cochee) etat = "🔴 Saisie désactivée. Cochez au moins une cage.";
  else etat = "🔴 Saisie désactivée.";
  etat_bord_cage_->setText(qstr(etat));
  conseil_bord_cage_->setText(reseau_local() ? qstr(CONSEIL_BORD_CAGE_LOCAL) : QString());
  conseil_bord_cage_->setVisible(reseau_local());
  // Comparing with the state the panels were built for also catches entry that ended with the
  // server, not just with the switch. Rebuilding at every tick would destroy buttons and focus
  // under the user's hand.
  if (active != panneaux_actifs_) construire_panneaux();
}

// One panel per cage given a code: its name, the code in large digits, the QR of its address and
// the button that revokes the code or draws a new one.
void FenetreDiffusion::construire_panneaux() {
  // Direct children only, as labels are frames too: those inside a panel are deleted along with
  // it.
  for (QFrame* p : panneaux_->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
    p->hide();
    p->setParent(nullptr);  // out of reach at once; its own button may be what runs now
    p->deleteLater();
  }
  // Recorded before the early return: otherwise, after entry is turned off, each refresh would see
  // a difference and rebuild again.
  panneaux_actifs_ = serveur_ && serveur_->saisie_bord_cage_active();
  // Drops the minimum left by ajuster_panneaux, so that without codes the window can be made small
  // again.
  defilement_->setMinimumSize(0, 0);
  if (!panneaux_actifs_) return;
  int n = 0;
  for (int cage : serveur_->acces_bord_cage()->cages()) {
    auto* p = new QFrame(panneaux_);
    p->setObjectName(QStringLiteral("panneau_%1").arg(cage));
    p->setFrameShape(QFrame::StyledPanel);
    auto* col = new QVBoxLayout(p);
    auto* titre = new QLabel(qstr("Cage " + std::to_string(cage)), p);
    QFont gras = titre->font();
    gras.setPointSize(12);
    gras.setBold(true);
    titre->setFont(gras);
    titre->setAlignment(Qt::AlignCenter);
    col->addWidget(titre);
    auto* code = new QLabel(p);
    // The names code_, qr_ and revoquer_ followed by the cage number are how afficher_code finds
    // these widgets; if one is renamed here alone, that method returns without showing anything.
    code->setObjectName(QStringLiteral("code_%1").arg(cage));
    QFont chiffres(QStringLiteral("monospace"));
    chiffres.setStyleHint(QFont::Monospace);
    chiffres.setPointSize(26);
    chiffres.setBold(true);
    chiffres.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    code->setFont(chiffres);
    code->setAlignment(Qt::AlignCenter);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    col->addWidget(code);
    auto* qr = new QLabel(p);
    qr->setObjectName(QStringLiteral("qr_%1").arg(cage));
    qr->setAlignment(Qt::AlignCenter);
    col->addWidget(qr);
    // The role is chosen at the click from the cage's present code: none means draw a new one,
    // otherwise revoke. The button thus needs no state of its own.
    auto* bouton = make_action_button(p, TEXTE_REVOQUER, {.command = [this, cage] {
      if (serveur_ && serveur_->saisie_bord_cage_active() && serveur_->acces_bord_cage()->code(cage).empty()) nouveau_code(cage);
      else revoquer_code(cage);
    }, .width = 180});
    bouton->setObjectName(QStringLiteral("revoquer_%1").arg(cage));
    col->addWidget(bouton, 0, Qt::AlignHCenter);
    // Fills row by row: with three columns, the fifth panel has n = 4 and lands in row 1, column
    // 1, both counted from 0.
    grille_panneaux_->addWidget(p, n / COLONNES_PANNEAUX, n % COLONNES_PANNEAUX);
    ++n;
    // Comes after the label, the QR and the button are created, since it looks all three up by
    // name.
    afficher_code(cage);
  }
  ordonner_tabulation();
  // After the layout has settled: the buttons take their size once polished.
  QTimer::singleShot(0, this, [this] { ajuster_panneaux(); });
}

// One whole row of codes in sight, the window grown to it if need be: a QR cut by the edge cannot
// be read. More rows scroll; three panels and a row stay well within 1366 × 720.
void FenetreDiffusion::ajuster_panneaux() {
  // This runs later, from the event loop, and entry may have been turned off in between, leaving
  // no panel to measure.
  if (!panneaux_actifs_ || grille_panneaux_->count() == 0) return;
  const QSize tout = panneaux_->sizeHint();
  // The first panel stands for a whole row, as all are built from the same widgets.
  const QSize panneau = grille_panneaux_->itemAt(0)->widget()->sizeHint();
  const QMargins m = grille_panneaux_->contentsMargins();
  const int rangee = panneau.height() + m.top() + m.bottom();
  // The scroll bar's width is added so that it takes no room from the panels. With panels 300
  // high, margins of 9 and a spacing of 6, a row takes 318: one row asks for min(318, 324) = 318,
  // two rows for min(624, 324) = 324, and the rest scrolls.
  defilement_->setMinimumSize(tout.width() + defilement_->verticalScrollBar()->sizeHint().width(),
                              std::min(tout.height(), rangee + grille_panneaux_->verticalSpacing()));
  // Not adjustSize: it holds a window to two thirds of the screen, less than a row of codes needs on
  // a 1366 × 768 screen.
  resize(size().expandedTo(sizeHint()));
}

// Brings one panel in line with the access object, where an empty code means revoked. Does nothing
// if the cage has no panel or the server holds no access object.
void FenetreDiffusion::afficher_code(int cage) {
  auto* code = panneaux_->findChild<QLabel*>(QStringLiteral("code_%1").arg(cage));
  auto* qr = panneaux_->findChild<QLabel*>(QStringLiteral("qr_%1").arg(cage));
  auto* bouton = panneaux_->findChild<GradientCanvasButton*>(QStringLiteral("revoquer_%1").arg(cage));
  if (!code || !qr || !bouton || !serveur_ || !serveur_->acces_bord_cage()) return;
  const std::string valeur = serveur_->acces_bord_cage()->code(cage);
  // The symbol carries the cage's address with its code, so a new code needs a new drawing. If
  // encoding gives nothing, the image is cleared but the code stays readable for typing.
  const auto symbole = valeur.empty() ? std::nullopt : encoder_qr(serveur_->adresse_bord_cage(cage, valeur).toStdString());
  code->setText(valeur.empty() ? qstr("révoqué") : qstr(valeur));
  if (symbole) qr->setPixmap(image_qr(*symbole, PIXELS_PAR_MODULE_CAGE));
  else qr->clear();
  bouton->configure({.text = valeur.empty() ? TEXTE_NOUVEAU_CODE : TEXTE_REVOQUER});
}

bool FenetreDiffusion::reseau_local() const {
  // "This computer only" is the loopback address the list starts with.
  const bool actif = serveur_ && serveur_->actif();
  // On the air, the address really listened on counts; before that, the one selected, so the
  // advice follows the list as the organiser browses it.
  const QHostAddress choisie = actif ? serveur_->adresse_ecoute() : QHostAddress(interfaces_->currentData().toString());
  return choisie == QHostAddress(QHostAddress::LocalHost) || choisie == QHostAddress(QHostAddress::LocalHostIPv6);
}

void FenetreDiffusion::afficher_etat() {
  const bool actif = serveur_ && serveur_->actif();
  // The running server took its address and port at the start; changing the fields would show
  // values that are not in use.
  interfaces_->setEnabled(!actif);
  port_->setEnabled(!actif);
  bascule_->configure({.text = actif ? TEXTE_ARRETER : TEXTE_DEMARRER});
  etat_->setText(qstr(actif ? "🟢 Diffusion active à l'adresse :" : "🔴 Diffusion arrêtée."));
  const QString adresse = actif ? serveur_->adresse_texte() : QString();
  adresse_->setText(adresse);
  // The code is drawn again only when the address changes: the window refreshes every second.
  if (adresse != qr_->property("adresse").toString()) {
    // The address last drawn is kept as a property of the label itself. Before the first start
    // both sides are empty, so nothing is drawn.
    const auto code = actif ? encoder_qr(adresse.toStdString()) : std::nullopt;
    if (code) qr_->setPixmap(image_qr(*code));
    else qr_->clear();
    // Stored even when encoding fails, so the same address is not tried again every second.
    qr_->setProperty("adresse", adresse);
  }
  const bool local = reseau_local();
  // The order of the tests matters: with a single entry in the list, advice to pick another
  // network would lead nowhere, so that case comes before the question of whether the pages are
  // running.
  conseil_->setText(qstr(!local                   ? CONSEIL_RESEAU
                         : interfaces_->count() <= 1 ? CONSEIL_SANS_RESEAU
                         : actif                     ? CONSEIL_LOCAL_ACTIF
                                                     : CONSEIL_LOCAL));
  frequentation_->setText(actif ? qstr("📱 Pages ouvertes : ") + nombre_fr(serveur_->clients_websocket()) + " / " +
                                      nombre_fr(serveur_->max_websockets())
                                : QString());
  afficher_bord_cage();
  // Ends the refresh at the first call after the window is hidden; the server carries on, and
  // showEvent starts the timer again.
  if (!isVisible()) compteur_.stop();
}

}  // namespace korvalis
