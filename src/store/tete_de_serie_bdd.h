#pragma once
// The seed column of the register (`combattants.tete_de_serie`, NULL for none): files made before
// seeds lack it until this version opens them, so every reading asks whether it is there, and every
// write that stores a seed adds it first. One seed number is held by one fighter of a category.
#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bracket/inscrit_tirage.h"

namespace korvalis {

inline constexpr const char* COLONNE_TETE_DE_SERIE = "tete_de_serie";

// Whether the register has the column.
bool registre_a_tete_de_serie(SQLite::Database& db);

// The column as a SELECT names it (with the table's alias, "r." or ""), or NULL on a file without it.
std::string selection_tete_de_serie(bool presente, std::string_view prefixe = "");

// A stored seed: a whole number from 1 to 4; 0 (none) for NULL and anything else (a value written
// by another tool is not taken for a seed).
int tete_de_serie_lue(const SQLite::Column& c);

// Gives each fighter of the category's list the seed the register holds for them (by rowid); the
// others keep theirs. Nothing on a file without the column. Throws on a database error.
void completer_tetes_de_serie(SQLite::Database& db, const std::string& categorie, std::vector<InscritTirage>& inscrits);

// Adds the column when missing, inside the caller's transaction; changes no existing column, so
// that an older version keeps reading and writing the file. True when it was added.
bool ajouter_colonne_tete_de_serie(SQLite::Database& db);

// The fighter of the category other than `exclure` who holds seed `numero`. None on a file without
// the column. Throws on a database error.
struct DetenteurTeteDeSerie {
  long long rowid = 0;
  std::string nom;
  std::string prenom;
  bool operator==(const DetenteurTeteDeSerie&) const = default;
};
std::optional<DetenteurTeteDeSerie> detenteur_tete_de_serie(SQLite::Database& db, const std::string& categorie,
                                                            int numero, std::optional<long long> exclure);

// The first seed number that two fighters of the category hold (a write that moved or added
// fighters checks its category with this before it commits): "Tête de série 1 attribuée deux fois
// dans la catégorie « Senior -70 kg » : DUPONT Jean et MARTIN Paul." None when each number has one
// holder or the file has no column. Throws on a database error.
std::optional<std::string> tete_de_serie_en_double(SQLite::Database& db, const std::string& categorie);

// "Tête de série 1 déjà attribuée à DUPONT Jean dans cette catégorie." (or, with the category's
// name, "… dans la catégorie « Senior -70 kg ».")
std::string texte_tete_de_serie_prise(int numero, std::string_view nom, std::string_view prenom,
                                      std::string_view categorie = {});

}  // namespace korvalis
