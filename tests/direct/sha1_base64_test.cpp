// SHA-1 and base64 of the WebSocket handshake, against the published test vectors.
#include "direct/sha1_base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvalis {
namespace {

std::string en_hexadecimal(const EmpreinteSha1& e) {
  static constexpr char chiffres[] = "0123456789abcdef";
  std::string s;
  for (const std::uint8_t o : e) {
    s += chiffres[o >> 4];
    s += chiffres[o & 0x0f];
  }
  return s;
}

TEST(Sha1Base64, EmpreintesDeReference) {
  // The FIPS 180 examples: one block, no byte, a message whose padding takes a second block, and a
  // million bytes over many blocks.
  struct Cas {
    std::string message;
    const char* empreinte;
  };
  const std::vector<Cas> cas = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& k : cas) EXPECT_EQ(en_hexadecimal(sha1(k.message)), k.empreinte) << k.message.size();
}

TEST(Sha1Base64, Base64AllerRetour) {
  struct Cas {
    std::string octets;
    const char* texte;
  };
  const std::vector<Cas> cas = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\x00", 3), "+/8A"},  // the last two letters of the alphabet, and a zero byte
  };
  for (const auto& k : cas) {
    EXPECT_EQ(base64_encoder(k.octets), k.texte) << k.octets;
    EXPECT_EQ(base64_decoder(k.texte), k.octets) << k.texte;
  }
}

TEST(Sha1Base64, Base64LuOuRefuse) {
  struct Cas {
    const char* texte;
    std::optional<std::string> octets;
  };
  const std::vector<Cas> cas = {
      // A text without its padding is read: the handshake has always taken one.
      {"Zm9vYg", "foob"},
      {"Zm9vYmE", "fooba"},
      {"Zm9v*mE=", std::nullopt},  // outside the alphabet
      {"Zm9v-_E=", std::nullopt},  // the URL alphabet is another one
      {"Zm9v YmE=", std::nullopt},
      {"Zm9=YmE=", std::nullopt},  // '=' before the end
      {"Zm9vY===", std::nullopt},  // three of them
      {"Zm9vYg=A", std::nullopt},  // something after it
      {"Zm9vYg=", std::nullopt},   // padded to no multiple of four
      {"====", std::nullopt},
  };
  for (const auto& k : cas) EXPECT_EQ(base64_decoder(k.texte), k.octets) << k.texte;
}

}  // namespace
}  // namespace korvalis
