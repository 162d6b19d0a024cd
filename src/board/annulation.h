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

// The error box of a failed undo: the cause, then which result stays as it is.
std::string texte_echec_annulation(const std::string& erreur, const std::string& libelle);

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
    std::string libelle;  // the result taken back, or the one that could not be
  };

  // `libelle` names the result to the operator (libelle_resultat).
  void empiler(InstantaneQualification s, std::string libelle = {}) { pile_.push_back({std::move(s), std::move(libelle)}); }
  void vider() { pile_.clear(); }
  bool vide() const { return pile_.empty(); }
  std::size_t taille() const { return pile_.size(); }

  // Undoes the newest snapshot. Nothing when the list is empty; a snapshot of another category
  // than the one on screen empties the list silently. A failed undo drops that snapshot alone:
  // each older one re-checks its own rows when its turn comes, so what still can be undone stays.
  Annulation annuler_derniere(const std::filesystem::path& db_path, const std::string& categorie_affichee);

 private:
  struct Entree {
    InstantaneQualification instantane;
    std::string libelle;
  };
  std::vector<Entree> pile_;
};

}  // namespace korvalis
