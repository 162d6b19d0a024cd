#pragma once
// The server side of the WebSocket the live pages keep open (RFC 6455): the opening handshake and
// the frames. The server only ever sends short text messages; the pages only ever send a close
// (and a browser may ping, or send a pong as a heartbeat), so everything else a client sends ends
// the connection. Pure code over bytes, like the request reader it builds on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "direct/requete_http.h"

namespace korvalis {

namespace websocket {

enum Code : std::uint8_t { SUITE = 0x0, TEXTE = 0x1, BINAIRE = 0x2, FERMETURE = 0x8, PING = 0x9, PONG = 0xA };

// Close codes the server gives.
inline constexpr std::uint16_t FERMETURE_NORMALE = 1000;
inline constexpr std::uint16_t ERREUR_PROTOCOLE = 1002;
inline constexpr std::uint16_t NON_ACCEPTE = 1008;  // a frame the pages never send
inline constexpr std::uint16_t TROP_GRAND = 1009;
inline constexpr std::uint16_t DEPART = 1001;  // the server lets go of a page that stopped answering

inline constexpr std::size_t MAX_CHARGE_CLIENT = 1024;

}  // namespace websocket

// Whether the request asks for a WebSocket (`Upgrade: websocket`); such a request is answered by
// the handshake, never as a page.
bool demande_websocket(const RequeteHttp& r);

// The checks of an opening handshake: GET, `Upgrade: websocket`, a `Connection` that holds
// `Upgrade`, version 13 and a key of 16 bytes in base64. 101 and the `Sec-WebSocket-Accept` value,
// or the status of the refusal (405 for another method, 426 for another version, else 400).
struct PoigneeDeMain {
  int statut = 101;
  std::string acceptation;
};
PoigneeDeMain verifier_poignee_de_main(const RequeteHttp& r);

// base64(SHA-1(key + the protocol's fixed GUID)).
std::string cle_acceptation(std::string_view cle);
// The whole 101 answer.
std::string reponse_poignee_de_main(std::string_view acceptation);

// One frame from the server: final, never masked.
std::string trame_serveur(std::uint8_t code, std::string_view charge);
// A close frame with its code (the payload of a close is at most 125 bytes).
std::string trame_fermeture(std::uint16_t code);

struct TrameWebSocket {
  std::uint8_t code = 0;
  bool finale = true;
  std::string charge;  // unmasked
};

// One frame from a client, read from the start of `tampon`. A frame that breaks the protocol
// (reserved bits, unknown code, a control frame split or over 125 bytes), that is not masked, or
// whose payload is over `max_charge`, is an error as soon as its header shows it, before its
// payload arrives.
struct LectureTrame {
  enum class Etat { Complete, Incomplete, Erreur } etat = Etat::Incomplete;
  TrameWebSocket trame;
  std::size_t consommes = 0;      // with Complete: the frame's length in the buffer
  std::uint16_t code_erreur = 0;  // with Erreur: the close code to give
};
LectureTrame lire_trame_client(std::string_view tampon, std::size_t max_charge = websocket::MAX_CHARGE_CLIENT);

}  // namespace korvalis
