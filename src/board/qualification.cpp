/*
 * Turns the choice of a winner on a bracket slot into database writes, and keeps what is needed to
 * take them back. The slot rules translate a code into a level, a corner column and a destination;
 * analyser_clic uses them to read what a click finds, and the operator's answers come back as a
 * DemandeQualification. A first entry and a redo both end in qualifier_en_base, which checks the
 * request, clears, takes the snapshot, writes and commits, in that order, on one connection.
 * Refusals inside it are exceptions, so a step that fails leaves the transaction uncommitted.
 */
#include "board/qualification.h"

#include <cctype>
#include <iostream>
#include <set>
#include <stdexcept>

#include "bracket/gestion_tableaux.h"
#include "bracket/slots.h"
#include "store/combats_bdd.h"
#include "store/gestion_bdd.h"
#include "store/heures_resultats.h"
#include "store/transaction_journalisee.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Slot rules

std::optional<std::string> _niveau_depuis_slot(std::string_view slot) { return niveau_slot(slot); }

std::optional<std::string> _colonne_depuis_slot(std::string_view slot) {
  // The winner box is tested apart because its code is long enough to pass the size test, and its
  // second letter, not being R, would read as the blue corner.
  if (slot.size() < 2 || est_slot_vainqueur(slot)) return std::nullopt;
  return colonne_slot(slot);
}

std::optional<Destination> _destination_depuis_slot(std::string_view slot) {
  const auto cible = destination_vainqueur(slot);
  if (!cible) return std::nullopt;
  // The missing level is what Destination::vainqueur() tests, so code holding a Destination must
  // call it before dereferencing niveau.
  if (est_slot_vainqueur(*cible)) return Destination{*cible, std::nullopt, std::nullopt};
  return Destination{*cible, niveau_slot(*cible), colonne_slot(*cible)};
}

std::optional<std::string> _slot_adversaire(std::string_view slot) {
  if (slot.size() < 3 || est_slot_vainqueur(slot)) return std::nullopt;
  std::string code(slot);
  // The cast to unsigned char is required: std::toupper is undefined for negative values, which a
  // char outside ASCII can have.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // R is looked for first and only one letter changes: "QR3" gives "QB3" and "QB3" gives "QR3".
  // The else matters, since a second independent test would turn the new B back into R.
  if (const auto r = code.find('R'); r != std::string::npos) code[r] = 'B';
  else if (const auto b = code.find('B'); b != std::string::npos) code[b] = 'R';
  return code;
}

std::string _libelle_tour_depuis_slot(const std::optional<std::string>& slot_destination) {
  if (!slot_destination || slot_destination->empty()) return "au tour suivant";
  if (est_slot_vainqueur(*slot_destination)) return "comme vainqueur";
  // The letter is that of the slot reached, not of the fight won: a destination in D reads "en
  // demi-finale".
  switch (lettre_slot(*slot_destination)) {
    case 'F': return "en finale";
    case 'D': return "en demi-finale";
    case 'Q': return "en quart de finale";
    default: return "au tour suivant";
  }
}

std::string libelle_resultat(const std::string& nom_affiche, std::string_view source_slot) {
  const auto dest = _destination_depuis_slot(source_slot);
  return nom_affiche + " " + _libelle_tour_depuis_slot(dest ? std::optional<std::string>(dest->slot) : std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Before the questions

namespace {

// The winner recorded on the fight a slot destination belongs to.
std::optional<long long> vainqueur_du_combat(SQLite::Database& db, const BracketCategorie& b, const Destination& dest) {
  // The winner box must be ruled out before the call, since its niveau is empty and is
  // dereferenced here.
  return premier_entier(db, "vainqueur", b.niveau(normaliser_niveau(*dest.niveau)));
}

}  // namespace

AnalyseClic analyser_clic(const ContexteTableau& ctx, const std::string& slot) {
  AnalyseClic a;
  const auto destination = _destination_depuis_slot(slot);
  if (!destination) return a;
  try {
    auto db = ouvrir_base_existante(ctx.db_path, Acces::Lecture);
    const auto b = BracketCategorie::sur(db, ctx.categorie, ctx.cible);
    const CoinsBracket coins(db, b);
    a.occupant = coins.occupant(destination->slot);
    if (!destination->vainqueur()) a.resultat = vainqueur_du_combat(db, b, *destination);
    // Set last, so that an exception in one of the reads above leaves it empty: the caller then
    // sees no destination and does not go on with half an answer.
    a.destination = destination;
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Qualification : lecture du tableau impossible : " << e.what() << '\n';
  }
  return a;
}

std::optional<long long> _trouver_id_combattant(const fs::path& db_path, const std::string& categorie,
                                                const std::string& nom, const std::string& prenom,
                                                const std::string& club) {
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    // A NULL column compared with = matches nothing in SQL, so IFNULL gives it a value that can be
    // compared. Two rows are enough to prove an ambiguity, hence the limit.
    SQLite::Statement q(db, "SELECT rowid FROM combattants WHERE IFNULL(nom, '') = ? AND IFNULL(prenom, '') = ? "
                            "AND IFNULL(club, '') = ? AND categorie = ? AND poids_valide = 1 AND dossier_valide = 1 "
                            "LIMIT 2");
    q.bind(1, nom);
    q.bind(2, prenom);
    q.bind(3, club);
    q.bind(4, categorie);
    if (!q.executeStep()) return std::nullopt;
    // Read before the next step, which moves the statement off this row.
    const long long id = q.getColumn(0).getInt64();
    if (q.executeStep()) return std::nullopt;  // namesakes: no guess
    return id;
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Qualification : recherche du combattant impossible : " << e.what() << '\n';
    return std::nullopt;
  }
}

// ---------------------------------------------------------------------------------------------
// The qualification

namespace {

// A refusal that rolls the whole transaction back.
struct Refus : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text and its value are added together so that the placeholders and the values stay in the
// same order; `sql` must hold exactly one placeholder and bring its own AND or OR. The condition
// is taken by value, so the caller's copy is not extended.
ConditionSql et(ConditionSql c, const std::string& sql, ValeurSql valeur) {
  c.sql += sql;
  c.valeurs.push_back(std::move(valeur));
  return c;
}

// Empties the columns on the rows of the condition, each former value kept in `journal`.
int vider(SQLite::Database& db, const std::vector<std::string>& colonnes, const ConditionSql& condition,
          std::vector<CelluleVidee>& journal) {
  std::string lues = "rowid";
  std::string affectation;
  // For vainqueur and methode this builds "rowid, vainqueur, methode" and "vainqueur = NULL,
  // methode = NULL". The rowid takes column 0, so the column of index i is read at i + 1 below.
  for (const auto& c : colonnes) {
    lues += ", " + c;
    affectation += (affectation.empty() ? "" : ", ") + c + " = NULL";
  }
  auto q = selectionner(db, lues, condition);
  std::vector<long long> ids;
  while (q.executeStep()) {
    ids.push_back(q.getColumn(0).getInt64());
    for (std::size_t i = 0; i < colonnes.size(); ++i) {
      const SQLite::Column v = q.getColumn(static_cast<int>(i) + 1);
      CelluleVidee cellule{ids.back(), colonnes[i], std::nullopt, std::nullopt};
      // A cell that was already NULL is journaled too, with neither value set.
      if (v.isInteger()) cellule.entier = v.getInt64();
      else if (!v.isNull()) cellule.texte = v.getString();
      journal.push_back(std::move(cellule));
    }
  }
  int lignes = 0;
  // Updating by rowid touches exactly the rows that were journaled, whatever the condition would
  // match once cells are emptied. The count is in rows: one fight losing its winner and method
  // counts 1 but adds two cells to the journal.
  for (const long long id : ids) lignes += mettre_a_jour(db, affectation, {}, {"rowid = ?", {id}});
  return lignes;
}

int effacer_vainqueur(SQLite::Database& db, const ConditionSql& niveau, long long ancien, std::vector<CelluleVidee>& journal) {
  // The added test limits the clearing to a result won by `ancien`; a fight of that level won by
  // the other fighter keeps its winner and method.
  return vider(db, {"vainqueur", "methode"}, et(niveau, " AND vainqueur = ?", ancien), journal);
}

// Clears the replaced fighter from `slot` down the bracket, as long as each next slot still holds
// them: their corner, the fights they won, and the final's winner.
int vider_depuis_slot(SQLite::Database& db, const BracketCategorie& b, std::string slot, long long ancien,
                      std::vector<CelluleVidee>& journal) {
  const CoinsBracket coins(db, b);
  std::set<std::string> vus;
  int lignes = 0;
  // A slot already visited ends the loop, so the walk finishes even if destinations led back to an
  // earlier slot.
  while (vus.insert(slot).second) {
    const auto niveau = _niveau_depuis_slot(slot);
    if (niveau && _colonne_depuis_slot(slot) && coins.occupant(slot) == ancien) {
      const std::string colonne = colonne_slot(slot, b.colonnes);
      lignes += vider(db, {colonne}, et(b.niveau(*niveau), " AND " + colonne + " = ?", ancien), journal);
    }
    // Done even when the corner did not hold the fighter, because the condition on the winner
    // already protects the other results.
    if (niveau) lignes += effacer_vainqueur(db, b.niveau(*niveau), ancien, journal);
    const auto destination = _destination_depuis_slot(slot);
    // Starting from the winner box, there is neither level nor destination, so nothing is cleared
    // in this bracket; the former winner is overwritten later and kept in the snapshot's final
    // rows.
    if (!destination) break;
    if (destination->vainqueur()) {
      // The winner box has no cell of its own: the bracket's winner is recorded on the rows of the
      // final.
      lignes += effacer_vainqueur(db, b.niveau(NIVEAU_FINALE), ancien, journal);
      break;
    }
    // Someone else in the next slot, or nobody, means the fighter's path ends here; going on could
    // only reach results that do not follow from this one.
    if (coins.occupant(destination->slot) != ancien) break;
    slot = destination->slot;
  }
  return lignes;
}

// The replaced fighter's path in the shown bracket and, from a pool, in the interpool final.
int _vider_propagation_combattant_pool_et_interpool(SQLite::Database& db, const BracketCategorie& b, int nb_tailles,
                                                   const std::string& dest_slot, long long ancien,
                                                   std::vector<CelluleVidee>& journal) {
  int lignes = vider_depuis_slot(db, b, dest_slot, ancien, journal);
  if (b.colonnes.pools && b.cible.bracket == BRACKET_POOL) {
    // The second walk runs whether or not the fighter had won the pool: it only empties cells that
    // hold them, so it changes nothing when they never entered the final between pools.
    if (const auto entree = slot_entree_pool(nb_tailles, b.cible.pool)) {
      lignes += vider_depuis_slot(db, b.interpool(), *entree, ancien, journal);
    }
  }
  return lignes;
}

// The result of the destination fight, recorded before its second fighter arrived: refused unless
// the operator agreed to clear it, then cleared with its winner's path onward.
int vider_resultat_destination(SQLite::Database& db, const BracketCategorie& b, int nb_tailles,
                               const DemandeQualification& d, const Destination& dest,
                               std::vector<CelluleVidee>& journal) {
  const auto vainqueur = vainqueur_du_combat(db, b, dest);
  // Comparing the optionals covers every mismatch. With 12 recorded and no agreement, the fight
  // already has a result; with 12 agreed and nothing recorded, the board has changed. A replaced
  // fighter who had also won this fight has lost that win by now, so the request must not name
  // them in resultat_annule.
  if (vainqueur != d.resultat_annule) {
    throw Refus(vainqueur ? "le combat de destination a déjà un résultat" : "la case de destination a changé depuis l'affichage");
  }
  if (!vainqueur) return 0;
  int lignes = effacer_vainqueur(db, b.niveau(normaliser_niveau(*dest.niveau)), *vainqueur, journal);
  const auto suivante = _destination_depuis_slot(dest.slot);
  // The walk starts one slot further on: the winner loses the result and what followed from it,
  // but keeps their corner in the destination fight.
  if (suivante) lignes += _vider_propagation_combattant_pool_et_interpool(db, b, nb_tailles, suivante->slot, *vainqueur, journal);
  return lignes;
}

// Where a pool's winner enters the interpool final; none when the shown bracket is not such a pool.
std::optional<std::string> entree_interpool(const BracketCategorie& b, int nb_tailles) {
  if (!b.colonnes.pools || b.cible.bracket != BRACKET_POOL) return std::nullopt;
  return slot_entree_pool(nb_tailles, b.cible.pool);
}

std::vector<LigneFinale> lire_finales(SQLite::Database& db, const BracketCategorie& b) {
  auto q = selectionner(db, "rowid, niveau, vainqueur", b.niveau(NIVEAU_FINALE));
  std::vector<LigneFinale> lignes;
  while (q.executeStep()) {
    LigneFinale l{q.getColumn(0).getInt64(), texte_ou_vide(q.getColumn(1)), std::nullopt};
    if (!q.getColumn(2).isNull()) l.ancien_vainqueur = q.getColumn(2).getInt64();
    lignes.push_back(std::move(l));
  }
  return lignes;
}

// The values the qualification is about to overwrite, read after any clearing.
InstantaneQualification _snapshot_qualification_action(SQLite::Database& db, const BracketCategorie& b, int nb_tailles,
                                                       const DemandeQualification& d, const Destination& dest) {
  InstantaneQualification s;
  s.demande = d;
  s.categorie = b.categorie;
  s.fighter_id = d.fighter_id;
  s.cible = b.cible;
  s.source_slot = d.source_slot;
  s.source_niveau = _niveau_depuis_slot(d.source_slot);
  if (s.source_niveau) {
    const ConditionSql source = b.niveau(*s.source_niveau);
    // These are the values left after the clearing, and ecrire_qualification overwrites both the
    // winner and the method on this same condition.
    s.old_source_vainqueur = premier_entier(db, "vainqueur", source);
    s.old_source_methode = premier_texte(db, "methode", source);
    s.source_rouge = premier_entier(db, b.colonnes.id_rouge, source);
    s.source_bleu = premier_entier(db, b.colonnes.id_bleu, source);
  }
  s.dest = dest;
  if (dest.vainqueur()) {
    s.final_rows = lire_finales(db, b);
    if (const auto entree = entree_interpool(b, nb_tailles)) {
      const std::string niveau = *niveau_slot(*entree);
      const std::string colonne = colonne_slot(*entree, b.colonnes);
      const ConditionSql entree_combat = b.interpool().niveau(niveau);
      // The winner of the entry fight is kept beside the old corner value, so that a later result
      // there can be noticed.
      s.interpool_injection = InjectionInterpool{niveau, colonne, premier_entier(db, colonne, entree_combat),
                                                 premier_entier(db, "vainqueur", entree_combat)};
    }
  } else {
    s.dest_col_db = colonne_slot(dest.slot, b.colonnes);
    s.dest_niveau_norm = normaliser_niveau(*dest.niveau);
    s.old_dest_value = premier_entier(db, s.dest_col_db, b.niveau(s.dest_niveau_norm));
    s.dest_vainqueur = premier_entier(db, "vainqueur", b.niveau(s.dest_niveau_norm));
  }
  return s;
}

// The results the qualification is about to remove or replace: those its clearing emptied and the
// source fight's own. Read before the writes, while their times are still kept.
std::vector<HeureResultat> heures_remplacees(SQLite::Database& db, const BracketCategorie& b,
                                             const InstantaneQualification& s) {
  // Keyed by fight, so each fight gives one result. If the clearing emptied winner 7 on fight 40
  // and the source fight 12 still has winner 9, the map holds 40 with 7 and 12 with 9; corner and
  // method cells are skipped.
  std::map<long long, long long> resultats;
  for (const auto& c : s.cellules_videes) {
    if (c.colonne == "vainqueur" && c.entier) resultats[c.id_combat] = *c.entier;
  }
  if (s.source_niveau) {
    auto q = selectionner(db, "rowid, vainqueur", b.niveau(*s.source_niveau));
    while (q.executeStep()) {
      if (const auto v = entier_ou_rien(q.getColumn(1))) resultats[q.getColumn(0).getInt64()] = *v;
    }
  }
  return lire_heures_de(db, resultats);
}

// A redo finds the board as its undo left it; the times may differ: the results the redos before
// it gave back are timed at those redos.
bool meme_tableau(const InstantaneQualification& s, InstantaneQualification attendu) {
  // `attendu` is a copy, so the caller's snapshot keeps its times. The rest goes through the
  // defaulted comparison, which takes in any field added to the snapshot later.
  attendu.heures_effacees = s.heures_effacees;
  return s == attendu;
}

int exiger(int lignes, const char* raison) {
  // An UPDATE that matches no row is not an error for SQLite, so the zero has to be turned into a
  // refusal here.
  if (lignes == 0) throw Refus(raison);
  return lignes;
}

bool dans_le_combat(SQLite::Database& db, const BracketCategorie& b, const std::string& niveau, long long id) {
  // The parenthesis opened here is closed by the next condition. AND binds tighter than OR, so
  // without it a fighter in the blue corner of any other fight would be accepted.
  ConditionSql c = et(b.niveau(niveau), " AND (" + b.colonnes.id_rouge + " = ?", id);
  c = et(std::move(c), " OR " + b.colonnes.id_bleu + " = ?)", id);
  return premier_entier(db, "rowid", c).has_value();
}

// The checks that make a stale click fail instead of writing over what the operator did not see.
void verifier_demande(SQLite::Database& db, const BracketCategorie& b, const DemandeQualification& d,
                      const std::optional<std::string>& source_niveau, const Destination& dest) {
  if (!source_niveau) throw Refus("cette case n'appartient à aucun combat");
  if (!dans_le_combat(db, b, *source_niveau, d.fighter_id)) throw Refus("le combattant n'est pas dans ce combat");
  const auto occupant = CoinsBracket(db, b).occupant(dest.slot);
  // Tested before the replacement check so that a repeated click gets its own reason. The next
  // comparison also refuses when a fighter was to be replaced but the slot is now empty.
  if (occupant == d.fighter_id) throw Refus("le combattant est déjà qualifié");
  if (occupant != d.remplace) throw Refus("la case de destination a changé depuis l'affichage");
}

int ecrire_qualification(SQLite::Database& db, const BracketCategorie& b, int nb_tailles,
                         const DemandeQualification& d, const std::string& source_niveau, const Destination& dest) {
  // A missing method is written as well, otherwise the method of a former result would stay beside
  // the new winner.
  const ValeurSql methode = d.methode ? ValeurSql(*d.methode) : ValeurSql();
  // The source fight's winner; from the final, these are also the bracket's winner rows.
  int lignes = exiger(mettre_a_jour(db, "vainqueur = ?, methode = ?", {d.fighter_id, methode}, b.niveau(source_niveau)),
                      "le combat source est introuvable");
  if (!dest.vainqueur()) {
    const std::string niveau = normaliser_niveau(*dest.niveau);
    // Must come before the corner is written: that update needs an existing row and refuses the
    // qualification when it finds none.
    lignes += _upsert_combat_si_absent(db, b, niveau);
    const std::string colonne = colonne_slot(dest.slot, b.colonnes);
    return lignes + exiger(mettre_a_jour(db, colonne + " = ?", {d.fighter_id}, b.niveau(niveau)),
                           "le combat de destination est introuvable");
  }
  if (const auto entree = entree_interpool(b, nb_tailles)) {
    const std::string colonne = colonne_slot(*entree, b.colonnes);
    // Reached only when the final of a pool is won. No row is created here, so a missing interpool
    // fight refuses the pool's result too.
    lignes += exiger(mettre_a_jour(db, colonne + " = ?", {d.fighter_id}, b.interpool().niveau(*niveau_slot(*entree))),
                     "la finale interpool est introuvable");
  }
  return lignes;
}

// One qualification in one transaction; with `attendu` (a redo), only over the rows that snapshot found.
ResultatQualification qualifier_en_base(const ContexteTableau& ctx, const DemandeQualification& d,
                                        const InstantaneQualification* attendu, const EcritureJointe& jointe) {
  ResultatQualification r;
  const auto dest = _destination_depuis_slot(d.source_slot);
  // Settled before the database is opened; past this point the destination can be dereferenced.
  if (d.fighter_id <= 0 || !dest) {
    r.erreur = "aucun combattant ou aucune destination";
    return r;
  }
  try {
    auto db = ouvrir_base_existante(ctx.db_path);
    TransactionJournalisee t(db, ctx.db_path, ActionInstantane::Qualification);
    const auto b = BracketCategorie::sur(db, ctx.categorie, ctx.cible);
    HeuresResultatsCategorie heures(db, ctx.categorie);
    const int nb_tailles = static_cast<int>(_tailles_pools(compter_valides(db, ctx.categorie)).size());
    const auto source_niveau = _niveau_depuis_slot(d.source_slot);
    verifier_demande(db, b, d, source_niveau, *dest);
    std::vector<CelluleVidee> videes;
    // The replaced fighter goes first, so the result check that follows sees the destination fight
    // without their win.
    if (d.remplace) {
      r.lignes += _vider_propagation_combattant_pool_et_interpool(db, b, nb_tailles, dest->slot, *d.remplace, videes);
    }
    if (!dest->vainqueur()) r.lignes += vider_resultat_destination(db, b, nb_tailles, d, *dest, videes);
    // Taken between the clearing and the writes. If fighter 7 was replaced in a corner,
    // old_dest_value is empty and 7 is found in the emptied cells, so an undo needs both.
    auto instantane = _snapshot_qualification_action(db, b, nb_tailles, d, *dest);
    instantane.cellules_videes = std::move(videes);
    // Compared while the new snapshot has no times yet, and before the qualification's own writes;
    // the clearing already done is dropped with the transaction.
    if (attendu && !meme_tableau(instantane, *attendu)) throw Refus("le tableau a changé depuis l'annulation de ce résultat");
    instantane.heures_effacees = heures_remplacees(db, b, instantane);
    r.lignes += ecrire_qualification(db, b, nb_tailles, d, *source_niveau, *dest);
    if (jointe) exiger(jointe(db, instantane), "l'écriture jointe au résultat n'a rien écrit");
    heures.enregistrer(maintenant_resultats());
    t.commit();
    // Handed over only after the commit, so a caller never holds a snapshot of a result that was
    // not saved.
    r.instantane = std::move(instantane);
    r.succes = true;
  } catch (const std::exception& e) {
    r.erreur = raison_erreur(e);
  }
  if (!r.succes) {
    // Rows counted before the failure were not kept, so the total must not report them.
    r.lignes = 0;
    std::cerr << "❌ Qualification refusée (" << ctx.categorie << ", " << d.source_slot << ") : " << r.erreur << '\n';
  }
  return r;
}

}  // namespace

ResultatQualification qualifier(const ContexteTableau& ctx, const DemandeQualification& d,
                                const EcritureJointe& jointe) {
  // Without an expected snapshot, any state of the board that passes the request's own checks is
  // accepted.
  return qualifier_en_base(ctx, d, nullptr, jointe);
}

ResultatQualification retablir_qualification(const fs::path& db_path, const InstantaneQualification& s) {
  // The category and bracket come from the snapshot, not from what is on screen now. No joined
  // write is passed, so a redo enters only the result itself.
  return qualifier_en_base({db_path, s.categorie, s.cible}, s.demande, &s, {});
}

}  // namespace korvalis
