#include "board/annulation.h"

#include <iostream>
#include <stdexcept>

#include "board/combats_bracket.h"
#include "bracket/slots.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace {

struct Refus : std::runtime_error {
  using std::runtime_error::runtime_error;
};

ValeurSql valeur(const std::optional<long long>& v) { return v ? ValeurSql(*v) : ValeurSql(); }
ValeurSql valeur(const std::optional<std::string>& v) { return v ? ValeurSql(*v) : ValeurSql(); }

ConditionSql par_id(long long id_combat) { return {"rowid = ?", {id_combat}}; }

void verifier(SQLite::Database& db, const std::string& colonne, const ConditionSql& lignes, long long attendu,
              const std::string& quoi) {
  if (premier_entier(db, colonne, lignes) != attendu) {
    throw Refus("le tableau a changé depuis ce résultat (" + quoi + ")");
  }
}

// Every value the qualification wrote must still be there; otherwise nothing is written.
void verifier_instantane(SQLite::Database& db, const BracketCategorie& b, const InstantaneQualification& s) {
  if (s.source_niveau) verifier(db, "vainqueur", b.niveau(*s.source_niveau), s.fighter_id, "vainqueur du combat " + *s.source_niveau);
  if (!s.dest.vainqueur()) {
    verifier(db, s.dest_col_db, b.niveau(s.dest_niveau_norm), s.fighter_id, "case " + s.dest.slot);
    return;
  }
  for (const auto& f : s.final_rows) verifier(db, "vainqueur", par_id(f.id_combat), s.fighter_id, "vainqueur de la finale");
  if (s.interpool_injection && b.colonnes.pools) {
    const auto& i = *s.interpool_injection;
    verifier(db, i.colonne, b.interpool().niveau(i.niveau), s.fighter_id, "finale interpool");
  }
}

int restaurer(SQLite::Database& db, const BracketCategorie& b, const InstantaneQualification& s) {
  int lignes = 0;
  if (s.source_niveau) {
    lignes += mettre_a_jour(db, "vainqueur = ?, methode = ?", {valeur(s.old_source_vainqueur), valeur(s.old_source_methode)},
                            b.niveau(*s.source_niveau));
  }
  if (!s.dest.vainqueur()) {
    return lignes + mettre_a_jour(db, s.dest_col_db + " = ?", {valeur(s.old_dest_value)}, b.niveau(s.dest_niveau_norm));
  }
  for (const auto& f : s.final_rows) lignes += mettre_a_jour(db, "vainqueur = ?", {valeur(f.ancien_vainqueur)}, par_id(f.id_combat));
  if (s.interpool_injection && b.colonnes.pools) {
    const auto& i = *s.interpool_injection;
    lignes += mettre_a_jour(db, i.colonne + " = ?", {valeur(i.ancienne_valeur)}, b.interpool().niveau(i.niveau));
  }
  return lignes;
}

// Column names of a snapshot come from the fixed candidates; one that is not among them (a
// snapshot built by hand) is refused rather than put into SQL.
void verifier_colonnes(const ColonnesCombats& c, const InstantaneQualification& s) {
  const auto connue = [&](const std::string& nom) { return nom == c.id_rouge || nom == c.id_bleu; };
  if (!s.dest.vainqueur() && !connue(s.dest_col_db)) throw Refus("colonne inconnue " + s.dest_col_db);
  if (s.interpool_injection && !connue(s.interpool_injection->colonne)) {
    throw Refus("colonne inconnue " + s.interpool_injection->colonne);
  }
}

}  // namespace

ResultatAnnulation annuler_qualification(const std::filesystem::path& db_path, const InstantaneQualification& s) {
  ResultatAnnulation r;
  try {
    auto db = ouvrir_base_existante(db_path);
    SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
    const BracketCategorie b{lire_colonnes_combats(db), s.categorie, s.cible};
    verifier_colonnes(b.colonnes, s);
    verifier_instantane(db, b, s);
    r.lignes = restaurer(db, b, s);
    if (r.lignes == 0) throw Refus("aucune ligne à rétablir");
    t.commit();
    r.succes = true;
  } catch (const SQLite::Exception& e) {
    r.erreur = raison_erreur_sqlite(e);
  } catch (const std::exception& e) {
    r.erreur = e.what();
  }
  if (!r.succes) {
    r.lignes = 0;
    std::cerr << "❌ Annulation refusée (" << s.categorie << ", " << s.source_slot << ") : " << r.erreur << '\n';
  }
  return r;
}

HistoriqueQualifications::Annulation HistoriqueQualifications::annuler_derniere(const std::filesystem::path& db_path,
                                                                                const std::string& categorie_affichee) {
  if (pile_.empty()) return {};
  InstantaneQualification s = std::move(pile_.back());
  pile_.pop_back();
  if (s.categorie != categorie_affichee) {
    pile_.clear();
    return {};
  }
  const ResultatAnnulation r = annuler_qualification(db_path, s);
  if (!r.succes) {
    pile_.clear();
    return {Issue::Echec, 0, r.erreur};
  }
  return {Issue::Annulee, r.lignes, {}};
}

}  // namespace korvalis
