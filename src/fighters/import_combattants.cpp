/*
 * Writes the rows of a CSV table into the combattants table in a single transaction, and can also
 * tell whether one fighter would duplicate a stored one. The public import functions differ only
 * in the callback they hand to importer, which opens the database, asks that callback for the rows
 * and passes them to inserer_lignes. There each row is cleaned, checked against an index of known
 * fighters and, if the list has a seed column, against the seeds already held. Failure and
 * cancellation travel as exceptions up to importer, which turns them into a report, while the
 * transaction undoes what was written.
 */
#include "fighters/import_combattants.h"

#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/utils_paths.h"
#include "formats/lecture_csv.h"
#include "base/texte.h"
#include "bracket/tete_de_serie.h"
#include "formats/limites_import.h"
#include "store/sqlite_outils.h"
#include "store/tete_de_serie_bdd.h"

namespace korvalis {

namespace fs = std::filesystem;

const char* code_raison_doublon(RaisonDoublon r) {
  switch (r) {
    case RaisonDoublon::Licence: return "licence";
    case RaisonDoublon::IdentiteDateNaissance: return "identite_date_naissance";
    case RaisonDoublon::Homonyme: return "homonyme";
    case RaisonDoublon::Aucune: break;
  }
  return "";
}

namespace {


// Composite keys with length prefixes, so that no two different tuples give the same key.
std::string cle_identite(const std::string& nom, const std::string& prenom) {
  // The length marks where the last name ends: "AB" + "C" gives "2:ABC" while "A" + "BC" gives
  // "1:ABC".
  return std::to_string(nom.size()) + ':' + nom + prenom;
}

std::string cle_identite_date(const std::string& nom, const std::string& prenom, const std::string& date) {
  // The date comes last, so it needs no length of its own: it is whatever remains after the two
  // measured names.
  return std::to_string(nom.size()) + ':' + nom + std::to_string(prenom.size()) + ':' + prenom + date;
}

// The compared forms of one fighter.
struct Cles {
  std::string nom;
  std::string prenom;
  // Compared as plain text, so two spellings of one day count as different dates. The import
  // normalises its dates before it asks.
  std::string date;
  std::string licence;
  Cles(std::string_view n, std::string_view p, std::string_view d, std::string_view l)
      : nom(cle_sans_casse(n)), prenom(cle_sans_casse(p)), date(trim(d)), licence(cle_sans_casse(l)) {}
};

// Both readers of this query take the columns by position, 0 to 3, so the order here must match
// their getColumn calls.
constexpr const char* SELECTION_IDENTITES = "SELECT nom, prenom, date_naissance, licence FROM combattants";

}  // namespace

RaisonDoublon _detecter_doublon_combattant_import(SQLite::Database& db, std::string_view nom, std::string_view prenom,
                                                  std::string_view date_naissance, std::string_view licence) {
  const Cles cherche(nom, prenom, date_naissance, licence);
  // The three findings are gathered over the whole table before one is chosen. Returning at the
  // first match would let a homonym in an early row hide a licence match in a later one.
  bool meme_licence = false;
  bool meme_identite_date = false;
  bool meme_identite = false;
  SQLite::Statement q(db, SELECTION_IDENTITES);
  while (q.executeStep()) {
    const Cles stocke(texte_ou_vide(q.getColumn(0)), texte_ou_vide(q.getColumn(1)), texte_ou_vide(q.getColumn(2)),
                      texte_ou_vide(q.getColumn(3)));
    const bool identite = stocke.nom == cherche.nom && stocke.prenom == cherche.prenom;
    // An empty licence proves nothing: without this test, two fighters who both lack one would
    // pass for the same person. The birth date below is guarded likewise.
    if (!cherche.licence.empty() && stocke.licence == cherche.licence) meme_licence = true;
    if (!cherche.date.empty() && identite && stocke.date == cherche.date) meme_identite_date = true;
    if (identite) meme_identite = true;
  }
  if (meme_licence) return RaisonDoublon::Licence;
  if (meme_identite_date) return RaisonDoublon::IdentiteDateNaissance;
  if (meme_identite) return RaisonDoublon::Homonyme;
  return RaisonDoublon::Aucune;
}

IndexDoublons::IndexDoublons(SQLite::Database& db) {
  // Stored rows go through ajouter like the imported ones, so both end up in the sets under the
  // same key forms.
  SQLite::Statement q(db, SELECTION_IDENTITES);
  while (q.executeStep()) {
    ajouter(texte_ou_vide(q.getColumn(0)), texte_ou_vide(q.getColumn(1)), texte_ou_vide(q.getColumn(2)),
            texte_ou_vide(q.getColumn(3)));
  }
}

void IndexDoublons::ajouter(std::string_view nom, std::string_view prenom, std::string_view date_naissance,
                            std::string_view licence) {
  const Cles c(nom, prenom, date_naissance, licence);
  if (!c.licence.empty()) licences_.insert(c.licence);
  if (!c.date.empty()) identites_date_.insert(cle_identite_date(c.nom, c.prenom, c.date));
  // The names are kept even when a licence or date was given, since a later fighter may share
  // nothing but them.
  identites_.insert(cle_identite(c.nom, c.prenom));
}

RaisonDoublon IndexDoublons::raison(std::string_view nom, std::string_view prenom, std::string_view date_naissance,
                                    std::string_view licence) const {
  const Cles c(nom, prenom, date_naissance, licence);
  // The strongest reason is tested first, in the same order as the table scan; changing it would
  // make the two functions disagree.
  if (!c.licence.empty() && licences_.contains(c.licence)) return RaisonDoublon::Licence;
  if (!c.date.empty() && identites_date_.contains(cle_identite_date(c.nom, c.prenom, c.date))) {
    return RaisonDoublon::IdentiteDateNaissance;
  }
  if (identites_.contains(cle_identite(c.nom, c.prenom))) return RaisonDoublon::Homonyme;
  return RaisonDoublon::Aucune;
}

namespace {

// With 256, the callback is asked before rows 0, 256, 512 and so on, which keeps its cost small
// beside the inserts.
constexpr std::size_t LIGNES_ENTRE_SUIVIS = 256;

// Why an import failed, as the user is told it.
std::string raison_echec(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "Mémoire insuffisante pour importer la liste.";
  return raison_erreur(e);  // the list readers' errors are written for the user
}

// A value far beyond any name or club means the file is not a registration list.
void verifier_champs(const std::vector<std::string>& ligne) {
  for (const auto& champ : ligne) {
    // The size is in bytes, and a value exactly at the limit passes. The exception ends the whole
    // import, not just this row.
    if (champ.size() > TAILLE_MAX_CHAMP) {
      throw std::length_error("Une valeur de la liste dépasse " + std::to_string(TAILLE_MAX_CHAMP / 1024) +
                              " Kio : ce fichier n'est pas une liste d'inscription.");
    }
  }
}

// The seeds of the register and of the rows taken so far, by category: the first holder of each
// number, to name in a refusal.
class TetesDeSerie {
 public:
  explicit TetesDeSerie(SQLite::Database& db) {
    // With no seeds to read the map stays empty, and the query below, which names the seed column,
    // is never prepared.
    if (!registre_a_tete_de_serie(db)) return;
    SQLite::Statement q(db, "SELECT categorie, tete_de_serie, nom, prenom FROM combattants "
                            "WHERE tete_de_serie IS NOT NULL ORDER BY rowid");
    while (q.executeStep()) {
      // A seed read as 0 counts as none and reserves nothing.
      if (const int n = tete_de_serie_lue(q.getColumn(1))) {
        retenir(texte_ou_vide(q.getColumn(0)), n, texte_ou_vide(q.getColumn(2)), texte_ou_vide(q.getColumn(3)));
      }
    }
  }
  // Throws the refusal when the number is held in the category already.
  void prendre(const std::string& categorie, int n, const std::string& nom, const std::string& prenom) {
    // The lookup comes before the insertion because retenir silently keeps an existing holder;
    // only this test turns a clash into a refusal.
    const auto it = detenteurs_.find(cle(categorie, n));
    if (it != detenteurs_.end()) {
      throw std::runtime_error(nom + " " + prenom + " : " +
                               texte_tete_de_serie_prise(n, it->second.first, it->second.second, categorie) +
                               "\nCorrigez la colonne des têtes de série de la liste, puis importez-la de nouveau.");
    }
    retenir(categorie, n, nom, prenom);
  }

 private:
  // The colon ends the digits, so seed 1 of category "2" ("1:2") cannot be taken for seed 12. The
  // category is used as given, so a difference in case makes another category.
  static std::string cle(const std::string& categorie, int n) { return std::to_string(n) + ':' + categorie; }
  void retenir(const std::string& categorie, int n, std::string nom, std::string prenom) {
    // try_emplace leaves an existing entry alone. With the query ordered by rowid, the holder
    // named in a refusal is the earliest one registered.
    detenteurs_.try_emplace(cle(categorie, n), std::move(nom), std::move(prenom));
  }
  std::unordered_map<std::string, std::pair<std::string, std::string>> detenteurs_;
};

// The seed cell of a row: the first seed column it fills, trimmed, a number cell's ".0" dropped.
std::string cellule_tete_de_serie(const std::vector<std::string>& ligne,
                                  const std::vector<std::optional<std::size_t>>& colonnes) {
  for (const auto& col : colonnes) {
    std::string t = trim(LecteurDictCsv::champ(ligne, col));
    if (t.empty()) continue;
    // "2.0" becomes "2", but "2.00" and a bare ".0" stay as they are and are left for the seed
    // parser to judge.
    if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.resize(t.size() - 2);
    return t;
  }
  return {};
}

ResultatImport inserer_lignes(SQLite::Database& db, const LecteurDictCsv& lecteur, const SuiviImport& suivi,
                              std::vector<std::string>& sans_club, std::vector<std::string>& tete_de_serie_refusee) {
  // IMMEDIATE: the write lock is taken before the keys are read, so nobody can add a fighter
  // between the check and the inserts.
  TransactionEcriture transaction(db);
  IndexDoublons index(db);
  std::vector<std::optional<std::size_t>> cols_tds;
  for (const auto& entete : ENTETES_TETE_DE_SERIE)
    if (const auto col = lecteur.colonne(entete)) cols_tds.push_back(col);
  // A list without seeds leaves a file made before them with the columns it had.
  const bool avec_tds = !cols_tds.empty();
  // This must precede both the reading of the held seeds and the preparation of the INSERT, which
  // names the column.
  if (avec_tds) ajouter_colonne_tete_de_serie(db);
  std::optional<TetesDeSerie> tetes;
  if (avec_tds) tetes.emplace(db);
  // Columns are bound by number below, so the first six must keep the same order in both
  // statements; the seventh exists only with seeds.
  SQLite::Statement insertion(db, avec_tds ? "INSERT INTO combattants (nom, prenom, date_naissance, categorie, licence, "
                                             "club, tete_de_serie) VALUES (?, ?, ?, ?, ?, ?, ?)"
                                           : "INSERT INTO combattants (nom, prenom, date_naissance, categorie, licence, "
                                             "club) VALUES (?, ?, ?, ?, ?, ?)");

  const auto col_nom = lecteur.colonne("nom");
  const auto col_prenom = lecteur.colonne("prenom");
  const std::optional<std::size_t> cols_date[] = {lecteur.colonne("date_naissance"),
                                                  lecteur.colonne("date de naissance"),
                                                  lecteur.colonne("datenaissance")};
  const auto col_licence = lecteur.colonne("licence");
  const auto col_categorie = lecteur.colonne("categorie");
  const auto col_club = lecteur.colonne("club");

  // Success is set from the start because a failure leaves by exception and never returns this
  // value.
  ResultatImport r{true, 0, 0};
  std::size_t lues = 0;
  for (const auto& ligne : lecteur.lignes()) {
    // The transaction's destructor rolls back whatever this import wrote.
    if (suivi && lues % LIGNES_ENTRE_SUIVIS == 0 && !suivi(lues)) throw LectureAnnulee();
    // Counted before any row is skipped, so the callback receives the rows read, not the fighters
    // added. The size check that follows also covers rows without a name.
    ++lues;
    verifier_champs(ligne);
    const std::string nom = majuscules(trim(LecteurDictCsv::champ(ligne, col_nom)));
    const std::string prenom = casse_prenom(trim(LecteurDictCsv::champ(ligne, col_prenom)));
    if (nom.empty() || prenom.empty()) continue;
    std::string date;
    for (const auto& col : cols_date) {
      // A date column whose content normalises to nothing does not end the search; the next
      // spelling of the header is tried.
      date = _normaliser_date_naissance(LecteurDictCsv::champ(ligne, col));
      if (!date.empty()) break;
    }
    const std::string licence = trim(LecteurDictCsv::champ(ligne, col_licence));
    const std::string categorie = trim(LecteurDictCsv::champ(ligne, col_categorie));
    const std::string club = trim(LecteurDictCsv::champ(ligne, col_club));

    const RaisonDoublon raison = index.raison(nom, prenom, date, licence);
    // A homonym is let through, since two people may share their names. Skipping a duplicate here,
    // before its seed is looked at, also keeps that row from reserving a number or causing a
    // refusal.
    if (raison == RaisonDoublon::Licence || raison == RaisonDoublon::IdentiteDateNaissance) {
      ++r.ignores;
      continue;
    }
    insertion.bind(1, nom);
    insertion.bind(2, prenom);
    insertion.bind(3, date);
    insertion.bind(4, categorie);
    insertion.bind(5, licence);
    insertion.bind(6, club);
    if (avec_tds) {
      const std::string cellule = cellule_tete_de_serie(ligne, cols_tds);
      const SaisieTeteDeSerie tds = lire_saisie_tete_de_serie(cellule);
      if (tds.etat == SaisieTeteDeSerie::Etat::Numero) {
        // May throw, which abandons the rows already inserted as well. The optional is filled
        // whenever avec_tds is true.
        tetes->prendre(categorie, tds.numero, nom, prenom);
        insertion.bind(7, tds.numero);
      } else {
        // The explicit NULL is needed because resetting a SQLite statement keeps its bindings:
        // without it, this fighter would inherit the seed of the last row that had one.
        insertion.bind(7);  // NULL: no seed
        if (tds.etat == SaisieTeteDeSerie::Etat::Invalide) {
          tete_de_serie_refusee.push_back(nom + " " + prenom + " : « " + cellule + " »");
        }
      }
    }
    insertion.exec();
    insertion.reset();
    // Makes this fighter known to the rows that follow, so a list that repeats someone adds them
    // once.
    index.ajouter(nom, prenom, date, licence);
    if (club.empty()) sans_club.push_back(nom + " " + prenom);
    ++r.ajoutes;
  }
  // One last question with the final count, while cancelling still costs nothing: after the commit
  // the rows are permanent.
  if (suivi && !suivi(lues)) throw LectureAnnulee();
  transaction.commit();
  return r;
}

// Opens the competition, has the rows read (the file is read before the lock is taken), imports.
template <typename Lire>
CompteRenduImport importer(const fs::path& db_path, const OptionsImport& options, const std::string& nom_liste,
                           Lire&& lire) {
  // Its result starts as {false, 0, 0} and is assigned only after inserer_lignes returns, so both
  // handlers below report no rows.
  CompteRenduImport compte_rendu;
  try {
    auto db = ouvrir_base_existante(db_path);
    db.setBusyTimeout(options.attente_verrou_ms);
    const LecteurDictCsv& lecteur = lire();
    std::vector<std::string> sans_club;
    std::vector<std::string> tete_de_serie_refusee;
    compte_rendu.resultat = inserer_lignes(db, lecteur, options.suivi, sans_club, tete_de_serie_refusee);
    compte_rendu.sans_club = std::move(sans_club);  // only once the import is written
    compte_rendu.tete_de_serie_refusee = std::move(tete_de_serie_refusee);
  } catch (const LectureAnnulee&) {
    // Handled apart from errors so that the caller sees annule set and raison left empty.
    std::cerr << "⚠️ Import annulé (" << nom_liste << ") : rien n'a été enregistré\n";
    compte_rendu.annule = true;
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur import CSV (" << nom_liste << ") : " << e.what() << '\n';
    compte_rendu.raison = raison_echec(e);
  }
  return compte_rendu;
}

}  // namespace

CompteRenduImport importer_lignes_sans_doublons(const fs::path& db_path, const LecteurDictCsv& table,
                                                const OptionsImport& options) {
  return importer(db_path, options, "classeur", [&]() -> const LecteurDictCsv& { return table; });
}

CompteRenduImport importer_fichier_sans_doublons(const fs::path& db_path, const fs::path& csv_path,
                                                 const OptionsImport& options) {
  // Lives outside the callback because importer keeps a reference to the reader during the
  // inserts; a local of the lambda would be gone by then.
  std::optional<LecteurDictCsv> lu;
  return importer(db_path, options, vers_utf8(csv_path.filename()), [&]() -> const LecteurDictCsv& {
    return lu.emplace(_creer_dict_reader_auto(csv_path, options.suivi));
  });
}

ResultatImport importer_combattants_csv_sans_doublons(const fs::path& db_path, const fs::path& csv_path) {
  return importer_fichier_sans_doublons(db_path, csv_path).resultat;
}

}  // namespace korvalis
