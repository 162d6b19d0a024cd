/*
 * Tests of how a damaged configuration database is recognised, set aside under a dated name and
 * replaced by a copy of a seed file. The repair tests plant chosen bytes in a temporary folder,
 * call the repair, then compare contents, names and write times byte for byte. The last suite
 * builds by hand what a kill would leave on disk and checks that a replacement is finished only
 * when the name is free and the waiting copy is whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/utils_paths.h"
#include "store/reparation_config.h"
#include "support/disque_plein.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

// Read from disk on the first call and kept for the whole run, so tests can compare complete
// contents with the seed rather than just its size.
const std::string& octets_graine() {
  static const std::string octets = test::lire_fichier(test::ressources_de_test() / "config_globale.db");
  return octets;
}

// The files of the folder whose name starts with "config_globale.db.endommage-".
std::vector<fs::path> mis_de_cote(const fs::path& dossier) {
  // The prefix also matches a log set aside beside its database, so a test that expects a single
  // entry proves that no log came along.
  std::vector<fs::path> r;
  for (const auto& e : fs::directory_iterator(dossier)) {
    if (vers_utf8(e.path().filename()).starts_with("config_globale.db.endommage-")) r.push_back(e.path());
  }
  // Directory iteration has no promised order, and callers compare the result with a vector, where
  // order counts.
  std::sort(r.begin(), r.end());
  return r;
}

struct Abime {
  const char* nom;
  std::string contenu;
};

// A copy killed before its first write, a disk full part-way, and a file that is no database at all.
const std::vector<Abime>& fichiers_abimes() {
  // The order is fixed: ExamenBase.SelonLeFichier pairs these cases by index with its own table of
  // expected states.
  static const std::vector<Abime> cas = {
      {"vide", ""},
      {"tronque", octets_graine().substr(0, 8192)},
      {"illisible", std::string(4096, 'x')},
  };
  return cas;
}

TEST(ExamenBase, SelonLeFichier) {
  DossierTemp tmp;
  EXPECT_EQ(examiner_base(tmp / "absente.db"), EtatBase::Absente);
  test::ecrire_fichier(tmp / "saine.db", octets_graine());
  EXPECT_EQ(examiner_base(tmp / "saine.db"), EtatBase::Saine);
  {
    // The inner block closes the connection before the file is measured and examined.
    SQLite::Database db(vers_utf8(tmp / "sans_table.db"), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA user_version = 7");  // a real header page, and no table
  }
  EXPECT_GT(fs::file_size(tmp / "sans_table.db"), 0u);
  EXPECT_EQ(examiner_base(tmp / "sans_table.db"), EtatBase::SansTable);
  // A folder under the expected name exists but cannot be opened as a database, which is told
  // apart from both absent and damaged.
  fs::create_directory(tmp / "dossier.db");
  EXPECT_EQ(examiner_base(tmp / "dossier.db"), EtatBase::Inaccessible);
  // One state for each entry of fichiers_abimes, in the same order: index 0 is the empty file, 1
  // the truncated one, 2 the unreadable one. A case added there needs its state here, as the loop
  // is bounded by the other list.
  const EtatBase attendus[] = {EtatBase::Vide, EtatBase::Endommagee, EtatBase::Endommagee};
  for (std::size_t i = 0; i < fichiers_abimes().size(); ++i) {
    const auto& c = fichiers_abimes()[i];
    test::ecrire_fichier(tmp / c.nom, c.contenu);
    EXPECT_EQ(examiner_base(tmp / c.nom), attendus[i]) << c.nom;
    EXPECT_EQ(test::lire_fichier(tmp / c.nom), c.contenu) << "examining never writes";
  }
}

TEST(ReparationConfiguration, FichierAbimeMisDeCoteEtGraineRecopiee) {
  const fs::path graine = test::ressources_de_test() / "config_globale.db";
  for (const auto& c : fichiers_abimes()) {
    // A new folder for each case, so exactly one set-aside file can be expected below.
    DossierTemp tmp;
    const fs::path chemin = tmp / "config_globale.db";
    test::ecrire_fichier(chemin, c.contenu);
    const auto r = reparer_base_configuration(chemin, graine);
    ASSERT_FALSE(r.erreur) << c.nom << ": " << *r.erreur;
    // Must stop the test when unset, because the next lines dereference the optional.
    ASSERT_TRUE(r.mise_de_cote) << c.nom;
    EXPECT_EQ(mis_de_cote(tmp.chemin()), std::vector<fs::path>{*r.mise_de_cote}) << c.nom;
    EXPECT_EQ(test::lire_fichier(*r.mise_de_cote), c.contenu) << c.nom;
    // No date was passed to the repair, so only the shape of the name can be checked. The whole
    // name has to match: a "-2" at its end would fail.
    EXPECT_TRUE(std::regex_match(vers_utf8(r.mise_de_cote->filename()),
                                 std::regex(R"(config_globale\.db\.endommage-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)")))
        << vers_utf8(*r.mise_de_cote);
    EXPECT_EQ(test::lire_fichier(chemin), octets_graine()) << c.nom;
    // The copy carries the seed's write time, not the moment of the repair.
    EXPECT_EQ(fs::last_write_time(chemin), fs::last_write_time(graine)) << c.nom;
  }
}

TEST(ReparationConfiguration, UnFichierDejaMisDeCoteNestJamaisEcrase) {
  DossierTemp tmp;
  const fs::path graine = test::ressources_de_test() / "config_globale.db";
  const fs::path chemin = tmp / "config_globale.db";
  const fs::path ancien = tmp / "config_globale.db.endommage-2026-03-14_09-05-00";
  // Rank 1 gives the name without a suffix, which is the name planted next to force a collision.
  EXPECT_EQ(nom_mise_de_cote(chemin, "2026-03-14_09-05-00", 1), ancien);
  test::ecrire_fichier(ancien, "mis de côté plus tôt");
  test::ecrire_fichier(chemin, "");
  // The date is passed in so that the first choice of name is surely the one already taken; rank 2
  // then adds "-2".
  const auto r = reparer_base_configuration(chemin, graine, "2026-03-14_09-05-00");
  ASSERT_TRUE(r.mise_de_cote);
  EXPECT_EQ(*r.mise_de_cote, tmp / "config_globale.db.endommage-2026-03-14_09-05-00-2");
  EXPECT_EQ(test::lire_fichier(ancien), "mis de côté plus tôt");
  EXPECT_EQ(test::lire_fichier(*r.mise_de_cote), "");
}

TEST(ReparationConfiguration, LesJournauxSuiventLaBase) {
  DossierTemp tmp;
  const fs::path chemin = tmp / "config_globale.db";
  test::ecrire_fichier(chemin, std::string(4096, 'x'));
  // A log left beside a fresh copy of the seed would be played into it at the first open.
  test::ecrire_fichier(tmp / "config_globale.db-wal", "journal d'avant");
  const auto r = reparer_base_configuration(chemin, test::ressources_de_test() / "config_globale.db");
  ASSERT_TRUE(r.mise_de_cote);
  EXPECT_FALSE(fs::exists(tmp / "config_globale.db-wal"));
  // The log takes the set-aside name plus "-wal", the pairing SQLite looks for, so the damaged
  // pair stays together. The += operator appends to the file name, where / would add a folder
  // level.
  fs::path wal = *r.mise_de_cote;
  wal += "-wal";
  EXPECT_EQ(test::lire_fichier(wal), "journal d'avant");
  EXPECT_EQ(examiner_base(chemin), EtatBase::Saine);
}

TEST(ReparationConfiguration, RienNeChangeSansRaison) {
  DossierTemp tmp;
  const fs::path graine = test::ressources_de_test() / "config_globale.db";
  const fs::path chemin = tmp / "config_globale.db";
  {
    // A healthy file is the user's: never touched, whatever it holds.
    SQLite::Database db(vers_utf8(chemin), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE disciplines (id INTEGER PRIMARY KEY, nom TEXT)");
  }
  // Read once the block above has closed its connection, so that nothing of SQLite's own is still
  // to be written.
  const std::string avant = test::lire_fichier(chemin);
  const auto date = fs::last_write_time(chemin);
  auto r = reparer_base_configuration(chemin, graine);
  EXPECT_FALSE(r.mise_de_cote || r.erreur);
  EXPECT_EQ(test::lire_fichier(chemin), avant);
  EXPECT_EQ(fs::last_write_time(chemin), date);

  // A damaged file with no seed, or with a seed that is damaged too, stays where it is.
  test::ecrire_fichier(chemin, std::string(4096, 'x'));
  test::ecrire_fichier(tmp / "graine_abimee.db", octets_graine().substr(0, 8192));
  // Both seeds are tried on the same damaged file: the first round must leave it intact for the
  // second to mean anything.
  for (const fs::path& g : {tmp / "graine_absente.db", tmp / "graine_abimee.db"}) {
    r = reparer_base_configuration(chemin, g);
    EXPECT_FALSE(r.mise_de_cote || r.erreur) << g;
    EXPECT_EQ(test::lire_fichier(chemin), std::string(4096, 'x')) << g;
  }
  EXPECT_TRUE(mis_de_cote(tmp.chemin()).empty());
}

#if !defined(_WIN32)
TEST(ReparationConfiguration, CopieImpossibleLeFichierReprendSaPlace) {
  DossierTemp tmp;
  const fs::path chemin = tmp / "config_globale.db";
  test::ecrire_fichier(chemin, octets_graine().substr(0, 8192));
  ReparationConfig r;
  {
    // The limit lives only as long as this block, so the checks and the second repair below run
    // without it; r is declared outside to survive it.
    test::DisquePlein plein(4096);
    r = reparer_base_configuration(chemin, test::ressources_de_test() / "config_globale.db");
  }
  EXPECT_TRUE(r.erreur);
  // An error with no set-aside path means the move was undone: the file is back under its own
  // name.
  EXPECT_FALSE(r.mise_de_cote);
  EXPECT_EQ(test::lire_fichier(chemin), octets_graine().substr(0, 8192)) << "the next start tries again";
  EXPECT_TRUE(mis_de_cote(tmp.chemin()).empty());
  // The same call succeeds once there is room, which shows that the failed attempt left nothing
  // that blocks a later one.
  EXPECT_TRUE(reparer_base_configuration(chemin, test::ressources_de_test() / "config_globale.db").mise_de_cote);
}
#endif

// Where a kill can stop a replacement, and what it leaves: the file under its name, or a complete
// copy ready to take it. Never neither.
TEST(RemplacementInterrompu, ChaqueArretLaisseLaBaseOuSaCopieComplete) {
  const fs::path graine = test::ressources_de_test() / "config_globale.db";
  const std::string abime(4096, 'x');
  struct Arret {
    const char* nom;
    bool base_en_place;       // the damaged file still under its name
    const char* copie;        // what the waiting copy holds (none when null)
    bool termine;             // terminer_remplacement_interrompu gives the copy the name
  };
  const std::string copie_tronquee = octets_graine().substr(0, 8192);
  // The second and fourth cases each lack one condition: a whole copy does not displace a file
  // still in place, and a truncated copy does not take a free name. Only the third has both a free
  // name and a whole copy.
  const Arret arrets[] = {
      {"pendant la copie", true, nullptr, false},
      {"copie faite, base pas encore mise de côté", true, "complete", false},
      {"base mise de côté, copie pas encore renommée", false, "complete", true},
      {"base mise de côté, copie tronquée", false, "tronquee", false},
  };
  for (const auto& a : arrets) {
    SCOPED_TRACE(a.nom);
    DossierTemp tmp;
    const fs::path chemin = tmp / "Open.db";
    // With the base gone from its name, its bytes must exist under the set-aside name, since that
    // move comes before the copy is renamed.
    if (a.base_en_place) test::ecrire_fichier(chemin, abime);
    else test::ecrire_fichier(nom_mise_de_cote(chemin, "2026-03-14_09-05-00", 1), abime);
    // Null means that no copy waits, and it must be tested before a std::string is built from it.
    if (a.copie) {
      test::ecrire_fichier(nom_remplacement_pret(chemin),
                           std::string(a.copie) == "complete" ? octets_graine() : copie_tronquee);
    }
    std::string erreur;
    EXPECT_EQ(terminer_remplacement_interrompu(chemin, &erreur), a.termine) << erreur;
    // Having nothing to finish, or refusing a truncated copy, returns false without counting as an
    // error.
    EXPECT_TRUE(erreur.empty()) << erreur;
    if (a.termine) {
      EXPECT_EQ(test::lire_fichier(chemin), octets_graine());
      EXPECT_FALSE(fs::exists(nom_remplacement_pret(chemin)));
    } else if (a.base_en_place) {
      EXPECT_EQ(test::lire_fichier(chemin), abime);
      // The next replacement starts again from a fresh copy, whatever was left.
      const auto r = remplacer_en_mettant_de_cote(chemin, graine);
      ASSERT_TRUE(r.mise_de_cote) << r.erreur.value_or("");
      EXPECT_EQ(test::lire_fichier(chemin), octets_graine());
      EXPECT_EQ(test::lire_fichier(*r.mise_de_cote), abime);
      EXPECT_FALSE(fs::exists(nom_remplacement_pret(chemin)));
    } else {
      // The name stays free rather than going to a truncated copy, and the damaged file can still
      // be found through mises_de_cote.
      EXPECT_FALSE(fs::exists(chemin));
      EXPECT_EQ(mises_de_cote(chemin), std::vector<fs::path>{nom_mise_de_cote(chemin, "2026-03-14_09-05-00", 1)});
    }
  }
}

TEST(RemplacementInterrompu, FichiersDeReparationReconnus) {
  const fs::path d = "/c/Open";
  const struct {
    const char* nom;
    const char* base;  // empty: not a file of repair
  } cas[] = {
      {"Open.db.remplacement", "Open.db"},
      {"Open.db.endommage-2026-03-14_09-05-00", "Open.db"},
      {"Open.db.endommage-2026-03-14_09-05-00-2", "Open.db"},
      {"Open.db.endommage-2026-03-14_09-05-00-journal", ""},
      {"Open.db.remplacement.copie-0123456789abcdef.tmp", ""},
      {"Open.db", ""},
      {".remplacement", ""},
  };
  // No file is created here, so the answers rest on names alone. A dated name may end in a rank
  // such as "-2" but not in "-journal", nothing may follow ".remplacement", and a bare
  // ".remplacement" has no base to give back.
  for (const auto& c : cas) {
    const auto base = base_de_fichier_de_reparation(d / c.nom);
    // Tests the first character: an empty string marks a name that must give no base.
    if (*c.base) EXPECT_EQ(base, d / c.base) << c.nom;
    else EXPECT_FALSE(base) << c.nom;
  }
}

}  // namespace
}  // namespace korvalis
