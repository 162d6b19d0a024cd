/*
 * Generates repeatable fighter rows in memory and can write the same rows to a competition file,
 * so benchmarks with and without the disk work on equal data. The file builder takes its rows from
 * the generator and its configuration from the category list, and opens the competition only after
 * its structure and discipline are set. The folder class gives those files a place of their own
 * and deletes them when it goes out of scope.
 */
#pragma once
// A register of synthetic fighters for the register benchmarks: the rows themselves, the categories
// of their discipline, and a real competition file (with its configuration database) holding them.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/utils_paths.h"
#include "fighters/registre.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace korvalis::bench {

// The same count gives the same rows on every call, because the generator restarts from a fixed
// seed. The draws are consumed in order, so adding, removing or moving one changes the values that
// follow.
inline std::vector<LigneCombattant> lignes_synthetiques(int nombre) {
  static const char* const noms[] = {"MARTIN", "BERNARD", "DUBOIS", "THOMAS",  "ROBERT",  "RICHARD", "PETIT",  "DURAND",
                                     "LEROY",  "MOREAU",  "SIMON",  "LAURENT", "LEFÈVRE", "MICHEL",  "GARCÍA", "ÉTIENNE"};
  static const char* const prenoms[] = {"Léa", "Hugo", "Inès", "Théo", "Jérémy", "Chloé", "Yanis", "Zoé", "Noé", "Maël"};
  // The doubled and trailing spaces in one club, like the irregular case and spacing in the last
  // category below, give the register's normalisation something to do.
  static const char* const clubs[] = {"Team Octogone Lyon", "Fight Academy Marseille", "Brest Combat", "Tigres de Reims",
                                      "Team  X ",           "Cercle Pugilistique de Nantes"};
  static const char* const categories[] = {"Senior H -57 kg", "Senior H -66 kg", "Senior H -70 kg", "Senior H -77 kg",
                                           "Senior F -57 kg", "Junior H -70 kg", "Senior -75",      "senior  h -84 KG"};
  std::mt19937_64 gen(42);
  std::vector<LigneCombattant> v;
  for (int i = 0; i < nombre; ++i) {
    LigneCombattant c;
    // Counts from 1, as SQLite numbers rows inserted in order into an empty table.
    c.rowid = i + 1;
    c.nom = noms[gen() % std::size(noms)];
    c.prenom = prenoms[gen() % std::size(prenoms)];
    c.categorie = categories[gen() % std::size(categories)];
    c.licence = "FR" + std::to_string(100000 + gen() % 900000);
    c.club = clubs[gen() % std::size(clubs)];
    // Two rows in three get a weight from 50.0 to 119.9: a draw of 123 gives 50 + 12.3 = 62.3. The
    // others keep an empty text and consume one draw fewer.
    c.poids_reel = gen() % 3 ? texte_poids(50.0 + static_cast<double>(gen() % 700) / 10.0) : "";
    c.dossier_valide = gen() % 2;
    c.poids_valide = gen() % 2;
    if (gen() % 5 == 0) c.observations = "Certificat médical à vérifier avant la pesée";
    v.push_back(std::move(c));
  }
  return v;
}

// Senior -75, which some rows carry, is absent from this list, so the register also meets a
// category its discipline does not have.
inline CategoriesDiscipline categories_mma() {
  CategoriesDiscipline c;
  c.etat = CategoriesDiscipline::Etat::Libelles;
  for (const char* l : {"Senior H -57 kg", "Senior H -66 kg", "Senior H -70 kg", "Senior H -77 kg", "Senior H -84 kg",
                        "Senior F -57 kg", "Junior H -70 kg"})
    c.libelles.emplace_back(l);
  return c;
}

// A competition file `db` of discipline 1 holding `nombre` synthetic fighters, and the configuration
// database `config` listing that discipline's categories. Both are created afresh.
inline void creer_competition(const std::filesystem::path& db, const std::filesystem::path& config, int nombre) {
  initialiser_structure_competition(db, "Bench");
  {
    // SQLite expects file names in UTF-8, hence the conversion. The table is created
    // unconditionally, so a configuration file that already has it makes this throw.
    SQLite::Database c(vers_utf8(config), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    c.exec("CREATE TABLE categories_maitres (id INTEGER PRIMARY KEY, discipline_id INTEGER, libelle TEXT UNIQUE)");
    SQLite::Statement ins(c, "INSERT INTO categories_maitres (discipline_id, libelle) VALUES (1, ?)");
    for (const auto& l : categories_mma().libelles) {
      ins.bind(1, l);
      ins.exec();
      ins.reset();
    }
  }
  definir_discipline_competition(db, 1);
  auto d = ouvrir_base_existante(db);
  // One transaction for all the rows avoids a disk synchronisation per insert; an exception before
  // the commit rolls them all back.
  SQLite::Transaction t(d);
  SQLite::Statement ins(d,
                        "INSERT INTO combattants (nom, prenom, categorie, licence, club, poids_reel, dossier_valide, "
                        "poids_valide, observations) VALUES (?,?,?,?,?,?,?,?,?)");
  for (const auto& c : lignes_synthetiques(nombre)) {
    ins.bind(1, c.nom);
    ins.bind(2, c.prenom);
    ins.bind(3, c.categorie);
    ins.bind(4, c.licence);
    ins.bind(5, c.club);
    ins.bind(6, c.poids_reel);
    ins.bind(7, c.dossier_valide ? 1 : 0);
    ins.bind(8, c.poids_valide ? 1 : 0);
    ins.bind(9, c.observations);
    ins.exec();
    ins.reset();
  }
  t.commit();
}

// A fresh folder under the system's temporary folder, removed with its content at the end.
class DossierBench {
 public:
  // The random suffix keeps two runs at the same time from sharing a folder.
  explicit DossierBench(const std::string& prefixe)
      : chemin_(std::filesystem::temp_directory_path() / (prefixe + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(chemin_);
  }
  ~DossierBench() {
    std::error_code ec;
    // The error_code form reports a failed deletion without throwing, which a destructor must not
    // do. Databases inside should be closed by then, as some systems refuse to delete open files.
    std::filesystem::remove_all(chemin_, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  DossierBench(const DossierBench&) = delete;
  DossierBench& operator=(const DossierBench&) = delete;
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

}  // namespace korvalis::bench
