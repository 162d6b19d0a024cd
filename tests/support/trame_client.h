#pragma once
// The bytes of one WebSocket frame as a client writes it, for the tests: the core's frame reader is
// fed them directly, and the tests' client on a real socket (ui_client_websocket) sends them.
// Written apart from the server's own framing, so that each checks the other.
#include <cstdint>
#include <string>
#include <string_view>

namespace korvalis::test {

// Masked with a random key unless told otherwise (what a faulty client would send); `finale` false
// leaves the message to be continued.
std::string trame_client(std::uint8_t code, std::string_view charge, bool masquee = true, bool finale = true);

}  // namespace korvalis::test
