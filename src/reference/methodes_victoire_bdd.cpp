/*
 * Reads and edits the victory methods and their ranked links to disciplines. Each write hands a
 * lambda to `ecrire`, which opens the database, runs the lambda in a transaction and turns its row
 * count or its exception into an `Ecriture`. Lambdas therefore signal a refusal or a move without
 * effect by throwing, and a plain failure by returning zero. Reads open their own connection and
 * report errors themselves. Removing and moving links both go through `liens_discipline` and
 * `renumeroter`, so the order shown in the list is also the one that gets written back.
 */
#include "reference/methodes_victoire_bdd.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "base/texte.h"
#include "store/config_globale.h"
#include "store/familles_methodes.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace {

// A failure whose text the user must read as it is, not as a database error.
class Refus : public std::runtime_error {
 public:
  // The base class is initialised before the member, so `m.texte` is read before `m` is moved
  // from.
  explicit Refus(Message m) : std::runtime_error(m.texte), message(std::move(m)) {}
  Message message;
};

// Nothing to do (a move at the end of the list): no write, no message.
struct RienAFaire {};

SQLite::Database ouvrir(const std::filesystem::path& chemin, Acces acces) {
  return ouvrir_base_existante(chemin, acces, /*cles_etrangeres=*/true);
}

// Runs `travail` (which returns the rows it changed) in one transaction. A result of zero rows is
// a failure: nothing the user asked for happened. Any exception rolls everything back and becomes
// the message for a duplicate (when given) or `prefixe_echec` followed by the error.
template <class F>
Ecriture ecrire(const std::filesystem::path& chemin, const char* operation, const std::optional<Message>& si_doublon,
                const std::string& prefixe_echec, const std::string& si_aucune_ligne, F&& travail) {
  Ecriture r;
  try {
    auto db = ouvrir(chemin, Acces::LectureEcriture);
    // Declared after `db`, so it is destroyed first: the transaction ends while the connection is
    // still open.
    TransactionEcriture t(db);
    r.lignes = travail(db);
    // Thrown before the commit and caught by the last handler, which puts `prefixe_echec` in front
    // of the text.
    if (r.lignes <= 0) throw std::runtime_error(si_aucune_ligne);
    t.commit();
    // Set after the commit, so that a commit that throws is still reported as a failure.
    r.reussi = true;
  } catch (const RienAFaire&) {
    // RienAFaire does not derive from std::exception, so it needs this handler of its own. The
    // result goes back to its defaults: not done, zero rows, no message.
    r = {};
  } catch (const Refus& e) {
    std::cerr << "⚠️ " << operation << " : " << e.what() << '\n';
    // Refus is a std::runtime_error and has to be caught ahead of the general handler, which would
    // replace its title and kind with those of a plain error.
    r = {false, 0, e.message};
  } catch (const SQLite::Exception& e) {
    std::cerr << "❌ " << operation << " : " << e.what() << '\n';
    // The condition groups as (duplicate and text given). A duplicate in an operation that passed
    // no `si_doublon` is reported like any other database error, with the prefix.
    r = {false, 0, est_doublon(e) && si_doublon ? *si_doublon : message_erreur(prefixe_echec + raison_erreur(e))};
  } catch (const std::exception& e) {
    std::cerr << "❌ " << operation << " : " << e.what() << '\n';
    r = {false, 0, message_erreur(prefixe_echec + raison_erreur(e))};
  }
  return r;
}

// The family to store: the one chosen, else (none, or a text that is no family) the rule's.
std::string famille_retenue(std::string_view choisie, const std::string& libelle) {
  // The rule works on the label, so the label must be known first; callers pass it already
  // trimmed, or as read from the row.
  return est_famille_methode(choisie) ? std::string(choisie) : famille_par_defaut(libelle);
}

// A stored family, or the rule's for a row without a valid one.
std::string famille_lue(const SQLite::Column& c, const std::string& libelle) {
  return famille_retenue(texte_ou_vide(c), libelle);
}

// Given to `ecrire` by `ajouter` and `modifier`, the two operations that write a label.
Message doublon() { return {Message::Genre::Avertissement, "Doublon", "Ce libellé existe déjà."}; }

// Counts disciplines rather than links, so a discipline linked twice to the method counts once.
// COUNT yields a row even when nothing matches, which is why the result of `executeStep` is not
// tested.
long long _compter_usages_disciplines(SQLite::Database& db, long long methode_id) {
  SQLite::Statement q(db, "SELECT COUNT(DISTINCT discipline_id) FROM disciplines_methodes WHERE methode_id = ?");
  q.bind(1, static_cast<int64_t>(methode_id));
  q.executeStep();
  return q.getColumn(0).getInt64();
}

// Every link of the discipline, with its method's label, in the current order. A link whose
// method is gone is kept: renumbering covers all the discipline's links.
std::vector<LienMethode> liens_discipline(SQLite::Database& db, long long discipline_id) {
  // The LEFT JOIN is what keeps links whose method is gone: their label becomes '' and their
  // family NULL, which `famille_lue` replaces with the rule's. There is no ORDER BY because the
  // label comparison without case is done in C++ by `trier_ordre_courant`.
  SQLite::Statement q(db,
                      "SELECT l.id, l.methode_id, l.ordre, IFNULL(m.libelle, ''), m.famille "
                      "FROM disciplines_methodes l LEFT JOIN methode_victoire m ON m.id = l.methode_id "
                      "WHERE l.discipline_id = ?");
  q.bind(1, static_cast<int64_t>(discipline_id));
  std::vector<LienMethode> liens;
  while (q.executeStep()) {
    LienMethode l;
    l.id = q.getColumn(0).getInt64();
    l.methode_id = q.getColumn(1).getInt64();
    // A NULL order stays empty instead of becoming 0, since the sort places empty orders ahead of
    // 0.
    if (!q.getColumn(2).isNull()) l.ordre = q.getColumn(2).getInt64();
    l.libelle = q.getColumn(3).getString();
    l.famille = famille_lue(q.getColumn(4), l.libelle);
    liens.push_back(std::move(l));
  }
  trier_ordre_courant(liens);
  return liens;
}

// Numbers the links 0, 1, 2, … in the order given and makes them all active; returns the rows
// changed, and throws when a link vanished under it.
long long renumeroter(SQLite::Database& db, const std::vector<LienMethode>& liens) {
  SQLite::Statement q(db, "UPDATE disciplines_methodes SET ordre = ?, actif = 1 WHERE id = ?");
  long long lignes = 0;
  for (std::size_t i = 0; i < liens.size(); ++i) {
    // The position in the vector becomes the order, whatever the old values were: links ordered
    // (none), 4, 4, 9 are rewritten as 0, 1, 2, 3.
    q.bind(1, static_cast<int64_t>(i));
    q.bind(2, static_cast<int64_t>(liens[i].id));
    // SQLite counts a matched row as changed even when the values written equal the old ones, so a
    // link already in place still gives 1; anything else means its id was not found. The exception
    // makes `ecrire` roll back the links already renumbered.
    if (q.exec() != 1) throw std::runtime_error("un rattachement a disparu pendant la renumérotation.");
    // A statement that has run must be reset before it can be bound again for the next link.
    q.reset();
    ++lignes;
  }
  return lignes;
}

}  // namespace

void trier_ordre_courant(std::vector<LienMethode>& liens) {
  // Tuples compare field by field, and false sorts before true, so an empty order comes ahead of
  // even a negative one. For instance (none, "z"), (0, "a"), (0, "B"), (1, "a") is already sorted.
  // The link id settles equal labels, which makes the order the same on each load; `deplacer`
  // relies on that to swap the neighbours the user sees.
  auto cle = [](const LienMethode& l) {
    // An empty order ranks before every number, as SQL sorts NULL first.
    return std::make_tuple(l.ordre.has_value(), l.ordre.value_or(0), replier_casse(l.libelle), l.id);
  };
  std::stable_sort(liens.begin(), liens.end(), [&](const LienMethode& a, const LienMethode& b) { return cle(a) < cle(b); });
}

int lignes_molette(int delta) {
  if (delta == 0) return 0;
  // A delta of 240 gives -2, -120 gives 1, and 180 gives -1 because the half notch is dropped.
  const int lignes = -(delta / 120);  // integer division truncates toward zero
  if (lignes != 0) return lignes;
  // Reached for deltas between -119 and 119: 30 gives -1 and -30 gives 1, so fine wheels and
  // touchpads still scroll.
  return delta > 0 ? -1 : 1;
}

Message avertissement_discipline_methodes() {
  return {Message::Genre::Avertissement, "Discipline", "Sélectionnez une discipline."};
}
Message avertissement_libelle_obligatoire() {
  return {Message::Genre::Avertissement, "Validation", "Le libellé est obligatoire."};
}
Message information_selection_modification() {
  return {Message::Genre::Information, "Sélection", "Sélectionne une méthode à gauche ou à droite."};
}
Message information_selection_suppression() {
  return {Message::Genre::Information, "Sélection", "Sélectionnez une méthode à gauche ou à droite."};
}
Message information_selection_gauche() {
  return {Message::Genre::Information, "Sélection", "Sélectionnez au moins une méthode à gauche."};
}
Message information_selection_droite() {
  return {Message::Genre::Information, "Sélection", "Sélectionnez au moins une méthode à droite."};
}
Message information_selection_unique() {
  return {Message::Genre::Information, "Sélection", "Sélectionnez exactement 1 méthode à droite."};
}
// `supprimer` throws this same message inside a Refus when it finds links at the moment of
// deleting.
Message avertissement_suppression_impossible(std::string_view libelle, long long nb_usages) {
  return {Message::Genre::Avertissement, "Suppression impossible",
          "La méthode '" + std::string(libelle) + "' est encore rattachée à " + std::to_string(nb_usages) +
              " discipline(s).\nRetirez-la d'abord des disciplines concernées."};
}
Message question_suppression_methode(std::string_view libelle) {
  return {Message::Genre::Question, "Confirmation",
          "Supprimer définitivement la méthode '" + std::string(libelle) + "' ?"};
}
Message question_retrait(std::size_t nombre) {
  return {Message::Genre::Question, "Confirmation",
          "Retirer les " + std::to_string(nombre) + " méthode(s) sélectionnée(s) de cette discipline ?"};
}

MethodesVictoireBdd::MethodesVictoireBdd(std::filesystem::path config_db) : chemin_(std::move(config_db)) {}

Chargement<DisciplineListee> MethodesVictoireBdd::charger_disciplines() const {
  Chargement<DisciplineListee> r;
  std::vector<Discipline> disciplines;
  std::string raison;
  // On failure the function returns before any row is copied, so `lignes` stays empty beside the
  // error.
  if (!lire_disciplines_actives(chemin_, disciplines, &raison)) {
    r.erreur = message_erreur("Chargement disciplines impossible : " + raison);
    return r;
  }
  // The strings can be moved out because `disciplines` is local and ends here.
  for (auto& d : disciplines) r.lignes.push_back({d.id, std::move(d.code), std::move(d.nom)});
  return r;
}

ListesMethodes MethodesVictoireBdd::charger_listes(std::optional<long long> discipline_id) const {
  ListesMethodes r;
  // No discipline is a normal state rather than an error: the result carries no message.
  if (!discipline_id) return r;
  try {
    auto db = ouvrir(chemin_, Acces::Lecture);
    // The subquery ignores `actif`, so a method with an inactive link is left out here and appears
    // on the right instead. That way a method is in one list or the other, not in both.
    SQLite::Statement q(db,
                        "SELECT id, libelle, famille FROM methode_victoire m WHERE NOT EXISTS "
                        "(SELECT 1 FROM disciplines_methodes l WHERE l.methode_id = m.id AND l.discipline_id = ?)");
    q.bind(1, static_cast<int64_t>(*discipline_id));
    // Each method is paired with its case-folded label, so the folding is done once per row and
    // not at each comparison of the sort.
    std::vector<std::pair<std::string, MethodeListee>> disponibles;
    while (q.executeStep()) {
      MethodeListee m{q.getColumn(0).getInt64(), texte_ou_vide(q.getColumn(1)), {}};
      m.famille = famille_lue(q.getColumn(2), m.libelle);
      // `std::move` only casts here: the key is computed from the label before the pair takes `m`
      // over, in whichever order the arguments are evaluated.
      disponibles.emplace_back(replier_casse(m.libelle), std::move(m));
    }
    // Equal folded labels, such as "KO" and "ko", fall back to the id, which keeps the list steady
    // from one load to the next.
    std::stable_sort(disponibles.begin(), disponibles.end(), [](const auto& a, const auto& b) {
      return std::tie(a.first, a.second.id) < std::tie(b.first, b.second.id);
    });
    for (auto& [cle, m] : disponibles) r.disponibles.push_back(std::move(m));

    // Uses the same reading and sorting as the renumbering, so the rows on the right stand in the
    // order that `deplacer` works on. The id handed out is the method's, not the link's.
    for (const LienMethode& l : liens_discipline(db, *discipline_id)) {
      r.autorisees.push_back({l.methode_id, l.libelle, l.famille});
    }
  } catch (const std::exception& e) {
    std::cerr << "❌ Chargement des méthodes de victoire : " << e.what() << '\n';
    // A failure while reading the links also discards the left list, already filled by then, so
    // that half a result is not shown.
    r.disponibles.clear();
    r.autorisees.clear();
    r.erreur = message_erreur("Chargement impossible : " + raison_erreur(e));
  }
  return r;
}

std::optional<MethodeListee> MethodesVictoireBdd::methode(long long id) const {
  try {
    auto db = ouvrir(chemin_, Acces::Lecture);
    SQLite::Statement q(db, "SELECT libelle, famille FROM methode_victoire WHERE id = ?");
    q.bind(1, static_cast<int64_t>(id));
    // A missing method and a failed read give the caller the same empty answer; the failure is
    // also logged.
    if (!q.executeStep()) return std::nullopt;
    MethodeListee m{id, texte_ou_vide(q.getColumn(0)), {}};
    m.famille = famille_lue(q.getColumn(1), m.libelle);
    return m;
  } catch (const std::exception& e) {
    std::cerr << "❌ Lecture d'une méthode de victoire : " << e.what() << '\n';
  }
  return std::nullopt;
}

EtatMethode MethodesVictoireBdd::etat_methode(long long id) const {
  EtatMethode r;
  try {
    auto db = ouvrir(chemin_, Acces::Lecture);
    SQLite::Statement q(db, "SELECT libelle FROM methode_victoire WHERE id = ?");
    q.bind(1, static_cast<int64_t>(id));
    // A method that is gone is not an error: `existe` stays false and `erreur` stays empty, which
    // lets the caller tell it from a failed read.
    if (!q.executeStep()) return r;
    r.existe = true;
    r.libelle = texte_ou_vide(q.getColumn(0));
    r.nb_usages = _compter_usages_disciplines(db, id);
  } catch (const std::exception& e) {
    std::cerr << "❌ Lecture d'une méthode de victoire : " << e.what() << '\n';
    // The count can fail after `existe` and the label were set; starting again from the defaults
    // keeps them from being taken for a complete answer.
    r = {};
    r.erreur = message_erreur("Suppression impossible : " + raison_erreur(e));
  }
  return r;
}

Ecriture MethodesVictoireBdd::ajouter(std::string_view saisie, std::string_view famille) const {
  const std::string libelle = trim(saisie);
  // A blank label is refused before the database is opened; trimming first means that spaces alone
  // count as blank.
  if (libelle.empty()) return {false, 0, avertissement_libelle_obligatoire()};
  // The default rule gets the trimmed label, the same text that is stored.
  const std::string retenue = famille_retenue(famille, libelle);
  return ecrire(chemin_, "Ajout méthode de victoire", doublon(), "Impossible d'ajouter : ", "aucune ligne ajoutée.",
                [&](SQLite::Database& db) {
                  SQLite::Statement q(db,
                                      "INSERT INTO methode_victoire (libelle, actif, ordre, famille) VALUES (?, 1, 0, ?)");
                  q.bind(1, libelle);
                  q.bind(2, retenue);
                  return static_cast<long long>(q.exec());
                });
}

Ecriture MethodesVictoireBdd::modifier(long long id, std::string_view saisie, std::string_view famille) const {
  const std::string libelle = trim(saisie);
  if (libelle.empty()) return {false, 0, avertissement_libelle_obligatoire()};
  // Three cases: an empty family keeps the stored one, a valid family replaces it, and any other
  // text gives the family the rule draws from the new label.
  const std::optional<std::string> retenue =
      famille.empty() ? std::nullopt : std::optional<std::string>(famille_retenue(famille, libelle));
  return ecrire(chemin_, "Modification méthode de victoire", doublon(), "Impossible de modifier : ",
                "la méthode n'existe plus.", [&](SQLite::Database& db) {
                  // Label and family in one statement: the change lands whole or not at all.
                  SQLite::Statement q(db, "UPDATE methode_victoire SET libelle = ?1, famille = IFNULL(?2, famille) "
                                          "WHERE id = ?3");
                  q.bind(1, libelle);
                  // An absent family is bound as NULL, and IFNULL(?2, famille) then writes the
                  // column's own value back.
                  if (retenue) q.bind(2, *retenue);
                  else q.bind(2);
                  q.bind(3, static_cast<int64_t>(id));
                  return static_cast<long long>(q.exec());
                });
}

Ecriture MethodesVictoireBdd::supprimer(long long id) const {
  return ecrire(chemin_, "Suppression méthode de victoire", std::nullopt, "Suppression impossible : ",
                "la méthode n'existe plus.", [&](SQLite::Database& db) {
                  // Counted in the same transaction as the DELETE, so no other connection can add
                  // a link between the check and the deletion.
                  const long long usages = _compter_usages_disciplines(db, id);
                  if (usages > 0) {
                    SQLite::Statement l(db, "SELECT libelle FROM methode_victoire WHERE id = ?");
                    l.bind(1, static_cast<int64_t>(id));
                    // A link can outlive its method, so the label may be missing; the warning then
                    // shows an empty name.
                    const std::string libelle = l.executeStep() ? texte_ou_vide(l.getColumn(0)) : std::string();
                    // Thrown as a Refus so that the warning reaches the user with its own title
                    // and without the "Suppression impossible : " prefix.
                    throw Refus(avertissement_suppression_impossible(libelle, usages));
                  }
                  SQLite::Statement q(db, "DELETE FROM methode_victoire WHERE id = ?");
                  q.bind(1, static_cast<int64_t>(id));
                  return static_cast<long long>(q.exec());
                });
}

Ecriture MethodesVictoireBdd::ajouter_a_discipline(long long discipline_id, const std::vector<long long>& methodes) const {
  return ecrire(chemin_, "Rattachement de méthodes", std::nullopt, "Ajout impossible : ",
                "ces méthodes sont déjà rattachées à la discipline.", [&](SQLite::Database& db) {
                  // IFNULL covers a discipline without links, or with empty orders only: its first
                  // new link gets 1. With orders 0, 1, 2 the next is 3. Starting at 1 rather than
                  // 0 does no harm, since the order only ranks the links and the next renumbering
                  // starts from 0 again.
                  SQLite::Statement max(db, "SELECT IFNULL(MAX(ordre), 0) FROM disciplines_methodes WHERE discipline_id = ?");
                  max.bind(1, static_cast<int64_t>(discipline_id));
                  max.executeStep();
                  long long suivant = max.getColumn(0).getInt64() + 1;
                  // The check stands in for the pair's uniqueness, which an older file may lack.
                  SQLite::Statement q(db,
                                      "INSERT INTO disciplines_methodes (discipline_id, methode_id, actif, ordre) "
                                      "SELECT ?1, ?2, 1, ?3 WHERE NOT EXISTS (SELECT 1 FROM disciplines_methodes "
                                      "WHERE discipline_id = ?1 AND methode_id = ?2)");
                  long long lignes = 0;
                  for (long long m : methodes) {
                    q.bind(1, static_cast<int64_t>(discipline_id));
                    q.bind(2, static_cast<int64_t>(m));
                    q.bind(3, static_cast<int64_t>(suivant));
                    // `exec` gives 0 when the pair is already linked, and the number is then kept
                    // for the next method. With a largest order of 2 and methods 7, 9, 4 where 9
                    // is linked, 7 gets 3 and 4 gets 4. An id repeated in `methodes` is skipped
                    // the second time in the same way.
                    if (q.exec() == 1) {
                      ++suivant;
                      ++lignes;
                    }
                    q.reset();
                  }
                  // Zero, for an empty selection or one already linked in full, becomes a failure
                  // in `ecrire`.
                  return lignes;
                });
}

Ecriture MethodesVictoireBdd::retirer_de_discipline(long long discipline_id, const std::vector<long long>& methodes) const {
  return ecrire(chemin_, "Retrait de méthodes", std::nullopt, "Retrait impossible : ",
                "ces méthodes ne sont plus rattachées à la discipline.", [&](SQLite::Database& db) {
                  SQLite::Statement q(db, "DELETE FROM disciplines_methodes WHERE discipline_id = ? AND methode_id = ?");
                  long long retirees = 0;
                  for (long long m : methodes) {
                    q.bind(1, static_cast<int64_t>(discipline_id));
                    q.bind(2, static_cast<int64_t>(m));
                    // Adds the rows really deleted: 0 for a method no longer linked, more than 1
                    // if the file holds the pair twice.
                    retirees += q.exec();
                    q.reset();
                  }
                  // Returning 0 makes `ecrire` report the failure, and comes before the
                  // renumbering so that its count cannot hide that nothing was removed.
                  if (retirees == 0) return 0LL;
                  // In the same transaction: the board's picker never sees a gap in the order.
                  renumeroter(db, liens_discipline(db, discipline_id));
                  // The caller is told how many links were removed, not how many were renumbered.
                  // Removing the second of orders 0, 1, 2, 3 leaves 0, 2, 3, rewritten as 0, 1, 2,
                  // and the result is 1.
                  return retirees;
                });
}

Ecriture MethodesVictoireBdd::deplacer(long long discipline_id, long long methode_id, Sens sens) const {
  return ecrire(chemin_, "Déplacement de méthode", std::nullopt, "Déplacement impossible : ",
                "aucun rattachement renuméroté.", [&](SQLite::Database& db) {
                  // The whole discipline is read inside the write transaction, so the neighbour is
                  // the current one even if the window's list is older.
                  auto liens = liens_discipline(db, discipline_id);
                  const auto it = std::find_if(liens.begin(), liens.end(),
                                               [&](const LienMethode& l) { return l.methode_id == methode_id; });
                  // The test for a method not found comes first and stops the evaluation, because
                  // `std::next` must not be applied to the end iterator.
                  const bool au_bout =
                      it == liens.end() || (sens == Sens::Monter ? it == liens.begin() : std::next(it) == liens.end());
                  // Leaves through the exception rather than by returning 0, which `ecrire` would
                  // report as a failure with a message.
                  if (au_bout) throw RienAFaire{};
                  // Positions are swapped, not `ordre` values, so the move also works between
                  // links whose orders are equal or empty. Moving C up in A, B, C gives A, C, B,
                  // then numbered 0, 1, 2.
                  std::iter_swap(it, sens == Sens::Monter ? std::prev(it) : std::next(it));
                  // The count covers the discipline's links as a whole, not just the two that
                  // changed places.
                  return renumeroter(db, liens);
                });
}

}  // namespace korvalis
