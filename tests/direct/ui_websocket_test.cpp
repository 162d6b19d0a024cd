// The WebSocket side of the live pages' server, on bytes: the opening handshake's checks and the
// frames read from a client (written by the tests' own client, not by the server's code).
#include "direct/qt_websocket.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/ui_client_websocket.h"

namespace korvalis {
namespace {

using test::ClientWebSocket;
using Etat = LectureTrame::Etat;

// The bytes go in as a single block, so they must hold a whole request, blank line included. The
// check is an EXPECT because an ASSERT cannot be used in a function that returns a value; after a
// failure the request is still returned and the caller's checks run on it.
RequeteHttp requete(const QByteArray& octets) {
  LecteurRequeteHttp l;
  l.ajouter(octets);
  const auto r = l.lire();
  EXPECT_EQ(r.etat, LecteurRequeteHttp::Etat::Complete) << octets.toStdString();
  return r.requete;
}

// The accept value is the base64 of the SHA-1 of the key's text followed by the protocol's fixed
// GUID: 20 hash bytes give 28 characters. The key is hashed as text, not decoded first.
TEST(WebSocket, CleDAcceptationDuProtocole) {
  // The example of the protocol's text.
  EXPECT_EQ(cle_acceptation("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocket, PoigneeDeMainVerifiee) {
  // The pieces end in CRLF, and the rows add the blank line that closes the headers; without it
  // the reader would not reach Complete and the handshake check would not be what is tested.
  const QByteArray cle = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  const QByteArray version = "Sec-WebSocket-Version: 13\r\n";
  const QByteArray montee = "Upgrade: websocket\r\nConnection: Upgrade\r\n";
  const QByteArray debut = "GET /ws HTTP/1.1\r\nHost: x\r\n";
  struct Cas {
    const char* quoi;
    QByteArray octets;
    int statut;
  };
  // A wrong method gives 405, a missing or different version 426, and the other faults 400.
  // Fifteen bytes encode to 20 valid base64 characters, so that row fails on the decoded length,
  // which must be 16.
  const std::vector<Cas> cas = {
      {"complète", debut + montee + version + cle + "\r\n", 101},
      {"Connection en liste, casse libre",
       debut + "Upgrade: WebSocket\r\nConnection: keep-alive, upgrade\r\n" + version + cle + "\r\n", 101},
      {"autre méthode", "POST /ws HTTP/1.1\r\nHost: x\r\n" + montee + version + cle + "\r\n", 405},
      {"HTTP/1.0", "GET /ws HTTP/1.0\r\n" + montee + version + cle + "\r\n", 400},
      {"Connection sans Upgrade", debut + "Upgrade: websocket\r\nConnection: keep-alive\r\n" + version + cle + "\r\n", 400},
      {"sans clé", debut + montee + version + "\r\n", 400},
      {"clé de 15 octets", debut + montee + version + "Sec-WebSocket-Key: " + QByteArray(15, 'k').toBase64() + "\r\n\r\n", 400},
      {"clé hors base64", debut + montee + version + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25j*Q==\r\n\r\n", 400},
      {"deux clés", debut + montee + version + cle + cle + "\r\n", 400},
      {"sans version", debut + montee + cle + "\r\n", 426},
      {"version 8", debut + montee + "Sec-WebSocket-Version: 8\r\n" + cle + "\r\n", 426},
  };
  for (const auto& k : cas) {
    const PoigneeDeMain p = verifier_poignee_de_main(requete(k.octets));
    EXPECT_EQ(p.statut, k.statut) << k.quoi;
    // A refusal must carry no accept value, so a caller cannot send one by mistake with a 400, 405
    // or 426.
    EXPECT_EQ(p.acceptation, k.statut == 101 ? "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=" : "") << k.quoi;
  }
}

TEST(WebSocket, TramesDuClientLuesOuRefusees) {
  // The largest payload accepted from a client: 1024 bytes pass, and one more gives TROP_GRAND.
  const QByteArray mille(1024, 'm');
  struct Cas {
    const char* quoi;
    QByteArray octets;
    Etat etat;
    quint16 code_erreur;
  };
  // The cuts leave just the header: 2 bytes, 2 of extended length and 4 of mask make 8 for 1025
  // bytes, and 2 + 8 + 4 make 14 for 70000. The ping of 126 bytes is far below 1024, yet is
  // refused as a protocol error because control frames stop at 125.
  const std::vector<Cas> cas = {
      {"texte court", ClientWebSocket::trame(websocket::TEXTE, "salut"), Etat::Complete, 0},
      {"ping vide", ClientWebSocket::trame(websocket::PING, ""), Etat::Complete, 0},
      {"fermeture", ClientWebSocket::trame(websocket::FERMETURE, QByteArray("\x03\xe8", 2)), Etat::Complete, 0},
      {"1024 octets", ClientWebSocket::trame(websocket::BINAIRE, mille), Etat::Complete, 0},
      {"non masquée", ClientWebSocket::trame(websocket::TEXTE, "salut", false), Etat::Erreur, websocket::ERREUR_PROTOCOLE},
      // Refused on its header alone, before its payload comes.
      {"1025 octets", ClientWebSocket::trame(websocket::TEXTE, mille + "x").first(8), Etat::Erreur, websocket::TROP_GRAND},
      {"longueur sur 64 bits", ClientWebSocket::trame(websocket::TEXTE, QByteArray(70000, 'a')).first(14), Etat::Erreur,
       websocket::TROP_GRAND},
      {"bit réservé", "\xc1\x80" + QByteArray(4, '\0'), Etat::Erreur, websocket::ERREUR_PROTOCOLE},
      {"code inconnu", ClientWebSocket::trame(0x3, "x"), Etat::Erreur, websocket::ERREUR_PROTOCOLE},
      {"ping en morceaux", ClientWebSocket::trame(websocket::PING, "x", true, false), Etat::Erreur,
       websocket::ERREUR_PROTOCOLE},
      {"ping de 126 octets", ClientWebSocket::trame(websocket::PING, QByteArray(126, 'p')), Etat::Erreur,
       websocket::ERREUR_PROTOCOLE},
  };
  for (const auto& k : cas) {
    const LectureTrame l = lire_trame_client(k.octets);
    EXPECT_EQ(l.etat, k.etat) << k.quoi;
    EXPECT_EQ(l.code_erreur, k.code_erreur) << k.quoi;
    // The count is checked for complete frames alone, where it must cover header, mask and
    // payload.
    if (k.etat == Etat::Complete) EXPECT_EQ(l.consommes, k.octets.size()) << k.quoi;
  }
  // Bytes of a following frame may already be in the buffer: the count must stop at 11 and leave
  // "reste" unread.
  const LectureTrame texte = lire_trame_client(ClientWebSocket::trame(websocket::TEXTE, "salut") + "reste");
  EXPECT_EQ(texte.trame.code, websocket::TEXTE);
  EXPECT_EQ(texte.trame.charge, "salut");  // unmasked
  EXPECT_EQ(texte.consommes, 2 + 4 + 5);
  // Every beginning of a good frame is only unfinished.
  const QByteArray longue = ClientWebSocket::trame(websocket::TEXTE, QByteArray(300, 'a'));
  // The frame has 308 bytes (4 of header, 4 of mask, 300 of payload), so the cuts from 0 to 307
  // fall inside the length, the mask and the payload, and the empty input counts as unfinished
  // too.
  for (qsizetype n = 0; n < longue.size(); ++n) {
    EXPECT_EQ(lire_trame_client(longue.first(n)).etat, Etat::Incomplete) << n;
  }
}

TEST(WebSocket, TramesDuServeurNonMasqueesAvecLaBonneLongueur) {
  struct Cas {
    qsizetype charge;
    qsizetype tete;
  };
  // The sizes sit on both sides of the changes of length format: up to 125 in the second byte, up
  // to 65535 in 2 more bytes, beyond that in 8 more.
  for (const auto& k : std::vector<Cas>{{0, 2}, {125, 2}, {126, 4}, {65535, 4}, {65536, 10}}) {
    const QByteArray t = trame_serveur(websocket::TEXTE, QByteArray(k.charge, 'a'));
    EXPECT_EQ(t.size(), k.tete + k.charge) << k.charge;
    // 0x81 is the final-fragment bit plus the text code 1. The cast matters where char is signed,
    // since the byte would otherwise compare as -127.
    EXPECT_EQ(static_cast<quint8>(t[0]), 0x81) << k.charge;
    EXPECT_EQ(static_cast<quint8>(t[1]) & 0x80, 0) << k.charge;  // never masked
  }
  // A final close frame (0x88) with 2 bytes of payload: the code 1009 as 0x03f1, high byte first,
  // and no reason text.
  EXPECT_EQ(trame_fermeture(websocket::TROP_GRAND), QByteArray("\x88\x02\x03\xf1", 4));
}

}  // namespace
}  // namespace korvalis
