/*
 * Creates, upgrades and reads the SQLite file of one competition. The functions that take a path
 * open their own connection and turn an exception into a console line and a failure value, while
 * those that take an open database let it pass to their caller. Structural changes are grouped in
 * one write transaction, committed as the last step. The identity table is meant to hold a single
 * row, which the setting of the discipline and the identity reading both rely on.
 */
#include "store/gestion_bdd.h"

#include <algorithm>
#include <iostream>

#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "store/combats_bdd.h"
#include "store/heures_resultats.h"
#include "store/saisies_bord_cage.h"
#include "store/sqlite_outils.h"
#include "store/tete_de_serie_bdd.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// `rowid` is declared as the integer key so that fighter ids, which fights refer to, never change
// (an implicit rowid may be renumbered by VACUUM and reused after a delete).
constexpr const char* SCHEMA_COMPETITION = R"SQL(
CREATE TABLE IF NOT EXISTS combats (
  id_combat INTEGER PRIMARY KEY AUTOINCREMENT,
  categorie TEXT,
  niveau TEXT,
  pool INTEGER NOT NULL DEFAULT 1,
  bracket TEXT NOT NULL DEFAULT 'POOL',
  num_combat INTEGER DEFAULT 0,
  id_rouge INTEGER,
  id_bleu INTEGER,
  vainqueur INTEGER,
  methode TEXT,
  cage INTEGER DEFAULT 0,
  slot TEXT
);
CREATE TABLE IF NOT EXISTS combattants (
  rowid INTEGER PRIMARY KEY AUTOINCREMENT,
  nom TEXT,
  prenom TEXT,
  date_naissance TEXT,
  club TEXT,
  categorie TEXT,
  licence TEXT,
  poids_reel REAL,
  dossier_valide INTEGER DEFAULT 0,
  poids_valide INTEGER DEFAULT 0,
  observations TEXT,
  tete_de_serie INTEGER
);
CREATE INDEX IF NOT EXISTS idx_combattants_licence ON combattants (licence);
CREATE INDEX IF NOT EXISTS idx_combattants_identite_dn ON combattants (nom, prenom, date_naissance);
CREATE INDEX IF NOT EXISTS idx_combattants_identite ON combattants (nom, prenom);
)SQL";

// Every page of a bracket counts its category's fighters: without this index each count reads the
// whole register. Files made before it get it when they are opened (mettre_a_niveau_index_competition).
constexpr const char* INDEX_COMBATTANTS_CATEGORIE =
    "CREATE INDEX IF NOT EXISTS idx_combattants_categorie ON combattants (categorie)";

// Files made before pools lack the two columns; their indexes are made once the columns exist.
constexpr const char* INDEX_COMBATS = R"SQL(
CREATE INDEX IF NOT EXISTS idx_combats_cat_pool_bracket ON combats (categorie, pool, bracket);
CREATE INDEX IF NOT EXISTS idx_combats_cat_pool_bracket_niv ON combats (categorie, pool, bracket, niveau);
)SQL";

}  // namespace

// Can be run again on an existing file: tables and indexes are created only if missing, so fights
// and fighters stay, but the identity row is replaced. The new row does not name discipline_id, so
// a discipline already stored becomes NULL and has to be set again afterwards.
bool initialiser_structure_competition(const fs::path& db_path, const std::string& nom,
                                       const std::string& date_comp, const std::string& lieu_comp,
                                       std::string* erreur) {
  try {
    std::string raison;
    // A bare file name has no parent folder to create. A folder that cannot be made is thrown as
    // an error, so it goes through the same report as a database failure.
    if (db_path.has_parent_path() && !creer_dossier(db_path.parent_path(), &raison)) {
      throw std::runtime_error(vers_utf8(db_path.parent_path()) + " : " + raison);
    }
    auto db = ouvrir_base(db_path);
    TransactionEcriture t(db);
    db.exec("CREATE TABLE IF NOT EXISTS info_competition (nom TEXT, date TEXT, lieu TEXT)");
    // Emptying the table before the insert keeps it at one row, however often the structure is
    // initialised.
    db.exec("DELETE FROM info_competition");
    SQLite::Statement ins(db, "INSERT INTO info_competition (nom, date, lieu) VALUES (?, ?, ?)");
    ins.bind(1, nom);
    ins.bind(2, date_comp);
    ins.bind(3, lieu_comp);
    ins.exec();
    db.exec(SCHEMA_COMPETITION);
    db.exec(INDEX_COMBATTANTS_CATEGORIE);
    db.exec(SCHEMA_HEURES_RESULTATS);
    db.exec(SCHEMA_SAISIES_BORD_CAGE);
    db.exec(SCHEMA_ANNULATIONS_BORD_CAGE);
    // CREATE TABLE IF NOT EXISTS leaves an older combats table as it is. These indexes name pool
    // and bracket, and creating them without those columns would fail and undo the success of the
    // whole initialisation.
    if (lire_colonnes_combats(db).pools) db.exec(INDEX_COMBATS);
    t.commit();
    return true;
  } catch (const std::exception& e) {
    std::cerr << "Err Init: " << e.what() << '\n';
    if (erreur) *erreur = raison_erreur(e);
    return false;
  }
}

bool definir_discipline_competition(const fs::path& db_path, long long discipline_id, std::string* erreur) {
  try {
    auto db = ouvrir_base_existante(db_path, Acces::LectureEcriture, true);
    TransactionEcriture t(db);
    // The initial table has only name, date and place; this column is added the first time a
    // discipline is set. Adding it twice would be an SQL error, hence the test.
    if (!colonnes_table(db, "info_competition").contains("discipline_id")) {
      db.exec("ALTER TABLE info_competition ADD COLUMN discipline_id INTEGER");
    }
    // No WHERE is needed, since the table holds the single row written at initialisation.
    SQLite::Statement maj(db, "UPDATE info_competition SET discipline_id = ?");
    maj.bind(1, static_cast<int64_t>(discipline_id));
    maj.exec();
    t.commit();
    return true;
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur enregistrement de la discipline : " << e.what() << '\n';
    if (erreur) *erreur = raison_erreur(e);
    return false;
  }
}

// Existing fights take the column defaults, so a bracket made before pools becomes pool 1 with
// bracket 'POOL'. SQLite accepts a NOT NULL column on an existing table only with such a non-null
// default. A second run finds both columns and changes nothing; a file without a combats table
// gives false.
bool migrer_structure_pools_si_necessaire(const fs::path& db_path) {
  try {
    auto db = ouvrir_base_existante(db_path);
    TransactionEcriture t(db);
    const auto colonnes = colonnes_table(db, "combats");
    bool change = false;
    if (!colonnes.contains("pool")) {
      db.exec("ALTER TABLE combats ADD COLUMN pool INTEGER NOT NULL DEFAULT 1");
      change = true;
    }
    if (!colonnes.contains("bracket")) {
      db.exec("ALTER TABLE combats ADD COLUMN bracket TEXT NOT NULL DEFAULT 'POOL'");
      change = true;
    }
    // Runs after both columns have been dealt with, because each index covers the two of them.
    if (change) db.exec(INDEX_COMBATS);
    t.commit();
    return true;
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur migration pool/bracket: " << e.what() << '\n';
    return false;
  }
}

// Looks at what the file has before writing, then adds only the missing parts in one transaction.
// A file lacking just the page column, for example, gets that one ALTER and nothing else.
bool mettre_a_niveau_index_competition(const fs::path& db_path, std::string* erreur) {
  try {
    auto db = ouvrir_base_existante(db_path);
    // Without a register of fighters there is nothing to upgrade: the file is left untouched and
    // this counts as success.
    if (!table_existe(db, "combattants")) return true;
    SQLite::Statement present(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'idx_combattants_categorie'");
    const bool index = present.executeStep();
    // A SELECT that has returned a row keeps its read open until it is reset. Ending it here
    // leaves no statement pending when the write transaction starts.
    present.reset();
    const bool heures = table_existe(db, "heures_resultats");
    const bool saisies = table_existe(db, "saisies_bord_cage");
    // Counts as present when the whole table is missing, so that the ALTER below runs only on an
    // existing table that lacks the column.
    const bool page = !saisies || colonnes_table(db, "saisies_bord_cage").contains("page");
    const bool annulations = table_existe(db, "annulations_bord_cage");
    const bool tetes_de_serie = registre_a_tete_de_serie(db);
    // Nothing is written to a file that has them: a file opened read-only stays readable.
    if (index && heures && saisies && page && annulations && tetes_de_serie) return true;
    TransactionEcriture t(db);
    if (!index) db.exec(INDEX_COMBATTANTS_CATEGORIE);
    if (!heures) db.exec(SCHEMA_HEURES_RESULTATS);
    if (!saisies) db.exec(SCHEMA_SAISIES_BORD_CAGE);
    if (!page) db.exec(COLONNE_PAGE_SAISIES_BORD_CAGE);
    if (!annulations) db.exec(SCHEMA_ANNULATIONS_BORD_CAGE);
    if (!tetes_de_serie) ajouter_colonne_tete_de_serie(db);
    t.commit();
    return true;
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Index des catégories non ajouté : " << e.what() << '\n';
    if (erreur) *erreur = raison_erreur(e);
    return false;
  }
}

// Gives none when the table is missing or has no row. Database errors are thrown to the caller,
// unlike in the overload that takes a path.
std::optional<IdentiteCompetition> lire_identite_competition(SQLite::Database& db) {
  const auto colonnes = colonnes_table(db, "info_competition");
  if (colonnes.empty()) return std::nullopt;
  // A query naming a column that does not exist fails when it is prepared, so files without the
  // discipline need their own SELECT.
  const bool avec_discipline = colonnes.contains("discipline_id");
  SQLite::Statement q(db, avec_discipline ? "SELECT nom, date, lieu, discipline_id FROM info_competition LIMIT 1"
                                          : "SELECT nom, date, lieu FROM info_competition LIMIT 1");
  if (!q.executeStep()) return std::nullopt;
  IdentiteCompetition id{texte_ou_vide(q.getColumn(0)), texte_ou_vide(q.getColumn(1)), texte_ou_vide(q.getColumn(2)),
                         std::nullopt};
  // A NULL discipline stays none, which keeps "not chosen" apart from the id 0.
  if (avec_discipline && !q.getColumn(3).isNull()) id.discipline_id = q.getColumn(3).getInt64();
  return id;
}

// An unreadable file also gives none, so the caller cannot tell it from a file without an
// identity; only the console line does.
std::optional<IdentiteCompetition> lire_identite_competition(const fs::path& db_path) {
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    return lire_identite_competition(db);
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Lecture de l'identité de la compétition impossible : " << e.what() << '\n';
    return std::nullopt;
  }
}

// Categories come out in the order of their first validated fighter, and fighters by rowid within
// each. With rowids 1, 2, 3 in categories B, A, B, the result is B (1, 3) and then A (2).
CombattantsParCategorie get_combattants_valides_par_categorie(const fs::path& db_path) {
  CombattantsParCategorie resultat;
  try {
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    SQLite::Statement q(db,
                        "SELECT categorie, nom, prenom, club FROM combattants "
                        "WHERE dossier_valide = 1 AND poids_valide = 1 ORDER BY rowid");
    while (q.executeStep()) {
      const std::string categorie = texte_ou_vide(q.getColumn(0));
      CombattantValide c{texte_ou_vide(q.getColumn(1)), texte_ou_vide(q.getColumn(2)),
                         texte_ou_vide(q.getColumn(3))};
      // A linear search in a sequence keeps that order of first appearance, which a sorted map
      // would lose.
      auto it = std::find_if(resultat.begin(), resultat.end(),
                             [&](const CategorieValidee& cv) { return cv.categorie == categorie; });
      if (it == resultat.end()) {
        resultat.push_back({categorie, {}});
        // push_back may move the elements and invalidate iterators, so the position is taken again
        // from the end.
        it = std::prev(resultat.end());
      }
      it->combattants.push_back(std::move(c));
    }
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur lecture des combattants validés : " << e.what() << '\n';
    // A failure halfway gives an empty list, so a partial one is never taken for the full
    // register.
    resultat.clear();
  }
  return resultat;
}

// A category with no matching fighter is absent from the map rather than present with 0. Rows
// whose category is NULL are not counted.
std::map<std::string, int, std::less<>> compter_par_categorie(SQLite::Database& db, bool valides_seulement,
                                                             const std::optional<std::string>& categorie) {
  std::string sql = "SELECT categorie, COUNT(*) FROM combattants WHERE categorie IS NOT NULL";
  if (valides_seulement) sql += " AND poids_valide = 1 AND dossier_valide = 1";
  if (categorie) sql += " AND categorie = ?";
  SQLite::Statement q(db, sql + " GROUP BY categorie");
  // The placeholder exists only when a category was given, so this condition must stay the same as
  // the one that adds it to the SQL.
  if (categorie) q.bind(1, *categorie);
  std::map<std::string, int, std::less<>> comptes;
  while (q.executeStep()) comptes[q.getColumn(0).getString()] += q.getColumn(1).getInt();
  return comptes;
}

int compter_valides(SQLite::Database& db, const std::string& categorie) {
  SQLite::Statement q(db, "SELECT COUNT(*) FROM combattants WHERE categorie = ? AND poids_valide = 1 AND dossier_valide = 1");
  q.bind(1, categorie);
  // COUNT without GROUP BY gives one row even when nothing matches, so the step needs no test and
  // an unknown category gives 0.
  q.executeStep();
  return q.getColumn(0).getInt();
}

// Keeps "no fights yet" apart from "could not read": no path, no file, no combats table or an
// empty one give Non, while a database error gives Illisible and its reason.
DispatchRealise dispatch_realise(const fs::path& db_path, std::string* erreur) {
  try {
    std::error_code ec;
    // The error_code form does not throw, so a path that cannot be examined also ends as Non.
    if (db_path.empty() || !fs::is_regular_file(db_path, ec)) return DispatchRealise::Non;
    auto db = ouvrir_base_existante(db_path, Acces::Lecture);
    if (!table_existe(db, "combats")) return DispatchRealise::Non;
    return db.execAndGet("SELECT COUNT(*) FROM combats").getInt64() > 0 ? DispatchRealise::Oui
                                                                         : DispatchRealise::Non;
  } catch (const std::exception& e) {
    std::cerr << "❌ Lecture de l'état du dispatch impossible : " << e.what() << '\n';
    if (erreur) *erreur = raison_erreur(e);
    return DispatchRealise::Illisible;
  }
}

bool annuler_transaction_interrompue(const fs::path& db_path, std::string* erreur) {
  try {
    // Write access is required here: a read-only connection cannot roll back the journal of an
    // interrupted transaction.
    auto db = ouvrir_base_existante(db_path, Acces::LectureEcriture);
    // The first read takes the shared lock, which is when SQLite rolls a hot journal back.
    db.execAndGet("SELECT COUNT(*) FROM sqlite_master");
    return true;
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Ouverture en écriture de la compétition impossible : " << e.what() << '\n';
    if (erreur) *erreur = raison_erreur(e);
    return false;
  }
}

}  // namespace korvalis
