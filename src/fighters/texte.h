#pragma once
// Text rules shared by the whole program. Strings are UTF-8; every comparison, clean-up and
// normalisation of user text goes through these functions so that one rule has one place.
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

}  // namespace korvalis
