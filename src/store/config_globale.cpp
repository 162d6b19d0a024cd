/*
 * Creates and upgrades the configuration database, and reads its disciplines. Initialisation runs
 * in one write transaction whose steps depend on each other: tables first, then the columns older
 * files lack, then the families, then the default methods. The readers open the file read-only on
 * each call and turn every standard exception into a console line and a false, empty or absent
 * result.
 */
#include "store/config_globale.h"

#include <iostream>
#include <utility>
#include <vector>

#include "store/familles_methodes.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace {

// IF NOT EXISTS leaves a table already there exactly as it is, so a column added to this text
// reaches new files only; existing ones need an ALTER TABLE as well.
constexpr const char* SCHEMA_CONFIG = R"SQL(
CREATE TABLE IF NOT EXISTS categories_maitres (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  discipline_id INTEGER REFERENCES disciplines(id),
  libelle TEXT UNIQUE,
  rounds INTEGER DEFAULT 3,
  duree_round INTEGER DEFAULT 300,
  repos INTEGER DEFAULT 60
);
CREATE TABLE IF NOT EXISTS disciplines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT NOT NULL,
  nom TEXT NOT NULL,
  actif INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT uq_disciplines_code UNIQUE (code),
  CONSTRAINT ck_disciplines_actif CHECK (actif IN (0, 1))
);
CREATE TABLE IF NOT EXISTS methode_victoire (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  libelle TEXT NOT NULL UNIQUE,
  actif INTEGER NOT NULL DEFAULT 1,
  ordre INTEGER NOT NULL DEFAULT 0,
  famille TEXT
);
CREATE TABLE IF NOT EXISTS disciplines_methodes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  discipline_id INTEGER REFERENCES disciplines(id),
  methode_id INTEGER REFERENCES methode_victoire(id),
  actif INTEGER,
  ordre INTEGER,
  UNIQUE (discipline_id, methode_id)
);
)SQL";

// Files made before the families get the column; every method still without one (those, or a row
// written by hand) takes the default rule's, so that the editor shows and the figures count it.
void completer_familles(SQLite::Database& db) {
  if (!colonnes_table(db, "methode_victoire").contains("famille")) {
    db.exec("ALTER TABLE methode_victoire ADD COLUMN famille TEXT");
  }
  // TRIM makes a family of spaces count as missing, like NULL and empty text.
  SQLite::Statement sans(db, "SELECT id, libelle FROM methode_victoire WHERE famille IS NULL OR TRIM(famille) = ''");
  // The rows are all collected before the first UPDATE, so that the table is not changed while the
  // SELECT is still walking it.
  std::vector<std::pair<long long, std::string>> a_remplir;
  while (sans.executeStep()) a_remplir.emplace_back(sans.getColumn(0).getInt64(), texte_ou_vide(sans.getColumn(1)));
  SQLite::Statement maj(db, "UPDATE methode_victoire SET famille = ? WHERE id = ?");
  for (const auto& [id, libelle] : a_remplir) {
    maj.bind(1, famille_par_defaut(libelle));
    maj.bind(2, static_cast<int64_t>(id));
    maj.exec();
    // A statement that has run must be reset before values can be bound to it again.
    maj.reset();
  }
}

}  // namespace

// The commit comes last, so an exception at any step skips it and ends in the catch below. Running
// it again on a complete file adds nothing.
bool initialiser_db_globale(const std::filesystem::path& chemin, std::string* erreur) {
  try {
    auto db = ouvrir_base(chemin);
    TransactionEcriture t(db);
    db.exec(SCHEMA_CONFIG);
    // Older configuration files may predate the discipline of a category.
    if (!colonnes_table(db, "categories_maitres").contains("discipline_id")) {
      db.exec("ALTER TABLE categories_maitres ADD COLUMN discipline_id INTEGER REFERENCES disciplines(id)");
    }
    // Must come before the default methods: their INSERT names the famille column, which an older
    // table gets only here.
    completer_familles(db);
    // The defaults go in only when the table holds no row at all. A file that keeps a single
    // method is not topped up, but one emptied completely receives them all again.
    if (db.execAndGet("SELECT COUNT(*) FROM methode_victoire").getInt64() == 0) {
      SQLite::Statement ins(db, "INSERT INTO methode_victoire (libelle, actif, ordre, famille) VALUES (?, 1, ?, ?)");
      for (const auto& m : METHODES_PAR_DEFAUT) {
        ins.bind(1, m.libelle);
        ins.bind(2, m.ordre);
        ins.bind(3, m.famille);
        ins.exec();
        ins.reset();
      }
    }
    t.commit();
    return true;
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur initialisation de la base de configuration : " << e.what() << '\n';
    if (erreur) *erreur = raison_erreur(e);
    return false;
  }
}

bool lire_disciplines_actives(const std::filesystem::path& config_db, std::vector<Discipline>& disciplines,
                              std::string* erreur) {
  disciplines.clear();
  try {
    auto db = ouvrir_base_existante(config_db, Acces::Lecture);
    SQLite::Statement q(db, "SELECT id, code, nom FROM disciplines WHERE actif = 1 ORDER BY nom");
    while (q.executeStep()) {
      disciplines.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getString(), q.getColumn(2).getString()});
    }
    return true;
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur lecture des disciplines : " << e.what() << '\n';
    // Drops the disciplines read before the failure, so that a partial list is not taken for a
    // complete one.
    disciplines.clear();
    if (erreur) *erreur = raison_erreur(e);
    return false;
  }
}

std::vector<Discipline> lire_disciplines_actives(const std::filesystem::path& config_db) {
  std::vector<Discipline> liste;
  // The result is ignored, so an empty list means either no active discipline or a failed reading;
  // a caller that must tell them apart uses the other overload.
  lire_disciplines_actives(config_db, liste);
  return liste;
}

std::optional<std::string> lire_nom_discipline(const std::filesystem::path& config_db, long long id) {
  try {
    auto db = ouvrir_base_existante(config_db, Acces::Lecture);
    SQLite::Statement q(db, "SELECT nom FROM disciplines WHERE id = ?");
    q.bind(1, static_cast<int64_t>(id));
    if (!q.executeStep() || q.getColumn(0).isNull()) return std::nullopt;
    return q.getColumn(0).getString();
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Lecture du nom de la discipline impossible : " << e.what() << '\n';
    return std::nullopt;
  }
}

}  // namespace korvalis
