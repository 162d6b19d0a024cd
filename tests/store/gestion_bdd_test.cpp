/*
 * Exercises the life of a competition database on real files in temporary folders: creation and
 * re-creation, upgrades of older files, counts of validated fighters, the state of the dispatch,
 * and recovery from an interrupted write. Most tests build a file through the store's functions,
 * add rows by plain SQL on a short-lived connection, then call the function under test and look at
 * the file again. Failures are judged by the returned value, by the error text where one is
 * requested, and often by comparing the file's bytes before and after.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/utils_paths.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "store/tableau_bdd.h"
#include "support/base_ancienne.h"
#include "support/dossier_temp.h"
#include "support/journal_chaud.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

// Adds a fighter by plain SQL, so the tables must already exist in the file. The connection is
// local and closes on return, which leaves the file free for the next call to open. The flags are
// stored as 1 or 0, and the first name is the same for everyone, so expected lists differ by name
// and club.
void ajouter_combattant(const fs::path& base, const std::string& nom, const std::string& categorie,
                        bool dossier, bool poids, const std::string& club = "Club") {
  auto db = ouvrir_base(base);
  SQLite::Statement ins(db, "INSERT INTO combattants (nom, prenom, club, categorie, dossier_valide, poids_valide) "
                            "VALUES (?, 'Prénom', ?, ?, ?, ?)");
  ins.bind(1, nom);
  ins.bind(2, club);
  ins.bind(3, categorie);
  ins.bind(4, dossier ? 1 : 0);
  ins.bind(5, poids ? 1 : 0);
  ins.exec();
}

TEST(StructureCompetition, CreeTablesIndexEtIdentite) {
  DossierTemp tmp;
  // The two parent folders are not made by the test, so the initialisation has to create them
  // along with the file.
  const fs::path base = tmp / "Compétitions/Gala/Gala.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "Gala", "12/03/2027", "Lyon"));
  auto db = ouvrir_base(base);
  // The sets are compared whole: a column added to or removed from the schema fails here until the
  // list is updated.
  EXPECT_EQ(colonnes_table(db, "combats"),
            (std::set<std::string>{"id_combat", "categorie", "niveau", "pool", "bracket", "num_combat", "id_rouge",
                                   "id_bleu", "vainqueur", "methode", "cage", "slot"}));
  EXPECT_EQ(colonnes_table(db, "combattants"),
            (std::set<std::string>{"rowid", "nom", "prenom", "date_naissance", "club", "categorie", "licence",
                                   "poids_reel", "dossier_valide", "poids_valide", "observations", "tete_de_serie"}));
  // The pattern keeps the named indexes and leaves out those SQLite makes by itself for
  // constraints, whose names start with "sqlite_". Sorting by name makes the comparison
  // independent of creation order.
  SQLite::Statement idx(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name");
  std::vector<std::string> index;
  while (idx.executeStep()) index.push_back(idx.getColumn(0).getString());
  EXPECT_EQ(index, (std::vector<std::string>{"idx_combats_cat_pool_bracket", "idx_combats_cat_pool_bracket_niv",
                                             "idx_combattants_categorie", "idx_combattants_identite",
                                             "idx_combattants_identite_dn", "idx_combattants_licence"}));
  // Giving just the category and the level lets the schema's defaults fill the rest: pool 1,
  // bracket "POOL", fight number 0 and cage 0.
  db.exec("INSERT INTO combats (categorie, niveau) VALUES ('C', 'F')");
  SQLite::Statement d(db, "SELECT pool, bracket, num_combat, cage FROM combats");
  ASSERT_TRUE(d.executeStep());
  EXPECT_EQ(d.getColumn(0).getInt(), 1);
  EXPECT_EQ(d.getColumn(1).getString(), "POOL");
  EXPECT_EQ(d.getColumn(2).getInt(), 0);
  EXPECT_EQ(d.getColumn(3).getInt(), 0);

  const auto id = lire_identite_competition(base);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->nom, "Gala");
  EXPECT_EQ(id->date, "12/03/2027");
  EXPECT_EQ(id->lieu, "Lyon");
  EXPECT_FALSE(id->discipline_id);
}

TEST(StructureCompetition, RecreationGardeCombattantsEtCombatsRemplaceIdentite) {
  DossierTemp tmp;
  const fs::path base = tmp / "Gala/Gala.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "Gala", "01/01/2027", "Lyon"));
  ASSERT_TRUE(definir_discipline_competition(base, 1));
  ajouter_combattant(base, "DURAND", "Senior H -70 kg", true, true);
  { auto db = ouvrir_base(base); db.exec("INSERT INTO combats (categorie, niveau) VALUES ('Senior H -70 kg', 'F')"); }

  // Same file, new identity, with a discipline, a fighter and a fight already stored. The single
  // identity row must be replaced rather than joined by a second one, and the empty date must
  // overwrite the old one instead of keeping 01/01/2027.
  ASSERT_TRUE(initialiser_structure_competition(base, "Gala bis", "", ""));
  ASSERT_TRUE(definir_discipline_competition(base, 3));
  auto db = ouvrir_base(base);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM info_competition").getInt(), 1);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM combattants").getInt(), 1);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM combats").getInt(), 1);
  const auto id = lire_identite_competition(base);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->nom, "Gala bis");
  EXPECT_EQ(id->date, "");
  EXPECT_EQ(id->discipline_id, 3);
}

// A competition made again over a file that had a discipline keeps the column but has no
// discipline until one is chosen: it reads as none, not as a discipline numbered 0.
TEST(StructureCompetition, DisciplineNonChoisieLueCommeAbsente) {
  DossierTemp tmp;
  const fs::path base = tmp / "Gala/Gala.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "Gala", "01/01/2027", "Lyon"));
  ASSERT_TRUE(definir_discipline_competition(base, 2));
  ASSERT_TRUE(initialiser_structure_competition(base, "Gala bis", "02/01/2027", "Lyon"));
  {
    auto db = ouvrir_base(base);
    // The column has to be there for the last check to mean something: without it, an absent
    // discipline would follow from the missing column and not from the unset value. The inner
    // block closes this connection before the identity is read.
    ASSERT_TRUE(colonnes_table(db, "info_competition").contains("discipline_id"));
  }
  const auto id = lire_identite_competition(base);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->nom, "Gala bis");
  EXPECT_EQ(id->date, "02/01/2027");
  EXPECT_EQ(id->discipline_id, std::nullopt);
}

TEST(StructureCompetition, EchecsSansRienEcrire) {
  DossierTemp tmp;
  // Not a database: nothing is touched.
  const fs::path pas_une_base = tmp / "texte.db";
  // The content must not be empty, because SQLite takes a zero-length file for a valid new
  // database. These 2048 bytes lack the SQLite header, so the file is refused.
  const std::string contenu(2048, 'k');
  test::ecrire_fichier(pas_une_base, contenu);
  std::string erreur;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(initialiser_structure_competition(pas_une_base, "X", "", "", &erreur));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Err Init: "), std::string::npos);
  EXPECT_FALSE(erreur.empty());
  EXPECT_EQ(test::lire_fichier(pas_une_base), contenu);
  EXPECT_FALSE(lire_identite_competition(pas_une_base));
  // The functions report the same unreadable file in their own ways: no identity, a distinct state
  // for the dispatch, false for the upgrades and an empty list of fighters. A caller of the last
  // one cannot tell this failure from a competition without validated fighters.
  EXPECT_EQ(dispatch_realise(pas_une_base), DispatchRealise::Illisible);
  EXPECT_FALSE(migrer_structure_pools_si_necessaire(pas_une_base));
  EXPECT_FALSE(mettre_a_niveau_index_competition(pas_une_base));
  EXPECT_TRUE(get_combattants_valides_par_categorie(pas_une_base).empty());

  // The competitions folder cannot be written: a file stands where the folder should be.
  test::ecrire_fichier(tmp / "Compétitions", "");
  EXPECT_FALSE(initialiser_structure_competition(tmp / "Compétitions/Gala/Gala.db", "Gala", "", "", &erreur));
  EXPECT_FALSE(erreur.empty());

  // Opening a missing file never creates it.
  EXPECT_FALSE(definir_discipline_competition(tmp / "absente.db", 1));
  EXPECT_FALSE(lire_identite_competition(tmp / "absente.db"));
  EXPECT_FALSE(mettre_a_niveau_index_competition(tmp / "absente.db"));
  EXPECT_FALSE(fs::exists(tmp / "absente.db"));
}

// A file made before the index on categories gets it; one that has it, or that SQLite may not
// write, is left byte for byte as it was, and stays readable.
TEST(IndexCategories, AjouteAUneAncienneBaseSeulement) {
  DossierTemp tmp;
  const fs::path ancienne = tmp / "ancienne.db";
  test::creer_base_sans_index_categories(ancienne, "Ancienne");
  ASSERT_FALSE(test::index_existe(ancienne, "idx_combattants_categorie"));
  EXPECT_TRUE(mettre_a_niveau_index_competition(ancienne));
  EXPECT_TRUE(test::index_existe(ancienne, "idx_combattants_categorie"));
  // Bytes are compared rather than the schema, because a committed write also changes a counter in
  // the SQLite file header. A second call that rewrote the same index would therefore show up.
  const std::string a_jour = test::lire_fichier(ancienne);
  EXPECT_TRUE(mettre_a_niveau_index_competition(ancienne));
  EXPECT_EQ(test::lire_fichier(ancienne), a_jour);

  const fs::path protegee = tmp / "protegee.db";
  test::creer_base_sans_index_categories(protegee, "Protégée");
  test::interdire_ecriture_sqlite(protegee);
  // Read after the protection is in place, so that whatever the helper does to the file does not
  // count as a change made by the upgrade.
  const std::string contenu = test::lire_fichier(protegee);
  std::string erreur;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(mettre_a_niveau_index_competition(protegee, &erreur));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("⚠️ Index des catégories non ajouté : "), std::string::npos);
  EXPECT_FALSE(erreur.empty());
  EXPECT_EQ(test::lire_fichier(protegee), contenu);
  // The failed upgrade must not block the competition: the identity can still be read from the
  // file that lacks the index. The assertion comes first because the next line dereferences the
  // result.
  ASSERT_TRUE(lire_identite_competition(protegee));
  EXPECT_EQ(lire_identite_competition(protegee)->nom, "Protégée");
}

// A file made before the seeds gets their column at opening, with nothing else changed: its
// fighters keep every value and no seed; a second opening writes nothing.
TEST(ColonneTeteDeSerie, AjouteeAUneAncienneBaseALOuverture) {
  DossierTemp tmp;
  const fs::path ancienne = tmp / "ancienne.db";
  test::creer_base_sans_tete_de_serie(ancienne, "Ancienne");
  ajouter_combattant(ancienne, "DURAND", "Senior H -70 kg", true, true);
  // Opens a new connection at each call, so the columns come from the file as it then stands and
  // no handle stays open during the upgrade.
  const auto colonnes = [&] { auto db = ouvrir_base(ancienne); return colonnes_table(db, "combattants"); };
  auto avant = colonnes();
  ASSERT_FALSE(avant.contains("tete_de_serie"));
  // Despite its name, this call adds the seed column as well as the index.
  EXPECT_TRUE(mettre_a_niveau_index_competition(ancienne));
  // The expected set is the old one plus the new column, so a column lost or renamed during the
  // upgrade fails the comparison too.
  avant.insert("tete_de_serie");
  EXPECT_EQ(colonnes(), avant);
  {
    auto db = ouvrir_base(ancienne);
    // No seed is stored as NULL, not as 0: a default of 0 in the added column would make this
    // count 0.
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM combattants WHERE nom = 'DURAND' AND tete_de_serie IS NULL").getInt(), 1);
  }
  const std::string a_jour = test::lire_fichier(ancienne);
  EXPECT_TRUE(mettre_a_niveau_index_competition(ancienne));
  EXPECT_EQ(test::lire_fichier(ancienne), a_jour);
}

TEST(MigrationPools, DeuxFoisNeChangeRien) {
  DossierTemp tmp;
  const fs::path base = tmp / "c.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "C"));
  // The lambda is called on the spot so that its connection is closed before the migration opens
  // the file. A newly created file already has the pool columns, so both runs must succeed with
  // nothing to add.
  const auto avant = [&] { auto db = ouvrir_base(base); return colonnes_table(db, "combats"); }();
  EXPECT_TRUE(migrer_structure_pools_si_necessaire(base));
  EXPECT_TRUE(migrer_structure_pools_si_necessaire(base));
  auto db = ouvrir_base(base);
  EXPECT_EQ(colonnes_table(db, "combats"), avant);
}

TEST(CombattantsValides, ParCategorieDansLOrdreDuRegistre) {
  DossierTemp tmp;
  const fs::path base = tmp / "c.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "C"));
  ajouter_combattant(base, "A", "Senior H -70 kg", false, true);   // weight only: not validated
  ajouter_combattant(base, "B", "Senior H -77 kg", true, true, "Lions");
  ajouter_combattant(base, "C", "Senior H -70 kg", true, true, "Tigres");
  ajouter_combattant(base, "D", "Senior H -77 kg", true, true);
  ajouter_combattant(base, "E", "Senior H -84 kg", true, false);  // file only
  ajouter_combattant(base, "AA", "Senior H -70 kg", true, true, "Aigles");  // last in the table, first by name
  {
    auto db = ouvrir_base(base);
    // A file flag of 2 next to a weight flag of 1: category X is absent from the result, which
    // holds two categories.
    db.exec("INSERT INTO combattants (nom, prenom, categorie, dossier_valide, poids_valide) VALUES ('F', 'G', 'X', 2, 1)");
  }
  const auto r = get_combattants_valides_par_categorie(base);
  ASSERT_EQ(r.size(), 2u);
  // Categories come in the order of their first validated fighter. A was inserted first, in -70
  // kg, but is not validated, so B puts -77 kg ahead. Within -70 kg, C precedes AA because the
  // order is that of insertion; sorting by name would reverse them.
  EXPECT_EQ(r[0].categorie, "Senior H -77 kg");
  EXPECT_EQ(r[0].combattants, (std::vector<CombattantValide>{{"B", "Prénom", "Lions"}, {"D", "Prénom", "Club"}}));
  EXPECT_EQ(r[1].categorie, "Senior H -70 kg");
  EXPECT_EQ(r[1].combattants,
            (std::vector<CombattantValide>{{"C", "Prénom", "Tigres"}, {"AA", "Prénom", "Aigles"}}));
}

// The counts the board shows and figures a result's pools from: file and weight both validated,
// nothing else.
TEST(CombattantsValides, CompteCeuxDontDossierEtPoidsSontValides) {
  DossierTemp tmp;
  const fs::path base = tmp / "c.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "C"));
  // The first letter is the fighter's name, the second the category. Category A holds the four
  // combinations of the two flags plus a second complete fighter, E, so the right count is 2,
  // while counting either flag alone would give 3.
  ajouter_combattant(base, "A", "A", true, true);
  ajouter_combattant(base, "B", "A", false, true);  // weight only
  ajouter_combattant(base, "C", "A", true, false);  // file only
  ajouter_combattant(base, "D", "A", false, false);
  ajouter_combattant(base, "E", "A", true, true);
  ajouter_combattant(base, "F", "B", false, true);
  auto db = ouvrir_base(base);
  EXPECT_EQ(compter_valides(db, "A"), 2);
  EXPECT_EQ(compter_valides(db, "B"), 0);
  EXPECT_EQ(compter_valides(db, "Aucune"), 0);
  // The board's reading must agree with the direct count, including the 0 for B, a category that
  // has a fighter but none validated.
  const auto lecture = lire_competition(base, {{"A", 6}, {"B", 6}});
  EXPECT_EQ(lecture.infos("A").nb_valides, 2);
  EXPECT_EQ(lecture.infos("B").nb_valides, 0);
}

TEST(DispatchRealise, AuMoinsUnCombat) {
  DossierTemp tmp;
  const fs::path base = tmp / "c.db";
  // A file that does not exist yet and an empty path both mean that no dispatch was done, not that
  // reading failed. The unreadable state is kept for files that exist but cannot be read, as in
  // the tests on a text file and on an interrupted write.
  EXPECT_EQ(dispatch_realise(base), DispatchRealise::Non);
  EXPECT_EQ(dispatch_realise({}), DispatchRealise::Non);
  ASSERT_TRUE(initialiser_structure_competition(base, "C"));
  EXPECT_EQ(dispatch_realise(base), DispatchRealise::Non);
  { auto db = ouvrir_base(base); db.exec("INSERT INTO combats (categorie, niveau) VALUES ('C', 'F')"); }
  EXPECT_EQ(dispatch_realise(base), DispatchRealise::Oui);
  { auto db = ouvrir_base(base); db.exec("DROP TABLE combats"); }
  // A database without the table of fights also counts as not dispatched, rather than as an error.
  EXPECT_EQ(dispatch_realise(base), DispatchRealise::Non);
}

TEST(TransactionInterrompue, AnnuleeALOuvertureEnEcriture) {
  DossierTemp tmp;
  const fs::path source = tmp / "source.db";
  ASSERT_TRUE(initialiser_structure_competition(source, "Gala", "01/03/2027", "Lyon"));
  { auto db = ouvrir_base(source); db.exec("INSERT INTO combats (categorie, niveau) VALUES ('C', 'F')"); }
  const fs::path base = tmp / "Gala/Gala.db";
  // The copy comes with a rollback journal beside it, as left by a write that never finished. The
  // source holds one fight and no fighter, which is the state the rollback has to bring back.
  test::copier_en_pleine_ecriture(source, base, test::ECRITURE_INTERROMPUE);

  // Read-only readers cannot roll the journal back: they fail, and the failure is told as such.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(lire_identite_competition(base));
  std::string erreur;
  EXPECT_EQ(dispatch_realise(base, &erreur), DispatchRealise::Illisible);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(erreur.starts_with("Dossier ou fichier en lecture seule. (")) << erreur;

  // This must come before the reads below: rolling back changes the database and removes the
  // journal, which needs write access. The same two readers that failed above then succeed on the
  // same file.
  ASSERT_TRUE(annuler_transaction_interrompue(base));
  EXPECT_FALSE(fs::exists(tmp / "Gala/Gala.db-journal"));
  const auto id = lire_identite_competition(base);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->nom, "Gala");
  EXPECT_EQ(dispatch_realise(base), DispatchRealise::Oui);
  auto db = ouvrir_base(base, Acces::Lecture);
  // The source had no fighter, so a count above 0 would be a remnant of the interrupted write.
  // Opening for reading alone also shows that no journal is left to roll back.
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM combattants").getInt(), 0);
  EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

TEST(TransactionInterrompue, NeCreeNiNeModifieRien) {
  DossierTemp tmp;
  std::string erreur;
  testing::internal::CaptureStderr();
  // Rolling back needs write access, but a wrong path must give an error and not a new empty
  // database.
  EXPECT_FALSE(annuler_transaction_interrompue(tmp / "absente.db", &erreur));
  EXPECT_FALSE(fs::exists(tmp / "absente.db"));
  EXPECT_FALSE(erreur.empty());
  test::ecrire_fichier(tmp / "texte.db", std::string(2048, 'k'));
  EXPECT_FALSE(annuler_transaction_interrompue(tmp / "texte.db"));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::lire_fichier(tmp / "texte.db"), std::string(2048, 'k'));
}

}  // namespace
}  // namespace korvalis
