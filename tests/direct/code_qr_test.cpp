#include "direct/code_qr.h"

#include <gtest/gtest.h>

namespace korvalis {
namespace {

// The 7 × 7 finder pattern of a corner: a dark ring, a light ring, a dark 3 × 3 centre.
bool motif_de_reperage(const CodeQr& c, int x0, int y0) {
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const int anneau = std::min({x, y, 6 - x, 6 - y});
      if (c.sombre(x0 + x, y0 + y) != (anneau != 1)) return false;
    }
  }
  return true;
}

TEST(CodeQr, AdresseEncodeeEnSymboleLisible) {
  const auto c = encoder_qr("http://192.168.1.20:8080/");
  ASSERT_TRUE(c);
  EXPECT_EQ((c->cote - 17) % 4, 0);  // 21, 25, 29… modules: a real version
  EXPECT_TRUE(motif_de_reperage(*c, 0, 0));
  EXPECT_TRUE(motif_de_reperage(*c, c->cote - 7, 0));
  EXPECT_TRUE(motif_de_reperage(*c, 0, c->cote - 7));
  EXPECT_FALSE(motif_de_reperage(*c, c->cote - 7, c->cote - 7));
  // A longer address needs a larger symbol.
  EXPECT_GT(encoder_qr("http://[fe80::1234:5678:9abc:def0]:65535/" + std::string(60, 'x'))->cote, c->cote);
}

TEST(CodeQr, TexteImpossible) {
  EXPECT_FALSE(encoder_qr(""));
  EXPECT_FALSE(encoder_qr(std::string(5000, 'x')));
}

}  // namespace
}  // namespace korvalis
