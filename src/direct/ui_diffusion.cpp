#include "direct/ui_diffusion.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "direct/code_qr.h"
#include "direct/ui_site_resultats.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace {

constexpr const char* TEXTE_DEMARRER = "▶ DÉMARRER LA DIFFUSION";
constexpr const char* TEXTE_ARRETER = "⏹ ARRÊTER LA DIFFUSION";
constexpr int PIXELS_PAR_MODULE = 5;

constexpr const char* CONSEIL_LOCAL =
    "⚠ Avec « Cet ordinateur seulement », les téléphones et les écrans du lieu ne peuvent pas se "
    "connecter : seul un navigateur de cet ordinateur ouvre les pages.\nPour les offrir au public, "
    "choisissez le réseau du lieu (Wi-Fi ou câble) dans la liste « Réseau » avant de démarrer.";
constexpr const char* CONSEIL_LOCAL_ACTIF =
    "⚠ Avec « Cet ordinateur seulement », les téléphones et les écrans du lieu ne peuvent pas se "
    "connecter : seul un navigateur de cet ordinateur ouvre les pages.\nPour les offrir au public, "
    "arrêtez la diffusion, choisissez le réseau du lieu (Wi-Fi ou câble) dans la liste « Réseau », "
    "puis démarrez-la.";
constexpr const char* CONSEIL_SANS_RESEAU =
    "⚠ Aucun réseau n'est disponible : les téléphones et les écrans du lieu ne peuvent pas se "
    "connecter.\nBranchez cet ordinateur au Wi-Fi ou au câble du lieu, puis fermez et rouvrez cette "
    "fenêtre pour le choisir dans la liste « Réseau ».";
constexpr const char* CONSEIL_RESEAU =
    "Les téléphones et les écrans branchés sur ce réseau ouvrent cette adresse ou lisent le code QR.";

// 4096 as "4 096", the French way, whatever the system's settings.
QString nombre_fr(int n) {
  QString s = QString::number(n);
  for (qsizetype k = s.size() - 3; k > 0; k -= 3) s.insert(k, QChar(0x202F));
  return s;
}

}  // namespace

// The symbol with its quiet zone of four light modules, as a phone's reader wants it.
QPixmap image_qr(const CodeQr& c) {
  const int marge = 4;
  const int cote = (c.cote + 2 * marge) * PIXELS_PAR_MODULE;
  QImage image(cote, cote, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  for (int y = 0; y < c.cote; ++y) {
    for (int x = 0; x < c.cote; ++x) {
      if (c.sombre(x, y)) {
        p.fillRect((x + marge) * PIXELS_PAR_MODULE, (y + marge) * PIXELS_PAR_MODULE, PIXELS_PAR_MODULE,
                   PIXELS_PAR_MODULE, Qt::black);
      }
    }
  }
  return QPixmap::fromImage(image);
}

FenetreDiffusion::FenetreDiffusion(QWidget* parent, std::filesystem::path db_path, std::filesystem::path config_db,
                                   SourceAdresses adresses)
    : QDialog(parent),
      db_path_(std::move(db_path)),
      config_db_(std::move(config_db)),
      source_adresses_(std::move(adresses)) {
  setObjectName(QStringLiteral("diffusion"));
  setWindowTitle(qstr(TITRE_DIFFUSION));
  auto* col = new QVBoxLayout(this);
  auto* intro = new QLabel(qstr("Pages en lecture seule pour le public, sur le réseau du lieu :\n"
                                "téléphones, écrans près des cages. Aucun accès à Internet n'est nécessaire."),
                           this);
  intro->setWordWrap(true);
  col->addWidget(intro);

  auto* formulaire = new QFormLayout();
  interfaces_ = new QComboBox(this);
  interfaces_->setObjectName(QStringLiteral("interfaces"));
  lire_reseaux();
  connect(interfaces_, &QComboBox::currentIndexChanged, this, [this] { afficher_etat(); });
  formulaire->addRow(qstr("Réseau :"), interfaces_);
  port_ = new QSpinBox(this);
  port_->setObjectName(QStringLiteral("port"));
  port_->setRange(1024, 65535);
  port_->setValue(PORT_DIFFUSION_DEFAUT);
  formulaire->addRow(qstr("Port :"), port_);
  col->addLayout(formulaire);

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
  col->addLayout(boutons);
  afficher_etat();
}

FenetreDiffusion::~FenetreDiffusion() = default;

void FenetreDiffusion::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // While on the air the list is locked on the address the pages are given.
  if (!(serveur_ && serveur_->actif())) lire_reseaux();
  compteur_.start();
  afficher_etat();
}

void FenetreDiffusion::lire_reseaux() {
  const QString choisie = interfaces_->currentData().toString();
  const QSignalBlocker bloque(interfaces_);
  interfaces_->clear();
  for (const auto& a : source_adresses_()) interfaces_->addItem(a.libelle, a.adresse.toString());
  const int garde = interfaces_->findData(choisie);
  interfaces_->setCurrentIndex(garde >= 0 ? garde : 0);
}

void FenetreDiffusion::basculer() {
  if (serveur_ && serveur_->actif()) arreter();
  else demarrer();
}

void FenetreDiffusion::demarrer() {
  OptionsServeurDirect o;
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

void FenetreDiffusion::arreter() {
  serveur_.reset();
  afficher_etat();
}

void FenetreDiffusion::afficher_etat() {
  const bool actif = serveur_ && serveur_->actif();
  interfaces_->setEnabled(!actif);
  port_->setEnabled(!actif);
  bascule_->configure({.text = actif ? TEXTE_ARRETER : TEXTE_DEMARRER});
  etat_->setText(qstr(actif ? "🟢 Diffusion active à l'adresse :" : "🔴 Diffusion arrêtée."));
  const QString adresse = actif ? serveur_->adresse_texte() : QString();
  adresse_->setText(adresse);
  // The code is drawn again only when the address changes: the window refreshes every second.
  if (adresse != qr_->property("adresse").toString()) {
    const auto code = actif ? encoder_qr(adresse.toStdString()) : std::nullopt;
    if (code) qr_->setPixmap(image_qr(*code));
    else qr_->clear();
    qr_->setProperty("adresse", adresse);
  }
  // "This computer only" is the loopback address the list starts with.
  const QHostAddress choisie = actif ? serveur_->adresse_ecoute() : QHostAddress(interfaces_->currentData().toString());
  const bool local = choisie == QHostAddress(QHostAddress::LocalHost) || choisie == QHostAddress(QHostAddress::LocalHostIPv6);
  conseil_->setText(qstr(!local                   ? CONSEIL_RESEAU
                         : interfaces_->count() <= 1 ? CONSEIL_SANS_RESEAU
                         : actif                     ? CONSEIL_LOCAL_ACTIF
                                                     : CONSEIL_LOCAL));
  frequentation_->setText(actif ? qstr("📱 Pages ouvertes : ") + nombre_fr(serveur_->clients_websocket()) + " / " +
                                      nombre_fr(serveur_->max_websockets())
                                : QString());
  if (!isVisible()) compteur_.stop();
}

}  // namespace korvalis
