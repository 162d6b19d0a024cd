/*
 * Builds the frame in wire order: the final bit with the code, the mask bit with the length, the
 * key if masked, then the payload.
 */
#include "support/trame_client.h"

#include <random>

namespace korvalis::test {

std::string trame_client(std::uint8_t code, std::string_view charge, bool masquee, bool finale) {
  std::string t;
  t += static_cast<char>((finale ? 0x80 : 0) | code);
  const unsigned bit_masque = masquee ? 0x80 : 0;
  const auto n = static_cast<std::uint64_t>(charge.size());
  // The shortest of three length forms is used: 5 fits in the second byte, 200 becomes 126 then
  // 0x00 0xC8, and 65536 becomes 127 then eight bytes, high byte first.
  if (n < 126) {
    t += static_cast<char>(bit_masque | n);
  } else if (n < 65536) {
    t += static_cast<char>(bit_masque | 126);
    t += static_cast<char>(n >> 8);
    t += static_cast<char>(n);
  } else {
    t += static_cast<char>(bit_masque | 127);
    for (int k = 56; k >= 0; k -= 8) t += static_cast<char>(n >> k);
  }
  std::string corps(charge);
  if (masquee) {
    // A new key for every frame, as a browser does: a reader that forgot to unmask cannot pass.
    static std::mt19937_64 generateur{std::random_device{}()};
    const auto m = static_cast<std::uint32_t>(generateur());
    const char masque[4] = {char(m >> 24), char(m >> 16), char(m >> 8), char(m)};
    t.append(masque, 4);
    // XOR is its own inverse, so the reader recovers the payload with the same key.
    for (std::size_t k = 0; k < corps.size(); ++k) corps[k] = static_cast<char>(corps[k] ^ masque[k % 4]);
  }
  return t + corps;
}

}  // namespace korvalis::test
