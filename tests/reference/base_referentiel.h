#pragma once
// A configuration database for the editor's tests, in a fresh temporary folder: the shipped seed
// (MMA, GRAP, K1, PANC with their categories) or an empty one, at the path the program itself uses.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>

#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "store/config_globale.h"
#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis::test {

class BaseReferentiel {
 public:
  enum class Contenu { Graine, Vide };

  explicit BaseReferentiel(Contenu contenu = Contenu::Graine) {
    if (contenu == Contenu::Vide) {
      creer_dossier(tmp.app_data());
      initialiser_db_globale(tmp.app_data() / NOM_CONFIG_DB);
    }
    chemin = get_config_db_path();
  }

  SQLite::Database ouvrir() const { return ouvrir_base_existante(chemin); }

  long long id_discipline(const std::string& code) const {
    auto db = ouvrir();
    SQLite::Statement q(db, "SELECT id FROM disciplines WHERE code = ?");
    q.bind(1, code);
    return q.executeStep() ? q.getColumn(0).getInt64() : 0;
  }

  long long id_categorie(const std::string& libelle) const {
    auto db = ouvrir();
    SQLite::Statement q(db, "SELECT id FROM categories_maitres WHERE libelle = ?");
    q.bind(1, libelle);
    return q.executeStep() ? q.getColumn(0).getInt64() : 0;
  }

  // (discipline_id, rounds, duree_round, repos) of a label; nullopt when absent. A NULL number reads -1.
  std::optional<std::tuple<long long, long long, long long, long long>> regles(const std::string& libelle) const {
    auto db = ouvrir();
    SQLite::Statement q(db,
                        "SELECT discipline_id, IFNULL(rounds, -1), IFNULL(duree_round, -1), IFNULL(repos, -1) "
                        "FROM categories_maitres WHERE libelle = ?");
    q.bind(1, libelle);
    if (!q.executeStep()) return std::nullopt;
    return std::make_tuple(q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64(),
                           q.getColumn(3).getInt64());
  }

  long long compter(const std::string& sql) const {
    auto db = ouvrir();
    return db.execAndGet(sql).getInt64();
  }

  void executer(const std::string& sql) const {
    auto db = ouvrir();
    db.exec(sql);
  }

  DossierTemp tmp;
  std::filesystem::path chemin;
};

}  // namespace korvalis::test
