/*
 * Cleans, checks, reads and writes the record of one fighter in the combattants table. The checks
 * and writes take the fields as given, so nettoyer_champs_fiche has to run first. verifier_fiche
 * then reads the database and answers whether to write, refuse or ask. The insert and the update
 * check the seed again inside their own write transaction, because the database may have changed
 * since that verdict. Files without a seed column are supported throughout, and the column is
 * added only when a seed is actually written.
 */
#include "fighters/fiche_combattant.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <unordered_set>

#include "base/texte.h"
#include "bracket/tete_de_serie.h"
#include "store/combats_lus.h"
#include "store/sqlite_outils.h"
#include "store/tete_de_serie_bdd.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// Gives 0, meaning no seed, for a new fighter, for a register without the column and for a rowid
// that is not found.
int tete_de_serie_stockee(SQLite::Database& db, std::optional<long long> rowid) {
  if (!rowid || !registre_a_tete_de_serie(db)) return 0;
  SQLite::Statement q(db, "SELECT tete_de_serie FROM combattants WHERE rowid = ?");
  q.bind(1, static_cast<int64_t>(*rowid));
  return q.executeStep() ? tete_de_serie_lue(q.getColumn(0)) : 0;
}

// A seed changed once the fights are written would not be the one they were drawn with.
bool tete_de_serie_verrouillee(SQLite::Database& db, int numero, std::optional<long long> rowid) {
  // Only a change is locked: a fighter stored with seed 2 can still be saved with 2 after the
  // fights are written, but not with 3 or with none. A new fighter without a seed compares 0 with
  // 0 and passes. The table is tested before counting, since counting fights needs it to exist.
  return numero != tete_de_serie_stockee(db, rowid) && table_existe(db, "combats") && nombre_combats(db) > 0;
}

}  // namespace

std::string capitaliser_prenom(std::string_view prenom) {
  const std::string t = trim(prenom);
  if (t.empty()) return t;
  std::size_t i = 0;
  // Moves i past the first character, however many bytes it has. For "élodie" i becomes 2, so both
  // bytes of the é are upper-cased together and "lodie" is lower-cased.
  lire_point_de_code(t, i);
  return majuscules(std::string_view(t).substr(0, i)) + minuscules(std::string_view(t).substr(i));
}

// The category is only trimmed here, whereas the club goes through normalize_club.
ChampsFiche nettoyer_champs_fiche(const ChampsFiche& s) {
  ChampsFiche n;
  n.nom = majuscules(trim(s.nom));
  n.prenom = capitaliser_prenom(s.prenom);
  n.date_naissance = _normaliser_date_naissance(s.date_naissance);
  n.club = normalize_club(s.club);
  n.licence = trim(s.licence);
  n.categorie = trim(s.categorie);
  n.tete_de_serie = trim(s.tete_de_serie);
  return n;
}

// Birth date, licence and seed may be empty.
bool champs_fiche_complets(const ChampsFiche& n, const CategoriesDiscipline& categories) {
  if (n.nom.empty() || n.prenom.empty() || n.club.empty() || n.categorie.empty()) return false;
  return categories.a_des_libelles();
}

// One pass remembers the first match of each kind, and the strongest reason is chosen at the end:
// licence, then names with birth date, then names alone. If row 3 has the same names and row 9 the
// same licence, the answer is Licence with row 9. Reading by rowid makes the reported fighter the
// lowest one for that reason.
std::optional<Doublon> _detecter_doublon_combattant(SQLite::Database& db, std::string_view nom, std::string_view prenom,
                                                    std::string_view date_naissance, std::string_view licence,
                                                    std::optional<long long> exclure) {
  // Licences and names are one key for the cards and the import alike: FR700773 and fr700773 are one
  // licence, and the card's "Jean-pierre" is the import's "Jean-Pierre".
  const std::string lic = cle_sans_casse(licence);
  const std::string cle_nom = cle_sans_casse(nom);
  const std::string cle_prenom = cle_sans_casse(prenom);
  const std::string dn = trim(date_naissance);
  SQLite::Statement q(db, "SELECT rowid, nom, prenom, date_naissance, licence FROM combattants ORDER BY rowid");
  std::optional<FicheExistante> par_licence, par_identite, homonyme;
  while (q.executeStep()) {
    FicheExistante f{q.getColumn(0).getInt64(), texte_ou_vide(q.getColumn(1)), texte_ou_vide(q.getColumn(2)),
                     texte_ou_vide(q.getColumn(3)), texte_ou_vide(q.getColumn(4))};
    // Without this, a card being edited would be found as a duplicate of itself.
    if (exclure && f.rowid == *exclure) continue;
    // An empty licence never matches; otherwise all fighters without one would be duplicates of
    // each other. The birth date below follows the same rule.
    if (!par_licence && !lic.empty() && cle_sans_casse(f.licence) == lic) par_licence = f;
    const bool memes_noms = cle_sans_casse(f.nom) == cle_nom && cle_sans_casse(f.prenom) == cle_prenom;
    if (memes_noms) {
      if (!par_identite && !dn.empty() && trim(f.date_naissance) == dn) par_identite = f;
      if (!homonyme) homonyme = f;
    }
    if (par_licence) break;  // the first reason wins whatever comes after
  }
  if (par_licence) return Doublon{RaisonDoublonFiche::Licence, *par_licence};
  if (par_identite) return Doublon{RaisonDoublonFiche::IdentiteDateNaissance, *par_identite};
  if (homonyme) return Doublon{RaisonDoublonFiche::Homonyme, *homonyme};
  return std::nullopt;
}

// An error is logged and gives an empty list, which the caller cannot tell from a register without
// clubs.
std::vector<std::string> _charger_clubs_existants(const fs::path& db_path) {
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    SQLite::Statement q(db, "SELECT club FROM combattants");
    std::vector<std::pair<std::string, std::string>> clubs;  // (folded key, spelling)
    std::unordered_set<std::string> vus;
    while (q.executeStep()) {
      std::string club = normalize_club(texte_ou_vide(q.getColumn(0)));
      if (club.empty()) continue;
      std::string cle = replier_casse(club);
      // insert copies the key, so cle is still intact when it is moved into the list on the next
      // line.
      if (!vus.insert(cle).second) continue;
      clubs.emplace_back(std::move(cle), std::move(club));
    }
    std::stable_sort(clubs.begin(), clubs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> r;
    r.reserve(clubs.size());
    for (auto& [cle, club] : clubs) r.push_back(std::move(club));
    return r;
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur lecture des clubs : " << e.what() << '\n';
    return {};
  }
}

// The checks run from cheapest to strongest need: required fields and seed syntax use no database,
// then come the lock, the seed's holder and the duplicates. The first failure decides the message,
// and the database is opened read-only because nothing is written here.
VerdictFiche verifier_fiche(const fs::path& db_path, const ChampsFiche& n, const CategoriesDiscipline& categories,
                            std::optional<long long> exclure) {
  using G = VerdictFiche::Genre;
  using M = Message::Genre;
  if (!champs_fiche_complets(n, categories)) {
    return {G::Incomplet, {M::Avertissement, TITRE_INCOMPLET, TEXTE_INCOMPLET}};
  }
  const SaisieTeteDeSerie tds = lire_saisie_tete_de_serie(n.tete_de_serie);
  if (tds.etat == SaisieTeteDeSerie::Etat::Invalide) {
    return {G::Refus, {M::Avertissement, TITRE_TETE_DE_SERIE, TEXTE_TETE_DE_SERIE_INVALIDE}};
  }
  auto db = ouvrir_base_existante(db_path, Acces::Lecture);
  // No seed is passed as 0, so clearing a stored seed counts as a change and is refused once
  // fights exist.
  if (tete_de_serie_verrouillee(db, tds.etat == SaisieTeteDeSerie::Etat::Numero ? tds.numero : 0, exclure)) {
    return {G::Refus, {M::Avertissement, TITRE_DISPATCH_VALIDE, TEXTE_DISPATCH_VALIDE}};
  }
  if (tds.etat == SaisieTeteDeSerie::Etat::Numero) {
    if (const auto autre = detenteur_tete_de_serie(db, n.categorie, tds.numero, exclure)) {
      return {G::Refus,
              {M::Avertissement, TITRE_TETE_DE_SERIE, texte_tete_de_serie_prise(tds.numero, autre->nom, autre->prenom)}};
    }
  }
  const auto doublon = _detecter_doublon_combattant(db, n.nom, n.prenom, n.date_naissance, n.licence, exclure);
  if (!doublon) return {};
  // With no fighter to exclude, this is an addition; the flag changes only the wording, not the
  // verdict.
  const bool ajout = !exclure;
  switch (doublon->raison) {
    case RaisonDoublonFiche::Licence:
      return {G::Refus,
              {M::Avertissement, "Doublon",
               ajout ? "Un combattant avec la licence " + n.licence + " existe déjà.\nAucun ajout effectué."
                     : "Un autre combattant avec la licence " + n.licence + " existe déjà."}};
    case RaisonDoublonFiche::IdentiteDateNaissance:
      return {G::Refus,
              {M::Avertissement, "Doublon",
               ajout ? n.prenom + " " + n.nom + " avec la date de naissance " + n.date_naissance +
                           " existe déjà.\nAucun ajout effectué."
                     : "Un autre combattant " + n.prenom + " " + n.nom +
                           " avec la même date de naissance existe déjà."}};
    // Names alone do not prove a duplicate, so the user decides. The text can say that licence and
    // birth date differ because either match would have been reported before this case.
    case RaisonDoublonFiche::Homonyme:
      return {G::Question,
              {M::Question, "Homonyme détecté",
               ajout ? "Un combattant " + n.prenom + " " + n.nom +
                           " existe déjà, mais sans licence identique ni date de naissance identique.\n"
                           "Il peut s'agir d'un homonyme.\n\n"
                           "Voulez-vous quand même ajouter ce combattant ?"
                     : "Un autre combattant " + n.prenom + " " + n.nom +
                           " existe déjà, mais sans licence identique ni date de naissance identique.\n"
                           "Voulez-vous conserver cette modification ?"}};
  }
  return {};
}

std::optional<ChampsFiche> lire_fiche(const fs::path& db_path, long long rowid) {
  auto db = ouvrir_base_existante(db_path, Acces::Lecture);
  // selection_tete_de_serie is told whether the column exists, since naming an absent column would
  // make the statement fail to prepare. The indices below follow this SELECT, where the category
  // comes before the licence and the club, not the order of ChampsFiche.
  SQLite::Statement q(db, "SELECT nom, prenom, date_naissance, categorie, licence, club, " +
                              selection_tete_de_serie(registre_a_tete_de_serie(db)) + " FROM combattants WHERE rowid = ?");
  q.bind(1, static_cast<int64_t>(rowid));
  if (!q.executeStep()) return std::nullopt;
  ChampsFiche f;
  f.nom = texte_ou_vide(q.getColumn(0));
  f.prenom = texte_ou_vide(q.getColumn(1));
  f.date_naissance = texte_ou_vide(q.getColumn(2));
  f.categorie = texte_ou_vide(q.getColumn(3));
  f.licence = texte_ou_vide(q.getColumn(4));
  f.club = texte_ou_vide(q.getColumn(5));
  f.tete_de_serie = texte_tete_de_serie(tete_de_serie_lue(q.getColumn(6)));
  return f;
}

namespace {

// The card's seed as stored (0 for none), checked under the write lock of `db`'s transaction; the
// column is added first when the file lacks it and a seed is to be written. Throws the refusal:
// not 1 to 4, changed once the dispatch is written (the register's lock), held by another.
int tete_de_serie_a_ecrire(SQLite::Database& db, const ChampsFiche& n, std::optional<long long> exclure) {
  const SaisieTeteDeSerie tds = lire_saisie_tete_de_serie(n.tete_de_serie);
  if (tds.etat == SaisieTeteDeSerie::Etat::Invalide) throw std::runtime_error(TEXTE_TETE_DE_SERIE_INVALIDE);
  const int numero = tds.etat == SaisieTeteDeSerie::Etat::Numero ? tds.numero : 0;
  // Must come before the return for 0, because removing a seed is also a change the lock has to
  // refuse.
  if (tete_de_serie_verrouillee(db, numero, exclure)) throw std::runtime_error(TEXTE_DISPATCH_VALIDE);
  if (numero == 0) return 0;
  if (const auto autre = detenteur_tete_de_serie(db, n.categorie, tds.numero, exclure)) {
    throw std::runtime_error(texte_tete_de_serie_prise(tds.numero, autre->nom, autre->prenom));
  }
  // Reached only after every refusal has been passed. The column is added inside the caller's
  // transaction, so a later failure rolls it back with the rest.
  ajouter_colonne_tete_de_serie(db);
  return tds.numero;
}

void lier_tete_de_serie(SQLite::Statement& q, int index, int numero) {
  if (numero != 0) {
    q.bind(index, numero);
  } else {
    q.bind(index);  // NULL: no seed
  }
}

}  // namespace

// The seed check, the insert and the possible new column share one transaction, so no other writer
// can take the seed between the check and the write.
long long inserer_combattant(const fs::path& db_path, const ChampsFiche& n) {
  auto db = ouvrir_base_existante(db_path);
  TransactionEcriture t(db);
  // Has to run before the INSERT is prepared, as it may add the column that the statement names.
  const int tds = tete_de_serie_a_ecrire(db, n, std::nullopt);
  // A file made before seeds keeps its columns as they were when no seed is given.
  SQLite::Statement ins(db, std::string("INSERT INTO combattants (nom, prenom, date_naissance, club, licence, categorie, "
                                        "dossier_valide, poids_valide, observations") +
                                (tds != 0 ? ", tete_de_serie) VALUES (?, ?, ?, ?, ?, ?, 0, 0, '', ?)"
                                          : ") VALUES (?, ?, ?, ?, ?, ?, 0, 0, '')"));
  ins.bind(1, n.nom);
  ins.bind(2, n.prenom);
  ins.bind(3, n.date_naissance);
  ins.bind(4, n.club);
  ins.bind(5, n.licence);
  ins.bind(6, n.categorie);
  if (tds != 0) ins.bind(7, tds);
  ins.exec();
  // Read from the same connection that made the insert, since SQLite keeps the last rowid per
  // connection.
  const long long id = db.getLastInsertRowid();
  t.commit();
  return id;
}

// Overwrites every field of the card, empty ones included, so n must hold the complete record and
// not only what changed.
bool mettre_a_jour_combattant(const fs::path& db_path, long long rowid, const ChampsFiche& n) {
  auto db = ouvrir_base_existante(db_path);
  TransactionEcriture t(db);
  const int tds = tete_de_serie_a_ecrire(db, n, rowid);
  // Asked after the seed check, which may just have added the column; asked earlier, the answer
  // could be out of date and the seed would be left out.
  const bool colonne = registre_a_tete_de_serie(db);
  SQLite::Statement maj(db, std::string("UPDATE combattants SET nom = ?, prenom = ?, date_naissance = ?, club = ?, "
                                        "licence = ?, categorie = ?") +
                                (colonne ? ", tete_de_serie = ? WHERE rowid = ?" : " WHERE rowid = ?"));
  maj.bind(1, n.nom);
  maj.bind(2, n.prenom);
  maj.bind(3, n.date_naissance);
  maj.bind(4, n.club);
  maj.bind(5, n.licence);
  maj.bind(6, n.categorie);
  // When the column exists it is written even for 0, which is how a seed is removed.
  if (colonne) lier_tete_de_serie(maj, 7, tds);
  // The rowid is the last placeholder: number 8 when the seed takes number 7, otherwise number 7.
  maj.bind(colonne ? 8 : 7, static_cast<int64_t>(rowid));
  if (maj.exec() == 0) return false;  // removed meanwhile: rolled back, nothing to commit
  t.commit();
  return true;
}

bool supprimer_combattant(const fs::path& db_path, long long rowid) {
  auto db = ouvrir_base_existante(db_path);
  TransactionEcriture t(db);
  SQLite::Statement del(db, "DELETE FROM combattants WHERE rowid = ?");
  del.bind(1, static_cast<int64_t>(rowid));
  // exec returns the number of rows changed. Zero means the fighter was already gone, and
  // returning before the commit leaves the transaction to be rolled back.
  if (del.exec() == 0) return false;
  t.commit();
  return true;
}

}  // namespace korvalis
