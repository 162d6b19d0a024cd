#pragma once
// A competition as the register sees it, in a test's temporary folder: a real competition database
// (made by initialiser_structure_competition) with a discipline, the seed configuration database
// copied into the data folder, and a way to insert fighters with any stored value.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/utils_paths.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis::test {

// A stored value: NULL, an integer, a real or a text.
using Valeur = std::variant<std::monostate, long long, double, std::string>;

struct Inscrit {
  std::string nom;
  std::string prenom;
  std::string categorie;
  std::string club;
  std::string licence;
  std::string date_naissance;
  Valeur dossier_valide = 0LL;
  Valeur poids_valide = 0LL;
  Valeur poids_reel = std::monostate{};
  Valeur observations = std::monostate{};
};

inline void lier(SQLite::Statement& q, int index, const Valeur& v) {
  if (std::holds_alternative<long long>(v)) q.bind(index, static_cast<int64_t>(std::get<long long>(v)));
  else if (std::holds_alternative<double>(v)) q.bind(index, std::get<double>(v));
  else if (std::holds_alternative<std::string>(v)) q.bind(index, std::get<std::string>(v));
  else q.bind(index);
}

class CompetitionRegistre {
 public:
  // discipline: the code of a seed discipline ("MMA"), or none for a competition without one.
  explicit CompetitionRegistre(const std::optional<std::string>& discipline = std::string("MMA"),
                               bool avec_config = true) {
    db_ = tmp_ / "Compétitions" / "Open test" / "Open test.db";
    EXPECT_TRUE(initialiser_structure_competition(db_, "Open test", "12/04/2026", "Lyon"));
    config_ = tmp_.app_data() / NOM_CONFIG_DB;
    std::filesystem::create_directories(tmp_.app_data());
    if (avec_config) std::filesystem::copy_file(ressources_de_test() / NOM_CONFIG_DB, config_);
    if (discipline) {
      EXPECT_TRUE(avec_config);
      definir_discipline(id_discipline(*discipline));
    }
  }

  const std::filesystem::path& db() const { return db_; }
  const std::filesystem::path& config() const { return config_; }
  const DossierTemp& dossier() const { return tmp_; }

  long long id_discipline(const std::string& code) const {
    SQLite::Database c(vers_utf8(config_), SQLite::OPEN_READONLY);
    SQLite::Statement q(c, "SELECT id FROM disciplines WHERE code = ?");
    q.bind(1, code);
    EXPECT_TRUE(q.executeStep()) << code;
    return q.getColumn(0).getInt64();
  }

  void definir_discipline(long long id) { EXPECT_TRUE(definir_discipline_competition(db_, id)); }

  // A discipline of the configuration database without any category.
  long long ajouter_discipline_vide() {
    SQLite::Database c(vers_utf8(config_), SQLite::OPEN_READWRITE);
    c.exec("INSERT INTO disciplines (code, nom) VALUES ('VIDE', 'Discipline vide')");
    return c.getLastInsertRowid();
  }

  long long ajouter(const Inscrit& i) const {
    SQLite::Database d(vers_utf8(db_), SQLite::OPEN_READWRITE);
    SQLite::Statement q(d,
                        "INSERT INTO combattants (nom, prenom, categorie, club, licence, date_naissance, "
                        "dossier_valide, poids_valide, poids_reel, observations) VALUES (?,?,?,?,?,?,?,?,?,?)");
    q.bind(1, i.nom);
    q.bind(2, i.prenom);
    q.bind(3, i.categorie);
    q.bind(4, i.club);
    q.bind(5, i.licence);
    q.bind(6, i.date_naissance);
    lier(q, 7, i.dossier_valide);
    lier(q, 8, i.poids_valide);
    lier(q, 9, i.poids_reel);
    lier(q, 10, i.observations);
    q.exec();
    return d.getLastInsertRowid();
  }

  // Stores any value as a fighter's seed, as another tool could.
  void definir_tete_de_serie(long long rowid, const Valeur& v) const {
    SQLite::Database d(vers_utf8(db_), SQLite::OPEN_READWRITE);
    SQLite::Statement q(d, "UPDATE combattants SET tete_de_serie = ? WHERE rowid = ?");
    lier(q, 1, v);
    q.bind(2, static_cast<int64_t>(rowid));
    EXPECT_EQ(q.exec(), 1);
  }

  // One column of one fighter, as stored.
  Valeur valeur(long long rowid, const std::string& colonne) const {
    SQLite::Database d(vers_utf8(db_), SQLite::OPEN_READONLY);
    // The column name comes from the test itself, never from data.
    SQLite::Statement q(d, "SELECT " + colonne + " FROM combattants WHERE rowid = ?");
    q.bind(1, static_cast<int64_t>(rowid));
    if (!q.executeStep()) return std::monostate{};
    const auto c = q.getColumn(0);
    if (c.isNull()) return std::monostate{};
    if (c.isInteger()) return static_cast<long long>(c.getInt64());
    if (c.isFloat()) return c.getDouble();
    return c.getString();
  }

  std::string texte(long long rowid, const std::string& colonne) const {
    const auto v = valeur(rowid, colonne);
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
  }

  long long nombre() const {
    SQLite::Database d(vers_utf8(db_), SQLite::OPEN_READONLY);
    return d.execAndGet("SELECT COUNT(*) FROM combattants").getInt64();
  }

 private:
  DossierTemp tmp_;
  std::filesystem::path db_;
  std::filesystem::path config_;
};

}  // namespace korvalis::test
