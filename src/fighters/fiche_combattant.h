#pragma once
// The fighter cards without their popups: clean-up of the fields, the duplicate rule of the cards,
// the club list, and the reads and writes of one fighter.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fighters/registre.h"
#include "widgets/message.h"

namespace korvalis {

struct ChampsFiche {
  std::string nom;
  std::string prenom;
  std::string date_naissance;
  std::string club;
  std::string licence;
  std::string categorie;
  std::string tete_de_serie;  // as typed: "" (none) or "1" to "4" (lire_saisie_tete_de_serie)
  bool operator==(const ChampsFiche&) const = default;
};

// First character upper-cased, all others lower-cased, after trimming (jean-pierre -> Jean-pierre;
// the import title-cases instead).
std::string capitaliser_prenom(std::string_view prenom);

// Name trimmed and upper-cased, first name capitalised, birth-date rule, club normalised, licence
// category and seed trimmed.
ChampsFiche nettoyer_champs_fiche(const ChampsFiche& saisie);

// Last name, first name, club and category are required, and the category must be a real one: when
// the reader answered with a message, whatever the box shows is refused.
bool champs_fiche_complets(const ChampsFiche& nettoyes, const CategoriesDiscipline& categories);

enum class RaisonDoublonFiche { Licence, IdentiteDateNaissance, Homonyme };

struct FicheExistante {
  long long rowid = 0;
  std::string nom;
  std::string prenom;
  std::string date_naissance;
  std::string licence;
  bool operator==(const FicheExistante&) const = default;
};

struct Doublon {
  RaisonDoublonFiche raison;
  FicheExistante fiche;
};

// The cards' duplicate rule, among the fighters other than `exclure`: the same licence under the
// import's key (trimmed, case-folded), else exactly the same stored names with the same trimmed
// birth date, else exactly the same stored names. None when nothing matches. Throws on a database
// error.
std::optional<Doublon> _detecter_doublon_combattant(SQLite::Database& db, std::string_view nom, std::string_view prenom,
                                                    std::string_view date_naissance, std::string_view licence,
                                                    std::optional<long long> exclure = std::nullopt);

// Every non-blank club, normalised; spellings differing only by case count once (first met in
// table order); sorted without regard to case. Empty on error.
std::vector<std::string> _charger_clubs_existants(const std::filesystem::path& db_path);

// What a save must do before writing: stop with a warning, ask about a homonym, or go ahead. The
// message is the warning or the question (empty for Ecrire).
struct VerdictFiche {
  enum class Genre { Ecrire, Incomplet, Refus, Question };
  Genre genre = Genre::Ecrire;
  Message message;
};

// Checks the cleaned fields of a new fighter (`exclure` none) or of the card of `exclure`: the
// required fields, then the seed (a refusal when it is not 1 to 4 or another fighter of the chosen
// category holds it, so that moving a seeded fighter into a category whose seed is taken is refused
// too), then the duplicates. Throws on a database error.
VerdictFiche verifier_fiche(const std::filesystem::path& db_path, const ChampsFiche& nettoyes,
                            const CategoriesDiscipline& categories, std::optional<long long> exclure);

// The stored fields of one fighter; none when it does not exist. Throws on a database error.
std::optional<ChampsFiche> lire_fiche(const std::filesystem::path& db_path, long long rowid);

// One transaction each; throw on a database error (nothing written). The update and the deletion
// answer false when the fighter no longer exists: a write that changes no row is a failure. A seed
// is checked again under the write lock: taken meanwhile, the write throws with the refusal's text.
long long inserer_combattant(const std::filesystem::path& db_path, const ChampsFiche& nettoyes);
bool mettre_a_jour_combattant(const std::filesystem::path& db_path, long long rowid, const ChampsFiche& nettoyes);
bool supprimer_combattant(const std::filesystem::path& db_path, long long rowid);

inline constexpr const char* TITRE_INCOMPLET = "Incomplet";
inline constexpr const char* TEXTE_INCOMPLET = "Nom, prénom, club et catégorie sont obligatoires.";

}  // namespace korvalis
