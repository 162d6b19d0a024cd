/*
 * Turns an HTTP upgrade request into a WebSocket connection, then builds and parses the frames
 * sent over it. The handshake check yields a status and, on 101, the accept value that goes into
 * the response text. After that, outgoing payloads are wrapped unmasked, and incoming bytes are
 * parsed one frame at a time from the front of a buffer. No state is kept here between calls, so
 * the caller holds the buffer and joins fragmented messages.
 */
#include "direct/qt_websocket.h"

#include <QCryptographicHash>

namespace korvalis {

bool demande_websocket(const RequeteHttp& r) {
  return r.valeur("upgrade").trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
}

PoigneeDeMain verifier_poignee_de_main(const RequeteHttp& r) {
  if (r.methode != "GET") return {405, {}};
  if (r.version != 11 || !demande_websocket(r) || !r.contient_jeton("connection", "upgrade")) return {400, {}};
  // 426 is kept for a wrong version, apart from the 400 of a malformed request.
  if (r.nombre("sec-websocket-version") != 1 || r.valeur("sec-websocket-version") != "13") return {426, {}};
  if (r.nombre("sec-websocket-key") != 1) return {400, {}};
  const QByteArray cle = r.valeur("sec-websocket-key");
  // The key must decode strictly to 16 bytes, but the accept value is hashed from the base64 text
  // as received, not from the decoded bytes.
  const auto decodee = QByteArray::fromBase64Encoding(cle, QByteArray::AbortOnBase64DecodingErrors);
  if (!decodee || decodee.decoded.size() != 16) return {400, {}};
  return {101, cle_acceptation(cle)};
}

QByteArray cle_acceptation(QByteArrayView cle) {
  QCryptographicHash h(QCryptographicHash::Sha1);
  h.addData(cle);
  h.addData(QByteArrayView("258EAFA5-E914-47DA-95CA-C5AB0DC85B11"));
  return h.result().toBase64();
}

QByteArray reponse_poignee_de_main(QByteArrayView acceptation) {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
         acceptation.toByteArray() + "\r\n\r\n";
}

QByteArray trame_serveur(quint8 code, QByteArrayView charge) {
  QByteArray t;
  // 10 is the longest header written: 2 bytes plus an 8-byte length.
  t.reserve(charge.size() + 10);
  // The top bit marks the frame as final: each message leaves in a single frame, so text (1)
  // starts with 0x81.
  t.append(static_cast<char>(0x80 | (code & 0x0f)));
  const auto n = static_cast<quint64>(charge.size());
  if (n < 126) {
    t.append(static_cast<char>(n));
  } else if (n <= 0xffff) {
    // Lengths go high byte first: 300 is written 126, 1, 44.
    t.append(static_cast<char>(126));
    t.append(static_cast<char>(n >> 8));
    t.append(static_cast<char>(n & 0xff));
  } else {
    t.append(static_cast<char>(127));
    for (int k = 7; k >= 0; --k) t.append(static_cast<char>((n >> (8 * k)) & 0xff));
  }
  t.append(charge);
  return t;
}

QByteArray trame_fermeture(quint16 code) {
  const char charge[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
  return trame_serveur(websocket::FERMETURE, QByteArrayView(charge, 2));
}

// An empty result means the frame is still incomplete; parsing restarts from the first byte, so
// the caller must keep the buffer and append to it.
LectureTrame lire_trame_client(QByteArrayView tampon, qsizetype max_charge) {
  using Etat = LectureTrame::Etat;
  const auto erreur = [](quint16 code) { return LectureTrame{Etat::Erreur, {}, 0, code}; };
  if (tampon.size() < 2) return {};
  const auto o0 = static_cast<quint8>(tampon[0]);
  const auto o1 = static_cast<quint8>(tampon[1]);
  TrameWebSocket t;
  t.finale = (o0 & 0x80) != 0;
  t.code = o0 & 0x0f;
  if ((o0 & 0x70) != 0) return erreur(websocket::ERREUR_PROTOCOLE);  // no extension was agreed
  const bool controle = (t.code & 0x08) != 0;
  const bool connu = t.code <= websocket::BINAIRE || (t.code >= websocket::FERMETURE && t.code <= websocket::PONG);
  if (!connu) return erreur(websocket::ERREUR_PROTOCOLE);
  if ((o1 & 0x80) == 0) return erreur(websocket::ERREUR_PROTOCOLE);  // a client always masks
  quint64 longueur = o1 & 0x7f;
  // Tested on the 7-bit length, so a control frame announcing an extended length (126 or 127) is
  // refused before those bytes are read.
  if (controle && (!t.finale || longueur > 125)) return erreur(websocket::ERREUR_PROTOCOLE);
  qsizetype position = 2;
  if (longueur >= 126) {
    const int octets = longueur == 126 ? 2 : 8;
    if (tampon.size() < position + octets) return {};
    longueur = 0;
    for (int k = 0; k < octets; ++k) longueur = (longueur << 8) | static_cast<quint8>(tampon[position + k]);
    position += octets;
    if (octets == 8 && (longueur >> 63) != 0) return erreur(websocket::ERREUR_PROTOCOLE);
  }
  // Judged from the header alone, before waiting for the payload, so an oversized frame is never
  // buffered whole.
  if (longueur > static_cast<quint64>(max_charge)) return erreur(websocket::TROP_GRAND);
  if (tampon.size() < position + 4 + static_cast<qsizetype>(longueur)) return {};
  const QByteArrayView masque = tampon.sliced(position, 4);
  position += 4;
  t.charge = tampon.sliced(position, static_cast<qsizetype>(longueur)).toByteArray();
  for (qsizetype k = 0; k < t.charge.size(); ++k) t.charge[k] = static_cast<char>(t.charge[k] ^ masque[k % 4]);
  // The third value is the bytes used, header and mask included: a 5-byte payload gives 2 + 4 + 5
  // = 11.
  return {Etat::Complete, std::move(t), position + static_cast<qsizetype>(longueur), 0};
}

}  // namespace korvalis
