/*
 * Speaks the client side of WebSocket over a plain TCP socket, driven by the socket's signals, so
 * progress needs a running event loop. Received bytes gather in tampon_; the handshake answer is
 * taken off first, and frames are parsed only once it has been accepted. Each complete frame is
 * recorded in trames, and text is joined in message_ until its final frame, then handed to
 * sur_message.
 */
#include "support/ui_client_websocket.h"

#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QRandomGenerator>

#include "support/trame_client.h"

namespace korvalis::test {

ClientWebSocket::ClientWebSocket() {
  socket_.setProxy(QNetworkProxy::NoProxy);
  QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { lire(); });
  QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_, [this] { fermee_ = true; });
  // A connection that is refused never emits disconnected, so the error signal must mark the end
  // too, but only once the socket is really unconnected.
  QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_, [this](QAbstractSocket::SocketError) {
    if (socket_.state() == QAbstractSocket::UnconnectedState) fermee_ = true;
  });
}

void ClientWebSocket::ouvrir(const QUrl& url) {
  QByteArray aleatoire(16, '\0');
  for (auto& o : aleatoire) o = static_cast<char>(QRandomGenerator::global()->bounded(256));
  cle_ = aleatoire.toBase64();
  const QByteArray hote = url.host().toUtf8() + ":" + QByteArray::number(url.port(80));
  QByteArray chemin = url.path(QUrl::FullyEncoded).toUtf8();
  if (chemin.isEmpty()) chemin = "/";
  if (url.hasQuery()) chemin += "?" + url.query(QUrl::FullyEncoded).toUtf8();
  commencee_ = true;
  socket_.connectToHost(url.host(), static_cast<quint16>(url.port(80)));
  // Written without waiting for the connection: QTcpSocket buffers the request and sends it once
  // connected.
  socket_.write("GET " + chemin + " HTTP/1.1\r\nHost: " + hote +
                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " +
                cle_ + "\r\n\r\n");
}

bool ClientWebSocket::ouverte() const {
  return ouverte_ && !fermee_ && socket_.state() == QAbstractSocket::ConnectedState;
}

void ClientWebSocket::envoyer(const QString& texte) { envoyer_trame(0x1, texte.toUtf8()); }

void ClientWebSocket::envoyer_trame(quint8 code, const QByteArray& charge, bool masquee, bool finale) {
  socket_.write(trame(code, charge, masquee, finale));
}

QByteArray ClientWebSocket::trame(quint8 code, const QByteArray& charge, bool masquee, bool finale) {
  const std::string t =
      trame_client(code, std::string_view(charge.constData(), static_cast<std::size_t>(charge.size())), masquee, finale);
  return QByteArray(t.data(), static_cast<qsizetype>(t.size()));
}

void ClientWebSocket::fermer() {
  if (!ouverte()) {
    socket_.abort();
    // Stays false if ouvrir was never called, since no connection existed to end.
    fermee_ = commencee_;
    return;
  }
  // The two bytes are status 1000, a normal closure, high byte first. fermee_ turns true only when
  // the socket disconnects.
  envoyer_trame(0x8, QByteArray("\x03\xe8", 2));
}

void ClientWebSocket::lire() {
  tampon_ += socket_.readAll();
  if (!statut_) lire_poignee();
  // Not an else: the read that completes the handshake may already hold the first frames.
  if (ouverte_) lire_trames();
}

void ClientWebSocket::lire_poignee() {
  const qsizetype fin = tampon_.indexOf("\r\n\r\n");
  if (fin < 0) return;
  const QList<QByteArray> lignes = tampon_.first(fin).split('\n');
  tampon_.remove(0, fin + 4);
  const QList<QByteArray> premiere = lignes.value(0).trimmed().split(' ');
  statut_ = premiere.value(1).toInt();
  QCryptographicHash h(QCryptographicHash::Sha1);
  // The key is hashed as its base64 text, not as the 16 decoded bytes, followed by the protocol's
  // fixed GUID.
  h.addData(cle_ + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
  const QByteArray attendue = h.result().toBase64();
  bool cle_juste = false;
  for (const QByteArray& l : lignes) {
    const qsizetype deux_points = l.indexOf(':');
    if (deux_points > 0 && l.first(deux_points).trimmed().toLower() == "sec-websocket-accept") {
      cle_juste = l.sliced(deux_points + 1).trimmed() == attendue;
    }
  }
  ouverte_ = statut_ == 101 && cle_juste;
}

void ClientWebSocket::lire_trames() {
  while (tampon_.size() >= 2) {
    const auto o0 = static_cast<quint8>(tampon_[0]);
    const auto o1 = static_cast<quint8>(tampon_[1]);
    quint64 n = o1 & 0x7f;
    qsizetype tete = 2;
    if (n == 126 || n == 127) {
      const int octets = n == 126 ? 2 : 8;
      if (tampon_.size() < tete + octets) return;
      n = 0;
      for (int k = 0; k < octets; ++k) n = (n << 8) | static_cast<quint8>(tampon_[tete + k]);
      tete += octets;
    }
    const bool masquee = (o1 & 0x80) != 0;  // a server never masks; kept to read what it sent anyway
    if (masquee) tete += 4;
    // An incomplete frame stays in tampon_ untouched, and the next read parses it again from its
    // first byte.
    if (static_cast<quint64>(tampon_.size() - tete) < n) return;
    Trame t{static_cast<quint8>(o0 & 0x0f), tampon_.sliced(tete, static_cast<qsizetype>(n))};
    if (masquee) {
      // tete already counts the four key bytes, so the key starts at tete - 4.
      for (qsizetype k = 0; k < t.charge.size(); ++k) t.charge[k] = static_cast<char>(t.charge[k] ^ tampon_[tete - 4 + k % 4]);
    }
    tampon_.remove(0, tete + static_cast<qsizetype>(n));
    trames.push_back(t);
    const bool finale = (o0 & 0x80) != 0;
    if (t.code == 0x1 || t.code == 0x0) {
      message_ += t.charge;
      if (finale) {
        // Decoded only when the message is whole, because a fragment may end inside a UTF-8
        // character. "Hel" in a non-final 0x1 frame, then "lo" in a final 0x0 frame, gives one
        // call with "Hello"; a ping between them leaves message_ alone.
        const QString m = QString::fromUtf8(message_);
        message_.clear();
        if (sur_message) sur_message(m);
      }
    }
  }
}

}  // namespace korvalis::test
