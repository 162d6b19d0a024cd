/*
 * Drives the broadcast window as an organiser does: the tests find its widgets by object name,
 * press its buttons, and compare labels, QR codes and messages with what the running server should
 * give. The fixture gives each test its own competition and a recorder of dialogs, so an
 * unexpected message is noticed. Pages go on the air first, cage-side entry can then be switched
 * on, and stopping the pages ends it. The networks come from a function the tests can replace,
 * which lets loopback addresses play a venue. The last test takes screenshots on request.
 */
#include "direct/ui_diffusion.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>

#include <cstdlib>

#include "app/saisie_bord_cage.h"
#include "app/ui_menu.h"
#include "competition_direct.h"
#include "direct/code_qr.h"
#include "direct/qt_serveur_direct.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

// A port nobody listens on right now.
quint16 port_libre() {
  QTcpServer s;
  // Port 0 lets the system pick a free one. The listener closes when the function returns, which
  // frees the port for the window's server.
  EXPECT_TRUE(s.listen(QHostAddress::LocalHost, 0));
  return s.serverPort();
}

std::string texte(QLabel* l) { return l->text().toStdString(); }

// The first `n` widgets Tab reaches after the tabs, as the shown tab has them.
std::vector<std::string> ordre_tabulation(FenetreDiffusion& f, std::size_t n) {
  std::vector<std::string> vus;
  QWidget* w = f.findChild<QTabWidget*>("onglets_diffusion");
  // The focus chain is a ring, so coming back to the window means all of it has been walked; the
  // list is then shorter than n.
  while (vus.size() < n && (w = w->nextInFocusChain()) != &f) {
    const bool onglet = qobject_cast<QTabBar*>(w) || qobject_cast<QTabBar*>(w->parentWidget());
    // isVisibleTo asks whether the widget would show if the window did, so this works on a window
    // never shown and still leaves out the tab not selected.
    if (!onglet && w->isVisibleTo(&f) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      vus.push_back(w->objectName().toStdString());
    }
  }
  return vus;
}

class Diffusion : public ::testing::Test {
 protected:
  test::CompetitionDirect c;
  test::FauxDialogues dialogues;
};

TEST_F(Diffusion, DemarrerPuisArreterAvecAdresseEtCodeQr) {
  FenetreDiffusion f(nullptr, c.db(), c.config());
  auto* interfaces = f.findChild<QComboBox*>("interfaces");
  ASSERT_TRUE(interfaces);
  EXPECT_EQ(interfaces->currentData().toString(), "127.0.0.1");  // this computer only, until chosen
  EXPECT_EQ(f.findChild<QSpinBox*>("port")->value(), PORT_DIFFUSION_DEFAUT);
  const quint16 port = port_libre();
  f.findChild<QSpinBox*>("port")->setValue(port);
  auto* bascule = f.findChild<GradientCanvasButton*>("bascule");
  ASSERT_TRUE(bascule->invoke());
  ASSERT_TRUE(f.serveur() && f.serveur()->actif());
  EXPECT_EQ(texte(f.findChild<QLabel*>("adresse")), "http://127.0.0.1:" + std::to_string(port) + "/");
  EXPECT_FALSE(f.findChild<QLabel*>("qr")->pixmap().isNull());
  EXPECT_EQ(bascule->texte(), "⏹ ARRÊTER LA DIFFUSION");
  EXPECT_FALSE(f.findChild<QSpinBox*>("port")->isEnabled());

  ASSERT_TRUE(bascule->invoke());
  EXPECT_FALSE(f.serveur());
  EXPECT_EQ(texte(f.findChild<QLabel*>("etat")), "🔴 Diffusion arrêtée.");
  EXPECT_EQ(texte(f.findChild<QLabel*>("adresse")), "");
  EXPECT_TRUE(f.findChild<QLabel*>("qr")->pixmap().isNull());
  EXPECT_TRUE(dialogues.appels().empty());
}

// The networks as the window is given them: "this computer only", then a venue's Wi-Fi played by
// another loopback address, which the server can listen on.
std::vector<AdresseDiffusion> avec_reseau() {
  return {{"Cet ordinateur seulement (127.0.0.1)", QHostAddress(QHostAddress::LocalHost)},
          {"Wi-Fi du lieu (127.0.0.2)", QHostAddress("127.0.0.2")}};
}

TEST_F(Diffusion, ReseauChoisiDansLAdresseEtLeCodeQr) {
  FenetreDiffusion f(nullptr, c.db(), c.config(), avec_reseau);
  auto* interfaces = f.findChild<QComboBox*>("interfaces");
  ASSERT_EQ(interfaces->count(), 2);
  interfaces->setCurrentIndex(1);
  EXPECT_EQ(texte(f.findChild<QLabel*>("conseil")),
            "Les téléphones et les écrans branchés sur ce réseau ouvrent cette adresse ou lisent le code QR.");
  const quint16 port = port_libre();
  f.findChild<QSpinBox*>("port")->setValue(port);
  f.demarrer();
  ASSERT_TRUE(f.serveur() && f.serveur()->actif());
  const std::string adresse = "http://127.0.0.2:" + std::to_string(port) + "/";
  EXPECT_EQ(texte(f.findChild<QLabel*>("adresse")), adresse);
  // The expected code is worked out again from the address and compared pixel by pixel, so the
  // picture must encode exactly the text shown, final slash included.
  const auto code = encoder_qr(adresse);
  ASSERT_TRUE(code);
  EXPECT_EQ(f.findChild<QLabel*>("qr")->pixmap().toImage(), image_qr(*code).toImage());
  EXPECT_EQ(texte(f.findChild<QLabel*>("conseil")),
            "Les téléphones et les écrans branchés sur ce réseau ouvrent cette adresse ou lisent le code QR.");
  // The thousands separator is U+202F, a narrow no-break space; an ordinary space in the label
  // would fail here.
  EXPECT_EQ(texte(f.findChild<QLabel*>("frequentation")), "📱 Pages ouvertes : 0 / 4\u202f096");
  EXPECT_TRUE(dialogues.appels().empty());
}

// With this computer only, the window says the venue cannot connect and how to open it to them;
// with no network at all, what to do first.
TEST_F(Diffusion, CetOrdinateurSeulementDitQueLesTelephonesNePeuventPasSeConnecter) {
  // Common opening of two pieces of advice. They end differently because the network list is
  // locked on the air: with the pages off one chooses and starts, with them on one has to stop
  // first.
  const std::string local = "⚠ Avec « Cet ordinateur seulement », les téléphones et les écrans du lieu ne "
                            "peuvent pas se connecter : seul un navigateur de cet ordinateur ouvre les pages.\n"
                            "Pour les offrir au public, ";
  // Expected when the source gives the local address alone, which the window takes as no network.
  // Starting the pages changes nothing to that, so the text is the same before and after.
  const std::string sans_reseau = "⚠ Aucun réseau n'est disponible : les téléphones et les écrans du lieu ne peuvent "
                                  "pas se connecter.\nBranchez cet ordinateur au Wi-Fi ou au câble du lieu, puis "
                                  "fermez et rouvrez cette fenêtre pour le choisir dans la liste « Réseau ».";
  struct Cas {
    FenetreDiffusion::SourceAdresses adresses;
    std::string arretee, active;
  };
  const std::vector<Cas> cas = {
      {avec_reseau, local + "choisissez le réseau du lieu (Wi-Fi ou câble) dans la liste « Réseau » avant de démarrer.",
       local + "arrêtez la diffusion, choisissez le réseau du lieu (Wi-Fi ou câble) dans la liste « Réseau », puis "
               "démarrez-la."},
      {[] { return std::vector<AdresseDiffusion>{avec_reseau().front()}; }, sans_reseau, sans_reseau},
  };
  for (const auto& k : cas) {
    // The window opens on the first address, this computer only, so even the source that offers a
    // network begins with the warning.
    FenetreDiffusion f(nullptr, c.db(), c.config(), k.adresses);
    EXPECT_EQ(texte(f.findChild<QLabel*>("conseil")), k.arretee);
    f.findChild<QSpinBox*>("port")->setValue(port_libre());
    f.demarrer();
    ASSERT_TRUE(f.serveur() && f.serveur()->actif());
    EXPECT_EQ(texte(f.findChild<QLabel*>("conseil")), k.active);
  }
}

TEST_F(Diffusion, ReseauxRelusAChaqueOuverture) {
  std::vector<AdresseDiffusion> reseaux = {avec_reseau().front()};
  // The source captures the list by reference, so changing reseaux is all it takes for the next
  // reading to differ.
  FenetreDiffusion f(nullptr, c.db(), c.config(), [&] { return reseaux; });
  auto* interfaces = f.findChild<QComboBox*>("interfaces");
  f.show();
  EXPECT_EQ(interfaces->count(), 1);
  f.hide();
  reseaux = avec_reseau();  // the computer joined the venue's Wi-Fi meanwhile
  f.show();
  ASSERT_EQ(interfaces->count(), 2);
  EXPECT_EQ(interfaces->itemText(1), "Wi-Fi du lieu (127.0.0.2)");
  interfaces->setCurrentIndex(1);
  f.hide();
  reseaux.insert(reseaux.begin() + 1, {"Câble (127.0.0.3)", QHostAddress("127.0.0.3")});
  f.show();
  ASSERT_EQ(interfaces->count(), 3);
  EXPECT_EQ(interfaces->currentData().toString(), "127.0.0.2");  // the choice stays where it still exists
  // On the air, the list stays on the address the pages are given.
  f.findChild<QSpinBox*>("port")->setValue(port_libre());
  f.demarrer();
  ASSERT_TRUE(f.serveur() && f.serveur()->actif());
  f.hide();
  // The source is down to one address, yet the 3 entries must stay: following it would drop the
  // address the pages are being served on.
  reseaux = {avec_reseau().front()};
  f.show();
  EXPECT_EQ(interfaces->count(), 3);
  EXPECT_EQ(interfaces->currentData().toString(), "127.0.0.2");
  EXPECT_FALSE(interfaces->isEnabled());
}

TEST_F(Diffusion, PortOccupeDitPourquoi) {
  // Held open until the end of the test, so the window's own attempt to listen on that address and
  // port has to fail.
  QTcpServer occupe;
  ASSERT_TRUE(occupe.listen(QHostAddress::LocalHost, 0));
  FenetreDiffusion f(nullptr, c.db(), c.config());
  f.findChild<QSpinBox*>("port")->setValue(occupe.serverPort());
  f.findChild<GradientCanvasButton*>("bascule")->invoke();
  EXPECT_FALSE(f.serveur());
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.appels()[0].titre, "Erreur");
  EXPECT_TRUE(dialogues.appels()[0].texte.starts_with("Impossible de démarrer la diffusion :\nÉcoute impossible sur 127.0.0.1"))
      << dialogues.appels()[0].texte;
  EXPECT_EQ(texte(f.findChild<QLabel*>("etat")), "🔴 Diffusion arrêtée.");
}

// Cage-side entry from the window: only while the pages are on the air, for the ticked cages, a
// code and its QR per cage; a revoked code is refused at once and a new one works; stopping the
// pages turns entry off.
TEST_F(Diffusion, SaisieAuBordDeLaCageSeulementPendantLaDiffusion) {
  FenetreDiffusion f(nullptr, c.db(), c.config());
  // Handed over before entry is switched on. The function works on the fixture's competition,
  // which outlives the window.
  f.definir_services_bord_cage([this] { return services_bord_cage(c.db(), c.config()); });
  EXPECT_EQ(f.cages(), (std::vector<int>{1, 2}));
  auto* bascule = f.findChild<GradientCanvasButton*>("bascule_bord_cage");
  ASSERT_TRUE(bascule);
  EXPECT_FALSE(bascule->invoke());  // the pages are off
  EXPECT_EQ(texte(f.findChild<QLabel*>("etat_bord_cage")),
            "🔴 Saisie désactivée. Démarrez d'abord la diffusion : la saisie passe par les mêmes pages.");
  EXPECT_TRUE(texte(f.findChild<QLabel*>("avertissement_bord_cage"))
                  .starts_with("⚠ Toute personne qui détient le code d'une cage peut saisir des résultats pour cette cage."));
  const quint16 port = port_libre();
  f.findChild<QSpinBox*>("port")->setValue(port);
  f.demarrer();
  ASSERT_TRUE(f.serveur() && f.serveur()->actif());
  EXPECT_FALSE(f.findChild<QLabel*>("conseil_bord_cage")->isHidden());  // phones cannot reach this computer only
  f.findChild<QTabWidget*>("onglets_diffusion")->setCurrentIndex(1);
  EXPECT_EQ(ordre_tabulation(f, 4), (std::vector<std::string>{"cage_1", "cage_2", "bascule_bord_cage", "bascule"}));
  // Has to come before the switch: the ticked cages are the ones given a code, and the ticks are
  // locked once entry is on.
  f.findChild<QCheckBox*>("cage_2")->setChecked(false);
  ASSERT_TRUE(bascule->invoke());
  // The ticks have left the Tab order because they are disabled, and the revoke button of cage 1
  // has come in; cage 2 has none.
  EXPECT_EQ(ordre_tabulation(f, 3), (std::vector<std::string>{"bascule_bord_cage", "revoquer_1", "bascule"}));
  ASSERT_TRUE(f.serveur()->saisie_bord_cage_active());
  // Held to the end of the test, so the later comparison is with an object still alive, whose
  // address a new one cannot have taken.
  const auto acces = f.serveur()->acces_bord_cage();
  EXPECT_EQ(acces->cages(), (std::vector<int>{1}));
  EXPECT_EQ(bascule->texte(), "⏹ DÉSACTIVER LA SAISIE");
  EXPECT_EQ(texte(f.findChild<QLabel*>("etat_bord_cage")),
            "🟢 Saisie active. Chaque officiel lit le code QR de sa cage, ou ouvre http://127.0.0.1:" +
                std::to_string(port) + "/bord-cage.html et y tape le numéro de la cage et son code.");
  EXPECT_FALSE(f.findChild<QCheckBox*>("cage_1")->isEnabled());
  EXPECT_FALSE(f.findChild<QLabel*>("code_2"));
  // Compares what the window shows with what the access holds, and returns the code. A revoked
  // cage has an empty code: the label then says "révoqué" and the QR must be a null image.
  const auto montre = [&] {
    const std::string code = acces->code(1);
    EXPECT_EQ(texte(f.findChild<QLabel*>("code_1")), code.empty() ? "révoqué" : code);
    const auto qr = code.empty() ? std::nullopt : encoder_qr(f.serveur()->adresse_bord_cage(1, code).toStdString());
    EXPECT_EQ(f.findChild<QLabel*>("qr_1")->pixmap().toImage(), qr ? image_qr(*qr, 4).toImage() : QImage());
    return code;
  };
  const std::string premier = montre();
  EXPECT_EQ(premier.size(), AccesBordCage::CHIFFRES_CODE);

  auto* revoquer = f.findChild<GradientCanvasButton*>("revoquer_1");
  // One button does both jobs in turn: it revokes a live code, then, with its label changed, makes
  // a new one.
  ASSERT_TRUE(revoquer->invoke());
  EXPECT_EQ(acces->verifier(1, premier, "127.0.0.1"), VerdictAcces::CodeIncorrect);
  EXPECT_EQ(montre(), "");
  EXPECT_EQ(revoquer->texte(), "🔑 NOUVEAU CODE");
  ASSERT_TRUE(revoquer->invoke());
  const std::string nouveau = montre();
  EXPECT_EQ(acces->verifier(1, nouveau, "127.0.0.1"), VerdictAcces::Accepte);
  EXPECT_EQ(revoquer->texte(), "🚫 RÉVOQUER");

  ASSERT_TRUE(bascule->invoke());  // off by its own button, codes gone
  EXPECT_FALSE(f.serveur()->saisie_bord_cage_active());
  EXPECT_FALSE(f.findChild<QLabel*>("code_1"));
  ASSERT_TRUE(bascule->invoke());
  EXPECT_NE(f.serveur()->acces_bord_cage(), acces);  // new codes at each start
  // Stopping the pages takes entry down with them, and starting them again below does not bring it
  // back: it has to be switched on anew.
  f.arreter();
  EXPECT_FALSE(f.findChild<QLabel*>("code_1"));
  EXPECT_FALSE(bascule->invoke());
  f.demarrer();
  ASSERT_TRUE(f.serveur() && f.serveur()->actif());
  EXPECT_FALSE(f.serveur()->saisie_bord_cage_active());
  EXPECT_TRUE(dialogues.appels().empty());
}

TEST_F(Diffusion, BoutonDuMenuSelonLaCompetitionChargee) {
  test::FaussePlateforme plateforme;
  plateforme.zone = {0, 0, 1366, 720};
  MenuPrincipal menu;
  QPushButton* b = menu.bouton("📡 DIFFUSION EN DIRECT");
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->isEnabled());
  menu.charger_env(c.db(), "Open test", "12/04/2026", "Lyon");
  EXPECT_TRUE(b->isEnabled());
  b->click();
  // A QPointer turns null when the window is deleted, so the checks below can tell a hidden window
  // from one that is gone.
  QPointer<FenetreDiffusion> f = menu.fenetre_diffusion();
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->isModal());
  f->findChild<QSpinBox*>("port")->setValue(port_libre());
  f->demarrer();
  ASSERT_TRUE(f->serveur());
  f->activer_bord_cage();  // the main window handed it the writer
  EXPECT_TRUE(f->serveur()->saisie_bord_cage_active());
  f->close();  // hidden, still on the air
  EXPECT_TRUE(f && f->serveur() && f->serveur()->actif());
  b->click();
  EXPECT_EQ(menu.fenetre_diffusion(), f.data());
  EXPECT_TRUE(f->isVisible());
  // Quitting while on the air says the pages will stop; "no" keeps everything on.
  dialogues.effacer();
  menu.quitter_app();
  // The list is compared whole, so exactly one question is asked: the warning takes the place of
  // the ordinary one and is not added to it.
  EXPECT_EQ(dialogues.appels(), (std::vector<test::Appel>{{test::Genre::Question, "Quitter",
                                                           "La diffusion en direct est en cours : les pages des "
                                                           "spectateurs s'arrêteront.\nQuitter quand même ?"}}));
  EXPECT_TRUE(f && f->serveur() && f->serveur()->actif());
  f->arreter();
  dialogues.effacer();
  menu.quitter_app();
  EXPECT_EQ(dialogues.appels(), (std::vector<test::Appel>{{test::Genre::Question, "Quitter",
                                                           "Voulez-vous vraiment quitter KORVALIS ?"}}));
  // Another competition: the pages of this one go off the air.
  menu.charger_env(c.dossier() / "autre.db", "Autre", "", "");
  // Deleted this time, not hidden as by close(): the window was built on the former competition's
  // file.
  EXPECT_FALSE(f);
}

TEST_F(Diffusion, Capture) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  // An empty value counts as unset. The skip leaves the test, so dossier is a usable string from
  // here on.
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  test::FaussePlateforme plateforme;
  plateforme.zone = {0, 0, 1366, 720};
  MenuPrincipal menu;
  menu.charger_env(c.db(), "Open test", "12/04/2026", "Lyon");
  menu.show();
  menu.bouton("📡 DIFFUSION EN DIRECT")->click();
  auto* f = menu.fenetre_diffusion();
  f->findChild<QSpinBox*>("port")->setValue(port_libre());
  f->demarrer();
  test::attendre(200);
  menu.grab().save(QString(dossier) + "/diffusion_menu.png");
  f->grab().save(QString(dossier) + "/diffusion_fenetre.png");
  // 720 is the height of the screen area set above; a taller window would not fit in it.
  EXPECT_LE(f->frameGeometry().height(), 720);
  // On the venue's network, as the organiser reads it out.
  f->arreter();
  // A child of the menu, but on the stack: declared after it, it is destroyed first and leaves its
  // parent's list, so the menu does not try to delete it.
  FenetreDiffusion reseau(&menu, c.db(), c.config(), avec_reseau);
  reseau.findChild<QComboBox*>("interfaces")->setCurrentIndex(1);
  reseau.findChild<QSpinBox*>("port")->setValue(port_libre());
  reseau.show();
  reseau.demarrer();
  test::attendre(200);
  reseau.grab().save(QString(dossier) + "/diffusion_reseau.png");
  EXPECT_LE(reseau.frameGeometry().height(), 720);
  // Cage-side entry on, on the venue's network, then for more cages than a row holds.
  reseau.definir_services_bord_cage([this] { return services_bord_cage(c.db(), c.config()); });
  reseau.findChild<QTabWidget*>("onglets_diffusion")->setCurrentIndex(1);
  reseau.activer_bord_cage();
  test::attendre(200);
  reseau.grab().save(QString(dossier) + "/diffusion_bord_cage.png");
  EXPECT_LE(reseau.frameGeometry().height(), 720);
  EXPECT_LE(reseau.frameGeometry().width(), 1366);
  f->show();
  test::attendre(200);
  f->grab().save(QString(dossier) + "/diffusion_arretee.png");
  EXPECT_LE(f->frameGeometry().height(), 720);
}

}  // namespace
}  // namespace korvalis
