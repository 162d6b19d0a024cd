#pragma once
// Entering a result on the bracket board: the slot rules of the board (level, corner column,
// destination, opponent, round label of a slot), what a double click finds before any question,
// and the qualification itself, written in one transaction that lands whole or not at all: the
// clearing of a replaced fighter's path, the source fight's winner and method, the destination
// corner (or, from the final, the bracket's winner) and a pool winner's place in the interpool
// final. The snapshot that undoes it is taken in the same transaction (annulation.h).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bracket/cible_bracket.h"
#include "store/heures_resultats.h"

namespace SQLite {
class Database;
}

namespace korvalis {

inline constexpr const char* TEXTE_ECHEC_QUALIFICATION = "Impossible de qualifier en base.";

// The bracket on screen: where a qualification writes.
struct ContexteTableau {
  std::filesystem::path db_path;
  std::string categorie;
  CibleBracket cible;
};

// ---------------------------------------------------------------------------------------------
// Slot rules

// Where the fighter of a slot goes by winning: a slot of the next round, or the winner box.
struct Destination {
  std::string slot;
  std::optional<std::string> niveau;   // none for the winner box
  std::optional<std::string> colonne;  // "id_rouge" or "id_bleu"; none for the winner box
  bool vainqueur() const { return !niveau; }
  bool operator==(const Destination&) const = default;
};

// "QB3" → "Q3", any slot of the final → "F"; none for "VAINQUEUR" or an empty code.
std::optional<std::string> _niveau_depuis_slot(std::string_view slot);
// "id_rouge" when the second character is R (any case), otherwise "id_bleu"; none for
// "VAINQUEUR" or a code shorter than two characters.
std::optional<std::string> _colonne_depuis_slot(std::string_view slot);
// None for "VAINQUEUR", an empty code or a letter without a next round.
std::optional<Destination> _destination_depuis_slot(std::string_view slot);
// The code in upper case with its first R turned into B (else its first B into R); none for
// "VAINQUEUR", an empty code or one shorter than three characters.
std::optional<std::string> _slot_adversaire(std::string_view slot);
// "comme vainqueur", "en finale", "en demi-finale", "en quart de finale" or "au tour suivant".
std::string _libelle_tour_depuis_slot(const std::optional<std::string>& slot_destination);
// How the board names one result to the operator: the winner's display name and the round he
// reached from `source_slot`, "DUPONT Jean en demi-finale".
std::string libelle_resultat(const std::string& nom_affiche, std::string_view source_slot);

// ---------------------------------------------------------------------------------------------
// Before the questions

// What the database holds at a double-clicked slot: its destination, the fighter already there
// (for the winner box, the winner recorded on the bracket's final) and the winner already recorded
// on the destination fight (a fighter let through without an opponent). No destination on error.
struct AnalyseClic {
  std::optional<Destination> destination;
  std::optional<long long> occupant;
  std::optional<long long> resultat;
};
AnalyseClic analyser_clic(const ContexteTableau& ctx, const std::string& slot);

// The id of a fighter known only by the texts of a box: the validated fighter of the category with
// that family name, first name and club, accepted only when exactly one matches (two namesakes must
// never credit the wrong one). None otherwise or on error.
std::optional<long long> _trouver_id_combattant(const std::filesystem::path& db_path, const std::string& categorie,
                                                const std::string& nom, const std::string& prenom,
                                                const std::string& club);

// ---------------------------------------------------------------------------------------------
// The qualification

// What undoing one qualification needs: the values it overwrote, and where.
struct LigneFinale {
  long long id_combat = 0;
  std::string niveau;
  std::optional<long long> ancien_vainqueur;
  bool operator==(const LigneFinale&) const = default;
};

struct InjectionInterpool {
  std::string niveau;
  std::string colonne;  // in the table's spelling
  std::optional<long long> ancienne_valeur;
  std::optional<long long> vainqueur;  // of that fight: the undo refuses once it has changed
  bool operator==(const InjectionInterpool&) const = default;
};

// A cell that clearing a replaced fighter's path emptied, with its former value.
struct CelluleVidee {
  long long id_combat = 0;
  std::string colonne;  // a corner column in the table's spelling, "vainqueur" or "methode"
  std::optional<long long> entier;
  std::optional<std::string> texte;
  bool operator==(const CelluleVidee&) const = default;
};

struct DemandeQualification {
  long long fighter_id = 0;
  std::string source_slot;
  std::optional<std::string> methode;  // none: the winner is recorded without a method
  // The fighter the operator agreed to replace at the destination; their path down the branch and
  // into the interpool final is cleared first, in the same transaction.
  std::optional<long long> remplace;
  // The winner already recorded on the destination fight whose result the operator agreed to
  // clear: the newcomer never fought them. Their path onward is cleared too, in the same
  // transaction; without this agreement such a fight refuses the qualification.
  std::optional<long long> resultat_annule;
  bool operator==(const DemandeQualification&) const = default;
};

struct InstantaneQualification {
  std::string categorie;
  long long fighter_id = 0;
  CibleBracket cible;  // the bracket on screen when the result was entered
  std::string source_slot;
  std::optional<std::string> source_niveau;
  std::optional<long long> old_source_vainqueur;
  std::optional<std::string> old_source_methode;
  // The source fight's corners: a redo puts the result back only between the same two fighters.
  std::optional<long long> source_rouge;
  std::optional<long long> source_bleu;
  Destination dest;
  std::string dest_col_db;        // slot destination: the corner column in the table's spelling
  std::string dest_niveau_norm;   // and its level, any final level written "F"
  std::optional<long long> old_dest_value;
  // The winner of the destination fight: when it has changed since, the fighter was carried on (or
  // beaten) there and the undo is refused.
  std::optional<long long> dest_vainqueur;
  std::vector<LigneFinale> final_rows;                     // winner-box destination
  std::optional<InjectionInterpool> interpool_injection;  // a pool's final won
  // What the clearing of a replaced fighter emptied, so that the undo gives back the state before
  // the click, the replaced fighter included.
  std::vector<CelluleVidee> cellules_videes;
  // The entry times of the results this action removes or replaces, which the undo gives back
  // with them: a result given back is not a result entered at the moment of the undo.
  std::vector<HeureResultat> heures_effacees;
  // The request the result answered: a redo replays it.
  DemandeQualification demande;
  bool operator==(const InstantaneQualification&) const = default;
};


struct ResultatQualification {
  bool succes = false;
  int lignes = 0;      // rows written, summed over the steps (a row written by two steps counts twice)
  std::string erreur;  // why it failed, in French (shown after TEXTE_ECHEC_QUALIFICATION)
  std::optional<InstantaneQualification> instantane;
};

// Writes one qualification in one transaction and returns the snapshot that undoes it. Fails, with
// nothing written, when the fighter is not in the source fight, when the destination holds someone
// other than the replaced fighter (or the fighter already), when the destination fight has a result
// the operator did not agree to clear, or when any write changes no row.
//
// `jointe`, when given, writes along with the result on the same connection, inside the same
// transaction, after the result's own writes (a record of where it was entered): it lands with the
// result or not at all, and the snapshot kept for the action holds it too. It returns the rows it
// wrote; none, or a throw, refuses the whole qualification.
using EcritureJointe = std::function<int(SQLite::Database& db, const InstantaneQualification& instantane)>;
ResultatQualification qualifier(const ContexteTableau& ctx, const DemandeQualification& demande,
                                const EcritureJointe& jointe = {});

// Enters again, after its undo, the result of the snapshot: its request replayed by the same
// qualification, in the bracket where it was entered, with the same checks. Refused, with nothing
// written, unless the rows are exactly as the snapshot found them (the undo left them so; another
// board, a swap or a new draw may have changed them since).
ResultatQualification retablir_qualification(const std::filesystem::path& db_path, const InstantaneQualification& s);

}  // namespace korvalis
