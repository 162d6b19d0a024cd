/*
 * Reads and edits disciplines and their categories, and supplies the texts and field rules the
 * editing window needs. Public methods trim and check the input first, and most return before
 * opening the database when it is blank. Writes then pass a lambda to `ecrire`, which commits the
 * id it returns or rolls back and turns the exception into a message. Creating and duplicating a
 * category share `inserer_categorie`, while single and grouped edits share `requete_mise_a_jour`
 * and `valeur_nombre`, so a rule changed in one of these helpers applies to both of its callers.
 */
#include "reference/referentiel_bdd.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <iostream>
#include <stdexcept>
#include <utility>

#include "base/texte.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace {

// A write refused by a rule of ours rather than by the database; its text is shown as it is.
struct Refus : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every operation: the existing file (never a new empty one), the lock wait, foreign keys on.
SQLite::Database ouvrir(const std::filesystem::path& chemin, Acces acces) {
  return ouvrir_base_existante(chemin, acces, /*cles_etrangeres=*/true);
}

void lier_optionnel(SQLite::Statement& q, int index, const std::optional<long long>& v) {
  // Binding an index without a value stores NULL, which keeps "not set" distinct from 0.
  if (v) q.bind(index, static_cast<int64_t>(*v)); else q.bind(index);
}

std::optional<long long> entier_optionnel(const SQLite::Column& c) {
  // NULL must not be read as 0, because 0 is a legal value for `repos`.
  if (c.isNull()) return std::nullopt;
  return c.getInt64();
}

// The search text as a LIKE pattern that matches it anywhere, its own % and _ taken literally.
std::string motif_contient(std::string_view texte) {
  std::string motif = "%";
  for (char c : texte) {
    // The backslash is escaped as well, being the escape character itself. "50%_a" becomes
    // "%50\%\_a%". This holds only with the ESCAPE clause that `charger_categories` puts after
    // LIKE.
    if (c == '%' || c == '_' || c == '\\') motif += '\\';
    motif += c;
  }
  motif += '%';
  return motif;
}

// Runs `travail` in one transaction; any exception rolls it back and is turned into the message
// the caller chose for a duplicate or for any other failure.
template <class F>
Resultat ecrire(const std::filesystem::path& chemin, const char* operation, const std::string& si_doublon,
                const std::string& prefixe_echec, F&& travail) {
  Resultat r;
  try {
    auto db = ouvrir(chemin, Acces::LectureEcriture);
    // Declared after `db` so that the transaction ends before the connection closes.
    TransactionEcriture t(db);
    // Filled before the commit, so the id has a meaning only when `reussi` is true.
    r.id = travail(db);
    t.commit();
    r.reussi = true;
  } catch (const Refus& e) {
    std::cerr << "❌ " << operation << " : " << e.what() << '\n';
    // Refus has its own handler ahead of the general one, which would add the operation's prefix
    // to a sentence that is already complete.
    r.message = message_erreur(e.what());
  } catch (const SQLite::Exception& e) {
    std::cerr << "❌ " << operation << " : " << e.what() << '\n';
    // An empty `si_doublon` means the operation has no text for duplicates; the error then takes
    // the prefix like any other.
    r.message = message_erreur(est_doublon(e) && !si_doublon.empty() ? si_doublon : prefixe_echec + raison_erreur(e));
  } catch (const std::exception& e) {
    std::cerr << "❌ " << operation << " : " << e.what() << '\n';
    r.message = message_erreur(prefixe_echec + raison_erreur(e));
  }
  return r;
}

// Labels are unique over all disciplines: a label another discipline holds is refused with that
// discipline's name, since the user cannot see it in the discipline shown. The same discipline's
// duplicate is left to the database and its own message.
void refuser_libelle_d_une_autre_discipline(SQLite::Database& db, const std::string& libelle,
                                            std::optional<long long> discipline_id) {
  // IS NOT treats NULL as a value. With <>, an unknown discipline would make the condition NULL
  // and no row would match; here the label is refused if any discipline holds it.
  SQLite::Statement q(db,
                      "SELECT d.nom FROM categories_maitres c JOIN disciplines d ON d.id = c.discipline_id "
                      "WHERE c.libelle = ? AND c.discipline_id IS NOT ?");
  q.bind(1, libelle);
  lier_optionnel(q, 2, discipline_id);
  // One row is enough: the first discipline found gives its name to the message.
  if (q.executeStep()) throw Refus("Cette catégorie existe déjà dans la discipline " + q.getColumn(0).getString() + ".");
}

std::optional<long long> discipline_de_categorie(SQLite::Database& db, long long id) {
  SQLite::Statement q(db, "SELECT discipline_id FROM categories_maitres WHERE id = ?");
  q.bind(1, static_cast<int64_t>(id));
  // A category that is gone and one without a discipline both give none.
  return q.executeStep() ? entier_optionnel(q.getColumn(0)) : std::nullopt;
}

// Two disciplines whose names differ only by case could never be told apart in the choice box.
void refuser_nom_de_discipline_pris(SQLite::Database& db, const std::string& nom, long long sauf_id) {
  // Names are compared in C++ with the same key on both sides, so the scan reads each other
  // discipline's name. The row with id `sauf_id` is left out, otherwise a discipline just inserted
  // would clash with itself.
  const std::string cle = cle_sans_casse(nom);
  SQLite::Statement q(db, "SELECT nom FROM disciplines WHERE id <> ?");
  q.bind(1, static_cast<int64_t>(sauf_id));
  while (q.executeStep()) {
    if (cle_sans_casse(texte_ou_vide(q.getColumn(0))) == cle) throw Refus("Ce nom de discipline existe déjà.");
  }
}

// A new category of the discipline; both the blank and the duplicated ones go through here.
long long inserer_categorie(SQLite::Database& db, long long discipline_id, const std::string& libelle,
                            const std::optional<long long>& rounds, const std::optional<long long>& duree_round,
                            const std::optional<long long>& repos) {
  // Runs before the INSERT, because a uniqueness error from the database would produce the message
  // about the same discipline and mislead the user.
  refuser_libelle_d_une_autre_discipline(db, libelle, discipline_id);
  SQLite::Statement q(db,
                      "INSERT INTO categories_maitres (discipline_id, libelle, rounds, duree_round, repos) "
                      "VALUES (?, ?, ?, ?, ?)");
  q.bind(1, static_cast<int64_t>(discipline_id));
  q.bind(2, libelle);
  lier_optionnel(q, 3, rounds);
  lier_optionnel(q, 4, duree_round);
  lier_optionnel(q, 5, repos);
  q.exec();
  // The last row id belongs to this connection, so inserts made by others cannot change it; it
  // must be read before this connection inserts again.
  return static_cast<long long>(db.getLastInsertRowid());
}

long long valeur_nombre(Champ champ, const ValeurChamp& valeur) {
  // The type is tested before `std::get`, which would throw a less useful error on a text value.
  // The label is refused here even with a number, since this path serves the numeric columns.
  if (champ == Champ::libelle || !std::holds_alternative<long long>(valeur)) {
    throw std::invalid_argument("valeur incompatible avec la colonne " + std::string(nom_colonne(champ)));
  }
  const long long v = std::get<long long>(valeur);
  // The minimum itself is accepted: 0 is fine for `repos` but refused for `rounds`, whose minimum
  // is 1. The exception is thrown inside `ecrire`, so the user sees this text after the
  // operation's prefix.
  if (v < minimum_champ(champ)) {
    throw std::invalid_argument("valeur inférieure au minimum (" + std::to_string(minimum_champ(champ)) + ")");
  }
  return v;
}

// The column name in SQL text only ever comes from this fixed list.
const char* requete_mise_a_jour(Champ champ) {
  // In each statement parameter 1 is the new value and parameter 2 the id; both callers bind in
  // that order. A new field needs its own case here, in `nom_colonne` and in `minimum_champ`.
  switch (champ) {
    case Champ::libelle: return "UPDATE categories_maitres SET libelle = ? WHERE id = ?";
    case Champ::rounds: return "UPDATE categories_maitres SET rounds = ? WHERE id = ?";
    case Champ::duree_round: return "UPDATE categories_maitres SET duree_round = ? WHERE id = ?";
    case Champ::repos: return "UPDATE categories_maitres SET repos = ? WHERE id = ?";
  }
  return "";
}

}  // namespace

std::string_view nom_colonne(Champ champ) {
  switch (champ) {
    case Champ::libelle: return "libelle";
    case Champ::rounds: return "rounds";
    case Champ::duree_round: return "duree_round";
    case Champ::repos: return "repos";
  }
  return "";
}

std::optional<Champ> champ_de_colonne(int colonne) {
  // The numbers follow the SELECT of `charger_categories`, counted from 0: 0 is the id and 1 the
  // discipline's code, neither of which can be edited. Changing the order of the columns there
  // means changing it here too.
  switch (colonne) {
    case 2: return Champ::libelle;
    case 3: return Champ::rounds;
    case 4: return Champ::duree_round;
    case 5: return Champ::repos;
    default: return std::nullopt;
  }
}

long long minimum_champ(Champ champ) {
  switch (champ) {
    case Champ::rounds: return 1;
    case Champ::duree_round: return 1;
    case Champ::repos: return 0;
    case Champ::libelle: return 0;
  }
  return 0;
}

std::string question_modif_groupee(Champ champ) {
  switch (champ) {
    case Champ::rounds: return "Nouveau nombre de rounds :";
    case Champ::duree_round: return "Nouvelle durée de round (secondes) :";
    case Champ::repos: return "Nouveau temps de repos (secondes) :";
    // A label has no grouped question, and `valeur_nombre` would reject it: one label for several
    // categories would only create duplicates.
    case Champ::libelle: break;
  }
  return "";
}

std::string question_modif_unique(Champ champ) {
  return "Nouvelle valeur pour " + std::string(nom_colonne(champ)) + " :";
}

std::string question_copie(std::string_view ancien_nom) {
  return "Nouveau nom pour la copie de '" + std::string(ancien_nom) + "' :";
}

// "Seniors" gives "Seniors (COPIE)". This is a suggestion; whether the name is free is checked at
// the insert.
std::string proposition_copie(std::string_view ancien_nom) { return std::string(ancien_nom) + " (COPIE)"; }

Message question_suppression(std::size_t nombre) {
  return {Message::Genre::Question, "Confirmation",
          "Supprimer les " + std::to_string(nombre) + " catégorie(s) sélectionnée(s) ?"};
}

Message avertissement_discipline() {
  return {Message::Genre::Avertissement, "Discipline", "Veuillez sélectionner une discipline."};
}

Message avertissement_selection_duplication() {
  return {Message::Genre::Avertissement, "Sélection", "Veuillez sélectionner une catégorie à dupliquer."};
}

Message avertissement_selection_groupee() {
  return {Message::Genre::Avertissement, "Attention", "Veuillez sélectionner au moins une catégorie."};
}

// Trimmed and put in capitals before it is stored, so the same code typed in another case meets
// the one already there.
std::string normaliser_code_discipline(std::string_view code) { return majuscules(trim(code)); }

std::optional<std::size_t> discipline_a_selectionner(const std::vector<DisciplineListee>& liste,
                                                     std::optional<long long> id_courant) {
  // The caller has to handle an empty result, since index 0 would not exist in an empty list.
  if (liste.empty()) return std::nullopt;
  if (id_courant) {
    for (std::size_t i = 0; i < liste.size(); ++i) {
      if (liste[i].id == *id_courant) return i;
    }
  }
  // The current discipline is unset or no longer listed, for example after being made inactive:
  // the first one is chosen instead.
  return 0;
}

ReferentielBdd::ReferentielBdd(std::filesystem::path config_db) : chemin_(std::move(config_db)) {}

Chargement<DisciplineListee> ReferentielBdd::charger_disciplines() const {
  Chargement<DisciplineListee> r;
  try {
    auto db = ouvrir(chemin_, Acces::Lecture);
    SQLite::Statement q(db, "SELECT id, code, nom FROM disciplines WHERE actif = 1 ORDER BY nom");
    while (q.executeStep()) {
      r.lignes.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getString(), q.getColumn(2).getString()});
    }
  } catch (const std::exception& e) {
    std::cerr << "❌ Chargement des disciplines : " << e.what() << '\n';
    r.erreur = message_erreur("Erreur chargement disciplines : " + raison_erreur(e));
  }
  return r;
}

Chargement<CategorieType> ReferentielBdd::charger_categories(std::optional<long long> discipline_id,
                                                             std::string_view recherche) const {
  Chargement<CategorieType> r;
  // Without a discipline the result is empty and carries no error, like a window where nothing is
  // selected yet.
  if (!discipline_id) return r;
  // Spaces alone count as no search, so they do not filter the list.
  const std::string filtre = trim(recherche);
  try {
    auto db = ouvrir(chemin_, Acces::Lecture);
    std::string sql =
        "SELECT c.id, d.code, c.libelle, c.rounds, c.duree_round, c.repos "
        "FROM categories_maitres c JOIN disciplines d ON d.id = c.discipline_id "
        "WHERE c.discipline_id = ?";
    // The second parameter exists only with a filter, so this test and the one around the second
    // bind must stay the same: binding an index the statement lacks throws.
    if (!filtre.empty()) sql += " AND c.libelle LIKE ? ESCAPE '\\'";
    sql += " ORDER BY c.id ASC";
    // The user's text is bound rather than joined to the SQL, so quotes in a search cannot alter
    // the statement.
    SQLite::Statement q(db, sql);
    q.bind(1, static_cast<int64_t>(*discipline_id));
    if (!filtre.empty()) q.bind(2, motif_contient(filtre));
    while (q.executeStep()) {
      CategorieType c;
      c.id = q.getColumn(0).getInt64();
      c.code_discipline = q.getColumn(1).getString();
      c.libelle = q.getColumn(2).getString();
      // The three numbers may be NULL in the table and stay empty here; `dupliquer_categorie`
      // copies them on in that state.
      c.rounds = entier_optionnel(q.getColumn(3));
      c.duree_round = entier_optionnel(q.getColumn(4));
      c.repos = entier_optionnel(q.getColumn(5));
      r.lignes.push_back(std::move(c));
    }
  } catch (const std::exception& e) {
    std::cerr << "❌ Chargement des catégories : " << e.what() << '\n';
    r.erreur = message_erreur("Erreur chargement catégories : " + raison_erreur(e));
  }
  return r;
}

Resultat ReferentielBdd::creer_discipline(std::string_view code_saisi, std::string_view nom_saisi) const {
  const std::string code = normaliser_code_discipline(code_saisi);
  const std::string nom = trim(nom_saisi);
  // Tested after trimming, so a field holding only spaces is refused too, before the database is
  // opened.
  if (code.empty() || nom.empty()) {
    return {false, 0, Message{Message::Genre::Avertissement, "Champs requis", "Merci de renseigner le code et le nom."}};
  }
  Resultat r = ecrire(chemin_, "Création discipline", "Ce code de discipline existe déjà.",
                      "Création discipline impossible : ", [&](SQLite::Database& db) {
                        SQLite::Statement q(db, "INSERT INTO disciplines (code, nom, actif) VALUES (?, ?, 1)");
                        q.bind(1, code);
                        q.bind(2, nom);
                        q.exec();
                        // After the insert, so that a code already used keeps its own message.
                        const auto id = static_cast<long long>(db.getLastInsertRowid());
                        // A Refus thrown here leaves before the commit, so the row just inserted
                        // is rolled back with it.
                        refuser_nom_de_discipline_pris(db, nom, id);
                        return id;
                      });
  // `ecrire` leaves no message on success; the confirmation is added here, once the commit has
  // gone through.
  if (r.reussi) {
    r.message = Message{Message::Genre::Information, "Succès",
                        "La discipline '" + nom + "' a bien été enregistrée."};
  }
  return r;
}

Resultat ReferentielBdd::ajouter(std::optional<long long> discipline_id, std::string_view libelle_saisi) const {
  const std::string libelle = trim(libelle_saisi);
  // A blank label ends the call without a message, and is tested before the discipline: with both
  // missing, the user gets no warning.
  if (libelle.empty()) return {};
  if (!discipline_id) return {false, 0, avertissement_discipline()};
  return ecrire(chemin_, "Ajout catégorie", "Cette catégorie existe déjà pour cette discipline.",
                "Ajout impossible : ", [&](SQLite::Database& db) {
                  // The new category starts with the three default values; `dupliquer_categorie`
                  // differs by passing those of its source.
                  return inserer_categorie(db, *discipline_id, libelle, ROUNDS_PAR_DEFAUT, DUREE_ROUND_PAR_DEFAUT,
                                           REPOS_PAR_DEFAUT);
                });
}

Resultat ReferentielBdd::dupliquer_categorie(std::optional<long long> discipline_id, const CategorieType& source,
                                             std::string_view nouveau_libelle) const {
  const std::string libelle = trim(nouveau_libelle);
  if (libelle.empty()) return {};
  if (!discipline_id) return {false, 0, avertissement_discipline()};
  return ecrire(chemin_, "Duplication catégorie", "Ce nom de catégorie existe déjà pour cette discipline.",
                "Duplication impossible : ", [&](SQLite::Database& db) {
                  // The copy goes into the discipline passed in, not one read from `source`, which
                  // only supplies the three numbers. Empty ones are inserted as NULL, not replaced
                  // by the defaults.
                  return inserer_categorie(db, *discipline_id, libelle, source.rounds, source.duree_round,
                                           source.repos);
                });
}

Resultat ReferentielBdd::modif_groupee(Champ champ, const std::vector<long long>& ids, long long valeur) const {
  if (ids.empty()) return {false, 0, avertissement_selection_groupee()};
  Resultat r = ecrire(chemin_, "Modification groupée", "", "Modification groupée impossible : ",
                      [&](SQLite::Database& db) {
                        // Checked once before the loop: a value below the minimum, or a label
                        // field, throws before a single row is updated.
                        const long long v = valeur_nombre(champ, valeur);
                        SQLite::Statement q(db, requete_mise_a_jour(champ));
                        // The updates share one transaction, so an error on the third id also
                        // undoes the first two.
                        for (long long id : ids) {
                          q.bind(1, static_cast<int64_t>(v));
                          q.bind(2, static_cast<int64_t>(id));
                          q.exec();
                          // The statement is prepared once and reused; it must be reset before the
                          // next bind.
                          q.reset();
                        }
                        // Several rows have no single id to return, and `ecrire` here does not
                        // treat 0 as a failure.
                        return 0LL;
                      });
  if (r.reussi) {
    r.message = Message{Message::Genre::Information, "Succès",
                        "Mis à jour pour " + std::to_string(ids.size()) + " lignes."};
  }
  return r;
}

Resultat ReferentielBdd::modifier_valeur_unique(long long id, Champ champ, const ValeurChamp& valeur) const {
  if (champ == Champ::libelle) {
    // The type is tested first, which keeps `std::get` from throwing on a number. A blank label
    // leaves the category as it is, without a message.
    if (!std::holds_alternative<std::string>(valeur) || trim(std::get<std::string>(valeur)).empty()) return {};
  }
  return ecrire(chemin_, "Modification catégorie", "Valeur invalide (doublon ?).", "Modification impossible : ",
                [&](SQLite::Database& db) {
                  if (champ == Champ::libelle) {
                    // The caller gives only the category's id, so its discipline is read from the
                    // row, in the same transaction as the update. The category's own label is not
                    // refused, since rows of its own discipline are left out of the check.
                    refuser_libelle_d_une_autre_discipline(db, trim(std::get<std::string>(valeur)),
                                                           discipline_de_categorie(db, id));
                  }
                  SQLite::Statement q(db, requete_mise_a_jour(champ));
                  if (champ == Champ::libelle) {
                    // Trimmed again so that the text stored is the one that was checked.
                    q.bind(1, trim(std::get<std::string>(valeur)));
                  } else {
                    // Throws for a wrong type or a value below the minimum, before the UPDATE
                    // runs.
                    q.bind(1, static_cast<int64_t>(valeur_nombre(champ, valeur)));
                  }
                  q.bind(2, static_cast<int64_t>(id));
                  q.exec();
                  return id;
                });
}

Resultat ReferentielBdd::supprimer(const std::vector<long long>& ids) const {
  // With nothing selected, no connection is opened and no message is given.
  if (ids.empty()) return {};
  return ecrire(chemin_, "Suppression catégories", "", "Suppression impossible : ", [&](SQLite::Database& db) {
    SQLite::Statement q(db, "DELETE FROM categories_maitres WHERE id = ?");
    // One transaction covers the selection: if one deletion is refused, for instance by a foreign
    // key, the categories deleted before it come back.
    for (long long id : ids) {
      q.bind(1, static_cast<int64_t>(id));
      q.exec();
      q.reset();
    }
    return 0LL;
  });
}

}  // namespace korvalis
