#pragma once
// A result sent from beside a cage: the body of the request read and checked before anything else
// looks at it, every French answer the official's page may show, and the hand-over to the one
// writer. The live server never writes a result itself: the program installs a TraiteurSaisieBordCage,
// which enters the result exactly as a double click on the board does.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "direct/acces_bord_cage.h"

namespace korvalis {

// The answers of the official's page, kept together so that the page and the tests read the same.
namespace textes_bord_cage {
inline constexpr const char* CODE_INCORRECT = "Code d'accès incorrect.";
inline constexpr const char* ADRESSE_BLOQUEE = "Trop de codes incorrects : réessayez dans une minute.";
inline constexpr const char* TROP_DE_SAISIES = "Trop de saisies en peu de temps : patientez une minute.";
inline constexpr const char* DEMANDE_ILLISIBLE = "Demande illisible : rechargez la page.";
inline constexpr const char* DEMANDE_TROP_LONGUE = "Demande trop longue.";
inline constexpr const char* COMBAT_INCONNU = "Combat introuvable : rechargez la page.";
inline constexpr const char* MAUVAISE_CAGE = "Ce combat n'est pas sur cette cage.";
inline constexpr const char* COMBAT_DECIDE = "Combat déjà décidé.";
inline constexpr const char* PAGE_PERIMEE = "Le combat a changé depuis l'affichage : rechargez la page.";
inline constexpr const char* COMBATTANT_INCONNU = "Ce combattant n'est pas dans ce combat.";
inline constexpr const char* METHODE_REFUSEE = "Méthode de victoire non autorisée pour cette discipline.";
inline constexpr const char* COMBAT_INCOMPLET = "Le combat n'a pas encore ses deux combattants.";
inline constexpr const char* DECISION_TABLE = "Ce résultat demande une décision de la table centrale.";
inline constexpr const char* ECHEC_ECRITURE = "Résultat non enregistré, voyez la table centrale.";
inline constexpr const char* SERVICE_FERME = "Saisie au bord de la cage indisponible.";
}  // namespace textes_bord_cage

// The largest body read; anything longer is refused unread.
inline constexpr std::size_t TAILLE_MAX_SAISIE_BORD_CAGE = 2048;

// What the page sends: the fight, the fighter it showed as the winner, the method's label as the
// board's list spells it (empty: none), and the corners it showed, so that a page drawn before a
// change on the board is caught instead of writing over what its official never saw.
struct DemandeSaisieBordCage {
  long long id_combat = 0;
  long long id_vainqueur = 0;
  std::string methode;
  std::optional<long long> rouge_affiche;
  std::optional<long long> bleu_affiche;
  bool operator==(const DemandeSaisieBordCage&) const = default;
};

// The body is one flat JSON object with exactly the keys "combat", "vainqueur", "methode", "rouge"
// and "bleu" (the corners may be null); ids are positive whole numbers, the method a string of at
// most 200 bytes. Anything else (another key, a key twice, a nested value, bad UTF-8, trailing text)
// is refused with its French answer.
std::variant<DemandeSaisieBordCage, std::string> lire_demande_saisie_bord_cage(std::string_view corps);

// The answer the page gets.
struct ReponseSaisieBordCage {
  bool succes = false;
  std::string message;  // on success, the text the board shows; otherwise why, in French
  bool operator==(const ReponseSaisieBordCage&) const = default;
};

// The one writer, installed by the program: enters a checked request for that cage, from that
// address, and answers.
using TraiteurSaisieBordCage =
    std::function<ReponseSaisieBordCage(int cage, const DemandeSaisieBordCage& demande, const std::string& adresse)>;

// The page takes back the last result it entered: the number the page was given for that entry.
struct DemandeAnnulationBordCage {
  long long id_saisie = 0;
  bool operator==(const DemandeAnnulationBordCage&) const = default;
};
using TraiteurAnnulationBordCage = std::function<ReponseSaisieBordCage(
    int cage, const DemandeAnnulationBordCage& demande, const std::string& adresse)>;

// What the program hands the live server while cage-side entry is on.
struct ServicesBordCage {
  TraiteurSaisieBordCage saisir;
  TraiteurAnnulationBordCage annuler;  // empty: the page offers no undo
};

// One request as the server takes it: the code first, then the body, then the writer. Nothing
// reaches the writer unless the code is right and the body well formed.
ReponseSaisieBordCage traiter_saisie_bord_cage(AccesBordCage& acces, int cage, const std::string& code,
                                               const std::string& adresse, std::string_view corps,
                                               const TraiteurSaisieBordCage& traiteur);

}  // namespace korvalis
