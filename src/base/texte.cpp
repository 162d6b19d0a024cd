/*
 * Decodes UTF-8 one code point at a time and builds on that the trimming, letter-case,
 * comparison-key, date and width-cutting rules. The loops over text advance their index through
 * lire_point_de_code, or by one for an ASCII byte, so they end on malformed input too. Text bound
 * for utf8proc_map is first repaired, and the comparison keys are chains of the smaller functions,
 * in which the order of the steps counts. No function keeps state between calls.
 */
#include "base/texte.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace korvalis {

// U+200B (zero-width space) and U+FEFF fall outside the set, so trim keeps them.
bool est_espace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The caller must make sure that i < s.size(), as the first byte is read without a test. Example:
// C3 A9 starts with c = 0x03, then (0x03 << 6) | 0x29 gives 0xE9, and i moves by 2.
char32_t lire_point_de_code(std::string_view s, std::size_t& i) {
  const auto octet = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = octet(i);
  if (b0 < 0x80) { ++i; return b0; }
  int longueur = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) { longueur = 2; c = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { longueur = 3; c = b0 & 0x0F; }
  else if ((b0 & 0xF8) == 0xF0) { longueur = 4; c = b0 & 0x07; }
  else { ++i; return 0xFFFD; }
  // A sequence cut short by the end of the text costs its first byte only; the bytes after it are
  // decoded afresh by the next calls.
  if (i + longueur > s.size()) { ++i; return 0xFFFD; }
  for (int k = 1; k < longueur; ++k) {
    const unsigned char b = octet(i + k);
    // Skipping the lead byte alone keeps a character that starts here: in C3 41 the "A" survives.
    if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    c = (c << 6) | (b & 0x3F);
  }
  // Indexed by sequence length: the smallest value that needs that many bytes. C0 AF decodes to
  // 0x2F, below 0x80, and is refused as overlong.
  static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < minimum[longueur] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { ++i; return 0xFFFD; }
  i += longueur;
  return c;
}

void ajouter_entier(std::string& out, long long n) {
  // Records and counts are mostly a single digit.
  if (n >= 0 && n < 10) {
    out += static_cast<char>('0' + n);
    return;
  }
  // A long long takes at most 20 characters, sign included, so to_chars has room enough. It writes
  // no final zero, hence the append up to the pointer it returns.
  char tampon[24];
  out.append(tampon, std::to_chars(tampon, tampon + sizeof tampon, n).ptr);
}

// Does not check c: a surrogate or a value above 0x10FFFF would come out as malformed UTF-8.
// lire_point_de_code returns neither, so its results can be passed straight on.
void ajouter_point_de_code(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string trim(std::string_view s) {
  // Most values have nothing to strip: an ASCII byte at either end is a whole code point of its
  // own, even in malformed text, so two visible ASCII ends say so without decoding the rest.
  const auto visible = [](char c) { return static_cast<unsigned char>(c) < 0x80 && !est_espace(static_cast<unsigned char>(c)); };
  if (!s.empty() && visible(s.front()) && visible(s.back())) return std::string(s);
  // These starting values mean "nothing visible yet": empty text, or text of white space alone,
  // leaves debut >= fin and gives an empty string.
  std::size_t debut = s.size();
  std::size_t fin = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t avant = i;
    if (!est_espace(lire_point_de_code(s, i))) {
      if (debut == s.size()) debut = avant;
      // i already stands after this character, so fin ends up just past the last visible one and
      // the blanks inside the text are kept.
      fin = i;
    }
  }
  if (debut >= fin) return {};
  return std::string(s.substr(debut, fin - debut));
}

// A run at either end becomes one blank as well, which is why the key functions call trim on the
// result.
std::string reduire_espaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool dans_espaces = false;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t avant = i;
    if (est_espace(lire_point_de_code(s, i))) {
      if (!dans_espaces) out += ' ';
      dans_espaces = true;
    } else {
      out.append(s.substr(avant, i - avant));  // original bytes, even when malformed
      dans_espaces = false;
    }
  }
  return out;
}

bool est_utf8_valide(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t avant = i;
    const char32_t c = lire_point_de_code(s, i);
    // A real U+FFFD takes three bytes; the replacement for a bad byte consumes one.
    if (c == 0xFFFD && i - avant != 3) return false;
  }
  return true;
}

std::string utf8_assaini(std::string_view s) {
  if (est_utf8_valide(s)) return std::string(s);
  std::string out;
  // A replaced byte grows from one byte to three, so the result can be longer than the input; the
  // string grows by itself when the spare room runs out.
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) ajouter_point_de_code(out, lire_point_de_code(s, i));
  return out;
}

namespace {

// Unconditional multi-letter mappings of full case conversion that the simple per-letter tables
// of utf8proc leave out (Latin letters and ligatures, which is what names and clubs hold).
struct Expansion {
  char32_t lettre;
  // Both texts are appended as they stand. They differ where the letter expands to several base
  // letters: a word in capitals takes "SS", a word start takes "Ss".
  const char* majuscule;
  const char* titre;
};
constexpr std::array<Expansion, 15> EXPANSIONS{{
    {0x00DF, "SS", "Ss"},
    {0x0149, "\u02BCN", "\u02BCN"},
    {0x01F0, "J\u030C", "J\u030C"},
    {0x1E96, "H\u0331", "H\u0331"},
    {0x1E97, "T\u0308", "T\u0308"},
    {0x1E98, "W\u030A", "W\u030A"},
    {0x1E99, "Y\u030A", "Y\u030A"},
    {0x1E9A, "A\u02BE", "A\u02BE"},
    {0xFB00, "FF", "Ff"},
    {0xFB01, "FI", "Fi"},
    {0xFB02, "FL", "Fl"},
    {0xFB03, "FFI", "Ffi"},
    {0xFB04, "FFL", "Ffl"},
    {0xFB05, "ST", "St"},
    {0xFB06, "ST", "St"},
}};

// The pointer leads into the constant table and stays valid for the whole run; null means that the
// one-to-one mapping of utf8proc applies.
const Expansion* expansion(char32_t c) {
  for (const auto& e : EXPANSIONS) {
    if (e.lettre == c) return &e;
  }
  return nullptr;
}

void ajouter_majuscule(std::string& out, char32_t c) {
  if (const auto* e = expansion(c)) {
    out += e->majuscule;
  } else {
    ajouter_point_de_code(out, static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))));
  }
}

// Title case is not always upper case: the digraph U+01C6 becomes U+01C5 here but U+01C4 in
// ajouter_majuscule.
void ajouter_titre(std::string& out, char32_t c) {
  if (const auto* e = expansion(c)) {
    out += e->titre;
  } else {
    ajouter_point_de_code(out, static_cast<char32_t>(utf8proc_totitle(static_cast<utf8proc_int32_t>(c))));
  }
}

void ajouter_minuscule(std::string& out, char32_t c) {
  // The simple mapping of this letter is a bare "i"; the full one also keeps the dot, as a
  // combining mark.
  if (c == 0x0130) {
    out += "i\u0307";
  } else {
    ajouter_point_de_code(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
  }
}

bool est_lettre(char32_t c) {
  const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  // Works because utf8proc numbers the letter categories in one unbroken run from LU to LO;
  // est_marque relies on the same for MN to ME.
  return cat >= UTF8PROC_CATEGORY_LU && cat <= UTF8PROC_CATEGORY_LO;
}

bool est_marque(char32_t c) {
  const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return cat >= UTF8PROC_CATEGORY_MN && cat <= UTF8PROC_CATEGORY_ME;
}

std::string appliquer_utf8proc(std::string_view s, int options) {
  const std::string propre = utf8_assaini(s);
  utf8proc_uint8_t* sortie = nullptr;
  // The length is passed and no caller sets UTF8PROC_NULLTERM, so a zero byte inside the text does
  // not end it.
  const auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(propre.data()),
                              static_cast<utf8proc_ssize_t>(propre.size()), &sortie,
                              static_cast<utf8proc_option_t>(options));
  // utf8proc allocates the result with malloc and leaves it to the caller; the guard frees it on
  // both returns, and free accepts null.
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> garde(sortie, &std::free);
  if (n < 0) return propre;  // only on memory exhaustion, the input being well-formed
  return std::string(reinterpret_cast<const char*>(sortie), static_cast<std::size_t>(n));
}

}  // namespace

std::string majuscules(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // An ASCII byte is a code point of its own, whose upper case is ASCII too: no table to ask.
    if (const char c = s[i]; static_cast<unsigned char>(c) < 0x80) {
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      ++i;
    } else {
      ajouter_majuscule(out, lire_point_de_code(s, i));
    }
  }
  return out;
}

std::string minuscules(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // An ASCII byte is a code point of its own, whose lower case is ASCII too: no table to ask.
    if (const char c = s[i]; static_cast<unsigned char>(c) < 0x80) {
      out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      ++i;
    } else {
      ajouter_minuscule(out, lire_point_de_code(s, i));
    }
  }
  return out;
}

// apres_lettre holds whether a word is under way. Digits end a word like any other non-letter:
// "abc2DEF" gives "Abc2Def".
std::string casse_prenom(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool apres_lettre = false;
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = lire_point_de_code(s, i);
    if (est_lettre(c)) {
      if (apres_lettre) ajouter_minuscule(out, c);
      else ajouter_titre(out, c);
      apres_lettre = true;
    } else {
      ajouter_point_de_code(out, c);
      // A mark leaves the flag as it was: after a letter the word goes on, after a blank the next
      // letter still gets its capital.
      if (!est_marque(c)) apres_lettre = false;
    }
  }
  return out;
}

std::string nfkc(std::string_view s) {
  return appliquer_utf8proc(s, UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT);
}

// Nothing is composed here: "é" as one code point and "e" plus a combining accent fold to
// different texts unless nfkc ran first, as it does for cle_club.
std::string replier_casse(std::string_view s) { return appliquer_utf8proc(s, UTF8PROC_CASEFOLD); }

std::string cle_sans_casse(std::string_view s) { return replier_casse(trim(s)); }

std::string cle_recherche(std::string_view s) {
  // DECOMPOSE splits "é" into "e" and its accent, which STRIPMARK then drops; utf8proc refuses
  // STRIPMARK without it or COMPOSE. A letter with no decomposition, such as "ø", stays as it is.
  return trim(reduire_espaces(appliquer_utf8proc(s, UTF8PROC_CASEFOLD | UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK)));
}

std::string normalize_club(std::string_view s) {
  std::string texte = nfkc(s);
  std::string guillemets;
  guillemets.reserve(texte.size());
  // NFKC leaves the curly quotes alone, so they are replaced here. The text is well-formed by now,
  // so decoding and writing it again loses nothing.
  for (std::size_t i = 0; i < texte.size();) {
    const char32_t c = lire_point_de_code(texte, i);
    ajouter_point_de_code(guillemets, (c == 0x2019 || c == 0x2018) ? U'\'' : c);
  }
  return trim(reduire_espaces(guillemets));
}

std::string cle_club(std::string_view s) {
  // ASCII text is its own NFKC form, holds no curly quote, and folds to lower case letter by
  // letter: the same key without the Unicode tables, for most clubs of a list.
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // Must give the same key as the long road below: a change to normalize_club that affects ASCII
    // text has to be made here too.
    std::string cle = trim(reduire_espaces(s));
    for (char& c : cle)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return cle;
  }
  return replier_casse(normalize_club(s));
}

namespace {

// Reads `min`..`max` ASCII digits at s[i]; false when there are fewer.
bool lire_chiffres(std::string_view s, std::size_t& i, std::size_t min, std::size_t max, int& valeur) {
  std::size_t n = 0;
  valeur = 0;
  // Stops at max without looking further: with max 2, "123" gives 12 and leaves the "3" for the
  // caller's separator test to refuse. The callers ask for 4 digits at most, so valeur cannot
  // overflow.
  while (i < s.size() && n < max && s[i] >= '0' && s[i] <= '9') {
    valeur = valeur * 10 + (s[i] - '0');
    ++i;
    ++n;
  }
  return n >= min;
}

}  // namespace

int jours_dans_mois(int mois, int annee) {
  static constexpr int jours[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mois < 1 || mois > 12) return 0;
  // 1900 divides by 100 but not by 400, so its February has 28 days; 2000 has 29.
  const bool bissextile = (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
  return jours[mois - 1] + ((mois == 2 && bissextile) ? 1 : 0);
}

bool est_date_reelle(int jour, int mois, int annee) {
  // The month needs no test of its own: outside 1..12 it has 0 days, and no jour from 1 up passes.
  return annee >= 1 && annee <= 9999 && jour >= 1 && jour <= jours_dans_mois(mois, annee);
}

std::optional<DateCalendrier> lire_date(std::string_view s, char separateur, bool annee_en_tete) {
  std::size_t i = 0;
  int a = 0;
  int b = 0;
  int c = 0;
  // The first and last numbers swap roles with the order: whichever is the year needs exactly 4
  // digits, the day 1 or 2.
  const std::size_t min_a = annee_en_tete ? 4 : 1;
  const std::size_t max_a = annee_en_tete ? 4 : 2;
  const std::size_t min_c = annee_en_tete ? 1 : 4;
  const std::size_t max_c = annee_en_tete ? 2 : 4;
  if (!lire_chiffres(s, i, min_a, max_a, a)) return std::nullopt;
  if (i >= s.size() || s[i] != separateur) return std::nullopt;
  ++i;
  if (!lire_chiffres(s, i, 1, 2, b)) return std::nullopt;
  if (i >= s.size() || s[i] != separateur) return std::nullopt;
  ++i;
  if (!lire_chiffres(s, i, min_c, max_c, c)) return std::nullopt;
  // Text left over refuses the date: "01/02/20245" stops here with its "5" unread.
  if (i != s.size()) return std::nullopt;
  const DateCalendrier d = annee_en_tete ? DateCalendrier{c, b, a} : DateCalendrier{a, b, c};
  if (!est_date_reelle(d.jour, d.mois, d.annee)) return std::nullopt;
  return d;
}

std::string _normaliser_date_naissance(std::string_view s) {
  std::string texte = trim(s);
  if (texte.empty()) return texte;
  // day/month/year, day-month-year, year-month-day, day.month.year, in that order
  static constexpr std::pair<char, bool> formats[] = {{'/', false}, {'-', false}, {'-', true}, {'.', false}};
  // Two formats share "-" and the digit counts tell them apart: "2024-03-05" fails day first, as
  // "20" is followed by "2" and not by "-", then passes year first.
  for (const auto& [separateur, annee_en_tete] : formats) {
    if (const auto d = lire_date(texte, separateur, annee_en_tete)) {
      char tampon[40];
      // Zero-padded, so that the texts sort in date order: "5/3/2010" gives "2010-03-05".
      std::snprintf(tampon, sizeof tampon, "%04d-%02d-%02d", d->annee, d->mois, d->jour);
      return tampon;
    }
  }
  return texte;
}

// Finds the cut by bisection, which counts on `mesure` never giving a longer start a smaller
// width.
std::string tronquer_a_largeur(std::string_view texte, double largeur,
                               const std::function<double(std::string_view)>& mesure) {
  if (mesure(texte) <= largeur) return std::string(texte);
  // The boundaries of the characters, to cut between them only.
  std::vector<std::size_t> bornes;
  for (std::size_t i = 0; i < texte.size();) {
    bornes.push_back(i);
    lire_point_de_code(texte, i);
  }
  std::size_t bas = 0, haut = bornes.size();  // the longest start that fits has between bas and haut - 1 characters
  // bas = 0 is never measured: it is the answer when no character fits. With 5 characters of which
  // 2 fit, milieu 2 passes, milieu 3 fails, and the loop stops at bas = 2.
  while (haut - bas > 1) {
    const std::size_t milieu = (bas + haut) / 2;
    if (mesure(std::string(texte.substr(0, bornes[milieu])) + "…") <= largeur) {
      bas = milieu;
    } else {
      haut = milieu;
    }
  }
  // The cut can fall just after a blank; trim removes it, so "Jean Paul" cut after five characters
  // gives "Jean…".
  return trim(texte.substr(0, bornes[bas])) + "…";
}

}  // namespace korvalis
