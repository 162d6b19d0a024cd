#pragma once
// SHA-1 and base64, as the WebSocket handshake needs them: the accept key is the base64 of the
// SHA-1 of the client's key, and the client's key must be 16 bytes once decoded. Written here so
// that the handshake is Qt-free core code, built and tested on every system.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvalis {

using EmpreinteSha1 = std::array<std::uint8_t, 20>;

EmpreinteSha1 sha1(std::string_view octets);

// The standard alphabet (A-Z a-z 0-9 + /), padded with '=' to a multiple of four characters.
std::string base64_encoder(std::string_view octets);

// The bytes of a base64 text of the standard alphabet, or nothing when a character is outside it or
// the padding is wrong: '=' only as the last one or two characters of a text whose length is a
// multiple of four. A text without its padding is read (browsers never send one, but the check has
// always taken it).
std::optional<std::string> base64_decoder(std::string_view texte);

}  // namespace korvalis
