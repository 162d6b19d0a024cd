/*
 * Drives a live ServeurDirect over loopback and checks what it answers to HTTP requests, raw bytes
 * and WebSocket frames, and when it closes a connection. A test fills the competition c, calls
 * demarrer() with short delays or small caps, then talks to the server through requete() for
 * ordinary requests, through brut() or lire_reponses() for exact bytes, or through
 * ClientWebSocket. Those helpers read the port from serveur, so demarrer() has to come first.
 * Server and clients share the test's thread: waits go through attendre_que() or attendre(), which
 * keep the event loop turning so that both sides advance.
 */
#include "direct/qt_serveur_direct.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include "competition_direct.h"
#include "direct/websocket.h"
#include "support/ui_boucle.h"
#include "support/ui_client_websocket.h"

namespace korvalis {
namespace {

using test::attendre_que;

// One answer read off a raw connection.
struct ReponseBrute {
  int statut = 0;
  // Status line and headers, up to and including the line end of the last header but without the
  // blank line. A test can therefore look for "Connection: close\r\n" with its line end even when
  // that header comes last.
  QByteArray tete;
  QByteArray corps;
};

// The whole answers at the start of `octets`, one after the other (each head, then as many bytes
// as its Content-Length says).
std::vector<ReponseBrute> decouper(QByteArray octets) {
  std::vector<ReponseBrute> out;
  // Each turn cuts one answer off the front, so the next search for a blank line starts at the
  // following head. Not usable on the answer to a HEAD: its Content-Length announces a body that
  // never comes, and the bytes of the next answer would be taken for it.
  for (qsizetype fin = octets.indexOf("\r\n\r\n"); fin >= 0; fin = octets.indexOf("\r\n\r\n")) {
    // "HTTP/1.1 " is nine characters long, so the three at offset 9 are the status: "HTTP/1.1 404
    // ..." gives 404. Taking fin + 2 bytes keeps the last header's line end.
    ReponseBrute r{octets.mid(9, 3).toInt(), octets.first(fin + 2), {}};
    qsizetype longueur = 0;
    // Cutting at '\n' leaves a '\r' at the end of each line, which trimmed() removes before the
    // number is read. Fifteen is the length of "content-length:". Without that header the length
    // stays 0 and the body is empty.
    for (const QByteArray& ligne : r.tete.split('\n')) {
      if (ligne.toLower().startsWith("content-length:")) longueur = ligne.mid(15).trimmed().toLongLong();
    }
    // The body has not all come yet: the unfinished answer is left out, so a caller can pass the
    // longer buffer again later and get it whole. The 4 skips the blank line's "\r\n\r\n".
    if (octets.size() < fin + 4 + longueur) break;
    r.corps = octets.mid(fin + 4, longueur);
    octets.remove(0, fin + 4 + longueur);
    out.push_back(std::move(r));
  }
  return out;
}

// An answer as QNetworkAccessManager gives it. requete() stores the header names in lower case and
// entete() lowers the name it is asked for, so the case used by the server or the test does not
// matter; an absent header reads as empty.
struct Reponse {
  int statut = 0;
  QByteArray corps;
  QNetworkReply* brute = nullptr;
  QByteArray entete(const char* nom) const { return entetes.value(QByteArray(nom).toLower()); }
  QHash<QByteArray, QByteArray> entetes;
};

// Members are destroyed in reverse order: the network manager first, then the server, and last the
// competition whose database and configuration the server was built from. Keep c declared before
// serveur.
class ServeurDirectTest : public ::testing::Test {
 protected:
  // Starts a server with the test's options, except that address and port are imposed: loopback,
  // and port 0 so that the system picks a free one, read back with port(). A test may call it
  // again: the new server is built before the old one is destroyed, and replaces it.
  void demarrer(OptionsServeurDirect o = {}) {
    o.adresse = QHostAddress::LocalHost;
    o.port = 0;
    serveur = std::make_unique<ServeurDirect>(c.db(), c.config(), o);
    QString erreur;
    ASSERT_TRUE(serveur->demarrer(&erreur)) << erreur.toStdString();
    ASSERT_NE(serveur->port(), 0);
    // A proxy set on the machine would otherwise be able to stand between the test and the
    // loopback server.
    reseau.setProxy(QNetworkProxy::NoProxy);
  }

  // Sends one request and turns the event loop until the reply is finished, 5 s at most. With no
  // HTTP answer at all, as when the server closes the connection unread, the status attribute is
  // missing and statut is 0; ConnexionsPlafonnees relies on this to try again.
  Reponse requete(const QString& chemin, const QByteArray& methode = "GET") {
    QNetworkRequest r(QUrl("http://127.0.0.1:" + QString::number(serveur->port()) + chemin));
    QNetworkReply* rep = reseau.sendCustomRequest(r, methode);
    EXPECT_TRUE(attendre_que([&] { return rep->isFinished(); }, 5000)) << chemin.toStdString();
    Reponse out;
    out.statut = rep->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.corps = rep->readAll();
    for (const auto& [k, v] : rep->rawHeaderPairs()) out.entetes.insert(k.toLower(), v);
    rep->deleteLater();
    return out;
  }

  // What comes back on a raw connection for raw bytes, until the server closes it (or 3 s).
  QByteArray brut(const QByteArray& envoi, bool* fermee = nullptr) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, serveur->port());
    EXPECT_TRUE(attendre_que([&] { return s.state() == QAbstractSocket::ConnectedState; }));
    s.write(envoi);
    QByteArray recu;
    // Stops at the first complete head or at the close, whichever comes first. The body may still
    // be on its way then, so a caller that does not ask for `fermee` should look only at the head.
    attendre_que([&] {
      recu += s.readAll();
      return s.state() == QAbstractSocket::UnconnectedState || recu.contains("\r\n\r\n");
    });
    // Goes on reading to the close, so the rest of the answer and whatever might follow it land in
    // `recu` too. The flag is false when the connection is still open at the end of the wait.
    if (fermee) {
      *fermee = attendre_que([&] {
        recu += s.readAll();
        return s.state() == QAbstractSocket::UnconnectedState;
      });
    }
    return recu;
  }

  // Reads `s` until `n` whole answers came or the server closed it (at most 10 s).
  static std::vector<ReponseBrute> lire_reponses(QTcpSocket& s, size_t n) {
    QByteArray recu;
    // The whole buffer is cut up again at each check, since an answer may arrive in several
    // pieces. Fewer than `n` answers come back if the server closes early, so callers check the
    // size before indexing.
    attendre_que([&] {
      recu += s.readAll();
      return decouper(recu).size() >= n || s.state() == QAbstractSocket::UnconnectedState;
    });
    // Picks up bytes that arrived together with the close, after the last check had read.
    recu += s.readAll();
    return decouper(recu);
  }

  // True once the client's side is connected. The system can complete a TCP connection before the
  // server has accepted it, so this does not prove that the server kept it; tests about caps wait
  // or exchange a request besides.
  bool connecter(QTcpSocket& s) {
    s.connectToHost(QHostAddress::LocalHost, serveur->port());
    return attendre_que([&] { return s.state() == QAbstractSocket::ConnectedState; });
  }

  QUrl url_ws(const QString& chemin = "/ws") const {
    return QUrl("ws://127.0.0.1:" + QString::number(serveur->port()) + chemin);
  }

  test::CompetitionDirect c;
  std::unique_ptr<ServeurDirect> serveur;
  QNetworkAccessManager reseau;
};

TEST_F(ServeurDirectTest, PagesEtReponsesJson) {
  demarrer();
  EXPECT_EQ(serveur->adresse_texte(), "http://127.0.0.1:" + QString::number(serveur->port()) + "/");
  struct Cas {
    QString chemin;
    QByteArray type;
    QByteArray contenu;
  };
  const std::vector<Cas> cas = {
      {"/", "text/html; charset=utf-8", "data-page=\"accueil\""},
      {"/cage.html?n=1", "text/html; charset=utf-8", "data-page=\"cage\""},
      {"/categorie.html", "text/html; charset=utf-8", "data-page=\"categorie\""},
      {"/recherche.html?q=x", "text/html; charset=utf-8", "data-page=\"recherche\""},
      {"/style.css", "text/css; charset=utf-8", ".coin"},
      {"/direct.js", "text/javascript; charset=utf-8", "new WebSocket"},
      {"/bord-cage.html", "text/html; charset=utf-8", "data-page=\"bord-cage\""},
      {"/bord-cage.js", "text/javascript; charset=utf-8", "X-Korvalis-Code"},
      {"/api/accueil", "application/json; charset=utf-8", R"("competition":{"nom":"Open test")"},
      {"/api/cage?n=2", "application/json; charset=utf-8", R"("cage":2)"},
      {"/api/categorie?nom=Open%20%3Cb%3E%26%3C%2Fb%3E", "application/json; charset=utf-8",
       R"("nom":"Open \u003cb\u003e\u0026\u003c/b\u003e")"},
      {"/api/recherche?q=script", "application/json; charset=utf-8", R"("nom":"\u003cSCRIPT\u003eALERT(1)\u003c/SCRIPT\u003e")"},
  };
  for (const auto& k : cas) {
    const Reponse r = requete(k.chemin);
    EXPECT_EQ(r.statut, 200) << k.chemin.toStdString();
    EXPECT_EQ(r.entete("content-type"), k.type) << k.chemin.toStdString();
    EXPECT_TRUE(r.corps.contains(k.contenu)) << k.chemin.toStdString() << "\n" << r.corps.toStdString();
    // Asked of the JSON answers as much as of the pages, scripts and style sheet.
    EXPECT_EQ(r.entete("x-content-type-options"), "nosniff");
    EXPECT_TRUE(r.entete("content-security-policy").contains("default-src 'none'"));
  }
  // A cage that does not exist, a cage number that is not a number, an unknown category and an
  // unknown API name all end the same way, in 404 rather than an empty 200.
  for (const QString chemin : {"/api/cage?n=7", "/api/cage?n=x", "/api/categorie?nom=Inconnue", "/api/autre"}) {
    EXPECT_EQ(requete(chemin).statut, 404) << chemin.toStdString();
  }
}

// The result is written before the server starts, with markup in its method, and one of the
// searches carries markup itself.
TEST_F(ServeurDirectTest, RienDePriveNiDeHtmlDansLesReponses) {
  c.gagner(1, 1, true, "<i>Soumission</i>");
  demarrer();
  for (const QString chemin : {"/api/accueil", "/api/cage?n=1", "/api/cage?n=2",
                               "/api/categorie?nom=Senior%20H%20-57%20kg", "/api/recherche?q=le",
                               "/api/recherche?q=%3Cscript%3E"}) {
    const Reponse r = requete(chemin);
    EXPECT_EQ(r.statut, 200) << chemin.toStdString();
    // Not one raw '<' may appear, whichever field the text came from: the JSON has to carry it
    // escaped.
    EXPECT_FALSE(r.corps.contains('<')) << r.corps.toStdString();
    for (const auto& prive : test::TEXTES_PRIVES) EXPECT_FALSE(r.corps.contains(prive.c_str())) << prive;
  }
}

// Paths that climb out of the folder, plainly or percent-encoded, sit beside names of plausible
// files and API paths that are not served here. All get 404: what is served is a fixed set of
// addresses, not whatever exists on disk.
TEST_F(ServeurDirectTest, CheminsHorsDesPagesRefuses) {
  demarrer();
  for (const QString chemin : {"/../CMakeLists.txt", "/%2e%2e/%2e%2e/etc/passwd", "/web/index.html",
                               "/config_globale.db", "//etc/passwd", "/direct.js%00.html",
                               "/Open test.db", "/api", "/api/bord-cage/1", "/api/bord-cage/1/saisie"}) {
    const Reponse r = requete(chemin);
    EXPECT_EQ(r.statut, 404) << chemin.toStdString();
    // An SQLite file begins with the text "SQLite format 3", so finding it would mean a database
    // had been sent.
    EXPECT_FALSE(r.corps.contains("SQLite")) << chemin.toStdString();
  }
  // Even sent as they are, without a client cleaning the path first.
  const QByteArray r = brut("GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(r.startsWith("HTTP/1.1 404")) << r.toStdString();
}

// Other methods get 405 with an Allow header naming the two that work. A GET that announces a body
// is refused too, with 413, even for five bytes.
TEST_F(ServeurDirectTest, SeulsGetEtHeadSontServis) {
  demarrer();
  for (const QByteArray methode : {"POST", "PUT", "DELETE", "PATCH"}) {
    const Reponse r = requete("/api/accueil", methode);
    EXPECT_EQ(r.statut, 405) << methode.toStdString();
    EXPECT_EQ(r.entete("allow"), "GET, HEAD");
  }
  const QByteArray corps = brut("GET /api/accueil HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nabcde");
  EXPECT_TRUE(corps.startsWith("HTTP/1.1 413")) << corps.toStdString();
}

TEST_F(ServeurDirectTest, RequetesALaSuiteEtOctetParOctet) {
  demarrer();
  QTcpSocket s;
  ASSERT_TRUE(connecter(s));
  // Three requests in a single write: the server has to find where each ends and answer in order.
  // Only the last asks for the close, so the connection must outlive the first two answers and end
  // after the third, though that one is a 404.
  s.write("GET /api/accueil HTTP/1.1\r\nHost: x\r\n\r\nGET /style.css HTTP/1.1\r\nHost: x\r\n\r\n"
          "GET /nulle HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const auto r = lire_reponses(s, 3);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].statut, 200);
  EXPECT_TRUE(r[0].corps.contains(R"("competition":{"nom":"Open test")"));
  EXPECT_EQ(r[1].statut, 200);
  EXPECT_TRUE(r[1].corps.contains(".coin"));
  EXPECT_EQ(r[2].statut, 404);
  EXPECT_TRUE(attendre_que([&] { return s.state() == QAbstractSocket::UnconnectedState; }));

  QTcpSocket lent;
  ASSERT_TRUE(connecter(lent));
  // From here on `requete` is the text to send and hides the fixture's method of that name.
  const QByteArray requete = "GET /api/cage?n=2 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  // Flushing and turning the loop after each byte lets the server read the head in tiny pieces,
  // with cuts inside the method, the header names and the final "\r\n\r\n".
  for (const char octet : requete) {
    lent.write(&octet, 1);
    lent.flush();
    test::attendre(1);
  }
  const auto l = lire_reponses(lent, 1);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].statut, 200);
  EXPECT_TRUE(l[0].corps.contains(R"("cage":2)"));
}

TEST_F(ServeurDirectTest, ConnexionGardeeOuFermeeSelonLaRequete) {
  demarrer();
  struct Cas {
    QByteArray requete;
    bool fermee;
  };
  // An HTTP/1.1 connection is kept unless the request asks for the close. An HTTP/1.0 one is
  // closed even when it asks for keep-alive, and may come without a Host header, which HTTP/1.1
  // may not (RequetesMalformeesRefuseesPuisFermees).
  const std::vector<Cas> cas = {
      {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", false},
      {"GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", true},
      {"GET / HTTP/1.0\r\n\r\n", true},
      {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
  };
  for (const auto& k : cas) {
    QTcpSocket s;
    ASSERT_TRUE(connecter(s));
    s.write(k.requete);
    const auto r = lire_reponses(s, 1);
    ASSERT_EQ(r.size(), 1u) << k.requete.toStdString();
    EXPECT_EQ(r[0].statut, 200) << k.requete.toStdString();
    EXPECT_TRUE(r[0].tete.startsWith("HTTP/1.1 200 OK\r\n"));
    // The head must announce the close exactly when the close follows: a client told nothing would
    // send its next request on a connection about to end.
    EXPECT_EQ(r[0].tete.contains("Connection: close\r\n"), k.fermee) << k.requete.toStdString();
    if (k.fermee) {
      EXPECT_TRUE(attendre_que([&] { return s.state() == QAbstractSocket::UnconnectedState; }));
      continue;
    }
    // Leaves time for an unannounced close to show before the connection is used again.
    test::attendre(300);
    ASSERT_EQ(s.state(), QAbstractSocket::ConnectedState);
    s.write("GET /api/accueil HTTP/1.1\r\nHost: x\r\n\r\n");  // the same connection serves again
    const auto encore = lire_reponses(s, 1);
    ASSERT_EQ(encore.size(), 1u);
    EXPECT_EQ(encore[0].statut, 200);
  }
}

TEST_F(ServeurDirectTest, RequetesMalformeesRefuseesPuisFermees) {
  demarrer();
  struct Cas {
    QByteArray envoi;
    int statut;
  };
  // Wrong version, bare line feeds, missing Host, chunked body, refused method, too many headers.
  // The 70 added header lines are 8 bytes each, 560 in all, so this 431 comes for a head far
  // smaller than the 20 KiB one in RefusRepondusAussitotPuisFermes.
  const std::vector<Cas> cas = {
      {"GET / HTTP/2.0\r\nHost: x\r\n\r\n", 505},
      {"GET / HTTP/1.1\nHost: x\n\n", 400},
      {"GET / HTTP/1.1\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 405},
      {"GET / HTTP/1.1\r\nHost: x\r\n" + QByteArray("X-A: a\r\n").repeated(70) + "\r\n", 431},
  };
  for (const auto& k : cas) {
    bool fermee = false;
    const auto r = decouper(brut(k.envoi, &fermee));
    // Exactly one answer: the bytes left after the refused head, such as "abc" or the chunked "0",
    // must not be read as another request.
    ASSERT_EQ(r.size(), 1u) << k.envoi.toStdString();
    EXPECT_EQ(r[0].statut, k.statut) << k.envoi.toStdString();
    EXPECT_TRUE(r[0].tete.contains("X-Content-Type-Options: nosniff\r\n"));
    EXPECT_TRUE(r[0].tete.contains("Connection: close\r\n"));
    EXPECT_TRUE(fermee) << k.envoi.toStdString();
  }
}

TEST_F(ServeurDirectTest, ConnexionsPlafonnees) {
  // Both caps, reached from this one address: the connection over the cap is closed unread.
  for (const bool par_adresse : {false, true}) {
    OptionsServeurDirect o;
    (par_adresse ? o.max_connexions_par_adresse : o.max_connexions) = 2;
    demarrer(o);
    QTcpSocket a, b, de_trop;
    ASSERT_TRUE(connecter(a));
    ASSERT_TRUE(connecter(b));
    // Without this pause the third connection could reach the server before the first two are
    // counted.
    test::attendre(200);  // the server takes both
    de_trop.connectToHost(QHostAddress::LocalHost, serveur->port());
    EXPECT_TRUE(attendre_que([&] { return de_trop.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(decouper(de_trop.readAll()).size(), 0u);
    a.abort();  // a place comes free
    // Asked again until it works, because the server has first to notice that `a` is gone. `b`
    // still holds one of the two places, so this request uses the one just freed.
    EXPECT_TRUE(attendre_que([&] { return requete("/").statut == 200; })) << par_adresse;
  }
}

// What the server will not serve is answered at once and the connection closed, even when the
// client goes on sending (megabytes past what the system buffers, which a plain close would answer
// with a reset that loses the answer): the delays are all a minute here, so a close can only be the
// server's own.
TEST_F(ServeurDirectTest, RefusRepondusAussitotPuisFermes) {
  OptionsServeurDirect o;
  // The assignment runs from right to left and gives all four delays the same value.
  o.duree_connexion_http_ms = o.delai_entetes_ms = o.delai_inactivite_ms = o.delai_fermeture_ms = 60000;
  demarrer(o);
  const QByteArray montee = "Host: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
  struct Cas {
    const char* quoi;
    QByteArray envoi;
    int statut;
  };
  // The declared length 99999999999 is beyond what 32 bits can hold (4294967295), and only 16 MiB
  // of it is sent: the refusal must come from the header alone, without waiting for the body. The
  // two bad upgrades get an ordinary HTTP 400.
  const std::vector<Cas> cas = {
      {"un en-tête de 20 Kio", "GET / HTTP/1.1\r\nHost: x\r\nX-Grand: " + QByteArray(20 * 1024, 'a') + "\r\n\r\n", 431},
      {"une longueur démesurée", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n" + QByteArray(16 * 1024 * 1024, 'b'),
       413},
      {"un corps", "GET /api/accueil HTTP/1.1\r\nHost: x\r\nContent-Length: 40000\r\n\r\n" + QByteArray(40000, 'c'), 413},
      {"une montée sans clé", "GET /ws HTTP/1.1\r\n" + montee + "Sec-WebSocket-Version: 13\r\n\r\n" + QByteArray(16 * 1024 * 1024, 'd'),
       400},
      {"une montée à la clé invalide",
       "GET /ws HTTP/1.1\r\n" + montee + "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: pas-du-base64\r\n\r\n", 400},
  };
  for (const auto& k : cas) {
    bool fermee = false;
    const auto r = decouper(brut(k.envoi, &fermee));
    ASSERT_EQ(r.size(), 1u) << k.quoi;
    EXPECT_EQ(r[0].statut, k.statut) << k.quoi;
    EXPECT_TRUE(r[0].tete.contains("Connection: close\r\n")) << k.quoi;
    EXPECT_TRUE(fermee) << k.quoi;
  }
  // A refused upgrade must never have been counted as an open WebSocket, and after the five
  // refusals the server still serves a page.
  EXPECT_EQ(serveur->clients_websocket(), 0);
  EXPECT_EQ(requete("/").statut, 200);
}

TEST_F(ServeurDirectTest, HeadCommeGetSansCorps) {
  demarrer();
  for (const QByteArray chemin : {"/style.css", "/api/accueil", "/nulle"}) {
    QTcpSocket s;
    ASSERT_TRUE(connecter(s));
    // A body after the HEAD's head would be read as the start of the second answer.
    s.write("HEAD " + chemin + " HTTP/1.1\r\nHost: x\r\n\r\nGET " + chemin + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QByteArray recu;
    // Reads to the close, which the GET asks for, rather than through lire_reponses(), which would
    // take the GET's answer for the HEAD's body.
    ASSERT_TRUE(attendre_que([&] {
      recu += s.readAll();
      return s.state() == QAbstractSocket::UnconnectedState;
    }));
    recu += s.readAll();
    const qsizetype fin = recu.indexOf("\r\n\r\n") + 4;
    // Cut after the blank line, so two bytes longer than a ReponseBrute's head; hence the
    // chopped(2) in the comparison below, which puts the close header where the blank line was.
    const QByteArray tete_head = recu.first(fin);
    const auto get = decouper(recu.mid(fin));
    ASSERT_EQ(get.size(), 1u) << chemin.toStdString() << "\n" << recu.toStdString();
    EXPECT_EQ(tete_head.mid(9, 3).toInt(), get[0].statut) << chemin.toStdString();
    EXPECT_TRUE(tete_head.contains("Content-Length: " + QByteArray::number(get[0].corps.size()) + "\r\n"))
        << tete_head.toStdString();
    EXPECT_FALSE(get[0].corps.isEmpty());
    // Same head but for the close the GET asked for.
    EXPECT_EQ(tete_head.chopped(2) + "Connection: close\r\n", get[0].tete) << chemin.toStdString();
  }
}

// WebSockets have their own caps, in all and per address: with them full, a page's requests still
// get through, and with the HTTP cap lower than the WebSockets open, new pages still open theirs.
TEST_F(ServeurDirectTest, WebSocketsPlafonneesApartDuHttp) {
  for (const bool par_adresse : {false, true}) {
    OptionsServeurDirect o;
    // Lower than the three WebSockets opened next: they can only all open if a connection stops
    // counting as HTTP once it is upgraded.
    o.max_connexions = 2;
    (par_adresse ? o.max_websockets_par_adresse : o.max_websockets) = 3;
    demarrer(o);
    std::vector<std::unique_ptr<test::ClientWebSocket>> ouvertes;
    for (int k = 0; k < 3; ++k) {
      ouvertes.push_back(std::make_unique<test::ClientWebSocket>());
      ouvertes.back()->ouvrir(url_ws());
      ASSERT_TRUE(attendre_que([&] { return ouvertes.back()->ouverte(); })) << k << " " << par_adresse;
    }
    test::ClientWebSocket de_trop;
    de_trop.ouvrir(url_ws());
    ASSERT_TRUE(attendre_que([&] { return de_trop.fermee(); }));
    // The one too many is refused with a readable HTTP status, unlike an HTTP connection over its
    // cap, which is closed without an answer.
    EXPECT_EQ(de_trop.statut(), 503) << par_adresse;
    EXPECT_EQ(serveur->clients_websocket(), 3);
    QTcpSocket a, b;  // both HTTP places
    ASSERT_TRUE(connecter(a));
    ASSERT_TRUE(connecter(b));
    a.write("GET /api/accueil HTTP/1.1\r\nHost: x\r\n\r\n");
    b.write("GET /api/cage?n=1 HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto ra = lire_reponses(a, 1), rb = lire_reponses(b, 1);
    ASSERT_EQ(ra.size(), 1u);
    ASSERT_EQ(rb.size(), 1u);
    EXPECT_EQ(ra[0].statut, 200);
    EXPECT_EQ(rb[0].statut, 200);
    ouvertes.front()->fermer();  // a place comes free
    EXPECT_TRUE(attendre_que([&] { return ouvertes.front()->fermee(); }));
    test::ClientWebSocket encore;
    // The test has closed neither `a` nor `b`, so the newcomer has to reach its handshake although
    // both HTTP places were taken, and then finds the WebSocket place just given back.
    encore.ouvrir(url_ws());
    EXPECT_TRUE(attendre_que([&] { return encore.ouverte(); })) << par_adresse;
  }
}

// A network of phones behind one address: at the address's cap, the connection a browser kept after
// its last answer makes room for a newcomer, which is served. A connection that never asked
// anything is not given up for another (ConnexionsPlafonnees).
TEST_F(ServeurDirectTest, AdressePleineCedeSaConnexionGardeeLaPlusAncienne) {
  OptionsServeurDirect o;
  o.max_connexions_par_adresse = 2;
  demarrer(o);
  QTcpSocket ancienne, recente;
  // Both connections get a full answer and are then idle, which is what makes them candidates to
  // give way. The pause sets their last answers apart in time, so that one is clearly the older.
  for (QTcpSocket* s : {&ancienne, &recente}) {
    ASSERT_TRUE(connecter(*s));
    s->write("GET /api/accueil HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(lire_reponses(*s, 1).size(), 1u);
    test::attendre(20);
  }
  QTcpSocket nouvelle;
  ASSERT_TRUE(connecter(nouvelle));
  nouvelle.write("GET /api/cage?n=1 HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto r = lire_reponses(nouvelle, 1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].statut, 200);
  // Only the older one pays for the newcomer; the cap of two holds again with `recente` and
  // `nouvelle`.
  EXPECT_TRUE(attendre_que([&] { return ancienne.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(recente.state(), QAbstractSocket::ConnectedState);
}

// The server pings every WebSocket; a page that answers stays, one that stays silent is let go with
// a close that says the server is leaving it.
TEST_F(ServeurDirectTest, PingsDuServeurEtWebSocketSilencieuseFermee) {
  OptionsServeurDirect o;
  // With a ping each 100 ms and 400 ms of silence allowed, about four pings go out before the
  // silent socket is dropped; the test asks for three at least, to leave room for a slow machine.
  o.ping_websocket_ms = 100;
  o.silence_websocket_ms = 400;
  demarrer(o);
  test::ClientWebSocket repond, muette;
  repond.ouvrir(url_ws());
  muette.ouvrir(url_ws());
  ASSERT_TRUE(attendre_que([&] { return repond.ouverte() && muette.ouverte(); }));
  // Counts the frames already looked at across the repeated checks, so that each ping is answered
  // once. Other frames, such as the version message sent at the opening, are passed over.
  std::size_t vues = 0;
  int pings = 0;
  ASSERT_TRUE(attendre_que([&] {
    for (; vues < repond.trames.size(); ++vues) {
      if (repond.trames[vues].code != websocket::PING) continue;
      ++pings;
      // The pong carries the ping's own payload, as the WebSocket protocol asks. `muette` gets no
      // such treatment and so stays silent.
      repond.envoyer_trame(websocket::PONG, repond.trames[vues].charge);
    }
    return muette.fermee();
  }));
  ASSERT_FALSE(muette.trames.empty());
  EXPECT_EQ(muette.trames.back().code, websocket::FERMETURE);
  EXPECT_EQ(muette.trames.back().charge, QByteArray("\x03\xe9", 2));  // 1001
  EXPECT_GE(pings, 3);
  EXPECT_TRUE(repond.ouverte());
  EXPECT_EQ(serveur->clients_websocket(), 1);
}

// A head is given delai_entetes_ms from its first byte, a connection with nothing under way
// delai_inactivite_ms: a client trickling a head that never ends is cut though it keeps sending.
TEST_F(ServeurDirectTest, TeteLenteCoupeeEtConnexionInactiveFermee) {
  struct Cas {
    const char* quoi;
    int entetes_ms, inactivite_ms;
    bool envoie;
    bool fermee;
  };
  // The loop below lasts up to 12 × 100 ms = 1200 ms, four times the short delay. In the first
  // case a line leaves every 100 ms, so a delay restarted at each byte would never expire. In the
  // second, 1200 ms pass beyond the 300 ms for a head, but no head has begun, so the connection
  // stays and still serves.
  const std::vector<Cas> cas = {
      {"une tête qui traîne", 300, 60000, true, true},
      {"rien d'envoyé, avant le délai d'inactivité", 300, 60000, false, false},
      {"rien d'envoyé, au-delà", 60000, 300, false, true},
  };
  for (const auto& k : cas) {
    OptionsServeurDirect o;
    // Kept long so that the overall limit on a connection cannot be what closes it.
    o.duree_connexion_http_ms = 60000;
    o.delai_entetes_ms = k.entetes_ms;
    o.delai_inactivite_ms = k.inactivite_ms;
    demarrer(o);
    QTcpSocket s;
    ASSERT_TRUE(connecter(s));
    if (k.envoie) s.write("GET / HTTP/1.1\r\nHost: x\r\n");
    for (int t = 0; t < 12 && s.state() == QAbstractSocket::ConnectedState; ++t) {
      test::attendre(100);
      if (k.envoie) s.write("X-a: b\r\n");
    }
    EXPECT_EQ(s.state() == QAbstractSocket::UnconnectedState, k.fermee) << k.quoi;
    if (!k.fermee) {
      s.write("GET /api/accueil HTTP/1.1\r\nHost: x\r\n\r\n");
      const auto r = lire_reponses(s, 1);
      ASSERT_EQ(r.size(), 1u) << k.quoi;
      EXPECT_EQ(r[0].statut, 200);
    }
  }
}

TEST_F(ServeurDirectTest, PoigneeDeMainWebSocketRefusee) {
  demarrer();
  // This key and the Sec-WebSocket-Accept value checked at the end go together, since the server
  // derives the second from the first: change both or neither.
  const QByteArray cle = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  const QByteArray montee = "Host: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
  struct Cas {
    QByteArray envoi;
    int statut;
    QByteArray entete;
  };
  // A missing key, an unsupported version, answered with the version the server does speak, a
  // wrong path, and a plain GET on the WebSocket's path. None may be given an accept header.
  const std::vector<Cas> cas = {
      {"GET /ws HTTP/1.1\r\n" + montee + "Sec-WebSocket-Version: 13\r\n\r\n", 400, ""},
      {"GET /ws HTTP/1.1\r\n" + montee + "Sec-WebSocket-Version: 8\r\n" + cle + "\r\n", 426,
       "Sec-WebSocket-Version: 13\r\n"},
      {"GET /autre HTTP/1.1\r\n" + montee + "Sec-WebSocket-Version: 13\r\n" + cle + "\r\n", 404, ""},
      {"GET /ws HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404, ""},  // /ws is no page
  };
  for (const auto& k : cas) {
    bool fermee = false;
    const auto r = decouper(brut(k.envoi, &fermee));
    ASSERT_EQ(r.size(), 1u) << k.envoi.toStdString();
    EXPECT_EQ(r[0].statut, k.statut) << k.envoi.toStdString();
    EXPECT_TRUE(r[0].tete.contains(k.entete)) << r[0].tete.toStdString();
    EXPECT_FALSE(r[0].tete.contains("Sec-WebSocket-Accept"));
    EXPECT_TRUE(fermee) << k.envoi.toStdString();
  }
  EXPECT_EQ(serveur->clients_websocket(), 0);
  // Without `fermee`: after a 101 the connection stays open, so waiting for its close would only
  // run out the time.
  const QByteArray ok = brut("GET /ws HTTP/1.1\r\n" + montee + "Sec-WebSocket-Version: 13\r\n" + cle + "\r\n");
  EXPECT_TRUE(ok.startsWith("HTTP/1.1 101 Switching Protocols\r\n")) << ok.toStdString();
  EXPECT_TRUE(ok.contains("\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n")) << ok.toStdString();
}

TEST_F(ServeurDirectTest, PingFermetureEtTramesRefusees) {
  demarrer();
  using test::ClientWebSocket;
  ClientWebSocket ws;
  ws.ouvrir(url_ws());
  // The server speaks first: the current version arrives as soon as the socket opens, which makes
  // it frame 0 and the pong frame 1.
  ASSERT_TRUE(attendre_que([&] { return ws.ouverte() && !ws.trames.empty(); }));
  EXPECT_EQ(ws.trames[0].charge, "{\"version\":1}");
  ws.envoyer_trame(websocket::PING, "coucou");
  ASSERT_TRUE(attendre_que([&] { return ws.trames.size() >= 2; }));
  EXPECT_EQ(ws.trames[1].code, websocket::PONG);
  EXPECT_EQ(ws.trames[1].charge, "coucou");
  EXPECT_TRUE(ws.ouverte());
  // A pong nobody asked for is let pass: no answer, the socket stays, and a later ping is answered.
  ws.envoyer_trame(websocket::PONG, "battement");
  ws.envoyer_trame(websocket::PING, "encore");
  ASSERT_TRUE(attendre_que([&] { return ws.trames.size() >= 3; }));
  // Frames come in order, so if the unasked pong had drawn an answer it would stand here before
  // the one to "encore", and there would be four.
  ASSERT_EQ(ws.trames.size(), 3u);
  EXPECT_EQ(ws.trames[2].code, websocket::PONG);
  EXPECT_EQ(ws.trames[2].charge, "encore");
  EXPECT_TRUE(ws.ouverte());

  // Each ends its connection with a close that says why; the first socket stays.
  struct Cas {
    const char* quoi;
    QByteArray octets;
    quint16 code;
  };
  // A close from the client is answered with the normal code. Data frames are refused because the
  // pages only listen, an unmasked frame because the protocol requires clients to mask theirs, and
  // a text of 1025 bytes for its size rather than its type.
  const std::vector<Cas> cas = {
      {"fermeture", ClientWebSocket::trame(websocket::FERMETURE, QByteArray("\x03\xe8", 2)), websocket::FERMETURE_NORMALE},
      {"texte", ClientWebSocket::trame(websocket::TEXTE, "bonjour"), websocket::NON_ACCEPTE},
      {"binaire", ClientWebSocket::trame(websocket::BINAIRE, "b"), websocket::NON_ACCEPTE},
      {"non masquée", ClientWebSocket::trame(websocket::PING, "p", false), websocket::ERREUR_PROTOCOLE},
      {"trop grande", ClientWebSocket::trame(websocket::TEXTE, QByteArray(1025, 'a')), websocket::TROP_GRAND},
  };
  for (const auto& k : cas) {
    ClientWebSocket w;
    w.ouvrir(url_ws());
    ASSERT_TRUE(attendre_que([&] { return w.ouverte(); })) << k.quoi;
    w.envoyer_brut(k.octets);
    ASSERT_TRUE(attendre_que([&] { return w.fermee(); })) << k.quoi;
    ASSERT_FALSE(w.trames.empty()) << k.quoi;
    EXPECT_EQ(w.trames.back().code, websocket::FERMETURE) << k.quoi;
    // A close frame carries its code on two bytes, high byte first: 1000 is 0x03e8, so 0x03 then
    // 0xe8.
    const char code[2] = {static_cast<char>(k.code >> 8), static_cast<char>(k.code & 0xff)};
    EXPECT_EQ(w.trames.back().charge, QByteArray(code, 2)) << k.quoi;
  }
  // Waited for, since a client can see its close before the server has taken it off its count. The
  // one left is `ws`, untouched by the five others.
  EXPECT_TRUE(attendre_que([&] { return serveur->clients_websocket() == 1; }));
  EXPECT_TRUE(ws.ouverte());
}

TEST_F(ServeurDirectTest, RequeteTropLongueEtConnexionLenteFermees) {
  OptionsServeurDirect o;
  o.duree_connexion_http_ms = 500;
  demarrer(o);
  bool fermee = false;
  // A request line of some 40000 bytes. Only the absence of a 200 and the close are required here,
  // not a given status.
  const QByteArray r = brut("GET /" + QByteArray(40000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", &fermee);
  EXPECT_FALSE(r.contains("200 OK"));
  EXPECT_TRUE(fermee);
  // A request that never ends holds its place no longer than the limit.
  const QByteArray lent = brut("GET / HTTP/1.1\r\nHost: x\r\n", &fermee);
  EXPECT_TRUE(lent.isEmpty());
  EXPECT_TRUE(fermee);
  EXPECT_EQ(requete("/").statut, 200);  // the server goes on serving
}

TEST_F(ServeurDirectTest, DebitLimiteParClient) {
  OptionsServeurDirect o;
  // The first five requests use up the burst. At 0.5 a second the next would be allowed 2 s later,
  // so the seven have to follow one another quickly for the last two to get 429.
  o.rafale = 5;
  o.requetes_par_seconde = 0.5;
  demarrer(o);
  std::vector<int> statuts;
  for (int k = 0; k < 7; ++k) statuts.push_back(requete("/api/accueil").statut);
  EXPECT_EQ(statuts, (std::vector<int>{200, 200, 200, 200, 200, 429, 429}));
}

// The phones of one network behind one address: each page open there (its WebSocket) widens the
// address's burst and rate.
TEST_F(ServeurDirectTest, DebitDUneAdresseSelonSesPagesOuvertes) {
  OptionsServeurDirect o;
  // A burst of 2, plus 2 for each of the three open pages, makes 2 + 3 × 2 = 8 requests served and
  // the ninth refused. The rates are hundredths of a request a second so that nothing noticeable
  // comes back during the loop.
  o.rafale = 2;
  o.requetes_par_seconde = 0.01;
  o.rafale_par_page = 2;
  o.requetes_par_page = 0.01;
  demarrer(o);
  std::vector<std::unique_ptr<test::ClientWebSocket>> pages;
  for (int k = 0; k < 3; ++k) {
    pages.push_back(std::make_unique<test::ClientWebSocket>());
    pages.back()->ouvrir(url_ws());
    ASSERT_TRUE(attendre_que([&] { return pages.back()->ouverte(); }));
  }
  std::vector<int> statuts;
  for (int k = 0; k < 9; ++k) statuts.push_back(requete("/api/accueil").statut);
  EXPECT_EQ(statuts, (std::vector<int>{200, 200, 200, 200, 200, 200, 200, 200, 429}));
}

TEST_F(ServeurDirectTest, UnResultatArriveAuxPagesOuvertes) {
  demarrer();
  test::ClientWebSocket ws;
  QStringList messages;
  ws.sur_message = [&](const QString& m) { messages << m; };
  ws.ouvrir(QUrl("ws://127.0.0.1:" + QString::number(serveur->port()) + "/ws"));
  // Waits for the message sent at the opening, so that a second one can only come from the result
  // written below.
  ASSERT_TRUE(attendre_que([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(serveur->clients_websocket(), 1);
  EXPECT_TRUE(requete("/api/cage?n=1").corps.contains(R"("termines":0)"));

  // The server looks at the file four times a second; the wait is generous for a loaded machine.
  c.gagner(1, 1, true, "Soumission");
  ASSERT_TRUE(attendre_que([&] { return messages.size() >= 2; }));
  // Read after the message: once the pages are told, the answer to their next read must already
  // hold the new result.
  EXPECT_TRUE(requete("/api/cage?n=1").corps.contains(R"("termines":1)"));

  // A socket on another path is refused; the pages' one stays.
  test::ClientWebSocket autre;
  autre.ouvrir(QUrl("ws://127.0.0.1:" + QString::number(serveur->port()) + "/autre"));
  EXPECT_TRUE(attendre_que([&] { return autre.fermee(); }));
  EXPECT_EQ(serveur->clients_websocket(), 1);
  ws.fermer();
  EXPECT_TRUE(attendre_que([&] { return serveur->clients_websocket() == 0; }));
}

TEST_F(ServeurDirectTest, UneWebSocketSurvitALaDureeDesConnexionsHttp) {
  OptionsServeurDirect o;
  o.duree_connexion_http_ms = 200;
  demarrer(o);
  test::ClientWebSocket ws;
  ws.ouvrir(QUrl("ws://127.0.0.1:" + QString::number(serveur->port()) + "/ws"));
  ASSERT_TRUE(attendre_que([&] { return ws.ouverte(); }));
  // Three times the limit set for HTTP connections: the upgrade must have taken the socket out of
  // its reach.
  test::attendre(600);
  EXPECT_TRUE(ws.ouverte());
  EXPECT_EQ(serveur->clients_websocket(), 1);
}

TEST_F(ServeurDirectTest, ChangementVisibleSeulementSurLeTableauAnnonceAussi) {
  // Decided before the start, so the only thing to change later is the method, not the winner or
  // the count of finished fights.
  c.gagner(1, 1, true, "Soumission");
  demarrer();
  test::ClientWebSocket ws;
  QStringList messages;
  ws.sur_message = [&](const QString& m) { messages << m; };
  ws.ouvrir(QUrl("ws://127.0.0.1:" + QString::number(serveur->port()) + "/ws"));
  ASSERT_TRUE(attendre_que([&] { return !messages.isEmpty(); }));
  // Only the bracket page shows the method of a decided fight: the pages are told all the same.
  c.executer("UPDATE combats SET methode = 'Abandon' WHERE rowid = " + std::to_string(c.combat(1, 1).id));
  EXPECT_TRUE(attendre_que([&] { return messages.size() >= 2; }));
  EXPECT_TRUE(requete("/api/categorie?nom=Senior%20H%20-57%20kg").corps.contains(R"("methode":"Abandon")"));
}

TEST_F(ServeurDirectTest, ArretLibereLePort) {
  demarrer();
  // Noted while the server runs, to try the same port after the stop.
  const quint16 port = serveur->port();
  serveur->arreter();
  EXPECT_FALSE(serveur->actif());
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  // If the port were still listening, the system would complete the connection by itself, without
  // the event loop; a failure therefore shows that the port was given up.
  EXPECT_FALSE(s.waitForConnected(500));
}

TEST_F(ServeurDirectTest, PagesManquantes) {
  OptionsServeurDirect o;
  o.dossier_web = c.dossier() / "vide";
  // A server of its own rather than demarrer(), which requires the start to succeed. The missing
  // pages have to be reported at the start, with a message, and not at the first visitor's
  // request.
  ServeurDirect s(c.db(), c.config(), o);
  QString erreur;
  EXPECT_FALSE(s.demarrer(&erreur));
  EXPECT_TRUE(erreur.startsWith("Page introuvable"));
  EXPECT_FALSE(s.actif());
}

}  // namespace
}  // namespace korvalis
