#pragma once
// The order in which categories are fought, which the bracket board walks and the collection of
// brackets follows page by page: by cage, then by the category's first fight, then by name.
#include <SQLiteCpp/SQLiteCpp.h>

#include <compare>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>


namespace korvalis {

inline constexpr int CAGE_INCONNUE_TRI = 9999;
inline constexpr long long NUMERO_INCONNU_TRI = 999999;

struct CleOrdreCategorie {
  int cage = CAGE_INCONNUE_TRI;                     // the lowest cage above 0 among its fights
  long long premier_combat = NUMERO_INCONNU_TRI;    // the lowest fight number above 0
  std::string nom_minuscule;
  auto operator<=>(const CleOrdreCategorie&) const = default;
  bool operator==(const CleOrdreCategorie&) const = default;
};

// The key of a category that has no fight (or whose fights cannot be read).
CleOrdreCategorie cle_tri_par_defaut(const std::string& categorie);

// The key of one category over all its fights, whatever their bracket and pool. A number of 0
// belongs to a row not yet numbered and never counts as the first fight.
CleOrdreCategorie cle_tri_pages_par_cage_et_combat(const std::filesystem::path& dbpath, const std::string& categorie);

// The cage and first fight of every category that has fights, in one grouped reading over an open
// connection (the key's name part is left empty), the column names read on it. Throws on a
// database error.
struct OrdreLu {
  int cage = CAGE_INCONNUE_TRI;
  long long premier_combat = NUMERO_INCONNU_TRI;
};
std::map<std::string, OrdreLu> lire_ordres_categories(SQLite::Database& db);
// The same for one category; none when it has no fight.
std::optional<OrdreLu> lire_ordre_categorie(SQLite::Database& db, const std::string& categorie);

CleOrdreCategorie cle_depuis(const std::string& categorie, const std::map<std::string, OrdreLu>& ordres);

// The names sorted, stably, by their keys.
std::vector<std::string> trier_par_cage_et_combat(const std::vector<std::string>& noms,
                                                  const std::map<std::string, OrdreLu>& ordres);

}  // namespace korvalis
