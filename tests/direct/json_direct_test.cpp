/*
 * Compares the JSON text built by texte_json and EcrivainJson with the exact string expected. A
 * writer is made fresh for each document, fed through its calls in document order, then read once
 * with resultat.
 */
#include "direct/json_direct.h"

#include <gtest/gtest.h>

namespace korvalis {
namespace {

TEST(JsonDirect, TexteEchappe) {
  // Some literals are cut in two after a hex escape because C++ lets the escape take every hex
  // digit that follows: "\x1eb" would swallow the b.
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"Dupont", R"("Dupont")"},
      {"Élodie", "\"Élodie\""},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"<script>alert(1)</script>", R"("\u003cscript\u003ealert(1)\u003c/script\u003e")"},
      {"O'Neil & fils", R"("O\u0027Neil \u0026 fils")"},
      {"ligne\nsuite\t\x01", R"("ligne\nsuite\t\u0001")"},
      {"\xE2\x80\xA8", R"("\u2028")"},
      // Every control character is escaped, up to the last one, and DEL.
      {"a\x1e" "b\x1f" "c\x7f", R"("a\u001eb\u001fc\u007f")"},
      {"\x20~", R"(" ~")"},
      {"mal\xFF" "forme", "\"mal\xEF\xBF\xBD" "forme\""},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(texte_json(entree), attendu) << entree;
}

TEST(JsonDirect, ObjetsTableauxEtNombres) {
  EcrivainJson j;
  // The calls never mention commas, so the writer has to place them itself.
  j.objet().champ("n", 3).champ("ok", true).champ("x", 1.5).champ("neg", -0.25).champ("nom", "A");
  j.cle("liste").tableau().entier(1).nul().objet().fin_objet().tableau().fin_tableau().fin_tableau();
  j.fin_objet();
  EXPECT_EQ(j.resultat(), R"({"n":3,"ok":true,"x":1.500,"neg":-0.250,"nom":"A","liste":[1,null,{},[]]})");
}

TEST(JsonDirect, ReelsArrondisAuMillieme) {
  // 2.9996 has to carry into the whole part and give 3.000, and -0.0006 has to keep its sign when
  // it becomes -0.001.
  const std::vector<std::pair<double, std::string>> cas = {
      {0.0006, "0.001"}, {2.9996, "3.000"}, {1.0004, "1.000"}, {-0.0006, "-0.001"}, {-2.9996, "-3.000"}, {12.3456, "12.346"},
  };
  for (const auto& [x, attendu] : cas) {
    EcrivainJson j;
    j.reel(x);
    EXPECT_EQ(j.resultat(), attendu) << x;
  }
}

}  // namespace
}  // namespace korvalis
