#pragma once
// Headless Chromium driven over its DevTools protocol, for the live pages' tests: it loads a page
// from the test server, evaluates expressions in it, taps its elements and photographs it.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <map>

#include "support/ui_boucle.h"
#include "support/ui_client_websocket.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace korvalis::test {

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

  // The page's viewport, as a TV (`mobile` false) or a phone shows it; a phone's pixels per CSS
  // pixel are 3 unless `echelle` says otherwise (the manual's pictures keep their files smaller).
  void taille(int largeur, int hauteur, bool mobile, double echelle = 0) {
    const double pixels = echelle > 0 ? echelle : mobile ? 3 : 1;
    commande("Emulation.setDeviceMetricsOverride",
             {{"width", largeur}, {"height", hauteur}, {"deviceScaleFactor", pixels}, {"mobile", mobile}});
  }

  QString evaluer(const QString& expression) {
    const QJsonObject r = commande("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    return r.value("result").toObject().value("value").toVariant().toString();
  }

  // Until the page's text contains `texte` (at most `ms`).
  bool texte_apparait(const QString& texte, int ms = 5000) {
    return attendre_que([&] { return evaluer("document.body.innerText").contains(texte); }, ms);
  }

  // A tap at the middle of the first element `selecteur` finds, as a finger gives it: false when
  // there is none or it is not on the screen.
  bool toucher(const QString& selecteur) {
    const QStringList m = evaluer("(() => { const e = document.querySelector(" + chaine_js(selecteur) + ");"
                                  " if (!e) return ''; e.scrollIntoView({block: 'center'});"
                                  " const r = e.getBoundingClientRect(); return (r.left + r.width / 2) + ' ' + (r.top + r.height / 2); })()")
                              .split(' ');
    if (m.size() != 2) return false;
    for (const char* type : {"mousePressed", "mouseReleased"}) {
      commande("Input.dispatchMouseEvent", {{"type", type}, {"x", m[0].toDouble()}, {"y", m[1].toDouble()},
                                           {"button", "left"}, {"clickCount", 1}});
    }
    return true;
  }

  // The page as it is on the screen, as a PNG file.
  bool photographier(const QString& chemin) {
    const QByteArray png =
        QByteArray::fromBase64(commande("Page.captureScreenshot", {{"format", "png"}}).value("data").toString().toLatin1());
    QFile f(chemin);
    return !png.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(png) == png.size();
  }

  static QString chaine_js(const QString& texte) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{texte}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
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

}  // namespace korvalis::test
