#pragma once
// Taking back the last results entered on the bracket board, newest first. Each undo is one
// transaction that first checks the rows still hold what the qualification wrote (another board, a
// new draw or a new dispatch may have changed them since) and then puts back exactly the values the
// snapshot recorded, a replaced fighter's cleared path included; it writes nothing when anything
// differs. The history belongs to the category
// on screen and is never stored.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "board/qualification.h"

namespace korvalis {

inline constexpr const char* TEXTE_ECHEC_ANNULATION = "Impossible d'annuler la qualification : ";

struct ResultatAnnulation {
  bool succes = false;
  int lignes = 0;      // rows written, summed over the steps (a row written by two steps counts twice)
  std::string erreur;  // why nothing was written
};

// Puts back what the qualification of the snapshot overwrote, in the bracket where it was entered.
ResultatAnnulation annuler_qualification(const std::filesystem::path& db_path, const InstantaneQualification& s);

// The undo list of one board: snapshots, newest last, with no size limit.
class HistoriqueQualifications {
 public:
  enum class Issue { Rien, Annulee, Echec };
  struct Annulation {
    Issue issue = Issue::Rien;
    int lignes = 0;
    std::string erreur;
  };

  void empiler(InstantaneQualification s) { pile_.push_back(std::move(s)); }
  void vider() { pile_.clear(); }
  bool vide() const { return pile_.empty(); }
  std::size_t taille() const { return pile_.size(); }

  // Undoes the newest snapshot. Nothing when the list is empty; a snapshot of another category
  // than the one on screen empties the list silently. A failed undo empties the list too: the
  // older snapshots were taken over the state the failed one could not restore.
  Annulation annuler_derniere(const std::filesystem::path& db_path, const std::string& categorie_affichee);

 private:
  std::vector<InstantaneQualification> pile_;
};

}  // namespace korvalis
