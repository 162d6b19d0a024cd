#pragma once
// Everything the victory methods editor reads from and writes to the configuration database: the
// global list of methods and, per discipline, the links that allow a method and rank it. Each
// operation opens its own connection (10-second lock wait, foreign keys on), works in one
// transaction and closes; failures are rolled back and come back as the message the window shows.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reference/referentiel_bdd.h"

namespace korvalis {

// A row of either list, identified by the method's id.
struct MethodeListee {
  long long id = 0;
  std::string libelle;
  std::string famille;  // one of FAMILLES_METHODE; the default rule's for a row that has none
  bool operator==(const MethodeListee&) const = default;
};

// One link of a discipline as the renumbering sees it.
struct LienMethode {
  long long id = 0;  // the link's own id, last tie-break of the order
  long long methode_id = 0;
  std::optional<long long> ordre;  // an empty order ranks first, as in SQL
  std::string libelle;             // empty for a link whose method is gone
  std::string famille;
};

// The current order of a discipline's links: by `ordre`, then label without regard to case, then id.
void trier_ordre_courant(std::vector<LienMethode>& liens);

// What the two lists show for a discipline: on the left the methods not linked to it (any `actif`),
// by label without regard to case; on the right its linked methods in the current order.
struct ListesMethodes {
  std::vector<MethodeListee> disponibles;
  std::vector<MethodeListee> autorisees;
  std::optional<Message> erreur;
};

// What a write gives: whether it landed, how many rows it really changed, and the message to show
// (none on success, and none for a move that had nothing to do).
struct Ecriture {
  bool reussi = false;
  long long lignes = 0;
  std::optional<Message> message;
};

// A method as the deletion checks it before asking the user.
struct EtatMethode {
  bool existe = false;
  std::string libelle;
  long long nb_usages = 0;  // disciplines still linked to it
  std::optional<Message> erreur;
};

enum class Sens { Monter, Descendre };

// Lines one wheel event scrolls a list (negative: up). The delta is in eighths of a degree, 120 a
// notch: minus the delta over 120, truncated toward zero; a non-zero delta smaller than a notch
// still moves one line against the wheel's direction.
int lignes_molette(int delta);

// Texts the window shows before touching the database.
Message avertissement_discipline_methodes();       // no discipline selected
Message avertissement_libelle_obligatoire();       // blank label
Message information_selection_modification();      // nothing to modify
Message information_selection_suppression();       // nothing to delete
Message information_selection_gauche();            // attaching without a selection
Message information_selection_droite();            // removing without a selection
Message information_selection_unique();            // moving needs exactly one row
Message avertissement_suppression_impossible(std::string_view libelle, long long nb_usages);
Message question_suppression_methode(std::string_view libelle);
Message question_retrait(std::size_t nombre);

class MethodesVictoireBdd {
 public:
  explicit MethodesVictoireBdd(std::filesystem::path config_db);

  const std::filesystem::path& chemin() const { return chemin_; }

  // Active disciplines ordered by name.
  Chargement<DisciplineListee> charger_disciplines() const;

  // Both lists of one discipline (none: both empty).
  ListesMethodes charger_listes(std::optional<long long> discipline_id) const;

  // The label and family of one method; none when it is gone or cannot be read.
  std::optional<MethodeListee> methode(long long id) const;

  // Whether the method exists, its label and how many disciplines use it.
  EtatMethode etat_methode(long long id) const;

  // A new method (trimmed label, `actif` 1, `ordre` 0) of the family given; without one, or with
  // a text that is not a family, the default rule's (famille_par_defaut).
  Ecriture ajouter(std::string_view libelle, std::string_view famille = {}) const;
  // The method's label (trimmed) and, when one is given, its family (the rule's for a text that is
  // not a family). A method that is gone is a failure.
  Ecriture modifier(long long id, std::string_view libelle, std::string_view famille = {}) const;
  // Deletes a method no discipline uses; one still linked is refused with the same warning as the
  // check before the question (it may have been linked meanwhile).
  Ecriture supprimer(long long id) const;

  // Links the methods, in the order given, at the numbers following the discipline's largest;
  // a pair already linked is left as it is. Nothing linked at all is a failure.
  Ecriture ajouter_a_discipline(long long discipline_id, const std::vector<long long>& methodes) const;
  // Unlinks the methods and renumbers the remaining links 0, 1, 2, … (`actif` 1), all in one
  // transaction: a failure leaves the links as they were.
  Ecriture retirer_de_discipline(long long discipline_id, const std::vector<long long>& methodes) const;
  // Swaps the method with its neighbour and renumbers the discipline's links 0, 1, 2, … (`actif` 1).
  // Not linked, or already at that end: nothing changes, `reussi` false and no message.
  Ecriture deplacer(long long discipline_id, long long methode_id, Sens sens) const;

 private:
  std::filesystem::path chemin_;
};

}  // namespace korvalis
