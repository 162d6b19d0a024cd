#pragma once
// Who may enter results from beside a cage: each chosen cage gets its own code of random digits,
// drawn anew at each start and shown only on the laptop, never in a public page. An official's phone
// sends the code with each result; the checks here stand between the network and the one writer:
// an address that sends five wrong codes is shut out for a minute, a cage's code can be revoked at
// once (a lost phone), and each code may enter only so many results a minute. The clock is given so
// that tests move time on their own.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvalis {

enum class VerdictAcces {
  Accepte,
  CodeIncorrect,     // wrong code, or a cage without a code (never chosen, or revoked)
  AdresseBloquee,    // too many wrong codes from this address lately
  TropDeSaisies,     // the code entered too many results within the last minute
};

class AccesBordCage {
 public:
  using Horloge = std::function<std::chrono::steady_clock::time_point()>;
  // Codes are drawn from this source of random numbers; the default is std::random_device.
  using Tirage = std::function<unsigned()>;

  static constexpr std::size_t CHIFFRES_CODE = 6;
  static constexpr int ESSAIS_AVANT_BLOCAGE = 5;
  static constexpr std::chrono::seconds DUREE_BLOCAGE{60};
  static constexpr int SAISIES_PAR_MINUTE = 20;
  // Beyond this many addresses with wrong codes, those not shut out are forgotten (their count lost).
  static constexpr std::size_t ADRESSES_SUIVIES = 1024;

  explicit AccesBordCage(const std::vector<int>& cages, Horloge horloge = {}, Tirage tirage = {});

  // The code of a cage, to show the operator; empty when the cage has none.
  std::string code(int cage) const;
  std::vector<int> cages() const;
  // The cage's code stops working at once; the cage may get a new one by `ouvrir`.
  void revoquer(int cage);
  // A new code for the cage (a cage added during the day, or after a revocation).
  std::string ouvrir(int cage);

  // Checks one request from `adresse` for `cage`, counting it against the address and the code.
  VerdictAcces verifier(int cage, const std::string& code, const std::string& adresse);
  // The same for a page that only reads its cage: a wrong code counts towards the address's
  // lock-out as any other, but a right one is no entry and leaves the code's rate alone (a page
  // reads again after each result and each reload).
  VerdictAcces verifier_lecture(int cage, const std::string& code, const std::string& adresse);

 private:
  std::string tirer_code();
  VerdictAcces controler(int cage, const std::string& code, const std::string& adresse, bool saisie);

  Horloge horloge_;
  Tirage tirage_;
  std::map<int, std::string> codes_;
  struct Echecs {
    int nombre = 0;
    std::chrono::steady_clock::time_point bloquee_jusqua{};
  };
  std::map<std::string, Echecs> echecs_;
  std::map<int, std::deque<std::chrono::steady_clock::time_point>> saisies_;
};

// Equal texts, compared in a time that depends only on their lengths, never on where they differ.
bool egal_temps_constant(const std::string& a, const std::string& b);

}  // namespace korvalis
