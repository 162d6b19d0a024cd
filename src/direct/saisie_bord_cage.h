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
#include <vector>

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
inline constexpr const char* ORIGINE_REFUSEE = "Demande refusée : elle ne vient pas de la page de saisie.";
inline constexpr const char* FORMAT_REFUSE = "Demande refusée : format non pris en charge.";
inline constexpr const char* ANNULATION_AUTRE_PAGE =
    "Seule la page qui a saisi ce résultat peut l'annuler : voyez la table centrale.";
inline constexpr const char* ANNULATION_DELAI =
    "Le délai d'annulation de 2 minutes est passé : voyez la table centrale.";
inline constexpr const char* ANNULATION_PLUS_RECENTE =
    "Un résultat plus récent a été saisi sur cette cage : voyez la table centrale.";
inline constexpr const char* ANNULATION_REFUSEE =
    "Annulation impossible : le tableau a changé depuis, voyez la table centrale.";
inline constexpr const char* ANNULATION_NON_ENREGISTREE = "Annulation non enregistrée : voyez la table centrale.";
inline constexpr const char* RESULTAT_ANNULE = "Résultat annulé au bord de la cage ";
}  // namespace textes_bord_cage

// How long after its entry a page may take its result back.
inline constexpr long long DELAI_ANNULATION_BORD_CAGE = 120;  // seconds

// The token a page draws for itself when it opens and sends with each request: 16 to 64 letters,
// digits, "-" or "_". It names the page that made an entry, the only one that may take it back.
bool jeton_page_valide(std::string_view jeton);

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
  // Not in the body: the page's token, from its own header, recorded with the entry (empty: the
  // entry cannot be taken back from a page).
  std::string page;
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
  long long saisie = 0;  // the entry's number the page may take back with; 0: none
  bool operator==(const ReponseSaisieBordCage&) const = default;
};

// The one writer, installed by the program: enters a checked request for that cage, from that
// address, and answers.
using TraiteurSaisieBordCage =
    std::function<ReponseSaisieBordCage(int cage, const DemandeSaisieBordCage& demande, const std::string& adresse)>;

// The page takes back the last result it entered: the number the page was given for that entry.
struct DemandeAnnulationBordCage {
  long long id_saisie = 0;
  std::string page;  // the page's token, from its header
  bool operator==(const DemandeAnnulationBordCage&) const = default;
};
using TraiteurAnnulationBordCage = std::function<ReponseSaisieBordCage(
    int cage, const DemandeAnnulationBordCage& demande, const std::string& adresse)>;

// What the official's page shows of its cage: the fight on now (the first undecided fight of the
// cage, by number, that has both its fighters), the one after it, the methods the board's dialog
// offers for the discipline ("(Ne pas renseigner)" first) and, when that page may still take it
// back, its own last entry.
struct CoinBordCage {
  long long id = 0;
  std::string nom;  // as the board names a box: "DUPONT Jean"
  std::string club;
  bool operator==(const CoinBordCage&) const = default;
};
struct CombatBordCage {
  long long id = 0;
  long long numero = 0;
  std::string categorie;
  std::string tour;  // libelle_tour
  std::optional<CoinBordCage> rouge, bleu;
  bool operator==(const CombatBordCage&) const = default;
};
struct SaisieAnnulable {
  long long id = 0;
  std::string message;     // what the page was answered when it entered it
  long long secondes = 0;  // left to take it back
  bool operator==(const SaisieAnnulable&) const = default;
};
struct EtatBordCage {
  bool lisible = false;  // false: the file could not be read just now
  std::optional<CombatBordCage> en_cours;
  std::optional<CombatBordCage> suivant;
  std::vector<std::string> methodes;
  std::optional<SaisieAnnulable> annulable;
  bool operator==(const EtatBordCage&) const = default;
};
// Reads the cage for the page whose token is `page`.
using LecteurBordCage = std::function<EtatBordCage(int cage, const std::string& page)>;

// What the program hands the live server while cage-side entry is on.
struct ServicesBordCage {
  TraiteurSaisieBordCage saisir;
  TraiteurAnnulationBordCage annuler;  // empty: the page offers no undo
  LecteurBordCage lire;                // empty: the page cannot show its fight
};

// One request as the server takes it: the code first, then the body, then the writer. Nothing
// reaches the writer unless the code is right and the body well formed; `page` is the page's token
// (checked by the server), handed to the writer with the request.
ReponseSaisieBordCage traiter_saisie_bord_cage(AccesBordCage& acces, int cage, const std::string& code,
                                               const std::string& adresse, std::string_view corps,
                                               const TraiteurSaisieBordCage& traiteur, const std::string& page = {});

// The body of an undo: exactly {"saisie": id}.
std::variant<DemandeAnnulationBordCage, std::string> lire_demande_annulation_bord_cage(std::string_view corps);
// An undo as the server takes it, in the same order as an entry (and counted as one).
ReponseSaisieBordCage traiter_annulation_bord_cage(AccesBordCage& acces, int cage, const std::string& code,
                                                   const std::string& adresse, std::string_view corps,
                                                   const std::string& page, const TraiteurAnnulationBordCage& traiteur);

// The HTTP status that goes with an answer: 200 on success, 400 for a request the page should never
// have sent, 403 for a wrong code, 429 for a lock-out or too many entries, 409 for a refusal that
// the state of the bracket explains (decided, changed, another cage…), 500 when the write failed.
int statut_http_bord_cage(const ReponseSaisieBordCage& reponse);
// {"succes":…,"message":"…","saisie":id}; the message escaped as every text of the pages.
std::string json_reponse_bord_cage(const ReponseSaisieBordCage& reponse);
// {"succes":true,"cage":3,"lisible":…,"en_cours":{…}|null,"suivant":{…}|null,"methodes":[…],
//  "annulable":{"saisie":id,"message":"…","secondes":n}|null}; a fight is
//  {"id","numero","categorie","tour","rouge":{"id","nom","club"}|null,"bleu":…}.
std::string json_etat_bord_cage(int cage, const EtatBordCage& etat);

}  // namespace korvalis
