#pragma once
// Everything the disciplines and categories editor reads from and writes to the configuration
// database. Each operation opens its own connection (10-second lock wait, foreign keys on), works in
// one transaction and closes; failures are rolled back and come back as the message the window shows.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "widgets/message.h"

namespace korvalis {

struct DisciplineListee {
  long long id = 0;
  std::string code;
  std::string nom;
};

// One standard category as the table shows it; a number the row does not hold stays empty.
struct CategorieType {
  long long id = 0;
  std::string code_discipline;
  std::string libelle;
  std::optional<long long> rounds;
  std::optional<long long> duree_round;
  std::optional<long long> repos;
};

// The editable columns of a category.
enum class Champ { libelle, rounds, duree_round, repos };

// The database name of the column ("libelle", "rounds", "duree_round", "repos").
std::string_view nom_colonne(Champ champ);
// Table column (0 = "ID" … 5 = "Repos (sec)") to the field it edits; "ID" and "Discipline" edit nothing.
std::optional<Champ> champ_de_colonne(int colonne);
// Smallest value accepted when editing a number: rounds 1, round length 1, rest 0.
long long minimum_champ(Champ champ);

// Values of a new category.
inline constexpr long long ROUNDS_PAR_DEFAUT = 3;
inline constexpr long long DUREE_ROUND_PAR_DEFAUT = 300;
inline constexpr long long REPOS_PAR_DEFAUT = 60;

// Texts of the prompts and of the checks the window makes before touching the database.
inline constexpr const char* TITRE_MODIF_GROUPEE = "Modification groupée";
inline constexpr const char* TITRE_MODIF_UNIQUE = "Modif unique";
inline constexpr const char* TITRE_DUPLIQUER = "Dupliquer";
std::string question_modif_groupee(Champ champ);  // rounds, duree_round, repos
std::string question_modif_unique(Champ champ);   // "Nouvelle valeur pour {field} :"
std::string question_copie(std::string_view ancien_nom);
std::string proposition_copie(std::string_view ancien_nom);  // "{ancien_nom} (COPIE)"
Message question_suppression(std::size_t nombre);            // the yes/no confirmation
Message avertissement_discipline();                           // no discipline selected
Message avertissement_selection_duplication();
Message avertissement_selection_groupee();

// What a load gives: the rows read before any error, and the error to show.
template <class T>
struct Chargement {
  std::vector<T> lignes;
  std::optional<Message> erreur;
};

// What a write gives: whether it landed, the new row id of an insert, and the message to show (none
// when the Part asks for silence, or when nothing was to be done).
struct Resultat {
  bool reussi = false;
  long long id = 0;
  std::optional<Message> message;
};

using ValeurChamp = std::variant<long long, std::string>;

class ReferentielBdd {
 public:
  explicit ReferentielBdd(std::filesystem::path config_db);

  const std::filesystem::path& chemin() const { return chemin_; }

  // Active disciplines ordered by name.
  Chargement<DisciplineListee> charger_disciplines() const;

  // Categories of one discipline, by id; with a non-blank search only labels containing it (the
  // database's LIKE: anywhere, ASCII letters without regard to case; % and _ are plain characters).
  // No discipline: no rows.
  Chargement<CategorieType> charger_categories(std::optional<long long> discipline_id,
                                               std::string_view recherche) const;

  // Code trimmed and upper-cased, name trimmed; an active discipline. `id` is the new discipline.
  Resultat creer_discipline(std::string_view code, std::string_view nom) const;

  // A category with the default rules. A blank label does nothing (no message).
  Resultat ajouter(std::optional<long long> discipline_id, std::string_view libelle) const;

  // A new category with the source's rules under the trimmed new label; a blank label does nothing.
  Resultat dupliquer_categorie(std::optional<long long> discipline_id, const CategorieType& source,
                               std::string_view nouveau_libelle) const;

  // One number written to every listed category, all or nothing.
  Resultat modif_groupee(Champ champ, const std::vector<long long>& ids, long long valeur) const;

  // One value of one category: a number for rounds/duree_round/repos, a label (trimmed, not blank)
  // for libelle.
  Resultat modifier_valeur_unique(long long id, Champ champ, const ValeurChamp& valeur) const;

  // Deletes every listed category, all or nothing.
  Resultat supprimer(const std::vector<long long>& ids) const;

 private:
  std::filesystem::path chemin_;
};

// Code of a discipline as stored: trimmed, upper case.
std::string normaliser_code_discipline(std::string_view code);

// Index of the discipline to select after a reload: the one with `id_courant` when still listed,
// else the first; none for an empty list.
std::optional<std::size_t> discipline_a_selectionner(const std::vector<DisciplineListee>& liste,
                                                     std::optional<long long> id_courant);

}  // namespace korvalis
