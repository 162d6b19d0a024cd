/*
 * Builds JSON text by appending to one string, with no tree in memory. Opening an object or array
 * pushes a flag on a stack and closing it pops that flag; each value or key first passes through
 * avant_valeur, which uses the top flag to decide on a comma. Nesting is not checked, so calls
 * must come in a valid order.
 */
#include "direct/json_direct.h"

#include <cmath>
#include <cstdio>

#include "base/texte.h"

namespace korvalis {

namespace {

// Callers pass only code points up to 0x2029, so four hex digits suffice and no surrogate pair is
// needed.
void ajouter_unicode(std::string& out, char32_t c) {
  char tampon[8];
  std::snprintf(tampon, sizeof tampon, "\\u%04x", static_cast<unsigned>(c));
  out += tampon;
}

}  // namespace

std::string texte_json(std::string_view texte) {
  const std::string propre = utf8_assaini(texte);
  std::string out;
  out.reserve(propre.size() + 2);
  out += '"';
  // No increment here: lire_point_de_code moves i past the bytes it reads.
  for (std::size_t i = 0; i < propre.size();) {
    const char32_t c = lire_point_de_code(propre, i);
    switch (c) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'<': case U'>': case U'&': case U'\'': case 0x2028: case 0x2029: ajouter_unicode(out, c); break;
      default:
        if (c < 0x20 || c == 0x7f) ajouter_unicode(out, c);
        else ajouter_point_de_code(out, c);
    }
  }
  out += '"';
  return out;
}

// A value right after its key takes no comma, and neither does one at the root, where the stack is
// empty. Writing a:1 then b:2 puts the comma before "b" only.
void EcrivainJson::avant_valeur() {
  if (apres_cle_) {
    apres_cle_ = false;
    return;
  }
  if (!premiers_.empty()) {
    if (!premiers_.back()) sortie_ += ',';
    premiers_.back() = false;
  }
}

EcrivainJson& EcrivainJson::objet() {
  avant_valeur();
  sortie_ += '{';
  premiers_.push_back(true);
  return *this;
}

EcrivainJson& EcrivainJson::fin_objet() {
  sortie_ += '}';
  // Needs a matching objet() still open, since pop_back on an empty vector is undefined.
  premiers_.pop_back();
  return *this;
}

EcrivainJson& EcrivainJson::tableau() {
  avant_valeur();
  sortie_ += '[';
  premiers_.push_back(true);
  return *this;
}

EcrivainJson& EcrivainJson::fin_tableau() {
  sortie_ += ']';
  premiers_.pop_back();
  return *this;
}

EcrivainJson& EcrivainJson::cle(std::string_view nom) {
  avant_valeur();
  sortie_ += texte_json(nom);
  sortie_ += ':';
  apres_cle_ = true;
  return *this;
}

EcrivainJson& EcrivainJson::texte(std::string_view valeur) {
  avant_valeur();
  sortie_ += texte_json(valeur);
  return *this;
}

EcrivainJson& EcrivainJson::entier(long long valeur) {
  avant_valeur();
  sortie_ += std::to_string(valeur);
  return *this;
}

EcrivainJson& EcrivainJson::reel(double valeur) {
  // nul() calls avant_valeur itself, so this must return before the call below.
  if (!std::isfinite(valeur)) return nul();
  // Three decimals by hand: printf would follow the process locale (a comma in French).
  const long long milliemes = std::llround(valeur * 1000.0);
  const unsigned long long absolu = milliemes < 0 ? 0ULL - static_cast<unsigned long long>(milliemes)
                                                  : static_cast<unsigned long long>(milliemes);
  char tampon[40];
  // The sign is written apart because -0.25 gives 250 thousandths, whose whole part 0 would lose
  // it: "-0.250".
  std::snprintf(tampon, sizeof tampon, "%s%llu.%03llu", milliemes < 0 ? "-" : "", absolu / 1000, absolu % 1000);
  avant_valeur();
  sortie_ += tampon;
  return *this;
}

EcrivainJson& EcrivainJson::booleen(bool valeur) {
  avant_valeur();
  sortie_ += valeur ? "true" : "false";
  return *this;
}

EcrivainJson& EcrivainJson::nul() {
  avant_valeur();
  sortie_ += "null";
  return *this;
}

}  // namespace korvalis
