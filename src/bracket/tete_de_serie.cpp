#include "bracket/tete_de_serie.h"

#include "base/texte.h"

namespace korvalis {

namespace {

constexpr const char* ELLIPSE = "…";

bool numero_valide(int n) { return n >= TETE_DE_SERIE_MIN && n <= TETE_DE_SERIE_MAX; }

// As tronquer_a_largeur, but "" when not even "…" fits: the caller then tries the mark alone.
std::string couper(std::string_view texte, double largeur, const std::function<double(std::string_view)>& mesure) {
  if (mesure(texte) > largeur && mesure(ELLIPSE) > largeur) return {};
  return tronquer_a_largeur(texte, largeur, mesure);
}

}  // namespace

SaisieTeteDeSerie lire_saisie_tete_de_serie(std::string_view texte) {
  using E = SaisieTeteDeSerie::Etat;
  const std::string t = trim(texte);
  if (t.empty()) return {E::Vide, 0};
  // One digit only: "01" or "1.0" typed in a cell is not what a seed looks like.
  if (t.size() != 1 || t[0] < '0' || t[0] > '9') return {};
  const int n = t[0] - '0';
  if (!numero_valide(n)) return {};
  return {E::Numero, n};
}

std::string marque_tete_de_serie(int tete_de_serie) {
  return numero_valide(tete_de_serie) ? "(TdS " + std::to_string(tete_de_serie) + ")" : std::string();
}

std::string texte_tete_de_serie(int tete_de_serie) {
  return numero_valide(tete_de_serie) ? std::to_string(tete_de_serie) : std::string();
}

std::string nom_avec_tete_de_serie(std::string_view nom, int tete_de_serie) {
  const std::string marque = marque_tete_de_serie(tete_de_serie);
  if (marque.empty()) return std::string(nom);
  return nom.empty() ? marque : std::string(nom) + " " + marque;
}

std::string nom_avec_tete_de_serie(std::string_view nom, int tete_de_serie, double largeur,
                                   const std::function<double(std::string_view)>& mesure) {
  const std::string entier = nom_avec_tete_de_serie(nom, tete_de_serie);
  const std::string marque = marque_tete_de_serie(tete_de_serie);
  if (marque.empty() || nom.empty() || mesure(entier) <= largeur) return couper(entier, largeur, mesure);
  const std::string suite = " " + marque;
  const std::string debut = couper(nom, largeur - mesure(suite), mesure);
  // Not one letter of the name left: the mark alone says more than "… (TdS 1)".
  if (debut.empty() || debut == ELLIPSE) return couper(marque, largeur, mesure);
  return debut + suite;
}

}  // namespace korvalis
