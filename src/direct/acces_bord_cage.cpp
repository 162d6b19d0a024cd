/*
 * Hands out one code of random digits per cage and judges each request that presents one. The
 * constructor opens the cages it is given; ouvrir and revoquer change the codes later. Both public
 * checks go through controler, which refuses a locked address first, then compares the code and,
 * for an entry, applies the cage's rate last.
 */
#include "direct/acces_bord_cage.h"

#include <memory>
#include <random>

namespace korvalis {

namespace {
using Instant = std::chrono::steady_clock::time_point;
}

bool egal_temps_constant(const std::string& a, const std::string& b) {
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  // Unequal lengths count as a difference from the start: past its end a text reads as 0, so a
  // text and the same one with a NUL byte appended would otherwise compare equal.
  unsigned difference = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    difference |= static_cast<unsigned>(x ^ y);
  }
  return difference == 0;
}

AccesBordCage::AccesBordCage(const std::vector<int>& cages, Horloge horloge, Tirage tirage)
    : horloge_(horloge ? std::move(horloge) : Horloge([] { return std::chrono::steady_clock::now(); })),
      tirage_(std::move(tirage)) {
  if (!tirage_) {
    // std::function needs a copyable target and std::random_device cannot be copied, so the lambda
    // shares it by pointer. The source must be in place before the loop below draws codes.
    auto source = std::make_shared<std::random_device>();
    tirage_ = [source] { return static_cast<unsigned>((*source)()); };
  }
  for (const int cage : cages) {
    if (cage > 0) ouvrir(cage);
  }
}

std::string AccesBordCage::tirer_code() {
  std::string code;
  while (code.size() < CHIFFRES_CODE) {
    // Values above the last multiple of ten are drawn again, so that every digit is as likely.
    const unsigned v = tirage_();
    // With a 32-bit unsigned, 0xFFFFFFFF % 10 is 5, so the limit is 4294967290 and each digit has
    // 429496729 accepted values.
    constexpr unsigned limite = 0xFFFFFFFFu - (0xFFFFFFFFu % 10u);
    if (v >= limite) continue;
    code.push_back(static_cast<char>('0' + v % 10u));
  }
  return code;
}

std::string AccesBordCage::ouvrir(int cage) {
  if (cage <= 0) return {};
  std::string code;
  do {
    code = tirer_code();
  } while ([&] {
    for (const auto& [c, autre] : codes_) {
      if (c != cage && autre == code) return true;  // a code names one cage only
    }
    return false;
  }());
  // The new code starts with its whole rate, free of what was entered under the former one.
  saisies_.erase(cage);
  return codes_[cage] = code;
}

std::string AccesBordCage::code(int cage) const {
  const auto it = codes_.find(cage);
  return it == codes_.end() ? std::string() : it->second;
}

std::vector<int> AccesBordCage::cages() const {
  std::vector<int> c;
  for (const auto& [cage, code] : codes_) c.push_back(cage);
  return c;
}

void AccesBordCage::revoquer(int cage) {
  codes_.erase(cage);
  saisies_.erase(cage);
}

VerdictAcces AccesBordCage::verifier(int cage, const std::string& code, const std::string& adresse) {
  return controler(cage, code, adresse, true);
}

VerdictAcces AccesBordCage::verifier_lecture(int cage, const std::string& code, const std::string& adresse) {
  return controler(cage, code, adresse, false);
}

VerdictAcces AccesBordCage::controler(int cage, const std::string& code, const std::string& adresse, bool saisie) {
  const Instant maintenant = horloge_();
  auto& echecs = echecs_[adresse];
  if (maintenant < echecs.bloquee_jusqua) return VerdictAcces::AdresseBloquee;
  const auto it = codes_.find(cage);
  // The comparison runs even for a cage without a code, so that its time tells nothing either.
  const bool bon = egal_temps_constant(it == codes_.end() ? std::string(CHIFFRES_CODE, '\0') : it->second, code) &&
                   it != codes_.end();
  if (!bon) {
    // Addresses are the network's to choose: before the list can grow without end, those not shut
    // out are forgotten; a locked address stays locked.
    if (echecs_.size() > ADRESSES_SUIVIES) {
      // The current record is spared because echecs still refers to it below; erasing other
      // entries of a std::map leaves that reference valid.
      std::erase_if(echecs_, [&](const auto& e) { return &e.second != &echecs && maintenant >= e.second.bloquee_jusqua; });
    }
    if (++echecs.nombre >= ESSAIS_AVANT_BLOCAGE) {
      // The fifth wrong code itself still gets CodeIncorrect; AdresseBloquee starts with the next
      // request. Back at 0, the count allows five new tries after the lock.
      echecs.nombre = 0;
      echecs.bloquee_jusqua = maintenant + DUREE_BLOCAGE;
    }
    return VerdictAcces::CodeIncorrect;
  }
  echecs_.erase(adresse);
  if (!saisie) return VerdictAcces::Accepte;
  auto& recentes = saisies_[cage];
  while (!recentes.empty() && maintenant - recentes.front() >= std::chrono::minutes(1)) recentes.pop_front();
  // A refused entry is not recorded, so insisting does not lengthen the wait: a place frees once
  // the oldest of the twenty is a minute old.
  if (static_cast<int>(recentes.size()) >= SAISIES_PAR_MINUTE) return VerdictAcces::TropDeSaisies;
  recentes.push_back(maintenant);
  return VerdictAcces::Accepte;
}

}  // namespace korvalis
