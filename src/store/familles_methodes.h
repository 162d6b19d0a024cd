#pragma once
// The family of a victory method (decision, knock-out, submission…): what the post-competition
// figures count. Each method of the configuration database stores its family, chosen in the
// methods editor; a label with no stored family gets the default rule below.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace korvalis {

// In the order the editor offers them.
inline constexpr const char* FAMILLES_METHODE[] = {"Décision",         "KO/TKO",  "Soumission", "Arrêt médical",
                                                   "Disqualification", "Forfait", "Autre"};
inline constexpr const char* FAMILLE_AUTRE = "Autre";

// True for one of FAMILLES_METHODE, written exactly.
bool est_famille_methode(std::string_view texte);

// The family a label gets when none was chosen. The label is cut into words (letters and digits;
// anything else separates) and tested family by family, the first match winning: "ko", "tko",
// "k.o", "k-o" → KO/TKO; a word starting with "soumi" or "sub" → Soumission; with "dec", "déc" or
// "jug" → Décision; "dq" or a word starting with "disq" → Disqualification; a word starting with
// "abandon" or "forfait" → Forfait; with "méd", "med" or "doctor" → Arrêt médical; else Autre.
// Whole words only: "Arrêt médecin" is a medical stop, although "médecin" holds "dec".
std::string famille_par_defaut(std::string_view libelle);

// The key under which a fight's stored method meets its configuration row: letter case and runs
// of blanks do not count ("  décision   UNANIME" is "Décision unanime").
std::string cle_methode(std::string_view libelle);

// The stored families of the configuration's methods, by cle_methode.
struct FamillesMethodes {
  std::map<std::string, std::string> par_cle;

  // The stored family of this label, else the default rule.
  std::string famille(std::string_view libelle) const;
};

// Reads every method's family. A configuration that cannot be read, or that predates the families,
// gives what it can (with a console line): the labels then fall back on the default rule.
FamillesMethodes lire_familles_methodes(const std::filesystem::path& config_db);

}  // namespace korvalis
