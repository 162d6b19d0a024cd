/*
 * Tests the path of a cage-side entry from the posted JSON to the answer. The body is parsed into
 * a request or a refusal message, the access code is checked, and only then is the handler called
 * with the cage, the request and the address. The answer is then turned into an HTTP status and
 * into JSON for the page. Refusals are compared through the constants of textes_bord_cage, so
 * rewording one does not break these tests, but swapping two does. AccesBordCage keeps its count
 * of wrong codes between calls, so the order of calls matters in the handler test.
 */
#include "direct/saisie_bord_cage.h"

#include <gtest/gtest.h>

namespace korvalis {
namespace {

namespace t = textes_bord_cage;

TEST(DemandeSaisieBordCage, CorpsLusOuRefusesAvecLeurMessage) {
  using D = DemandeSaisieBordCage;
  struct Cas {
    std::string corps;
    // Holds either the parsed request or the refusal text, so one comparison checks both which of
    // the two came out and its content.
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
  // Only cage 3 is given a code here, and this object remembers failures across all the calls
  // below.
  AccesBordCage acces({3});
  // Records what reaches the handler, which captures it by reference. Its size shows whether a
  // refused call got through.
  std::vector<std::pair<int, DemandeSaisieBordCage>> vues;
  const TraiteurSaisieBordCage traiteur = [&](int cage, const DemandeSaisieBordCage& d, const std::string& adresse) {
    EXPECT_EQ(adresse, "127.0.0.1");
    vues.emplace_back(cage, d);
    return ReponseSaisieBordCage{true, "écrit"};
  };
  const std::string corps = R"({"combat":1,"vainqueur":5,"methode":"KO","rouge":5,"bleu":7})";
  const std::string code = acces.code(3);
  // The body is good and the code has one character too many, so the code alone decides the
  // answer.
  EXPECT_EQ(traiter_saisie_bord_cage(acces, 3, code + "1", "127.0.0.1", corps, traiteur),
            (ReponseSaisieBordCage{false, t::CODE_INCORRECT}));
  // With the right code, the message is now about the body, which shows that the code was accepted
  // first.
  EXPECT_EQ(traiter_saisie_bord_cage(acces, 3, code, "127.0.0.1", "{", traiteur),
            (ReponseSaisieBordCage{false, t::DEMANDE_ILLISIBLE}));
  // An empty handler gives a refusal of its own even when code and body are both good.
  EXPECT_EQ(traiter_saisie_bord_cage(acces, 3, code, "127.0.0.1", corps, {}),
            (ReponseSaisieBordCage{false, t::SERVICE_FERME}));
  EXPECT_TRUE(vues.empty());
  EXPECT_EQ(traiter_saisie_bord_cage(acces, 3, code, "127.0.0.1", corps, traiteur),
            (ReponseSaisieBordCage{true, "écrit"}));
  ASSERT_EQ(vues.size(), 1u);
  EXPECT_EQ(vues[0], (std::pair{3, DemandeSaisieBordCage{1, 5, "KO", 5, 7}}));
  // Makes the full number of wrong tries itself, so the block does not depend on whether the
  // earlier failure still counts after a success.
  for (int i = 0; i < AccesBordCage::ESSAIS_AVANT_BLOCAGE; ++i) {
    traiter_saisie_bord_cage(acces, 3, "000000x", "127.0.0.1", corps, traiteur);
  }
  // The right code is refused as well once the address is blocked, and the size check after it
  // shows that the handler was not called again.
  EXPECT_EQ(traiter_saisie_bord_cage(acces, 3, code, "127.0.0.1", corps, traiteur),
            (ReponseSaisieBordCage{false, t::ADRESSE_BLOQUEE}));
  EXPECT_EQ(vues.size(), 1u);
}

// The undo's body, the page's token, the status of each answer, and the JSON the page reads: every
// text escaped as on the public pages.
TEST(DemandeSaisieBordCage, AnnulationJetonStatutsEtJson) {
  using A = DemandeAnnulationBordCage;
  const std::string illisible = t::DEMANDE_ILLISIBLE;
  // Follows the rules of the entry's body: one positive whole number, no quotes around it, no
  // other key and no repeated one.
  for (const auto& [corps, attendu] : std::vector<std::pair<std::string, std::variant<A, std::string>>>{
           {R"({"saisie":12})", A{12, {}}},
           {R"( { "saisie" : 3 } )", A{3, {}}},
           {R"({"saisie":0})", illisible},
           {R"({"saisie":"12"})", illisible},
           {R"({"saisie":12,"page":"x"})", illisible},
           {R"({"saisie":12,"saisie":13})", illisible},
           {"{}", illisible},
           {R"({"saisie":1})" + std::string(2100, ' '), std::string(t::DEMANDE_TROP_LONGUE)},
       }) {
    EXPECT_EQ(lire_demande_annulation_bord_cage(corps), attendu) << corps;
  }
  // Lengths 16 and 64 pass while 15 and 65 fail. The rows ending in é and in a blank are 33 and 32
  // bytes long, so it is their last character that gets them refused and not their length.
  for (const auto& [jeton, valide] : std::vector<std::pair<std::string, bool>>{
           {std::string(32, 'a'), true}, {"0123456789abcdef", true}, {std::string(64, 'Z'), true},
           {std::string(15, 'a'), false}, {std::string(65, 'a'), false}, {std::string(31, 'a') + "é", false},
           {std::string(31, 'a') + " ", false}, {"", false}}) {
    EXPECT_EQ(jeton_page_valide(jeton), valide) << jeton;
  }
  // The status is worked out from the success flag and the message alone. Two refusals with
  // different statuses therefore need different texts, and a new message needs its own row here.
  for (const auto& [message, statut] : std::vector<std::pair<const char*, int>>{
           {t::CODE_INCORRECT, 403}, {t::ORIGINE_REFUSEE, 403}, {t::ADRESSE_BLOQUEE, 429}, {t::TROP_DE_SAISIES, 429},
           {t::DEMANDE_ILLISIBLE, 400}, {t::DEMANDE_TROP_LONGUE, 413}, {t::FORMAT_REFUSE, 415},
           {t::COMBAT_DECIDE, 409}, {t::PAGE_PERIMEE, 409}, {t::MAUVAISE_CAGE, 409}, {t::ANNULATION_DELAI, 409},
           {t::ECHEC_ECRITURE, 500}, {t::SERVICE_FERME, 503}}) {
    EXPECT_EQ(statut_http_bord_cage({false, message}), statut) << message;
  }
  EXPECT_EQ(statut_http_bord_cage({true, "écrit", 4}), 200);
  EXPECT_EQ(json_reponse_bord_cage({true, "A <b>&</b>", 4}), R"({"succes":true,"message":"A \u003cb\u003e\u0026\u003c/b\u003e","saisie":4})");
  // Without an entry number the key is still written, as null, so the page finds the same three
  // keys in every answer.
  EXPECT_EQ(json_reponse_bord_cage({false, "non"}), R"({"succes":false,"message":"non","saisie":null})");
  // The next bout is left unset and the blue corner is empty, so that both come out as null
  // instead of disappearing.
  EtatBordCage e;
  e.lisible = true;
  e.en_cours = CombatBordCage{7, 2, "Open <i>", "Finale", CoinBordCage{5, "<SCRIPT> Jean", "Club \"X\""}, std::nullopt};
  e.methodes = {"(Ne pas renseigner)", "KO"};
  e.annulable = SaisieAnnulable{3, "Résultat", 90};
  // The last piece uses the delimiter j because its text contains a closing parenthesis followed
  // by a quote, after "renseigner", which would end a plain raw string too early.
  EXPECT_EQ(json_etat_bord_cage(1, e),
            R"({"succes":true,"cage":1,"lisible":true,"en_cours":{"id":7,"numero":2,"categorie":"Open \u003ci\u003e",)"
            R"("tour":"Finale","rouge":{"id":5,"nom":"\u003cSCRIPT\u003e Jean","club":"Club \"X\""},"bleu":null},)"
            R"j("suivant":null,"methodes":["(Ne pas renseigner)","KO"],"annulable":{"saisie":3,"message":"Résultat","secondes":90}})j");
}

}  // namespace
}  // namespace korvalis
