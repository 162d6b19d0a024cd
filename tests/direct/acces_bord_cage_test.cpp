/*
 * Checks the codes that open each cage's entry page: how they are drawn, compared, refused,
 * limited and revoked. The tests drive AccesBordCage through a clock moved by hand, so minutes of
 * locking or rate limiting pass without waiting. Two separate limits are exercised: wrong codes
 * count against the address that sent them, accepted entries count against the code. Entries
 * through verifier and reads through verifier_lecture share the first limit, but reads leave the
 * second alone.
 */
#include "direct/acces_bord_cage.h"

#include <gtest/gtest.h>

#include <set>

namespace korvalis {
namespace {

using namespace std::chrono_literals;

// A clock that moves only when a test adds to maintenant. fonction captures this, so the Horloge
// must outlive the AccesBordCage using it and must not be moved; the tests declare it first for
// that reason.
struct Horloge {
  std::chrono::steady_clock::time_point maintenant{};
  AccesBordCage::Horloge fonction() {
    return [this] { return maintenant; };
  }
};

// Changes the last digit only, so the wrong code keeps its length and is refused for its content:
// "123456" gives "123450", and "123450" gives "123451". The code must not be empty, since back()
// needs a character.
std::string autre_code(const std::string& code) {
  std::string faux = code;
  faux.back() = faux.back() == '0' ? '1' : '0';
  return faux;
}

TEST(AccesBordCage, CodesDeSixChiffresAuMoinsDistinctsEtTiresANeuf) {
  const AccesBordCage a({1, 2, 3});
  const AccesBordCage b({1, 2, 3});
  std::set<std::string> vus;
  for (const int cage : {1, 2, 3}) {
    const std::string code = a.code(cage);
    ASSERT_GE(code.size(), AccesBordCage::CHIFFRES_CODE);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
    vus.insert(code);
    vus.insert(b.code(cage));
  }
  // Six codes of a million each: two alike among them would say the drawing is not random.
  EXPECT_EQ(vus.size(), 6u);
  // A cage that was not given to the constructor has an empty code.
  EXPECT_EQ(a.code(4), "");
  EXPECT_EQ(a.cages(), (std::vector<int>{1, 2, 3}));
}

TEST(AccesBordCage, ComparaisonEnTempsConstant) {
  struct Cas {
    const char* a;
    const char* b;
    bool egal;
  };
  for (const Cas& c : std::vector<Cas>{{"123456", "123456", true},
                                        {"123456", "123457", false},
                                        {"123456", "12345", false},
                                        {"123456", "1234567", false},
                                        {"", "", true},
                                        {"123456", "", false}}) {
    // Two empty texts compare equal, so verifier needs its own refusal for a cage without a code:
    // the "cage sans code" scenario below sends an empty code to cage 9 and expects CodeIncorrect.
    EXPECT_EQ(egal_temps_constant(c.a, c.b), c.egal) << c.a << " / " << c.b;
  }
}

// One scenario per line, played from a fresh start: the verdicts in order, the clock moved before each.
TEST(AccesBordCage, VerdictsSelonCodeAdresseDelaiEtRevocation) {
  enum Code { Bon, Faux, Vide, Long };
  struct Pas {
    // Added to the clock before the step, so waits are counted from the previous step, not from
    // the start.
    std::chrono::seconds attente;
    int cage;
    Code code;
    const char* adresse;
    VerdictAcces attendu;
  };
  struct Scenario {
    const char* nom;
    std::vector<Pas> pas;
    bool revoquer_cage_1_avant_le_dernier = false;
  };
  using V = VerdictAcces;
  // The fifth wrong code still answers CodeIncorrect; the lock shows from the next attempt. The
  // five is written out here, so it has to follow the threshold if that changes.
  std::vector<Pas> cinq_faux;
  for (int i = 0; i < 5; ++i) cinq_faux.push_back({0s, 1, Faux, "10.0.0.5", V::CodeIncorrect});
  auto avec = [&](std::vector<Pas> suite) {
    auto p = cinq_faux;
    p.insert(p.end(), suite.begin(), suite.end());
    return p;
  };
  // The lock is bounded from both sides: still closed at 59 s, open at 60 s. In the scenario with
  // four wrong codes, the good one must clear the count, or the wrong code after it would be the
  // fifth and the last step would find the address locked.
  const std::vector<Scenario> scenarios = {
      {"bon code", {{0s, 1, Bon, "10.0.0.5", V::Accepte}}},
      {"code d'une autre cage", {{0s, 2, Bon, "10.0.0.5", V::CodeIncorrect}}},
      {"cage sans code", {{0s, 9, Vide, "10.0.0.5", V::CodeIncorrect}}},
      {"code trop long", {{0s, 1, Long, "10.0.0.5", V::CodeIncorrect}}},
      {"cinq faux bloquent même le bon code", avec({{0s, 1, Bon, "10.0.0.5", V::AdresseBloquee},
                                                    {59s, 1, Bon, "10.0.0.5", V::AdresseBloquee}})},
      {"le blocage dure une minute", avec({{60s, 1, Bon, "10.0.0.5", V::Accepte}})},
      {"une autre adresse n'est pas bloquée", avec({{0s, 1, Bon, "10.0.0.6", V::Accepte}})},
      {"quatre faux puis le bon remettent à zéro",
       {{0s, 1, Faux, "a", V::CodeIncorrect}, {0s, 1, Faux, "a", V::CodeIncorrect},
        {0s, 1, Faux, "a", V::CodeIncorrect}, {0s, 1, Faux, "a", V::CodeIncorrect},
        {0s, 1, Bon, "a", V::Accepte}, {0s, 1, Faux, "a", V::CodeIncorrect}, {0s, 1, Bon, "a", V::Accepte}}},
      {"révoqué tout de suite", {{0s, 1, Bon, "a", V::Accepte}, {0s, 1, Bon, "a", V::CodeIncorrect}}, true},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.nom);
    Horloge h;
    AccesBordCage acces({1, 2}, h.fonction());
    for (std::size_t i = 0; i < s.pas.size(); ++i) {
      const Pas& p = s.pas[i];
      // Revokes between the last two steps with the clock standing still, so the refusal cannot
      // come from elapsed time.
      if (s.revoquer_cage_1_avant_le_dernier && i + 1 == s.pas.size()) acces.revoquer(1);
      h.maintenant += p.attente;
      const std::string bon = acces.code(1);
      // The good code is always cage 1's: sent for cage 2, it is another cage's code.
      const std::string code = p.code == Bon ? bon : p.code == Faux ? autre_code(bon) : p.code == Long ? bon + "0" : "";
      EXPECT_EQ(acces.verifier(p.cage, code, p.adresse), p.attendu) << "pas " << i;
    }
  }
}

// Wrong codes from ever new addresses keep the list bounded and never free a locked address.
TEST(AccesBordCage, AdressesInnombrablesSansLibererUneAdresseBloquee) {
  Horloge h;
  AccesBordCage acces({1}, h.fonction());
  for (int i = 0; i < AccesBordCage::ESSAIS_AVANT_BLOCAGE; ++i) acces.verifier(1, "x", "127.0.0.9");
  // Three times the tracked number of addresses, so the list must drop entries many times over.
  // The clock stands still, so the lock checked afterwards cannot simply have run out.
  for (std::size_t i = 0; i < 3 * AccesBordCage::ADRESSES_SUIVIES; ++i) {
    EXPECT_EQ(acces.verifier(1, "x", "127.1." + std::to_string(i)), VerdictAcces::CodeIncorrect);
  }
  EXPECT_EQ(acces.verifier(1, acces.code(1), "127.0.0.9"), VerdictAcces::AdresseBloquee);
  // A newcomer with the good code still gets in after the flood: a full list does not shut out
  // unknown addresses.
  EXPECT_EQ(acces.verifier(1, acces.code(1), "127.0.0.8"), VerdictAcces::Accepte);
}

TEST(AccesBordCage, LimiteDeSaisiesParCodeSurUneMinuteGlissante) {
  Horloge h;
  AccesBordCage acces({1, 2}, h.fonction());
  // Entries are made at seconds 0, 1, 2 and so on, one second apart, so that they later leave the
  // sliding minute one by one.
  for (int i = 0; i < AccesBordCage::SAISIES_PAR_MINUTE; ++i) {
    ASSERT_EQ(acces.verifier(1, acces.code(1), "a"), VerdictAcces::Accepte) << i;
    h.maintenant += 1s;
  }
  EXPECT_EQ(acces.verifier(1, acces.code(1), "b"), VerdictAcces::TropDeSaisies);
  EXPECT_EQ(acces.verifier(2, acces.code(2), "a"), VerdictAcces::Accepte);  // per code, not per address
  // The 40 s fits a limit of 20 entries: the loop ends at second 20, and 20 + 40 = 60 frees the
  // entry of second 0 but not that of second 1. One place opens, hence one acceptance and then a
  // refusal. Changing the limit means changing this wait.
  h.maintenant += 40s;  // the first entry is a minute old
  EXPECT_EQ(acces.verifier(1, acces.code(1), "a"), VerdictAcces::Accepte);
  EXPECT_EQ(acces.verifier(1, acces.code(1), "a"), VerdictAcces::TropDeSaisies);
  // A new code after a revocation starts afresh.
  acces.revoquer(1);
  const std::string nouveau = acces.ouvrir(1);
  EXPECT_EQ(acces.code(1), nouveau);
  // The clock has not moved since the refusal, so this acceptance shows that the count belongs to
  // the code and not to the cage.
  EXPECT_EQ(acces.verifier(1, nouveau, "a"), VerdictAcces::Accepte);
}

// A page reading its cage: wrong codes lock the address as entries' do, right ones never use up
// the code's entries, and a locked address reads nothing either.
TEST(AccesBordCage, LecturesCompteesContreLeBlocageMaisPasContreLeDebit) {
  Horloge h;
  AccesBordCage acces({1}, h.fonction());
  for (int i = 0; i < 3 * AccesBordCage::SAISIES_PAR_MINUTE; ++i) {
    ASSERT_EQ(acces.verifier_lecture(1, acces.code(1), "a"), VerdictAcces::Accepte) << i;
  }
  // The reads above all fell in the same instant; had they counted as entries, this one would be
  // refused.
  EXPECT_EQ(acces.verifier(1, acces.code(1), "a"), VerdictAcces::Accepte);
  for (int i = 0; i < AccesBordCage::ESSAIS_AVANT_BLOCAGE - 1; ++i) {
    EXPECT_EQ(acces.verifier_lecture(1, autre_code(acces.code(1)), "b"), VerdictAcces::CodeIncorrect) << i;
  }
  // One wrong entry on top of the wrong reads reaches the threshold, which shows that both kinds
  // feed the same count for the address.
  EXPECT_EQ(acces.verifier(1, autre_code(acces.code(1)), "b"), VerdictAcces::CodeIncorrect);
  EXPECT_EQ(acces.verifier_lecture(1, acces.code(1), "b"), VerdictAcces::AdresseBloquee);
  EXPECT_EQ(acces.verifier(1, acces.code(1), "b"), VerdictAcces::AdresseBloquee);
  // Moves exactly to the end of the lock, where access must already be open again.
  h.maintenant += AccesBordCage::DUREE_BLOCAGE;
  EXPECT_EQ(acces.verifier_lecture(1, acces.code(1), "b"), VerdictAcces::Accepte);
}

}  // namespace
}  // namespace korvalis
