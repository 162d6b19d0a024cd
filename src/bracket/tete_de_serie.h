#pragma once
// A fighter's seed number within their category: what an entry accepts, and the mark that follows
// a seeded fighter's name wherever the name is drawn ("DUPONT Jean (TdS 1)").
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvalis {

inline constexpr int TETE_DE_SERIE_MIN = 1;
inline constexpr int TETE_DE_SERIE_MAX = 4;

// A seed entry (a register cell, a card field, an imported cell), trimmed: nothing (no seed), or a
// whole number from 1 to 4 in plain digits. Anything else ("0", "5", "a", "1.5", "-1") is refused.
struct SaisieTeteDeSerie {
  enum class Etat { Vide, Numero, Invalide };
  Etat etat = Etat::Invalide;
  int numero = 0;  // Etat::Numero only
  bool operator==(const SaisieTeteDeSerie&) const = default;
};
SaisieTeteDeSerie lire_saisie_tete_de_serie(std::string_view texte);

inline constexpr const char* TEXTE_TETE_DE_SERIE_INVALIDE =
    "Tête de série invalide : laissez vide ou saisissez un nombre entier de 1 à 4.";

// "(TdS 2)" for a seed number from 1 to 4; "" for none (0 or any other value).
std::string marque_tete_de_serie(int tete_de_serie);

// The seed as a cell shows it: "2", or "" for none.
std::string texte_tete_de_serie(int tete_de_serie);

// "NOM Prénom (TdS 2)": the name, then its mark when seeded. With a width and a measure, a text too
// wide loses the end of the name (cut between characters, followed by "…"), never the mark; when
// not even "… (TdS 2)" fits, the mark alone is cut the same way.
std::string nom_avec_tete_de_serie(std::string_view nom, int tete_de_serie);
std::string nom_avec_tete_de_serie(std::string_view nom, int tete_de_serie, double largeur,
                                   const std::function<double(std::string_view)>& mesure);

}  // namespace korvalis
