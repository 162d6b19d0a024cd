#include "direct/saisie_bord_cage.h"

#include <gtest/gtest.h>

namespace korvalis {
namespace {

namespace t = textes_bord_cage;

TEST(DemandeSaisieBordCage, CorpsLusOuRefusesAvecLeurMessage) {
  using D = DemandeSaisieBordCage;
  struct Cas {
    std::string corps;
    std::variant<D, std::string> attendu;
  };
  const std::string illisible = t::DEMANDE_ILLISIBLE;
  const std::vector<Cas> cas = {
      {R"({"combat":12,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7})", D{12, 5, "KO", 5, 7}},
      {" \n{ \"bleu\" : null , \"rouge\":5,\"methode\":\"\",\"vainqueur\":5,\"combat\":1 }\r\n", D{1, 5, "", 5, {}}},
      {R"({"combat":1,"vainqueur":5,"methode":"Soumission \u00e9tranglement \"arri\u00e8re\"","rouge":5,"bleu":7})",
       D{1, 5, "Soumission étranglement \"arrière\"", 5, 7}},
      {R"({"combat":1,"vainqueur":5,"methode":"Décision 🥊","rouge":5,"bleu":7})", D{1, 5, "Décision 🥊", 5, 7}},
      {R"({"combat":1,"vainqueur":5,"methode":"\ud83e\udd4a","rouge":5,"bleu":7})", D{1, 5, "🥊", 5, 7}},
      // Every way out of the one flat object.
      {"", illisible},
      {"[]", illisible},
      {"{}", illisible},
      {R"({"combat":1,"vainqueur":5,"methode":"KO","rouge":5})", illisible},
      {R"({"combat":1,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7,"cage":3})", illisible},
      {R"({"combat":1,"combat":2,"vainqueur":5,"methode":"KO","rouge":5})", illisible},
      {R"({"combat":1,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7} x)", illisible},
      {R"({"combat":1,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7,})", illisible},
      {R"({"combat":"1","vainqueur":5,"methode":"KO","rouge":5,"bleu":7})", illisible},
      {R"({"combat":0,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7})", illisible},
      {R"({"combat":-1,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7})", illisible},
      {R"({"combat":1.5,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7})", illisible},
      {R"({"combat":1e3,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7})", illisible},
      {R"({"combat":01,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7})", illisible},
      {R"({"combat":9999999999999999,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7})", illisible},
      {R"({"combat":1,"vainqueur":null,"methode":"KO","rouge":5,"bleu":7})", illisible},
      {R"({"combat":1,"vainqueur":5,"methode":null,"rouge":5,"bleu":7})", illisible},
      {R"({"combat":1,"vainqueur":5,"methode":3,"rouge":5,"bleu":7})", illisible},
      {R"({"combat":1,"vainqueur":5,"methode":{"a":1},"rouge":5,"bleu":7})", illisible},
      {R"({"combat":1,"vainqueur":5,"methode":"KO","rouge":true,"bleu":7})", illisible},
      {R"({"combat":1,"vainqueur":5,"methode":"\u0000","rouge":5,"bleu":7})", illisible},
      {R"({"combat":1,"vainqueur":5,"methode":"\ud83e","rouge":5,"bleu":7})", illisible},
      {R"({"combat":1,"vainqueur":5,"methode":"\x","rouge":5,"bleu":7})", illisible},
      {"{\"combat\":1,\"vainqueur\":5,\"methode\":\"a\tb\",\"rouge\":5,\"bleu\":7}", illisible},
      {"{\"combat\":1,\"vainqueur\":5,\"methode\":\"\xC3\",\"rouge\":5,\"bleu\":7}", illisible},
      {"{\"combat\":1,\"vainqueur\":5,\"methode\":\"\xC0\xAF\",\"rouge\":5,\"bleu\":7}", illisible},
      {"{\"combat\":1,\"vainqueur\":5,\"methode\":\"\xED\xA0\x80\",\"rouge\":5,\"bleu\":7}", illisible},
      {"{\"combat\":1,\"vainqueur\":5,\"methode\":\"KO\",\"rouge\":5,\"bleu\":7", illisible},
      {"{\"combat\":1,\"vainqueur\":5,\"methode\":\"" + std::string(201, 'a') + "\",\"rouge\":5,\"bleu\":7}", illisible},
      {"{\"combat\":1,\"vainqueur\":5,\"methode\":\"\",\"rouge\":5,\"bleu\":7}" + std::string(2100, ' '),
       std::string(t::DEMANDE_TROP_LONGUE)},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(lire_demande_saisie_bord_cage(c.corps), c.attendu) << c.corps;
  }
  // Every prefix of a good body is refused, never read past its end.
  const std::string bon = R"({"combat":12,"vainqueur":5,"methode":"Décision \u00e9","rouge":5,"bleu":7})";
  for (std::size_t n = 0; n < bon.size(); ++n) {
    EXPECT_TRUE(std::holds_alternative<std::string>(lire_demande_saisie_bord_cage(bon.substr(0, n)))) << n;
  }
}

// The code is checked before the body is read, and nothing reaches the writer unless both pass.
TEST(DemandeSaisieBordCage, LeTraiteurNeVoitQueLesDemandesAutoriseesEtLisibles) {
  AccesBordCage acces({3});
  std::vector<std::pair<int, DemandeSaisieBordCage>> vues;
  const TraiteurSaisieBordCage traiteur = [&](int cage, const DemandeSaisieBordCage& d, const std::string& adresse) {
    EXPECT_EQ(adresse, "127.0.0.1");
    vues.emplace_back(cage, d);
    return ReponseSaisieBordCage{true, "écrit"};
  };
  const std::string corps = R"({"combat":1,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7})";
  const std::string code = acces.code(3);
  EXPECT_EQ(traiter_saisie_bord_cage(acces, 3, code + "1", "127.0.0.1", corps, traiteur),
            (ReponseSaisieBordCage{false, t::CODE_INCORRECT}));
  EXPECT_EQ(traiter_saisie_bord_cage(acces, 3, code, "127.0.0.1", "{", traiteur),
            (ReponseSaisieBordCage{false, t::DEMANDE_ILLISIBLE}));
  EXPECT_EQ(traiter_saisie_bord_cage(acces, 3, code, "127.0.0.1", corps, {}),
            (ReponseSaisieBordCage{false, t::SERVICE_FERME}));
  EXPECT_TRUE(vues.empty());
  EXPECT_EQ(traiter_saisie_bord_cage(acces, 3, code, "127.0.0.1", corps, traiteur),
            (ReponseSaisieBordCage{true, "écrit"}));
  ASSERT_EQ(vues.size(), 1u);
  EXPECT_EQ(vues[0], (std::pair{3, DemandeSaisieBordCage{1, 5, "KO", 5, 7}}));
  for (int i = 0; i < AccesBordCage::ESSAIS_AVANT_BLOCAGE; ++i) {
    traiter_saisie_bord_cage(acces, 3, "000000x", "127.0.0.1", corps, traiteur);
  }
  EXPECT_EQ(traiter_saisie_bord_cage(acces, 3, code, "127.0.0.1", corps, traiteur),
            (ReponseSaisieBordCage{false, t::ADRESSE_BLOQUEE}));
  EXPECT_EQ(vues.size(), 1u);
}

}  // namespace
}  // namespace korvalis
