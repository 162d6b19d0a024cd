// The WebSocket side of the live pages' server, on bytes: the opening handshake's checks and the
// frames read from a client (written by the tests' own frame writer, not by the server's code).
#include "direct/websocket.h"

#include "direct/sha1_base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/trame_client.h"

namespace korvalis {
namespace {

using test::trame_client;
using Etat = LectureTrame::Etat;

// Uses a new reader for each call, so no bytes are left over from an earlier row. A request that
// does not parse is reported with its raw bytes, but the test goes on with whatever was read, so a
// second failure on the status may follow from the first.
RequeteHttp requete(const std::string& octets) {
  LecteurRequeteHttp l;
  l.ajouter(octets);
  const auto r = l.lire();
  EXPECT_EQ(r.etat, LecteurRequeteHttp::Etat::Complete) << octets;
  return r.requete;
}

// Checks the hash and the base64 together against a known answer. The handshake table reuses this
// key and value, so a failure here makes its 101 rows fail too; look at this test first.
TEST(WebSocket, CleDAcceptationDuProtocole) {
  // The example of the protocol's text.
  EXPECT_EQ(cle_acceptation("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocket, PoigneeDeMainVerifiee) {
  const std::string cle = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  const std::string version = "Sec-WebSocket-Version: 13\r\n";
  // Both upgrade headers travel together here, so the rows that alter one of them spell out the
  // pair instead of using this piece.
  const std::string montee = "Upgrade: websocket\r\nConnection: Upgrade\r\n";
  const std::string debut = "GET /ws HTTP/1.1\r\nHost: x\r\n";
  struct Cas {
    const char* quoi;
    std::string octets;
    int statut;
  };
  // Rows depart from a good request in the point they name, so the status can be traced to it. The
  // key with "=A" at its end has the right 24 characters, but a padding sign followed by data is
  // not valid base64; a check on length alone would let it through.
  const std::vector<Cas> cas = {
      {"complète", debut + montee + version + cle + "\r\n", 101},
      {"Connection en liste, casse libre",
       debut + "Upgrade: WebSocket\r\nConnection: keep-alive, upgrade\r\n" + version + cle + "\r\n", 101},
      {"autre méthode", "POST /ws HTTP/1.1\r\nHost: x\r\n" + montee + version + cle + "\r\n", 405},
      {"HTTP/1.0", "GET /ws HTTP/1.0\r\n" + montee + version + cle + "\r\n", 400},
      {"Connection sans Upgrade", debut + "Upgrade: websocket\r\nConnection: keep-alive\r\n" + version + cle + "\r\n", 400},
      {"sans clé", debut + montee + version + "\r\n", 400},
      {"clé de 15 octets", debut + montee + version + "Sec-WebSocket-Key: " + base64_encoder(std::string(15, 'k')) + "\r\n\r\n", 400},
      {"clé hors base64", debut + montee + version + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25j*Q==\r\n\r\n", 400},
      {"clé mal remplie", debut + montee + version + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ=A\r\n\r\n", 400},
      {"deux clés", debut + montee + version + cle + cle + "\r\n", 400},
      {"sans version", debut + montee + cle + "\r\n", 426},
      {"version 8", debut + montee + "Sec-WebSocket-Version: 8\r\n" + cle + "\r\n", 426},
  };
  for (const auto& k : cas) {
    const PoigneeDeMain p = verifier_poignee_de_main(requete(k.octets));
    EXPECT_EQ(p.statut, k.statut) << k.quoi;
    // The good rows share one key, so they share one accept value, whatever the case or the list
    // form of their headers; refused rows must leave it empty.
    EXPECT_EQ(p.acceptation, k.statut == 101 ? "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=" : "") << k.quoi;
  }
}

TEST(WebSocket, TramesDuClientLuesOuRefusees) {
  // Sits exactly on the payload limit; the 1025-byte row adds one character to it to cross the
  // limit.
  const std::string mille(1024, 'm');
  struct Cas {
    const char* quoi;
    std::string octets;
    Etat etat;
    // Zero for a complete frame, otherwise the close code that tells the client why it was
    // refused.
    std::uint16_t code_erreur;
  };
  // In the frame writer's calls the third argument turns masking off and the fourth clears the
  // final bit. The bytes 0xc1 0x80 are written by hand: 0xc1 is a final text frame, 0x81, with the
  // reserved bit 0x40 added, and 0x80 is masked with length 0.
  const std::vector<Cas> cas = {
      {"texte court", trame_client(websocket::TEXTE, "salut"), Etat::Complete, 0},
      {"ping vide", trame_client(websocket::PING, ""), Etat::Complete, 0},
      {"fermeture", trame_client(websocket::FERMETURE, std::string("\x03\xe8", 2)), Etat::Complete, 0},
      {"1024 octets", trame_client(websocket::BINAIRE, mille), Etat::Complete, 0},
      {"non masquée", trame_client(websocket::TEXTE, "salut", false), Etat::Erreur, websocket::ERREUR_PROTOCOLE},
      // Refused on its header alone, before its payload comes.
      {"1025 octets", trame_client(websocket::TEXTE, mille + "x").substr(0, 8), Etat::Erreur, websocket::TROP_GRAND},
      {"longueur sur 64 bits", trame_client(websocket::TEXTE, std::string(70000, 'a')).substr(0, 14), Etat::Erreur,
       websocket::TROP_GRAND},
      {"bit réservé", "\xc1\x80" + std::string(4, '\0'), Etat::Erreur, websocket::ERREUR_PROTOCOLE},
      {"code inconnu", trame_client(0x3, "x"), Etat::Erreur, websocket::ERREUR_PROTOCOLE},
      {"ping en morceaux", trame_client(websocket::PING, "x", true, false), Etat::Erreur,
       websocket::ERREUR_PROTOCOLE},
      {"ping de 126 octets", trame_client(websocket::PING, std::string(126, 'p')), Etat::Erreur,
       websocket::ERREUR_PROTOCOLE},
  };
  for (const auto& k : cas) {
    const LectureTrame l = lire_trame_client(k.octets);
    EXPECT_EQ(l.etat, k.etat) << k.quoi;
    EXPECT_EQ(l.code_erreur, k.code_erreur) << k.quoi;
    // Refused rows are left out, since some are cut to their header and the connection ends there
    // anyway.
    if (k.etat == Etat::Complete) EXPECT_EQ(l.consommes, k.octets.size()) << k.quoi;
  }
  // The input is a temporary that is gone after this line, while the result is read below, so the
  // decoded payload must own its bytes and not point into the input.
  const LectureTrame texte = lire_trame_client(trame_client(websocket::TEXTE, "salut") + "reste");
  EXPECT_EQ(texte.trame.code, websocket::TEXTE);
  EXPECT_EQ(texte.trame.charge, "salut");  // unmasked
  EXPECT_EQ(texte.consommes, 2u + 4 + 5);
  // Every beginning of a good frame is only unfinished.
  const std::string longue = trame_client(websocket::TEXTE, std::string(300, 'a'));
  // Stops one byte short of the whole frame, at 307 of 308. An error on a short read would drop a
  // client whose frame merely arrived in several pieces. The view avoids copying the prefix at
  // each step.
  for (std::size_t n = 0; n < longue.size(); ++n) {
    EXPECT_EQ(lire_trame_client(std::string_view(longue).substr(0, n)).etat, Etat::Incomplete) << n;
  }
}

TEST(WebSocket, TramesDuServeurNonMasqueesAvecLaBonneLongueur) {
  struct Cas {
    std::size_t charge;
    std::size_t tete;
  };
  // For example, 126 bytes no longer fit the 7-bit length, whose values 126 and 127 announce a
  // longer field, so the header grows from 2 to 4 bytes; 65536 needs the 8-byte field, which makes
  // 10.
  for (const auto& k : std::vector<Cas>{{0, 2}, {125, 2}, {126, 4}, {65535, 4}, {65536, 10}}) {
    const std::string t = trame_serveur(websocket::TEXTE, std::string(k.charge, 'a'));
    EXPECT_EQ(t.size(), k.tete + k.charge) << k.charge;
    // The unsigned cast keeps the byte at 0x81 on platforms where char is signed.
    EXPECT_EQ(static_cast<std::uint8_t>(t[0]), 0x81) << k.charge;
    EXPECT_EQ(static_cast<std::uint8_t>(t[1]) & 0x80, 0) << k.charge;  // never masked
  }
  // The code TROP_GRAND goes out as 1009, in network byte order: 0x03 then 0xf1, after a length
  // byte of 2.
  EXPECT_EQ(trame_fermeture(websocket::TROP_GRAND), std::string("\x88\x02\x03\xf1", 4));
}

}  // namespace
}  // namespace korvalis
