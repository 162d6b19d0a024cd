#include "direct/ui_diffusion.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include "direct/code_qr.h"
#include "direct/qt_serveur_direct.h"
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

}  // namespace

FenetreDiffusion::FenetreDiffusion(QWidget* parent, std::filesystem::path db_path, std::filesystem::path config_db)
    : QDialog(parent), db_path_(std::move(db_path)), config_db_(std::move(config_db)) {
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
  for (const auto& a : adresses_diffusion()) interfaces_->addItem(a.libelle, a.adresse.toString());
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
  const auto code = actif ? encoder_qr(adresse.toStdString()) : std::nullopt;
  if (code) qr_->setPixmap(image_qr(*code));
  else qr_->clear();
}

}  // namespace korvalis
