#pragma once
// Validating the dispatch: every fight of every category written from the bracket templates
// (categories of 17 to 48 fighters split into pools and a final bracket between the pool winners),
// the fighters drawn into them with club separation, and each cage's fights numbered from 1. One
// transaction: the earlier fights are deleted and the new ones written, drawn and numbered
// together, or nothing changes at all.
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bracket/aleatoire.h"
#include "bracket/inscrit_tirage.h"
#include "store/gestion_bdd.h"
#include "store/rapport_tirage.h"
#include "widgets/message.h"

namespace korvalis {

struct ResultatValidation {
  bool succes = false;
  // On failure, the error box to show ("Erreur" / "Erreur de génération: …", or the missing
  // pool columns); nothing was written.
  std::string titre_erreur;
  std::string erreur;
  // Boxes to show in every case, after the write ("Catégorie non gérée" for a category over 48, the
  // categories left without a draw for lack of 2 validated fighters, the automatic snapshots
  // stopped or working again).
  std::vector<Message> avertissements;
  long long combats_ecrits = 0;
  // On success, the event's first-round club-mate fights in the draw just written, counted on the
  // drawn brackets themselves (reading them back would cost the whole validation a fifth again).
  BilanQualiteTirage bilan_tirage;
};

// The box shown once a validation succeeded: "Dispatch généré avec succès." then the event's
// first-round club-mate fights.
std::string texte_succes_validation(const ResultatValidation& r);

// The refusal when the copy of the results a validation would delete cannot be written.
std::string texte_copie_de_securite_impossible(const std::string& cause);

// Index i of `categories_par_cage` holds the labels of cage i + 1 in list order. Adds the pool
// columns when missing first (a failure there is ignored), then writes everything in one
// transaction. Each category's validated fighters are read once, inside the transaction, and both
// its rows and its draw are sized from that list.
ResultatValidation valider_dispatch(const std::filesystem::path& base,
                                    const std::vector<std::vector<std::string>>& categories_par_cage,
                                    GenerateurAleatoire& gen);

// The steps, on a connection inside the caller's transaction; each throws on any failure, so that
// the caller rolls everything back.

// A dispatched category: its cage, its label and its validated fighters as the draw sees them.
struct CategorieADessiner {
  int cage = 0;
  std::string nom;
  std::vector<InscritTirage> combattants;
};

// Writes every fight of every category into the emptied table: the template fights in stored order
// (pools in ascending order, the final bracket last), each inserted once with its drawn corners and
// its number. Both are known before the first write: the categories drawn in the order given
// (balanced order, pools by round robin, club-separating placement), every cage numbered from 1 as
// `ordre_de_numerotation` orders it. Every row must be written; the first one that is not is named in
// the error, as its step (draw or numbering) on the console. Returns the rows written.
// `bilan`, when given, gains each category's first-round club-mate fights and the avoidable ones.
long long ecrire_dispatch(SQLite::Database& db, const std::vector<CategorieADessiner>& categories,
                          const std::vector<std::vector<std::string>>& categories_par_cage, GenerateurAleatoire& gen,
                          BilanQualiteTirage* bilan = nullptr);

// A fight as the numbering sees it.
struct LigneNumerotee {
  std::int64_t rowid = 0;
  std::string niveau;
  bool pool = true;  // a "POOL" row, or a file without pools
  int numero_pool = 1;
};

// One cage's rows, by category, in the order they are numbered (each with its category): the
// phases H, Q, D, F in turn, within a phase the categories of `liste` in order (others after,
// alphabetically), a category's pools before its final bracket, then the level's number.
std::vector<std::pair<std::string, const LigneNumerotee*>> ordre_de_numerotation(
    const std::vector<std::string>& liste, const std::map<std::string, std::vector<LigneNumerotee>>& lignes);

}  // namespace korvalis
