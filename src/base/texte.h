#pragma once
// Text rules shared by the whole program. Strings are UTF-8; every comparison, clean-up and
// normalisation of user text goes through these functions so that one rule has one place.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvalis {

// Unicode white space as Python's str.isspace() sees it (the set `\s` matches in a str pattern).
bool est_espace(char32_t c);

// Removes surrounding Unicode white space (str.strip()).
std::string trim(std::string_view s);

// Replaces every run of Unicode white space by a single ASCII space (re.sub(r"\s+", " ", s)).
std::string reduire_espaces(std::string_view s);

// Decodes one code point at s[i] and advances i; an invalid byte is returned as U+FFFD and skipped
// alone, so malformed input never stops a loop.
char32_t lire_point_de_code(std::string_view s, std::size_t& i);

void ajouter_point_de_code(std::string& out, char32_t c);

// Appends a whole number in decimal digits, whatever the locale (for the files and keys we write).
void ajouter_entier(std::string& out, long long n);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool est_utf8_valide(std::string_view s);

// The text with every malformed byte replaced by U+FFFD, so that the Unicode library below, which
// refuses malformed input, always has something to work on.
std::string utf8_assaini(std::string_view s);

// Upper case, accented letters included, with the expansions of full case mapping (ß -> SS).
std::string majuscules(std::string_view s);

// Lower case (full mapping: İ -> i̇).
std::string minuscules(std::string_view s);

// The first-name case of the import: a letter is upper-cased when it starts the text or follows a
// character that is not a letter, every other letter is lower-cased (jean-pierre -> Jean-Pierre,
// o'neil -> O'Neil). A combining accent belongs to the letter before it, so a decomposed "e" + "´"
// does not start a new word.
std::string casse_prenom(std::string_view s);

// Unicode compatibility composed form (NFKC).
std::string nfkc(std::string_view s);

// Full Unicode case folding (Straße -> strasse): the only way two texts are compared without
// regard to case.
std::string replier_casse(std::string_view s);

// The form under which two user values are equal "without regard to case": trimmed, then folded.
std::string cle_sans_casse(std::string_view s);

// The form under which a typed search finds a name: folded as above, accents dropped (Hélène and
// helene meet), white-space runs a single blank, trimmed.
std::string cle_recherche(std::string_view s);

// Club and category names: NFKC (no-break and other special spaces become plain spaces), typographic
// single quotes become ', every white-space run a single blank, trimmed. Letter case is kept.
std::string normalize_club(std::string_view s);
// The key under which two club names are the same club: normalize_club, then case-folded. Lists
// typed by hand hold "Dojo  des Lilas" beside "Dojo des lilas"; the draw, the control sheets and the
// figures must take them for one club whatever road brought them in.
std::string cle_club(std::string_view s);

// A calendar date. Years run from 1 to 9999.
struct DateCalendrier {
  int jour = 0;
  int mois = 0;
  int annee = 0;
  bool operator==(const DateCalendrier&) const = default;
};
int jours_dans_mois(int mois, int annee);  // 0 for a month outside 1..12
bool est_date_reelle(int jour, int mois, int annee);

// A real calendar date written day<sep>month<sep>year (day and month of one or two digits, year of
// four), or year<sep>month<sep>day when `annee_en_tete`; nothing else, no surrounding blanks.
std::optional<DateCalendrier> lire_date(std::string_view texte, char separateur, bool annee_en_tete = false);

// Birth dates: trimmed; day/month/year, day-month-year, year-month-day and day.month.year (four-digit
// year, one- or two-digit day and month) are tried in that order and the first real calendar date is
// given as YYYY-MM-DD; anything else comes back trimmed, as typed.
std::string _normaliser_date_naissance(std::string_view s);

// The longest start of `texte` (whole characters) that, followed by "…", fits in `largeur` as
// `mesure` measures it; the text itself when it fits; "…" alone when no character does.
std::string tronquer_a_largeur(std::string_view texte, double largeur,
                               const std::function<double(std::string_view)>& mesure);

}  // namespace korvalis
