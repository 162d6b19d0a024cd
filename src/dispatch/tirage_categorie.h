#pragma once
// The draw of one category into the fights it already has: balanced order, a split category's
// fighters shared into its pools by round robin and each pool drawn again, club-separating placement,
// and every fight's corners written. The dispatch validation draws each category with it and the
// bracket board draws a category again with it, so that the two draws are one and the same. Works on
// a connection inside the caller's transaction and throws on any failure, for the caller to roll
// everything back.
#include <SQLiteCpp/SQLiteCpp.h>

#include <string>
#include <vector>

#include "bracket/aleatoire.h"
#include "bracket/cible_bracket.h"
#include "bracket/gestion_tableaux.h"
#include "bracket/inscrit_tirage.h"

namespace korvalis {

// The category's validated fighters (file and weight), in table order, as draw entries that keep
// their own rowid.
std::vector<InscritTirage> lire_inscrits_categorie(SQLite::Database& db, const std::string& categorie);

// One bracket of a category as drawn, nothing written yet: which bracket, and every fight of its
// template in stored order with the rowids of its corners.
struct BracketTire {
  CibleBracket cible;
  std::vector<CombatAffecte> combats;
};

// The draw itself: every drawn bracket of the category, in pool order (the interpool final waits for
// the pool winners and is not drawn). Fewer than 2 fighters, or more than 48: nothing. Seeds (the
// first four by seed number) go to their pools along the snake of pool_tete_de_serie and take
// their positions by the seed rules. A draw left with more first-round club-mate fights than
// minimum_rencontres_premier_tour searches further, and a split category whose share into pools is
// what keeps a meeting is shared again; a draw at the minimum is the one drawn first, so that a
// category without seeds drawn without an avoidable meeting is drawn exactly as before seeds existed.
// The further search draws from a generator seeded from a copy of `gen` and leaves `gen` where the
// first draw left it: the brackets and categories drawn next are drawn as they would have been.
std::vector<BracketTire> tirer_brackets(const std::vector<InscritTirage>& combattants, GenerateurAleatoire& gen);

// Throws when the category of n fighters is split into pools and the file cannot hold them.
void exiger_pools_possibles(bool pools, const std::string& categorie, int n);

// Draws `combattants` into the category's rows and returns the rows written. Fewer than 2 fighters,
// or more than 48, write nothing. The interpool final keeps its corners: pool winners fill them.
// Every update must change exactly one row; a split category on a file without pool columns, or a
// fight of the template that the file lacks, is a failure.
long long tirer_categorie(SQLite::Database& db, const std::string& categorie, const std::vector<InscritTirage>& combattants,
                          GenerateurAleatoire& gen);

}  // namespace korvalis
