#pragma once
// Correcting a category's draw on the bracket board before its first result: the lock that refuses
// it once any fight of the category has a winner, the exchange of the fighters of two slots, and a
// new draw of the whole category into its existing fights. Each correction is one transaction that
// checks the lock again inside it and lands whole or not at all.
#include <filesystem>
#include <string>

#include "board/qualification.h"
#include "bracket/aleatoire.h"

namespace korvalis {

inline constexpr const char* TITRE_COMPETITION_COMMENCEE = "Compétition commencée";
inline constexpr const char* TEXTE_INTERVERSION_VERROUILLEE =
    "Impossible d'intervertir: au moins un combat a déjà un vainqueur.\n"
    "Utilisez cette fonction uniquement avant le début de la compétition.";
inline constexpr const char* TEXTE_RELANCE_VERROUILLEE =
    "Impossible de relancer: au moins un combat a déjà un vainqueur.\n"
    "Utilisez cette fonction uniquement avant le début de la compétition.";
inline constexpr const char* TEXTE_ECHEC_INTERVERSION = "Impossible d'intervertir en base de données.";
inline constexpr const char* TEXTE_ECHEC_RELANCE = "Relance impossible: ";
inline constexpr const char* TEXTE_QUESTION_RELANCE =
    "Relancer le tirage ? Les combattants seront replacés au hasard dans les combats de cette catégorie.";

// True when at least one of the category's fights, in any pool or bracket, has a winner; a failed
// read counts as not started.
bool competition_commencee(const std::filesystem::path& db_path, const std::string& categorie);
// The same answer, but true when the question cannot be asked: a correction is refused when the
// database cannot tell whether a result exists.
bool categorie_verrouillee(const std::filesystem::path& db_path, const std::string& categorie);

struct ResultatCorrection {
  bool succes = false;
  long long lignes = 0;  // rows changed; a correction that changes none has failed
  std::string erreur;    // why nothing was written
};

// Exchanges the fighters of two slots of the bracket on screen (corners of one fight, or of fights
// of different rounds); results are not touched. A slot whose fight the file lacks gets it created
// (empty, in the shown bracket) in the same transaction. Fails, writing nothing, for "VAINQUEUR",
// an empty code, the same slot twice, a missing fight that cannot be created, or a category that
// has a result.
ResultatCorrection _swap_slots_bdd(const ContexteTableau& ctx, const std::string& slot_a, const std::string& slot_b);

// Draws the category again: its validated fighters read now, every corner, winner and method of its
// fights emptied, and the new draw written (tirage_categorie.h), all in one transaction. Refused,
// writing nothing, when a fight has a winner, or when the fighters read no longer fit the fights
// the dispatch wrote (fighters validated or withdrawn since, or more than 16 on a file without pool
// columns): a new dispatch is the fix. `lignes` counts the category's rows.
ResultatCorrection relancer_tirage(const std::filesystem::path& db_path, const std::string& categorie,
                                   GenerateurAleatoire& gen);

}  // namespace korvalis
