#pragma once
// An official's phone as the cage-side requests see it, on a raw loopback connection so that every
// header is the test's own: the cage's code, the page's token, the origin, the content type.
#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/ui_boucle.h"

namespace korvalis::test {

struct RequeteBordCage {
  QByteArray methode = "POST";
  QByteArray chemin;
  std::vector<std::pair<QByteArray, QByteArray>> entetes;
  QByteArray corps;
  bool avec_longueur = true;
};

struct ReponseBordCage {
  int statut = 0;
  QByteArray tete;
  QByteArray corps;
  QJsonObject json() const { return QJsonDocument::fromJson(corps).object(); }
  QString message() const { return json().value("message").toString(); }
};

// The request's bytes, closing the connection after the answer.
inline QByteArray octets_requete(const RequeteBordCage& r, quint16 port) {
  QByteArray o = r.methode + " " + r.chemin + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n";
  for (const auto& [nom, valeur] : r.entetes) o += nom + ": " + valeur + "\r\n";
  if (r.avec_longueur && (r.methode == "POST" || !r.corps.isEmpty())) {
    o += "Content-Length: " + QByteArray::number(r.corps.size()) + "\r\n";
  }
  return o + "\r\n" + r.corps;
}

inline ReponseBordCage lire_reponse(const QByteArray& recu) {
  ReponseBordCage r;
  const qsizetype fin = recu.indexOf("\r\n\r\n");
  if (!recu.startsWith("HTTP/1.1 ") || fin < 0) return r;
  r.statut = recu.mid(9, 3).toInt();
  r.tete = recu.first(fin + 2);
  r.corps = recu.mid(fin + 4);
  return r;
}

// One request on its own connection, sent as soon as it is connected: several may be in flight at
// once, each answered when the server closes its connection.
class EnvoiBordCage {
 public:
  EnvoiBordCage(const RequeteBordCage& r, quint16 port) : octets_(octets_requete(r, port)) {
    QObject::connect(&s_, &QTcpSocket::connected, [this] { s_.write(octets_); });
    QObject::connect(&s_, &QTcpSocket::readyRead, [this] { recu_ += s_.readAll(); });
    s_.connectToHost(QHostAddress::LocalHost, port);
  }
  bool fini() const { return s_.state() == QAbstractSocket::UnconnectedState; }
  ReponseBordCage reponse() {
    recu_ += s_.readAll();
    return lire_reponse(recu_);
  }

 private:
  QTcpSocket s_;
  QByteArray octets_;
  QByteArray recu_;
};

inline ReponseBordCage envoyer_bord_cage(const RequeteBordCage& r, quint16 port) {
  EnvoiBordCage e(r, port);
  attendre_que([&] { return e.fini(); }, 10000);
  return e.reponse();
}

}  // namespace korvalis::test
