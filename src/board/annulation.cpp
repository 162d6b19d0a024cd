/*
 * Undoes and redoes bracket results from the snapshot kept for each of them. An undo runs in one
 * transaction: it checks that the bracket still holds what the qualification wrote, puts the
 * former values back, then commits; a mismatch throws before the commit. HistoriqueQualifications
 * keeps two stacks per category, results to undo and results to redo, and an entry passes from one
 * to the other when its operation succeeds. An entry whose operation fails is dropped.
 */
#include "board/annulation.h"

#include <iostream>
#include <stdexcept>

#include "bracket/slots.h"
#include "store/combats_bdd.h"
#include "store/heures_resultats.h"
#include "store/transaction_journalisee.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace {

// Thrown when the bracket no longer matches the snapshot or a write is turned down.
// annuler_qualification catches it before the commit and makes its text the reason for the
// failure.
struct Refus : std::runtime_error {
  using std::runtime_error::runtime_error;
};

ValeurSql valeur(const std::optional<long long>& v) { return v ? ValeurSql(*v) : ValeurSql(); }
ValeurSql valeur(const std::optional<std::string>& v) { return v ? ValeurSql(*v) : ValeurSql(); }

ConditionSql par_id(long long id_combat) { return {"rowid = ?", {id_combat}}; }

// When attendu is absent, any number read is a mismatch, so a cell filled since then blocks the
// undo too. `quoi` names the place in the message.
void verifier(SQLite::Database& db, const std::string& colonne, const ConditionSql& lignes,
              const std::optional<long long>& attendu, const std::string& quoi) {
  if (premier_entier(db, colonne, lignes) != attendu) {
    throw Refus("le tableau a changé depuis ce résultat (" + quoi + ")");
  }
}

// Every value the qualification wrote must still be there; otherwise nothing is written.
void verifier_instantane(SQLite::Database& db, const BracketCategorie& b, const InstantaneQualification& s) {
  if (s.source_niveau) verifier(db, "vainqueur", b.niveau(*s.source_niveau), s.fighter_id, "vainqueur du combat " + *s.source_niveau);
  if (!s.dest.vainqueur()) {
    const ConditionSql dest = b.niveau(s.dest_niveau_norm);
    verifier(db, s.dest_col_db, dest, s.fighter_id, "case " + s.dest.slot);
    // The fight this slot belongs to must have the winner it had then: a result entered there
    // since would rest on the fighter about to be taken out.
    verifier(db, "vainqueur", dest, s.dest_vainqueur, "vainqueur du combat " + s.dest_niveau_norm);
    return;
  }
  for (const auto& f : s.final_rows) verifier(db, "vainqueur", par_id(f.id_combat), s.fighter_id, "vainqueur de la finale");
  // restaurer writes under the same condition, so the two must change together; otherwise a cell
  // could be overwritten unchecked.
  if (s.interpool_injection && b.colonnes.pools) {
    const auto& i = *s.interpool_injection;
    const ConditionSql entree = b.interpool().niveau(i.niveau);
    verifier(db, i.colonne, entree, s.fighter_id, "finale interpool");
    verifier(db, "vainqueur", entree, i.vainqueur, "vainqueur de la finale interpool");
  }
}

// Overwrites without looking, so verifier_instantane must have run first. Returns the sum of the
// row counts, by which the caller tells an undo that changed nothing.
int restaurer(SQLite::Database& db, const BracketCategorie& b, const InstantaneQualification& s) {
  const ValeurSql methode = valeur(s.old_source_methode);
  if (s.dest.vainqueur()) {
    // From the final, the source rows are the final rows: each gets back its own winner.
    int lignes = 0;
    for (const auto& f : s.final_rows) {
      lignes += mettre_a_jour(db, "vainqueur = ?, methode = ?", {valeur(f.ancien_vainqueur), methode}, par_id(f.id_combat));
    }
    if (s.interpool_injection && b.colonnes.pools) {
      const auto& i = *s.interpool_injection;
      lignes += mettre_a_jour(db, i.colonne + " = ?", {valeur(i.ancienne_valeur)}, b.interpool().niveau(i.niveau));
    }
    return lignes;
  }
  int lignes = 0;
  if (s.source_niveau) {
    lignes += mettre_a_jour(db, "vainqueur = ?, methode = ?", {valeur(s.old_source_vainqueur), methode},
                            b.niveau(*s.source_niveau));
  }
  // The slot gets back the value it held before the qualification, which may be none.
  return lignes + mettre_a_jour(db, s.dest_col_db + " = ?", {valeur(s.old_dest_value)}, b.niveau(s.dest_niveau_norm));
}

// The replaced fighter's path, emptied by the qualification: still empty, then given back.
int rendre_cellules_videes(SQLite::Database& db, const InstantaneQualification& s) {
  int lignes = 0;
  for (const auto& c : s.cellules_videes) {
    // Read as text whatever the column holds, since the only question is whether something is
    // there. A filled cell was written later, and giving back the old value would erase it.
    if (premier_texte(db, c.colonne, par_id(c.id_combat))) {
      throw Refus("le tableau a changé depuis ce résultat (combat " + std::to_string(c.id_combat) + ")");
    }
    // A number, when the snapshot has one, goes before the text.
    const ValeurSql v = c.entier ? ValeurSql(*c.entier) : valeur(c.texte);
    lignes += mettre_a_jour(db, c.colonne + " = ?", {v}, par_id(c.id_combat));
  }
  return lignes;
}

// Column names of a snapshot come from the fixed candidates; one that is not among them (a
// snapshot built by hand) is refused rather than put into SQL.
void verifier_colonnes(const BracketCategorie& b, const InstantaneQualification& s) {
  // Column names are joined into the SQL text, as a bound parameter cannot stand for one; hence
  // this comparison with the category's own two fighter columns.
  const auto connue = [&](const std::string& nom) { return nom == b.colonnes.id_rouge || nom == b.colonnes.id_bleu; };
  if (!s.dest.vainqueur() && !connue(s.dest_col_db)) throw Refus("colonne inconnue " + s.dest_col_db);
  if (s.interpool_injection && !connue(s.interpool_injection->colonne)) {
    throw Refus("colonne inconnue " + s.interpool_injection->colonne);
  }
  for (const auto& v : s.cellules_videes) {
    // An emptied cell may also be a winner or a method, which a destination column may not.
    if (!connue(v.colonne) && v.colonne != "vainqueur" && v.colonne != "methode") throw Refus("colonne inconnue " + v.colonne);
  }
}

}  // namespace

namespace {

// The added sentence holds because annuler_derniere and retablir_derniere take the entry off its
// stack before they try. Without a label the text comes back unchanged.
std::string avec_libelle(std::string texte, const std::string& libelle) {
  if (!libelle.empty()) texte += "\n\nRésultat concerné : " + libelle + ". Il est retiré de l'historique.";
  return texte;
}

}  // namespace

std::string texte_echec_annulation(const std::string& erreur, const std::string& libelle) {
  return avec_libelle(TEXTE_ECHEC_ANNULATION + erreur, libelle);
}

std::string texte_echec_retablissement(const std::string& erreur, const std::string& libelle) {
  return avec_libelle(TEXTE_ECHEC_RETABLISSEMENT + erreur, libelle);
}

// Empty for a failure, and when there was nothing to undo or redo, as the label is then empty.
std::string texte_statut(const HistoriqueQualifications::Operation& op) {
  if (op.libelle.empty()) return {};
  switch (op.issue) {
    case HistoriqueQualifications::Issue::Annulee: return "Annulé : " + op.libelle;
    case HistoriqueQualifications::Issue::Retablie: return "Rétabli : " + op.libelle;
    case HistoriqueQualifications::Issue::Echec:
    case HistoriqueQualifications::Issue::Rien: break;
  }
  return {};
}

// The order counts: column names are checked before they reach SQL, expected values before they
// are overwritten, and the commit comes last, so an exception at any step skips it.
ResultatAnnulation annuler_qualification(const std::filesystem::path& db_path, const InstantaneQualification& s,
                                         const EcritureJointeAnnulation& jointe) {
  ResultatAnnulation r;
  try {
    auto db = ouvrir_base_existante(db_path);
    TransactionJournalisee t(db, db_path, ActionInstantane::AnnulationQualification);
    const auto b = BracketCategorie::sur(db, s.categorie, s.cible);
    HeuresResultatsCategorie heures(db, s.categorie);
    verifier_colonnes(b, s);
    verifier_instantane(db, b, s);
    r.lignes = restaurer(db, b, s);
    r.lignes += rendre_cellules_videes(db, s);
    // An undo that changed no row is a failure; otherwise the history would offer to redo it.
    if (r.lignes == 0) throw Refus("aucune ligne à rétablir");
    heures.enregistrer(maintenant_resultats(), s.heures_effacees);
    // The caller's own write goes through the same connection and transaction: a result of 0 or
    // less abandons the whole undo. Without such a function the test is passed over.
    if (jointe && jointe(db) <= 0) throw Refus("écriture jointe refusée");
    t.commit();
    r.succes = true;
  } catch (const std::exception& e) {
    r.erreur = raison_erreur(e);
  }
  if (!r.succes) {
    // Rows may have been counted before the exception, but none of them was committed.
    r.lignes = 0;
    std::cerr << "❌ Annulation refusée (" << s.categorie << ", " << s.source_slot << ") : " << r.erreur << '\n';
  }
  return r;
}

// A new result empties the category's redo stack, whose snapshots describe a bracket that has now
// moved on. The category is read before `s` is moved away.
void HistoriqueQualifications::empiler(InstantaneQualification s, std::string libelle) {
  Listes& l = categories_[s.categorie];
  l.retablissables.clear();
  l.annulables.push_back({std::move(s), std::move(libelle)});
}

bool HistoriqueQualifications::retirer(const InstantaneQualification& s) {
  const auto it = categories_.find(s.categorie);
  if (it == categories_.end()) return false;
  const auto meme = [&](const Entree& e) { return e.instantane == s; };
  // The sum makes both erasures run; with || the second would be skipped once the first had found
  // something.
  return std::erase_if(it->second.annulables, meme) + std::erase_if(it->second.retablissables, meme) > 0;
}

// Results waiting to be redone are not counted.
std::size_t HistoriqueQualifications::taille() const {
  std::size_t n = 0;
  for (const auto& [categorie, l] : categories_) n += l.annulables.size();
  return n;
}

bool HistoriqueQualifications::peut_annuler(const std::string& categorie) const {
  // find, unlike operator[], adds no empty entry for a category that is merely asked about.
  const auto it = categories_.find(categorie);
  return it != categories_.end() && !it->second.annulables.empty();
}

bool HistoriqueQualifications::peut_retablir(const std::string& categorie) const {
  const auto it = categories_.find(categorie);
  return it != categories_.end() && !it->second.retablissables.empty();
}

// The entry leaves the stack before the attempt, so after a refusal the next call takes the result
// below it.
HistoriqueQualifications::Operation HistoriqueQualifications::annuler_derniere(const std::filesystem::path& db_path,
                                                                               const std::string& categorie) {
  if (!peut_annuler(categorie)) return {};
  Listes& l = categories_[categorie];
  Entree e = std::move(l.annulables.back());
  l.annulables.pop_back();
  const ResultatAnnulation r = annuler_qualification(db_path, e.instantane);
  if (!r.succes) return {Issue::Echec, 0, r.erreur, std::move(e.libelle)};
  // The label is copied, not moved: the entry keeps its own for a later redo.
  Operation op{Issue::Annulee, r.lignes, {}, e.libelle};
  l.retablissables.push_back(std::move(e));
  return op;
}

// Pushes the redone result onto the undo stack directly: empiler would clear the results still
// waiting to be redone.
HistoriqueQualifications::Operation HistoriqueQualifications::retablir_derniere(const std::filesystem::path& db_path,
                                                                                const std::string& categorie) {
  if (!peut_retablir(categorie)) return {};
  Listes& l = categories_[categorie];
  Entree e = std::move(l.retablissables.back());
  l.retablissables.pop_back();
  const ResultatQualification r = retablir_qualification(db_path, e.instantane);
  // Without a fresh snapshot a later undo would have nothing to check against, so that case is
  // reported as a failure too.
  if (!r.succes || !r.instantane) return {Issue::Echec, 0, r.erreur, std::move(e.libelle)};
  // The fresh snapshot equals the old one; it is the one the next undo checks against.
  l.annulables.push_back({*r.instantane, e.libelle});
  return {Issue::Retablie, r.lignes, {}, std::move(e.libelle)};
}

}  // namespace korvalis
