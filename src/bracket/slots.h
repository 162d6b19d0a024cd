#pragma once
// The vocabulary of a bracket: level letters, fight levels ("H1" … "Q4", "D1", "D2", "F") and slot
// codes (letter, colour, number: "HR3", "QB2", "FR1", plus the winner's box "VAINQUEUR"). Every
// reader of a code goes through these functions so that the board, the dispatch, the PDF and the
// statistics read a code the same way. The functions taking a slot also accept a level ("H5" reads
// as letter H, number 5), which is how a fight's winner destination is asked for.
#include <optional>
#include <string>
#include <string_view>

namespace korvalis {

// The winner's box after the final.
inline constexpr const char* SLOT_VAINQUEUR = "VAINQUEUR";
// The level of the final, with no number.
inline constexpr const char* NIVEAU_FINALE = "F";
inline constexpr const char* COLONNE_ROUGE = "id_rouge";
inline constexpr const char* COLONNE_BLEU = "id_bleu";

// The level letters in the order of the rounds: H (round of sixteen), Q, D, F, V (the winner).
inline constexpr std::string_view LETTRES_NIVEAUX = "HQDFV";

// Next letter: H → Q, Q → D, D → F, F → V; none for V or any other character.
std::optional<char> descendance(char lettre);

// Round order of a letter: H 0, Q 1, D 2, F 3, V 4. Any other character ranks with V, as a slot
// that is in no round.
int ordre_niveau(char lettre);

// What a pair of club-mates costs when they would meet at that letter: H 1000, Q 100, D 10, F 1,
// V (or anything else) 0.
int penalite_niveau(char lettre);

// First character in upper case; '\0' for an empty code.
char lettre_slot(std::string_view code);
// Second character in upper case ('R' red, 'B' blue); '\0' for a code shorter than two.
char couleur_slot(std::string_view code);
// All the ASCII digits of the code read together as one number; 1 when there are none. A number too
// large for an int is held at the largest int rather than wrapping round.
int numero_slot(std::string_view code);

bool est_slot_vainqueur(std::string_view code);

// Letter followed by number ("QB3" → "Q3"); "F" for every slot or level of letter F ("FR1", "F",
// "F1"); none for an empty code or "VAINQUEUR".
std::optional<std::string> niveau_slot(std::string_view code);

// The corner column of a slot: "id_rouge" for a red slot, "id_bleu" otherwise; and the same in the
// spelling of the table at hand (`idrouge` / `idbleu` on old files), given as any record with
// `id_rouge` and `id_bleu` (the store's column names), so that slots need no database header.
std::string colonne_slot(std::string_view code);
template <class Colonnes>
std::string colonne_slot(std::string_view code, const Colonnes& colonnes) {
  return couleur_slot(code) == 'R' ? colonnes.id_rouge : colonnes.id_bleu;
}

// "Q", 'R', 2 → "QR2".
std::string code_slot(char lettre, char couleur, int numero);

// The slot that the winner of the fight holding `slot_ou_niveau` reaches: "VAINQUEUR" from the
// final, otherwise the next letter, R for an odd number and B for an even one, and the number halved
// rounded up (H5 → "QR3", H6 → "QB3", D2 → "FB1"). None for an empty code, "VAINQUEUR" or a letter
// without a next round.
std::optional<std::string> destination_vainqueur(std::string_view slot_ou_niveau);
// The level of that destination ("F" in the final); none when there is no destination or it is the
// winner's box.
std::optional<std::string> niveau_destination(std::string_view slot_ou_niveau);

// A final is looked up by any level that begins with F ("F", "F1", "f").
bool est_niveau_finale(std::string_view niveau);
// The level in upper case, any level beginning with F reading as "F".
std::string normaliser_niveau(std::string_view niveau);

// The red and blue slots of the fight with level `niveau`: "Q3" → "QR3" / "QB3", the final (any
// level beginning with F) → "FR1" / "FB1". Empty for an empty level.
std::string slot_rouge_du_niveau(std::string_view niveau);
std::string slot_bleu_du_niveau(std::string_view niveau);

}  // namespace korvalis
