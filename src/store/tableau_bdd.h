#pragma once
// What the bracket board reads from the competition and configuration databases; the live pages
// read their brackets the same way: the figures of every category (validated count, cage, order,
// pools written) in grouped queries, the fighters of one bracket (the one join of combats_lus.h),
// and after a write on one category its own figures alone. Each reading is over one connection to
// each file; every one falls back to an empty or default result on error.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bracket/bracket_lu.h"
#include "bracket/cible_bracket.h"
#include "store/combats_bdd.h"
#include "store/duree_categorie.h"
#include "store/ordre_categories.h"
#include "store/signature_base.h"

namespace korvalis {

// One category as the board sees it at this refresh.
struct InfosCategorie {
  int nb_valides = 0;                 // validated fighters counted in the database
  std::optional<int> cage;            // the lowest cage above 0 among its fights
  OrdreLu ordre;                      // cage and first fight for the fighting order
  int nb_pools_bdd = 1;               // the highest pool of its "POOL" rows, at least 1
};

// The figures of every category; a category the database does not know reads as no fight, and
// its validated count falls back to the size of the list given at opening when counting failed.
struct LectureCompetition {
  ColonnesCombats colonnes;
  bool colonnes_lues = false;  // false: the fights table could not be read, pool support is off
  std::map<std::string, InfosCategorie> categories;
  std::optional<long long> discipline_id;

  bool pools() const { return colonnes_lues && colonnes.pools; }
  const InfosCategorie& infos(const std::string& categorie) const;
};

// The figures of the given categories over one connection. `tailles_repli` gives, for each
// category, the length of its list of fighters supplied at opening.
LectureCompetition lire_competition(const std::filesystem::path& db_path,
                                    const std::map<std::string, int>& tailles_repli);

// Reads again, into `l`, what a write on the fights of one category can change (its cage, order
// and pools written), keeping its validated count and the other categories. False when the
// database could not be read, `l` then being partly refreshed.
bool relire_categorie(const std::filesystem::path& db_path, const std::string& categorie, LectureCompetition& l);

// The fights of one bracket of a category and their fighters, over one connection (the fights
// table's column names read on it).
LectureBracket lire_bracket(const std::filesystem::path& db_path, const std::string& categorie,
                            const CibleBracket& cible);

// The same two readings over a connection the caller holds open (a reader that takes one snapshot
// of many brackets reads them all inside one transaction).
LectureCompetition lire_competition(SQLite::Database& db, const std::map<std::string, int>& tailles_repli);
LectureBracket lire_bracket(SQLite::Database& db, const std::string& categorie, const CibleBracket& cible);

// Both readings over one connection, as a drawing needs them: the figures, and the shown bracket
// into `bracket` (empty when the fights table cannot be read).
LectureCompetition lire_affichage(const std::filesystem::path& db_path, const std::map<std::string, int>& tailles_repli,
                                  const std::string& categorie, const CibleBracket& cible, LectureBracket& bracket);

// What the information panel needs from the configuration database: the discipline's name (empty
// when unknown) and the category's fight rules (the board's defaults when it has no row).
struct LectureConfiguration {
  std::string discipline;
  ReglesCombat regles = REGLES_DEFAUT_DISPATCH;
};
LectureConfiguration lire_configuration(const std::filesystem::path& config_db, const std::filesystem::path& db_path,
                                        std::optional<long long> discipline_id, const std::string& categorie);

// The same reading kept from one drawing to the next: read again when the category or the
// discipline is another, or the configuration file changed.
class ConfigurationMemorisee {
 public:
  const LectureConfiguration& lire(const std::filesystem::path& config_db, const std::filesystem::path& db_path,
                                   std::optional<long long> discipline_id, const std::string& categorie);

 private:
  struct Cle {
    std::filesystem::path config_db;
    std::optional<long long> discipline_id;
    std::string categorie;
    SignatureBase signature;
    bool operator==(const Cle&) const = default;
  };
  std::optional<Cle> cle_;
  LectureConfiguration lecture_;
};

// Whole minutes of a bracket of n fighters under the rules; 0 below 2.
long long calculer_duree_estimee_min(const ReglesCombat& regles, int n);

}  // namespace korvalis
