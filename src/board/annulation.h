#pragma once
// Taking back the last results entered on the bracket board, newest first. Each undo is one
// transaction that first checks the rows still hold what the qualification wrote (another board, a
// new draw or a new dispatch may have changed them since) and then puts back exactly the values the
// snapshot recorded, a replaced fighter's cleared path included; it writes nothing when anything
// differs. The history is kept per category for the board's lifetime and is never stored.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board/qualification.h"

namespace korvalis {

inline constexpr const char* TEXTE_ECHEC_ANNULATION = "Impossible d'annuler la qualification : ";
inline constexpr const char* TEXTE_ECHEC_RETABLISSEMENT = "Impossible de rétablir la qualification : ";

// The error box of a failed undo or redo: the cause, then which result stays as it is.
std::string texte_echec_annulation(const std::string& erreur, const std::string& libelle);
std::string texte_echec_retablissement(const std::string& erreur, const std::string& libelle);

struct ResultatAnnulation {
  bool succes = false;
  int lignes = 0;      // rows written, summed over the steps (a row written by two steps counts twice)
  std::string erreur;  // why nothing was written
};

// Puts back what the qualification of the snapshot overwrote, in the bracket where it was entered.
// `jointe`, when given, writes along with the undo on the same connection, inside the same
// transaction, after the undo's own writes (a record of where it was asked for); it returns the rows
// it wrote, and none, or a throw, refuses the whole undo.
using EcritureJointeAnnulation = std::function<int(SQLite::Database& db)>;
ResultatAnnulation annuler_qualification(const std::filesystem::path& db_path, const InstantaneQualification& s,
                                         const EcritureJointeAnnulation& jointe = {});

// The undo and redo lists of one board, one pair per category, kept while the organiser looks at
// other categories. Each entry is one result, undone (and redone) in the bracket where it was
// entered; no size limit.
class HistoriqueQualifications {
 public:
  enum class Issue { Rien, Annulee, Retablie, Echec };
  struct Operation {
    Issue issue = Issue::Rien;
    int lignes = 0;
    std::string erreur;
    std::string libelle;  // the result taken back or put back, or the one that could not be
  };

  // A new result of its category, named to the operator by `libelle` (libelle_resultat): on that
  // category's undo list. The category's redo list goes: what it held was undone before this result.
  void empiler(InstantaneQualification s, std::string libelle = {});
  // Forgets a category's results, after its draw was corrected: none of them fits the new draw.
  void oublier(const std::string& categorie) { categories_.erase(categorie); }
  void vider() { categories_.clear(); }
  // Forgets the result of this snapshot wherever it waits, undo or redo list: it was taken back
  // elsewhere (beside the cage it came from), so the board must not offer to undo or redo it
  // again. Matched by content, as a redo's fresh snapshot equals the one it replaced. True when
  // one was forgotten.
  bool retirer(const InstantaneQualification& s);
  // Results that can be undone, over all categories.
  bool vide() const { return taille() == 0; }
  std::size_t taille() const;
  bool peut_annuler(const std::string& categorie) const;
  bool peut_retablir(const std::string& categorie) const;

  // Undoes the category's newest result, which then waits on its redo list. Nothing when there is
  // none. A failed undo drops that result alone: each older one re-checks its own rows when its
  // turn comes, so what still can be undone stays.
  Operation annuler_derniere(const std::filesystem::path& db_path, const std::string& categorie);
  // Enters again the category's last undone result (retablir_qualification), which goes back on
  // the undo list. A failed redo drops that result alone, as a failed undo does.
  Operation retablir_derniere(const std::filesystem::path& db_path, const std::string& categorie);

 private:
  struct Entree {
    InstantaneQualification instantane;
    std::string libelle;
  };
  struct Listes {
    std::vector<Entree> annulables;      // newest last
    std::vector<Entree> retablissables;  // the last undone last
  };
  std::map<std::string, Listes> categories_;
};

// The board's status line after an undo or a redo: "Annulé : DUPONT Jean en demi-finale",
// "Rétabli : …"; empty when nothing was done or the result has no name.
std::string texte_statut(const HistoriqueQualifications::Operation& op);

}  // namespace korvalis
