/*
 * Reads slot codes and levels by their first character, second character and digits alone, so a
 * level and either slot of the same fight lead to the same place. The tree of fights is computed,
 * not stored: destination_vainqueur takes the next letter from descendance and halves the number,
 * and niveau_destination turns that slot back into a level. Nothing here keeps state, and a
 * malformed code is read as far as it goes instead of being rejected.
 */
#include "bracket/slots.h"

#include <climits>

namespace korvalis {

namespace {

char majuscule_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<char> descendance(char lettre) {
  switch (lettre) {
    case 'H': return 'Q';
    case 'Q': return 'D';
    case 'D': return 'F';
    case 'F': return 'V';
    default: return std::nullopt;
  }
}

int ordre_niveau(char lettre) {
  switch (lettre) {
    case 'H': return 0;
    case 'Q': return 1;
    case 'D': return 2;
    case 'F': return 3;
    default: return 4;
  }
}

int penalite_niveau(char lettre) {
  switch (lettre) {
    case 'H': return 1000;
    case 'Q': return 100;
    case 'D': return 10;
    case 'F': return 1;
    default: return 0;
  }
}

char lettre_slot(std::string_view code) { return code.empty() ? '\0' : majuscule_ascii(code[0]); }

char couleur_slot(std::string_view code) { return code.size() < 2 ? '\0' : majuscule_ascii(code[1]); }

int numero_slot(std::string_view code) {
  long long valeur = 0;
  bool chiffre_vu = false;
  for (char c : code) {
    if (c < '0' || c > '9') continue;
    chiffre_vu = true;
    valeur = valeur * 10 + (c - '0');
    // Capping on each pass keeps the next multiplication by ten within long long, however many
    // digits follow.
    if (valeur > INT_MAX) valeur = INT_MAX;
  }
  return chiffre_vu ? static_cast<int>(valeur) : 1;
}

bool est_slot_vainqueur(std::string_view code) {
  // The length test comes first because the loop indexes SLOT_VAINQUEUR with the positions of
  // code.
  if (code.size() != 9) return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (majuscule_ascii(code[i]) != SLOT_VAINQUEUR[i]) return false;
  }
  return true;
}

std::optional<std::string> niveau_slot(std::string_view code) {
  // Without the second test, the winner's box would read as level "V1", since it has no digits.
  if (code.empty() || est_slot_vainqueur(code)) return std::nullopt;
  const char lettre = lettre_slot(code);
  if (lettre == 'F') return std::string(NIVEAU_FINALE);
  return std::string(1, lettre) + std::to_string(numero_slot(code));
}

std::string colonne_slot(std::string_view code) {
  // A level has a digit where the colour would be, so "H5" gives the blue column.
  return couleur_slot(code) == 'R' ? COLONNE_ROUGE : COLONNE_BLEU;
}

std::string code_slot(char lettre, char couleur, int numero) {
  return std::string{lettre, couleur} + std::to_string(numero);
}

std::optional<std::string> destination_vainqueur(std::string_view slot_ou_niveau) {
  if (slot_ou_niveau.empty() || est_slot_vainqueur(slot_ou_niveau)) return std::nullopt;
  const auto suivante = descendance(lettre_slot(slot_ou_niveau));
  if (!suivante) return std::nullopt;
  if (*suivante == 'V') return std::string(SLOT_VAINQUEUR);
  // Each odd number and the even one after it share a destination fight: H5 and H6 both give 3, as
  // red and blue of Q3.
  const int numero = numero_slot(slot_ou_niveau);
  // (numero + 1) / 2 written so that the largest int does not overflow.
  return code_slot(*suivante, numero % 2 == 1 ? 'R' : 'B', numero / 2 + numero % 2);
}

std::optional<std::string> niveau_destination(std::string_view slot_ou_niveau) {
  const auto destination = destination_vainqueur(slot_ou_niveau);
  if (!destination) return std::nullopt;
  return niveau_slot(*destination);
}

bool est_niveau_finale(std::string_view niveau) { return lettre_slot(niveau) == 'F'; }

std::string normaliser_niveau(std::string_view niveau) {
  if (est_niveau_finale(niveau)) return NIVEAU_FINALE;
  std::string resultat(niveau);
  // Digits stay as written: "q03" becomes "Q03", whereas niveau_slot would give "Q3".
  for (char& c : resultat) c = majuscule_ascii(c);
  return resultat;
}

std::string slot_rouge_du_niveau(std::string_view niveau) {
  if (niveau.empty() || est_slot_vainqueur(niveau)) return {};
  // The colour of a slot passed in is ignored, so "QB3" gives "QR3"; any number after F is
  // replaced by 1.
  return code_slot(lettre_slot(niveau), 'R', est_niveau_finale(niveau) ? 1 : numero_slot(niveau));
}

std::string slot_bleu_du_niveau(std::string_view niveau) {
  if (niveau.empty() || est_slot_vainqueur(niveau)) return {};
  return code_slot(lettre_slot(niveau), 'B', est_niveau_finale(niveau) ? 1 : numero_slot(niveau));
}

}  // namespace korvalis
