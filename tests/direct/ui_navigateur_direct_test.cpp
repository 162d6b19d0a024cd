// The live pages in a real browser: headless Chromium, driven over its DevTools protocol, loads the
// pages from the test server; the test reads the rendered text and sees a result written afterwards
// appear without a reload. Skipped when Chromium is not on the PATH.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <map>

#include "competition_direct.h"
#include "direct/qt_serveur_direct.h"
#include "support/ui_boucle.h"
#include "support/ui_client_websocket.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace korvalis {
namespace {

using test::attendre_que;

class Navigateur {
 public:
  explicit Navigateur(const QString& chromium) {
    reseau_.setProxy(QNetworkProxy::NoProxy);
    QTcpServer libre;
    libre.listen(QHostAddress::LocalHost, 0);
    port_ = libre.serverPort();
    libre.close();
    QStringList args = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                        "--disable-background-networking", "--disable-component-update", "--disable-sync",
                        "--user-data-dir=" + profil_.path(), "--remote-debugging-port=" + QString::number(port_),
                        "--remote-allow-origins=*", "--window-size=1280,900", "about:blank"};
#ifndef _WIN32
    if (geteuid() == 0) args.prepend("--no-sandbox");  // Chromium refuses to start as root otherwise
#endif
    processus_.start(chromium, args);
    cdp_.sur_message = [this](const QString& m) {
      const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
      if (o.contains("id")) reponses_[o.value("id").toInt()] = o;
    };
  }
  ~Navigateur() {
    cdp_.fermer();
    processus_.terminate();
    if (!processus_.waitForFinished(3000)) processus_.kill();
    processus_.waitForFinished(1000);
  }

  // Connects to the browser's page; false when it did not come up.
  bool connecter() {
    QString url;
    attendre_que([&] {
      QNetworkReply* r = reseau_.get(QNetworkRequest(QUrl("http://127.0.0.1:" + QString::number(port_) + "/json/list")));
      attendre_que([&] { return r->isFinished(); }, 1000);
      for (const auto& cible : QJsonDocument::fromJson(r->readAll()).array()) {
        if (cible.toObject().value("type") == "page") url = cible.toObject().value("webSocketDebuggerUrl").toString();
      }
      r->deleteLater();
      return !url.isEmpty();
    }, 15000);
    if (url.isEmpty()) return false;
    cdp_.ouvrir(QUrl(url));
    return attendre_que([&] { return cdp_.ouverte(); }, 5000);
  }

  QJsonObject commande(const QString& methode, const QJsonObject& parametres = {}) {
    const int id = ++id_;
    cdp_.envoyer(QJsonDocument(QJsonObject{{"id", id}, {"method", methode}, {"params", parametres}}).toJson());
    attendre_que([&] { return reponses_.contains(id); }, 10000);
    return reponses_[id].value("result").toObject();
  }

  void aller(const QString& url) { commande("Page.navigate", {{"url", url}}); }

  QString evaluer(const QString& expression) {
    const QJsonObject r = commande("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    return r.value("result").toObject().value("value").toVariant().toString();
  }

  // Until the page's text contains `texte` (at most `ms`).
  bool texte_apparait(const QString& texte, int ms = 5000) {
    return attendre_que([&] { return evaluer("document.body.innerText").contains(texte); }, ms);
  }

 private:
  QTemporaryDir profil_;
  QProcess processus_;
  QNetworkAccessManager reseau_;
  test::ClientWebSocket cdp_;
  quint16 port_ = 0;
  int id_ = 0;
  std::map<int, QJsonObject> reponses_;
};

class PagesNavigateur : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium not found";
    OptionsServeurDirect o;
    o.veille_ms = 50;
    serveur = std::make_unique<ServeurDirect>(c.db(), c.config(), o);
    ASSERT_TRUE(serveur->demarrer());
    navigateur = std::make_unique<Navigateur>(chromium);
    ASSERT_TRUE(navigateur->connecter());
  }

  test::CompetitionDirect c;
  QString chromium;
  std::unique_ptr<ServeurDirect> serveur;
  std::unique_ptr<Navigateur> navigateur;
};

TEST_F(PagesNavigateur, PageDeCagePuisResultatSansRechargement) {
  navigateur->aller(serveur->adresse_texte() + "cage.html?n=1");
  ASSERT_TRUE(navigateur->texte_apparait("Combat en cours"));
  ASSERT_TRUE(navigateur->texte_apparait("Aire 1 — Open test"));
  const QString texte = navigateur->evaluer("document.body.innerText");
  EXPECT_TRUE(texte.contains("Senior H -57 kg · Demi-finale")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("Vainqueur du combat 1")) << texte.toStdString();
  EXPECT_EQ(navigateur->evaluer("document.querySelector('#en-cours .numero').textContent"), "Combat 1");
  // The fighter named like a script is shown as text, and no script of theirs runs.
  EXPECT_TRUE(texte.contains("<SCRIPT>ALERT(1)</SCRIPT>")) << texte.toStdString();
  EXPECT_EQ(navigateur->evaluer("String(document.scripts.length)"), "1");

  navigateur->evaluer("window.marque = 'même page'");
  c.gagner(1, 1, true, "Soumission");
  EXPECT_TRUE(attendre_que([&] {
    return navigateur->evaluer("document.querySelector('#en-cours .numero').textContent") == "Combat 2";
  }, 3000));
  EXPECT_EQ(navigateur->evaluer("window.marque"), "même page");  // no reload
}

TEST_F(PagesNavigateur, PageDeCategorieAvecVainqueurEtMethode) {
  navigateur->aller(serveur->adresse_texte() + "categorie.html?nom=" + QUrl::toPercentEncoding("Open <b>&</b>"));
  ASSERT_TRUE(navigateur->texte_apparait("Aire 2 · 3 combattants"));
  EXPECT_EQ(navigateur->evaluer("document.querySelector('h1').textContent"), "Open <b>&</b>");
  EXPECT_EQ(navigateur->evaluer("String(document.querySelectorAll('svg rect').length)"), "5");
  c.gagner(2, 1, false, "Décision unanime");
  EXPECT_TRUE(navigateur->texte_apparait("(Décision unanime)", 3000)) << navigateur->evaluer("document.body.innerText").toStdString();
  EXPECT_TRUE(navigateur->evaluer("document.body.innerText").contains(" bat "));
}

}  // namespace
}  // namespace korvalis
