/*
 * Turns requests and received bytes into answers without touching a socket, and keeps no state
 * between calls. An opening request goes through verifier_poignee_de_main, whose accept value
 * reponse_poignee_de_main then wraps into the answer. After that, lire_trame_client reads frames
 * from the caller's buffer and reports how many bytes each took, while trame_serveur builds what
 * goes back.
 */
#include "direct/websocket.h"

#include "direct/sha1_base64.h"

namespace korvalis {

namespace {

// Folds the ASCII letters only, so the result does not depend on the locale.
bool egal_sans_casse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto minuscule = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (minuscule(a[k]) != minuscule(b[k])) return false;
  }
  return true;
}

}  // namespace

bool demande_websocket(const RequeteHttp& r) {
  // Header values are kept without their surrounding blanks.
  return egal_sans_casse(r.valeur("upgrade"), "websocket");
}

PoigneeDeMain verifier_poignee_de_main(const RequeteHttp& r) {
  // The order of the checks picks the status: a POST with a wrong version gets 405, not 426.
  if (r.methode != "GET") return {405, {}};
  if (r.version != 11 || !demande_websocket(r) || !r.contient_jeton("connection", "upgrade")) return {400, {}};
  // A missing or repeated version header fails on the count and gets 426 as well.
  if (r.nombre("sec-websocket-version") != 1 || r.valeur("sec-websocket-version") != "13") return {426, {}};
  if (r.nombre("sec-websocket-key") != 1) return {400, {}};
  const std::string cle = r.valeur("sec-websocket-key");
  // Decoding serves only to check the length: the accept value is computed from the base64 text as
  // received.
  const auto decodee = base64_decoder(cle);
  if (!decodee || decodee->size() != 16) return {400, {}};
  return {101, cle_acceptation(cle)};
}

std::string cle_acceptation(std::string_view cle) {
  std::string texte(cle);
  texte += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  const EmpreinteSha1 e = sha1(texte);
  // The raw 20 bytes of the digest are encoded, not their hexadecimal text.
  return base64_encoder(std::string_view(reinterpret_cast<const char*>(e.data()), e.size()));
}

std::string reponse_poignee_de_main(std::string_view acceptation) {
  std::string r = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ";
  r += acceptation;
  r += "\r\n\r\n";
  return r;
}

std::string trame_serveur(std::uint8_t code, std::string_view charge) {
  std::string t;
  t.reserve(charge.size() + 10);
  t += static_cast<char>(0x80 | (code & 0x0f));
  const auto n = static_cast<std::uint64_t>(charge.size());
  // Lengths are written high byte first: 300 bytes give 126, then 1 and 44.
  if (n < 126) {
    t += static_cast<char>(n);
  } else if (n <= 0xffff) {
    t += static_cast<char>(126);
    t += static_cast<char>(n >> 8);
    t += static_cast<char>(n & 0xff);
  } else {
    t += static_cast<char>(127);
    for (int k = 7; k >= 0; --k) t += static_cast<char>((n >> (8 * k)) & 0xff);
  }
  t += charge;
  return t;
}

std::string trame_fermeture(std::uint16_t code) {
  const char charge[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
  return trame_serveur(websocket::FERMETURE, std::string_view(charge, 2));
}

LectureTrame lire_trame_client(std::string_view tampon, std::size_t max_charge) {
  using Etat = LectureTrame::Etat;
  const auto erreur = [](std::uint16_t code) { return LectureTrame{Etat::Erreur, {}, 0, code}; };
  // The default result is Incomplete with nothing consumed, so the caller can try again once more
  // bytes have come.
  if (tampon.size() < 2) return {};
  const auto o0 = static_cast<std::uint8_t>(tampon[0]);
  const auto o1 = static_cast<std::uint8_t>(tampon[1]);
  TrameWebSocket t;
  t.finale = (o0 & 0x80) != 0;
  t.code = o0 & 0x0f;
  if ((o0 & 0x70) != 0) return erreur(websocket::ERREUR_PROTOCOLE);  // no extension was agreed
  const bool controle = (t.code & 0x08) != 0;
  const bool connu = t.code <= websocket::BINAIRE || (t.code >= websocket::FERMETURE && t.code <= websocket::PONG);
  if (!connu) return erreur(websocket::ERREUR_PROTOCOLE);
  if ((o1 & 0x80) == 0) return erreur(websocket::ERREUR_PROTOCOLE);  // a client always masks
  std::uint64_t longueur = o1 & 0x7f;
  // 126 and 127 announce a longer length field, so they fail this test too, before that field is
  // read.
  if (controle && (!t.finale || longueur > 125)) return erreur(websocket::ERREUR_PROTOCOLE);
  std::size_t position = 2;
  if (longueur >= 126) {
    const std::size_t octets = longueur == 126 ? 2 : 8;
    if (tampon.size() < position + octets) return {};
    longueur = 0;
    for (std::size_t k = 0; k < octets; ++k) longueur = (longueur << 8) | static_cast<std::uint8_t>(tampon[position + k]);
    position += octets;
    if (octets == 8 && (longueur >> 63) != 0) return erreur(websocket::ERREUR_PROTOCOLE);
  }
  if (longueur > max_charge) return erreur(websocket::TROP_GRAND);
  // From here the length is at most max_charge: it fits in a size_t.
  const auto n = static_cast<std::size_t>(longueur);
  if (tampon.size() < position + 4 + n) return {};
  const std::string_view masque = tampon.substr(position, 4);
  position += 4;
  t.charge.assign(tampon.substr(position, n));
  // The four mask bytes repeat: byte 5 of the payload is combined with mask byte 1.
  for (std::size_t k = 0; k < n; ++k) t.charge[k] = static_cast<char>(t.charge[k] ^ masque[k % 4]);
  // The count covers header, mask and payload: a payload of 5 bytes consumes 2 + 4 + 5 = 11.
  return {Etat::Complete, std::move(t), position + n, 0};
}

}  // namespace korvalis
