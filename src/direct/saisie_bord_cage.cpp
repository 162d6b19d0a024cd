/*
 * Turns the body of a cage-side request into a checked value, passes it to an installed handler,
 * and turns the answer into an HTTP status and JSON. A strict JSON reader fills a map of fields,
 * and the two lire_demande functions then check the exact key set and the type of each value. The
 * two traiter functions fix the order: access code, then body, then handler, with the first
 * refusal returned at once. Refusals travel as the shared French texts, and the HTTP status is
 * found by comparing the message with those same constants.
 */
#include "direct/saisie_bord_cage.h"

#include <map>

#include "direct/json_direct.h"

namespace korvalis {

namespace {

constexpr std::size_t TAILLE_MAX_METHODE = 200;

// A small strict reader for the one flat object the page sends: every byte is data, read once,
// never beyond the end; any doubt is a refusal.
class Lecteur {
 public:
  // Keeps a view, not a copy, so the text must outlive the reader. The position is never rewound,
  // so one reader serves one parse.
  explicit Lecteur(std::string_view t) : t_(t) {}

  using Valeur = std::variant<std::monostate, long long, std::string>;

  // Fills `champs` and returns true only if the whole text is one object. On false the map may
  // already hold the fields read before the fault, so callers must drop it.
  bool objet(std::map<std::string, Valeur>& champs) {
    blancs();
    if (!car('{')) return false;
    blancs();
    if (car('}')) return fin();
    // After a comma the loop goes back to reading a key, so a trailing comma as in {"a":1,} fails
    // on the missing quote.
    while (true) {
      std::string cle;
      blancs();
      if (!chaine(cle)) return false;
      blancs();
      if (!car(':')) return false;
      blancs();
      Valeur v;
      if (!valeur(v)) return false;
      if (!champs.emplace(std::move(cle), std::move(v)).second) return false;  // a key twice
      blancs();
      if (car(',')) continue;
      if (car('}')) return fin();
      return false;
    }
  }

 private:
  // Only blanks may follow the closing brace; a second object or stray text makes the whole body
  // unreadable.
  bool fin() {
    blancs();
    return i_ == t_.size();
  }
  void blancs() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  // Moves forward only on a match, so a caller can try one character and then another at the same
  // place, as `objet` does with the comma and the brace.
  bool car(char c) {
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // Accepts a string, null or a whole number. Anything else, such as {, [, true or a minus sign,
  // reaches `entier`, which finds no digit and refuses; that is what keeps the object flat.
  bool valeur(Valeur& v) {
    if (i_ >= t_.size()) return false;
    if (t_[i_] == '"') {
      std::string s;
      if (!chaine(s)) return false;
      v = std::move(s);
      return true;
    }
    // No check of what follows is needed here: in "nullx" the x is then refused by `objet`, which
    // wants a comma or a brace.
    if (t_.substr(i_, 4) == "null") {
      i_ += 4;
      v = std::monostate{};
      return true;
    }
    long long n = 0;
    if (!entier(n)) return false;
    v = n;
    return true;
  }
  // A whole number without sign, leading zero, fraction or exponent, of at most 15 digits.
  bool entier(long long& n) {
    const std::size_t debut = i_;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    const std::size_t longueur = i_ - debut;
    // 0 passes but 007 does not. The 15-digit cap is tested before the conversion, so the sum
    // below cannot overflow a long long.
    if (longueur == 0 || longueur > 15 || (longueur > 1 && t_[debut] == '0')) return false;
    if (i_ < t_.size() && (t_[i_] == '.' || t_[i_] == 'e' || t_[i_] == 'E')) return false;
    n = 0;
    for (std::size_t k = debut; k < i_; ++k) n = n * 10 + (t_[k] - '0');
    return true;
  }
  // Encodes a code point as one to four bytes, without checking it: `chaine` has already ruled out
  // lone surrogates and NUL. For U+00E9, 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
  static void utf8(std::string& s, unsigned long c) {
    if (c < 0x80) {
      s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (c >> 6)));
      s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      s.push_back(static_cast<char>(0xE0 | (c >> 12)));
      s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xF0 | (c >> 18)));
      s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  bool hex4(unsigned long& c) {
    // The position never passes the end, so this unsigned subtraction cannot wrap.
    if (t_.size() - i_ < 4) return false;
    c = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = t_[i_++];
      c <<= 4;
      if (h >= '0' && h <= '9') c |= static_cast<unsigned long>(h - '0');
      else if (h >= 'a' && h <= 'f') c |= static_cast<unsigned long>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') c |= static_cast<unsigned long>(h - 'A' + 10);
      else return false;
    }
    return true;
  }
  // One UTF-8 character copied as it is, checked: no overlong form, no surrogate, nothing past U+10FFFF.
  bool caractere_utf8(std::string& s) {
    // Needs a byte at the current position; `chaine` calls it only inside its bounds check, for
    // bytes from 0x80 up.
    const auto o = static_cast<unsigned char>(t_[i_]);
    int suite = 0;
    unsigned long c = 0;
    // C0 and C1 are left out because they could only start overlong forms; a stray continuation
    // byte (80 to BF) falls through to the refusal too.
    if (o >= 0xC2 && o <= 0xDF) suite = 1, c = o & 0x1F;
    else if (o >= 0xE0 && o <= 0xEF) suite = 2, c = o & 0x0F;
    else if (o >= 0xF0 && o <= 0xF4) suite = 3, c = o & 0x07;
    else return false;
    // `suite` leaves out the lead byte, so exactly `suite` bytes remaining is still one short:
    // hence <= rather than <.
    if (t_.size() - i_ <= static_cast<std::size_t>(suite)) return false;
    for (int k = 1; k <= suite; ++k) {
      const auto b = static_cast<unsigned char>(t_[i_ + k]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3F);
    }
    // The lead byte alone does not settle it: E0 80 80 has the right shape but decodes to 0, below
    // 0x800, so it is overlong.
    if ((suite == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (suite == 3 && (c < 0x10000 || c > 0x10FFFF))) {
      return false;
    }
    s.append(t_.substr(i_, static_cast<std::size_t>(suite) + 1));
    i_ += static_cast<std::size_t>(suite) + 1;
    return true;
  }
  // Appends the decoded text to `s` and stops after the closing quote. A text that ends before
  // that quote is refused.
  bool chaine(std::string& s) {
    if (!car('"')) return false;
    while (i_ < t_.size()) {
      const auto c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      // Raw control characters, line breaks included, must come as escapes.
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!caractere_utf8(s)) return false;
        continue;
      }
      ++i_;
      if (c != '\\') {
        s.push_back(static_cast<char>(c));
        continue;
      }
      if (i_ >= t_.size()) return false;
      const char e = t_[i_++];
      switch (e) {
        case '"': s.push_back('"'); break;
        case '\\': s.push_back('\\'); break;
        case '/': s.push_back('/'); break;
        case 'b': s.push_back('\b'); break;
        case 'f': s.push_back('\f'); break;
        case 'n': s.push_back('\n'); break;
        case 'r': s.push_back('\r'); break;
        case 't': s.push_back('\t'); break;
        case 'u': {
          unsigned long u = 0;
          if (!hex4(u)) return false;
          // A low surrogate is valid only right after a high one, which the next branch reads as a
          // pair.
          if (u >= 0xDC00 && u <= 0xDFFF) return false;
          if (u >= 0xD800 && u <= 0xDBFF) {
            unsigned long bas = 0;
            if (!car('\\') || !car('u') || !hex4(bas) || bas < 0xDC00 || bas > 0xDFFF) return false;
            u = 0x10000 + ((u - 0xD800) << 10) + (bas - 0xDC00);
          }
          if (u == 0) return false;  // a NUL inside a label is never meant
          utf8(s, u);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// Empty for null, for a string and for 0, so a caller that accepts null must test for it first.
std::optional<long long> identifiant(const Lecteur::Valeur& v) {
  if (const auto* n = std::get_if<long long>(&v); n && *n > 0) return *n;
  return std::nullopt;
}

}  // namespace

std::variant<DemandeSaisieBordCage, std::string> lire_demande_saisie_bord_cage(std::string_view corps) {
  if (corps.size() > TAILLE_MAX_SAISIE_BORD_CAGE) return std::string(textes_bord_cage::DEMANDE_TROP_LONGUE);
  std::map<std::string, Lecteur::Valeur> champs;
  Lecteur lecteur(corps);
  // Five distinct keys here, plus the five names found below, leave no room for an unknown key.
  // Their order in the body is free.
  if (!lecteur.objet(champs) || champs.size() != 5) return std::string(textes_bord_cage::DEMANDE_ILLISIBLE);
  for (const char* cle : {"combat", "vainqueur", "methode", "rouge", "bleu"}) {
    if (!champs.contains(cle)) return std::string(textes_bord_cage::DEMANDE_ILLISIBLE);
  }
  DemandeSaisieBordCage d;
  // operator[] would insert a missing key, but the loop above has proved that they are all there.
  const auto combat = identifiant(champs["combat"]);
  const auto vainqueur = identifiant(champs["vainqueur"]);
  const auto* methode = std::get_if<std::string>(&champs["methode"]);
  // An empty method passes; only its type and length are checked here.
  if (!combat || !vainqueur || !methode || methode->size() > TAILLE_MAX_METHODE) {
    return std::string(textes_bord_cage::DEMANDE_ILLISIBLE);
  }
  d.id_combat = *combat;
  d.id_vainqueur = *vainqueur;
  d.methode = *methode;
  // Pairs each key with the address of the field it fills, so both corners follow the same rule.
  for (const auto& [cle, coin] : {std::pair{"rouge", &d.rouge_affiche}, std::pair{"bleu", &d.bleu_affiche}}) {
    const auto& v = champs[cle];
    // A null corner stays nullopt, which is distinct from a bad id, refused just below.
    if (std::holds_alternative<std::monostate>(v)) continue;
    *coin = identifiant(v);
    if (!*coin) return std::string(textes_bord_cage::DEMANDE_ILLISIBLE);
  }
  return d;
}

// Checks length and alphabet only; it does not tell whether the token belongs to a known page.
bool jeton_page_valide(std::string_view jeton) {
  if (jeton.size() < 16 || jeton.size() > 64) return false;
  for (const char c : jeton) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_')) return false;
  }
  return true;
}

namespace {

// nullopt means go on; any other result is the answer to send back.
std::optional<ReponseSaisieBordCage> refus_acces(VerdictAcces v) {
  switch (v) {
    case VerdictAcces::Accepte: return std::nullopt;
    case VerdictAcces::CodeIncorrect: return ReponseSaisieBordCage{false, textes_bord_cage::CODE_INCORRECT};
    case VerdictAcces::AdresseBloquee: return ReponseSaisieBordCage{false, textes_bord_cage::ADRESSE_BLOQUEE};
    case VerdictAcces::TropDeSaisies: return ReponseSaisieBordCage{false, textes_bord_cage::TROP_DE_SAISIES};
  }
  // Reached only by a value outside the enumerators: access is then refused rather than granted.
  return ReponseSaisieBordCage{false, textes_bord_cage::CODE_INCORRECT};
}

// Writes exactly one JSON value, so the caller must have written the key just before. A missing
// fight or corner becomes null instead of being left out.
void ecrire_combat_bord_cage(EcrivainJson& j, const std::optional<CombatBordCage>& c) {
  if (!c) {
    j.nul();
    return;
  }
  j.objet().champ("id", c->id).champ("numero", c->numero).champ("categorie", c->categorie).champ("tour", c->tour);
  for (const auto& [cle, coin] : {std::pair{"rouge", &c->rouge}, std::pair{"bleu", &c->bleu}}) {
    j.cle(cle);
    if (!*coin) j.nul();
    else j.objet().champ("id", (*coin)->id).champ("nom", (*coin)->nom).champ("club", (*coin)->club).fin_objet();
  }
  j.fin_objet();
}

}  // namespace

ReponseSaisieBordCage traiter_saisie_bord_cage(AccesBordCage& acces, int cage, const std::string& code,
                                               const std::string& adresse, std::string_view corps,
                                               const TraiteurSaisieBordCage& traiteur, const std::string& page) {
  // The code is verified before the body is parsed, so a sender without the right code learns
  // nothing about the body.
  if (auto refus = refus_acces(acces.verifier(cage, code, adresse))) return *refus;
  auto lue = lire_demande_saisie_bord_cage(corps);
  if (auto* refus = std::get_if<std::string>(&lue)) return {false, std::move(*refus)};
  // An empty std::function would throw when called, so a missing handler becomes an answer here.
  if (!traiteur) return {false, textes_bord_cage::SERVICE_FERME};
  auto& demande = std::get<DemandeSaisieBordCage>(lue);
  demande.page = page;
  return traiteur(cage, demande, adresse);
}

std::variant<DemandeAnnulationBordCage, std::string> lire_demande_annulation_bord_cage(std::string_view corps) {
  if (corps.size() > TAILLE_MAX_SAISIE_BORD_CAGE) return std::string(textes_bord_cage::DEMANDE_TROP_LONGUE);
  std::map<std::string, Lecteur::Valeur> champs;
  Lecteur lecteur(corps);
  if (!lecteur.objet(champs) || champs.size() != 1 || !champs.contains("saisie")) {
    return std::string(textes_bord_cage::DEMANDE_ILLISIBLE);
  }
  const auto id = identifiant(champs["saisie"]);
  if (!id) return std::string(textes_bord_cage::DEMANDE_ILLISIBLE);
  // The page is left empty because it is not in the body; `traiter_annulation_bord_cage` fills it
  // in.
  return DemandeAnnulationBordCage{*id, {}};
}

ReponseSaisieBordCage traiter_annulation_bord_cage(AccesBordCage& acces, int cage, const std::string& code,
                                                   const std::string& adresse, std::string_view corps,
                                                   const std::string& page, const TraiteurAnnulationBordCage& traiteur) {
  if (auto refus = refus_acces(acces.verifier(cage, code, adresse))) return *refus;
  auto lue = lire_demande_annulation_bord_cage(corps);
  if (auto* refus = std::get_if<std::string>(&lue)) return {false, std::move(*refus)};
  // The token is checked before the handler runs, and a malformed one gets the same answer as an
  // unreadable body.
  if (!jeton_page_valide(page)) return {false, textes_bord_cage::DEMANDE_ILLISIBLE};
  if (!traiteur) return {false, textes_bord_cage::SERVICE_FERME};
  auto& demande = std::get<DemandeAnnulationBordCage>(lue);
  demande.page = page;
  return traiteur(cage, demande, adresse);
}

// Compares message contents, so a refusal must use the shared constant unaltered: a reworded or
// extended text falls to the final 409.
int statut_http_bord_cage(const ReponseSaisieBordCage& r) {
  namespace t = textes_bord_cage;
  if (r.succes) return 200;
  const std::string& m = r.message;
  if (m == t::CODE_INCORRECT || m == t::ORIGINE_REFUSEE) return 403;
  if (m == t::ADRESSE_BLOQUEE || m == t::TROP_DE_SAISIES) return 429;
  if (m == t::DEMANDE_ILLISIBLE) return 400;
  if (m == t::DEMANDE_TROP_LONGUE) return 413;
  if (m == t::FORMAT_REFUSE) return 415;
  if (m == t::ECHEC_ECRITURE || m == t::ANNULATION_NON_ENREGISTREE) return 500;
  if (m == t::SERVICE_FERME) return 503;
  // Any text not listed above lands here, for example COMBAT_DECIDE or PAGE_PERIMEE. A new refusal
  // that needs another status must be added above.
  return 409;
}

std::string json_reponse_bord_cage(const ReponseSaisieBordCage& r) {
  EcrivainJson j;
  j.objet().champ("succes", r.succes).champ("message", r.message).cle("saisie");
  // Entry numbers start above 0; the default 0 is written as null, so the page sees no entry to
  // take back.
  if (r.saisie > 0) j.entier(r.saisie);
  else j.nul();
  j.fin_objet();
  return j.resultat();
}

// `succes` is true even when the cage could not be read; `lisible` carries that difference.
std::string json_etat_bord_cage(int cage, const EtatBordCage& e) {
  EcrivainJson j;
  j.objet().champ("succes", true).champ("cage", cage).champ("lisible", e.lisible);
  j.cle("en_cours");
  ecrire_combat_bord_cage(j, e.en_cours);
  j.cle("suivant");
  ecrire_combat_bord_cage(j, e.suivant);
  j.cle("methodes").tableau();
  for (const auto& m : e.methodes) j.texte(m);
  j.fin_tableau();
  j.cle("annulable");
  if (!e.annulable) j.nul();
  else {
    j.objet().champ("saisie", e.annulable->id).champ("message", e.annulable->message);
    j.champ("secondes", e.annulable->secondes).fin_objet();
  }
  j.fin_objet();
  return j.resultat();
}

}  // namespace korvalis
