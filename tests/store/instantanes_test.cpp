#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>

#include "base/utils_paths.h"
#include "platform/environnement.h"
#include "store/gestion_bdd.h"
#include "store/instantanes.h"
#include "store/journal_instantanes.h"
#include "store/reparation_config.h"
#include "support/competition_registre.h"
#include "support/dossier_temp.h"
#include "support/vidage_base.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::CompetitionRegistre;
using test::DossierTemp;
using test::vidage_complet;

// A registered competition with three fighters and two fights, one of them decided.
class CompetitionInstantanes : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* nom : {"Alpha", "Bravo", "Charlie"}) competition_.ajouter({nom, "Prénom", "-70kg", "Club"});
    executer("INSERT INTO combats (categorie, niveau, cage, slot, id_rouge, id_bleu, vainqueur) "
             "VALUES ('-70kg', 'D1', 1, 'DR1', 1, 2, 1), ('-70kg', 'F', 1, 'FR1', 1, NULL, NULL)");
  }

  const fs::path& db() const { return competition_.db(); }
  fs::path dossier() const { return dossier_instantanes(db()); }

  void executer(const std::string& sql) const {
    SQLite::Database d(vers_utf8(db()), SQLite::OPEN_READWRITE);
    d.exec(sql);
  }

  // Every file of the snapshot folder, by name, but the journal that each copy is recorded in.
  std::set<std::string> fichiers() const {
    std::set<std::string> noms;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dossier(), ec)) {
      if (!vers_utf8(e.path().filename()).starts_with(vers_utf8(chemin_journal(db()).filename()))) {
        noms.insert(vers_utf8(e.path().filename()));
      }
    }
    return noms;
  }

  fs::path instantane(ActionInstantane action = ActionInstantane::Qualification) const {
    std::string erreur;
    const auto chemin = creer_instantane(db(), action, &erreur);
    EXPECT_TRUE(chemin) << erreur;
    return chemin.value_or(fs::path());
  }

  CompetitionRegistre competition_;
};

TEST(NomInstantane, AllerRetour) {
  const Horodatage h{2026, 12, 21, 3, 25, 14, 7};
  EXPECT_EQ(nom_instantane("Open test", h, "nouveau_tirage"), "Open test_20261221_032514_007_nouveau_tirage.db");
  const auto lu = lire_nom_instantane("Open test", "Open test_20261221_032514_007_nouveau_tirage.db");
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->horodatage, h);
  EXPECT_EQ(lu->action, "nouveau_tirage");
  EXPECT_EQ(texte_date(h), "21/12/2026");
  EXPECT_EQ(texte_heure(h), "03:25:14");
}

// New names carry UTC time, so that the hour the clocks go back keeps them in order; they are shown
// in local time. Older names in local time are still read.
TEST(NomInstantane, UtcAllerRetourEtAnciensNomsLocaux) {
  const long long ms = 1'792'891'800'007;  // 25/10/2026 01:30:00.007 UTC
  const std::string nom = nom_instantane("Open test", ms, "qualification");
  EXPECT_EQ(nom, "Open test_20261025_013000_007Z_qualification.db");
  const auto lu = lire_nom_instantane("Open test", nom);
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->instant_utc_ms, ms);
  EXPECT_EQ(instant_ms(*lu), ms);
  EXPECT_EQ(lu->horodatage, horodatage_local(ms));
  EXPECT_EQ(lu->action, "qualification");
  // An hour earlier in UTC comes first, whatever the local clock showed.
  EXPECT_LT(instant_ms(*lire_nom_instantane("Open test", nom_instantane("Open test", ms - 3'600'000, "annulation"))),
            instant_ms(*lu));
  const auto ancien = lire_nom_instantane("Open test", "Open test_20261221_032514_007_dispatch.db");
  ASSERT_TRUE(ancien);
  EXPECT_FALSE(ancien->instant_utc_ms);
  EXPECT_EQ(ancien->horodatage, (Horodatage{2026, 12, 21, 3, 25, 14, 7}));
  EXPECT_FALSE(lire_nom_instantane("Open test", "Open test_20261025_013000_007Zqualification.db"));
  EXPECT_FALSE(lire_nom_instantane("Open test", "Open test_20261025_013000_007Z_.db"));
}

TEST(NomInstantane, AutresFichiersIgnores) {
  for (const char* nom : {
           "Open test.db",                                                 // the database itself
           "Open_20261221_032514_007_dispatch.db",                         // another competition
           "Open test_20261221_032514_007_dispatch.db.copie-0a1b.tmp",     // a copy being written
           "Open test_20261221_032514_007_.db",                            // no action
           "Open test_2026122x_032514_007_dispatch.db",                    // not a date
           "Open test_20261321_032514_007_dispatch.db",                    // month 13
           "Open test_20261221-032514_007_dispatch.db",                    // wrong separator
           "Open test_20261221_032514_007_dispatch.sqlite",
       }) {
    EXPECT_FALSE(lire_nom_instantane("Open test", nom)) << nom;
  }
}

// With the longest name the cleaner allows under a Windows data folder, every snapshot path, and the
// temporary file a save writes beside it (".copie-", 16 digits, ".tmp"), stays within 259 characters.
TEST(NomInstantane, LePlusLongCheminTientDansWindows) {
  const ActionInstantane actions[] = {
      ActionInstantane::ValidationDispatch,  ActionInstantane::AvantValidationDispatch,
      ActionInstantane::AnnulationDispatch,  ActionInstantane::Qualification,
      ActionInstantane::AnnulationQualification, ActionInstantane::Permutation,
      ActionInstantane::NouveauTirage,       ActionInstantane::AvantRestauration,
  };
  const long long ms = 1'798'761'599'999;  // 31/12/2026 23:59:59.999 UTC
  for (std::size_t racine : {35u, 57u, 120u}) {
    const fs::path dossier_racine(std::string(racine, 'r'));
    const fs::path db =
        chemin_base_competition(dossier_racine, std::string(150, 'n'), octets_max_nom_competition(dossier_racine, 259));
    for (const auto a : actions) {
      const fs::path chemin = dossier_instantanes(db) / nom_instantane(vers_utf8(db.stem()), ms, code_action(a));
      EXPECT_LE(chemin.u16string().size() + std::string(".copie-0123456789abcdef.tmp").size(), 259u)
          << racine << " " << code_action(a);
    }
  }
}

TEST(LibelleAction, CodesConnusEtInconnus) {
  EXPECT_EQ(libelle_action(code_action(ActionInstantane::ValidationDispatch)), "Validation du dispatch");
  EXPECT_EQ(libelle_action(code_action(ActionInstantane::AvantRestauration)), "Avant une restauration");
  EXPECT_EQ(libelle_action("export"), "export");
}

// `n` snapshots `pas_secondes` apart from 10:00:00 on one day.
std::vector<NomInstantane> serie(int n, int pas_secondes) {
  std::vector<NomInstantane> noms;
  for (int i = 0; i < n; ++i) {
    const int s = i * pas_secondes;
    noms.push_back({{2026, 12, 21, 10 + s / 3600, (s / 60) % 60, s % 60, 0}, "qualification"});
  }
  return noms;
}

TEST(Retention, DeuxCentsRecentsEtLePremierDeChaqueHeure) {
  struct Cas {
    const char* nom;
    int n;
    int pas_secondes;
    std::vector<std::size_t> attendus;
  };
  const auto plage = [](std::size_t debut, std::size_t fin) {
    std::vector<std::size_t> v;
    for (std::size_t i = debut; i < fin; ++i) v.push_back(i);
    return v;
  };
  const Cas cas[] = {
      {"sous la limite", 200, 1, {}},
      // 250 in one hour: the 50 oldest go, but the first of the hour stays.
      {"une seule heure", 250, 1, plage(1, 50)},
      // One a minute from 10:00: the oldest 50 are 10:00 to 10:49; 10:00 is the first of its hour.
      {"une par minute", 250, 60, plage(1, 50)},
      // One every 20 minutes: the 50 oldest span 17 hours, each first of its hour kept.
      {"une toutes les vingt minutes", 251, 1200, [] {
         std::vector<std::size_t> v;
         for (std::size_t i = 0; i < 51; ++i) {
           if (i % 3 != 0) v.push_back(i);
         }
         return v;
       }()},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(instantanes_a_supprimer(serie(c.n, c.pas_secondes)), c.attendus) << c.nom;
  }
}

TEST(Retention, ValidationsEtCopiesAvantValidationGardeesToujours) {
  // A day's results replaced by a new dispatch, then 545 more results: the copy of those results
  // and the state each validation wrote outlive the rolling window.
  auto noms = serie(750, 1);
  noms[3].action = "dispatch";
  noms[100].action = "avant_dispatch";
  noms[101].action = "dispatch";
  noms[102].action = "annulation_dispatch";
  const auto a_supprimer = instantanes_a_supprimer(noms);
  EXPECT_EQ(a_supprimer.size(), 750u - 200u - 1u - 3u);
  for (const std::size_t garde : {0, 3, 100, 101}) {
    EXPECT_EQ(std::count(a_supprimer.begin(), a_supprimer.end(), garde), 0) << garde;
  }
  EXPECT_EQ(std::count(a_supprimer.begin(), a_supprimer.end(), 102u), 1);
  EXPECT_TRUE(instantane_permanent("avant_dispatch") && instantane_permanent("dispatch"));
  EXPECT_FALSE(instantane_permanent("annulation_dispatch") || instantane_permanent("qualification"));
}

// The snapshots of `anciens`, then 200 one a second on a later day: the indexes the window deletes
// among the old ones.
std::vector<std::size_t> supprimes_parmi(const std::vector<Horodatage>& anciens) {
  std::vector<NomInstantane> noms;
  for (const auto& h : anciens) noms.push_back({h, "qualification"});
  for (int s = 0; s < 200; ++s) noms.push_back({{2027, 6, 15, 12, s / 60, s % 60, 0}, "qualification"});
  return instantanes_a_supprimer(noms);
}

TEST(Retention, LePremierDeChaqueHeureDeChaqueJour) {
  struct Cas {
    const char* nom;
    std::vector<Horodatage> anciens;
    std::vector<std::size_t> attendus;
  };
  const Cas cas[] = {
      {"la même heure deux jours de suite",
       {{2026, 12, 21, 10, 0, 0, 0}, {2026, 12, 21, 10, 30, 0, 0}, {2026, 12, 22, 10, 0, 0, 0}, {2026, 12, 22, 10, 30, 0, 0}},
       {1, 3}},
      {"le même jour et la même heure de deux mois",
       {{2026, 11, 21, 10, 0, 0, 0}, {2026, 11, 21, 10, 30, 0, 0}, {2026, 12, 21, 10, 0, 0, 0}, {2026, 12, 21, 10, 30, 0, 0}},
       {1, 3}},
      {"la même date de deux années",
       {{2025, 12, 21, 10, 0, 0, 0}, {2025, 12, 21, 10, 30, 0, 0}, {2026, 12, 21, 10, 0, 0, 0}, {2026, 12, 21, 10, 30, 0, 0}},
       {1, 3}},
      {"deux heures d'un même jour",
       {{2026, 12, 21, 10, 0, 0, 0}, {2026, 12, 21, 10, 30, 0, 0}, {2026, 12, 21, 11, 0, 0, 0}, {2026, 12, 21, 11, 30, 0, 0}},
       {1, 3}},
  };
  for (const auto& c : cas) EXPECT_EQ(supprimes_parmi(c.anciens), c.attendus) << c.nom;
}

// The local date and time of an instant, to the millisecond.
Horodatage horodatage_local(std::chrono::system_clock::time_point instant) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
  const std::tm l = heure_locale(static_cast<std::time_t>(ms / 1000));
  return {l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec, static_cast<int>(ms % 1000)};
}

TEST_F(CompetitionInstantanes, NomALaDateEtALHeureLocalesDeLInstantane) {
  const Horodatage avant = horodatage_local(std::chrono::system_clock::now());
  const fs::path chemin = instantane();
  const Horodatage apres = horodatage_local(std::chrono::system_clock::now());
  const auto nom = lire_nom_instantane("Open test", vers_utf8(chemin.filename()));
  ASSERT_TRUE(nom) << chemin;
  EXPECT_LE(avant, nom->horodatage) << vers_utf8(chemin.filename());
  EXPECT_LE(nom->horodatage, apres) << vers_utf8(chemin.filename());
  const auto liste = lister_instantanes(db());
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(texte_date(liste[0].horodatage), texte_date(nom->horodatage));
}

// Whatever writes a snapshot applies the rolling window right after: an evening of qualifications
// never fills the disk.
TEST_F(CompetitionInstantanes, ChaqueInstantaneAppliqueLaRetention) {
  struct Cas {
    const char* nom;
    std::function<void()> ecrire;
  };
  const Cas cas[] = {
      {"creer_instantane", [&] { instantane(); }},
      {"après une action", [&] { instantane_apres_action(db(), ActionInstantane::Permutation); }},
      {"avant de remplacer des résultats", [&] { EXPECT_FALSE(instantane_avant_remplacement_resultats(db())); }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    fs::remove_all(dossier());
    fs::create_directories(dossier());
    std::vector<std::string> anciens;  // 10:00 to 13:24 on one day long ago, one a minute
    for (int m = 0; m < 205; ++m) {
      anciens.push_back(nom_instantane("Open test", {2020, 3, 14, 10 + m / 60, m % 60, 0, 0}, "qualification"));
      test::ecrire_fichier(dossier() / anciens.back(), "");
    }
    c.ecrire();
    // 206 snapshots: the 6 oldest are out of the window but 10:00 is the first of its hour.
    const auto reste = fichiers();
    EXPECT_EQ(reste.size(), 201u);
    EXPECT_TRUE(reste.contains(anciens[0]));
    for (std::size_t i = 1; i <= 5; ++i) EXPECT_FALSE(reste.contains(anciens[i])) << anciens[i];
    EXPECT_TRUE(reste.contains(anciens[6]));
  }
}

// The millisecond now and the next ones are taken: the snapshot goes to the next free name and
// overwrites none of them.
TEST_F(CompetitionInstantanes, NomDejaPrisLeSuivantLibre) {
  fs::create_directories(dossier());
  constexpr int PRIS = 900;
  std::set<std::string> pris;
  const long long debut = instant_instantanes_ms();
  for (int i = 0; i < PRIS; ++i) {
    const std::string nom = nom_instantane("Open test", debut + i, "dispatch");
    pris.insert(nom);
    test::ecrire_fichier(dossier() / nom, "occupé");
  }
  ASSERT_EQ(pris.size(), static_cast<std::size_t>(PRIS));
  const fs::path chemin = instantane(ActionInstantane::ValidationDispatch);
  ASSERT_FALSE(chemin.empty());
  EXPECT_FALSE(pris.contains(vers_utf8(chemin.filename()))) << chemin;
  EXPECT_EQ(vidage_complet(chemin), vidage_complet(db()));
  EXPECT_EQ(fichiers().size(), pris.size() + 1);
  for (const auto& nom : pris) EXPECT_EQ(test::lire_fichier(dossier() / nom), "occupé") << nom;
}

TEST_F(CompetitionInstantanes, InstantaneEgalALaBaseSansFichierTemporaire) {
  const fs::path chemin = instantane(ActionInstantane::ValidationDispatch);
  EXPECT_EQ(chemin.parent_path(), competition_.db().parent_path() / "Sauvegardes");
  const auto nom = lire_nom_instantane("Open test", vers_utf8(chemin.filename()));
  ASSERT_TRUE(nom);
  EXPECT_EQ(nom->action, "dispatch");
  EXPECT_EQ(vidage_complet(chemin), vidage_complet(db()));
  EXPECT_EQ(fichiers(), std::set<std::string>{vers_utf8(chemin.filename())});
}

TEST_F(CompetitionInstantanes, MemeMillisecondeDeuxNomsDistincts) {
  std::set<fs::path> chemins;
  for (int i = 0; i < 5; ++i) chemins.insert(instantane());
  EXPECT_EQ(chemins.size(), 5u);
  EXPECT_EQ(fichiers().size(), 5u);
}

TEST_F(CompetitionInstantanes, PendantUneEcritureDUneAutreConnexionEtatValide) {
  const std::string avant = vidage_complet(db());
  SQLite::Database autre(vers_utf8(db()), SQLite::OPEN_READWRITE);
  autre.exec("BEGIN IMMEDIATE");
  autre.exec("UPDATE combats SET vainqueur = 1 WHERE niveau = 'F'");
  autre.exec("INSERT INTO combattants (nom, prenom, categorie) VALUES ('Delta', 'Prénom', '-70kg')");
  const fs::path pendant = instantane();
  // The copy holds the last committed state, never half of the write under way.
  EXPECT_EQ(vidage_complet(pendant), avant);
  EXPECT_EQ(examiner_base(pendant), EtatBase::Saine);
  autre.exec("COMMIT");
  EXPECT_EQ(vidage_complet(instantane()), vidage_complet(db()));
  EXPECT_NE(vidage_complet(db()), avant);
}

// A file put in WAL mode by someone else keeps its last writes in the "-wal" file, which a copy of
// the main file's bytes alone would miss.
TEST_F(CompetitionInstantanes, BaseEnModeWalCopieComplete) {
  SQLite::Database wal(vers_utf8(db()), SQLite::OPEN_READWRITE);
  ASSERT_EQ(wal.execAndGet("PRAGMA journal_mode = WAL").getString(), "wal");
  wal.exec("PRAGMA wal_autocheckpoint = 0");
  wal.exec("UPDATE combats SET vainqueur = 1 WHERE niveau = 'F'");
  ASSERT_GT(fs::file_size(fs::path(db()) += "-wal"), 0u);
  EXPECT_EQ(vidage_complet(instantane()), vidage_complet(db()));
}

#ifndef _WIN32
// Whether another process would find SQLite's write-intent lock taken: the byte after 1 GiB that a
// writer locks (SQLite's file format). The child asks the system alone: a child of a process with
// open SQLite connections must not use SQLite itself.
bool verrou_d_ecriture_pris(const fs::path& db) {
  const pid_t enfant = fork();
  if (enfant == 0) {
    const int fd = open(db.c_str(), O_RDWR);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0x40000001;
    l.l_len = 1;
    const bool pris = fd >= 0 && fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK;
    std::_Exit(pris ? 0 : 1);
  }
  int etat = 0;
  waitpid(enfant, &etat, 0);
  return WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
}
#endif

// A dispatch takes its "before" copy under its own write lock: reading the file for the copy must
// not drop the locks this process holds on it (POSIX drops them all when any descriptor of the
// file closes), or another program could write in the middle of the dispatch.
TEST_F(CompetitionInstantanes, CopieSousLeVerrouDEcritureLeGarde) {
#ifdef _WIN32
  GTEST_SKIP() << "l'autre processus est un fork, que Windows n'a pas";
#else
  SQLite::Database ecriture(vers_utf8(db()), SQLite::OPEN_READWRITE);
  ASSERT_FALSE(verrou_d_ecriture_pris(db()));
  ecriture.exec("BEGIN IMMEDIATE");
  ASSERT_TRUE(verrou_d_ecriture_pris(db()));
  const fs::path copie = instantane(ActionInstantane::AvantValidationDispatch);
  EXPECT_TRUE(verrou_d_ecriture_pris(db()));
  ecriture.exec("COMMIT");
  EXPECT_EQ(vidage_complet(copie), vidage_complet(db()));
#endif
}

TEST_F(CompetitionInstantanes, BaseVerrouilleeEchecSansDebris) {
  SQLite::Database autre(vers_utf8(db()), SQLite::OPEN_READWRITE);
  autre.exec("BEGIN EXCLUSIVE");
  std::string erreur;
  EXPECT_FALSE(creer_instantane(db(), ActionInstantane::Qualification, &erreur));
  EXPECT_NE(erreur.find("verrouillée"), std::string::npos) << erreur;
  EXPECT_TRUE(fichiers().empty());
  autre.exec("ROLLBACK");
}

TEST_F(CompetitionInstantanes, DossierImpossibleUneLigneEtRienDautre) {
  // A file where the folder should be: no snapshot can be written, whoever runs the test.
  test::ecrire_fichier(dossier(), "pas un dossier");
  const std::string avant = vidage_complet(db());
  testing::internal::CaptureStderr();
  instantane_apres_action(db(), ActionInstantane::Qualification);
  const std::string console = testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("⚠️ Sauvegarde automatique impossible (qualification) : "), std::string::npos) << console;
  EXPECT_EQ(vidage_complet(db()), avant);
}

TEST_F(CompetitionInstantanes, DossierEnLectureSeuleUneLigneEtRienDautre) {
  if (test::lecture_seule_sans_effet()) GTEST_SKIP() << "un dossier en lecture seule accepte ici les écritures";
  fs::create_directories(dossier());
  fs::permissions(dossier(), fs::perms::owner_read | fs::perms::owner_exec);
  testing::internal::CaptureStderr();
  instantane_apres_action(db(), ActionInstantane::Qualification);
  const std::string console = testing::internal::GetCapturedStderr();
  fs::permissions(dossier(), fs::perms::owner_all);
  EXPECT_NE(console.find("⚠️ Sauvegarde automatique impossible"), std::string::npos) << console;
  EXPECT_TRUE(fichiers().empty());
}

TEST_F(CompetitionInstantanes, AvantRemplacementSeulementAvecDesResultats) {
  EXPECT_FALSE(instantane_avant_remplacement_resultats(db()));
  ASSERT_EQ(lister_instantanes(db()).size(), 1u);
  EXPECT_EQ(lister_instantanes(db()).front().action, "avant_dispatch");
  executer("UPDATE combats SET vainqueur = NULL");
  EXPECT_FALSE(instantane_avant_remplacement_resultats(db()));
  EXPECT_EQ(lister_instantanes(db()).size(), 1u);
}

TEST_F(CompetitionInstantanes, ListePlusRecenteDAbordAvecSesComptes) {
  instantane(ActionInstantane::ValidationDispatch);
  executer("UPDATE combats SET vainqueur = 1 WHERE niveau = 'F'");
  executer("INSERT INTO combattants (nom, prenom, categorie) VALUES ('Delta', 'Prénom', '-70kg')");
  instantane(ActionInstantane::Qualification);
  test::ecrire_fichier(dossier() / "Open test_20000101_000000_000_dispatch.db", "abîmé");
  test::ecrire_fichier(dossier() / "notes.txt", "à garder");

  const auto liste = lister_instantanes(db());
  ASSERT_EQ(liste.size(), 3u);
  EXPECT_EQ(liste[0].action, "qualification");
  EXPECT_EQ(liste[0].combattants, 4);
  EXPECT_EQ(liste[0].combats, 2);
  EXPECT_EQ(liste[0].resultats, 2);
  EXPECT_EQ(liste[1].action, "dispatch");
  EXPECT_EQ(liste[1].combattants, 3);
  EXPECT_EQ(liste[1].resultats, 1);
  EXPECT_GE(liste[0].horodatage, liste[1].horodatage);
  // The damaged one is listed, its figures unknown, and never offered as the newest sound one.
  EXPECT_FALSE(liste[2].combattants);
  const auto sain = dernier_instantane_sain(db());
  ASSERT_TRUE(sain);
  EXPECT_EQ(sain->chemin, liste[0].chemin);
}

TEST_F(CompetitionInstantanes, RetentionSurLeDisque) {
  fs::create_directories(dossier());
  std::vector<Horodatage> dates;  // 10:00 to 13:24, one a minute
  for (const auto& n : serie(205, 60)) dates.push_back(n.horodatage);
  for (const auto& h : dates) test::ecrire_fichier(dossier() / nom_instantane("Open test", h, "qualification"), "");
  const fs::path debris = dossier() / "Open test_20261221_100000_000_qualification.db.copie-00000000000000ff.tmp";
  const fs::path en_cours = dossier() / "Open test_20261221_100100_000_qualification.db.copie-0000000000000100.tmp";
  const fs::path etranger = dossier() / "notes.txt.copie-00000000000000ff.tmp";
  test::ecrire_fichier(debris, "");
  test::ecrire_fichier(en_cours, "");
  test::ecrire_fichier(etranger, "");
  for (const auto& vieux : {debris, etranger}) {
    fs::last_write_time(vieux, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  test::ecrire_fichier(dossier() / "Autre_20261221_100000_000_qualification.db", "");

  EXPECT_EQ(appliquer_retention(db()), 4u);  // 10:01 to 10:04; 10:00 is the first of its hour
  const auto reste = fichiers();
  EXPECT_TRUE(reste.contains(nom_instantane("Open test", dates[0], "qualification")));
  for (std::size_t i = 1; i < 5; ++i) EXPECT_FALSE(reste.contains(nom_instantane("Open test", dates[i], "qualification")));
  EXPECT_TRUE(reste.contains(nom_instantane("Open test", dates[5], "qualification")));
  EXPECT_FALSE(fs::exists(debris));
  EXPECT_TRUE(fs::exists(en_cours));  // may still be written by another instance
  EXPECT_TRUE(fs::exists(etranger));  // not a snapshot's
  EXPECT_TRUE(reste.contains("Autre_20261221_100000_000_qualification.db"));
  EXPECT_EQ(lister_instantanes(db()).size(), 201u);
}

TEST_F(CompetitionInstantanes, OuvertureSupprimeLesDebrisQuelQueSoitLeurAge) {
  const fs::path garde = instantane(ActionInstantane::ValidationDispatch);
  const fs::path recent = dossier() / "Open test_20261221_100100_000_qualification.db.copie-0000000000000100.tmp";
  const fs::path ancien = dossier() / "Open test_20261221_090000_000_qualification.db.copie-00000000000000ff.tmp";
  const fs::path autre = dossier() / "Autre_20261221_100000_000_qualification.db.copie-00000000000000ff.tmp";
  const fs::path etranger = dossier() / "notes.txt.copie-00000000000000ff.tmp";
  for (const auto& f : {recent, ancien, autre, etranger}) test::ecrire_fichier(f, "");
  fs::last_write_time(ancien, fs::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_EQ(supprimer_instantanes_interrompus(db()), 2u);
  EXPECT_FALSE(fs::exists(recent) || fs::exists(ancien));
  EXPECT_TRUE(fs::exists(garde) && fs::exists(autre) && fs::exists(etranger));
  EXPECT_EQ(supprimer_instantanes_interrompus(db().parent_path() / "Absente" / "Absente.db"), 0u);
}

TEST_F(CompetitionInstantanes, RestaurationRendLEtatChoisiEtGardeLeRemplace) {
  const fs::path choisi = instantane(ActionInstantane::ValidationDispatch);
  const std::string etat_choisi = vidage_complet(db());
  executer("DELETE FROM combats; INSERT INTO combattants (nom, prenom, categorie) VALUES ('Delta', 'P', '-70kg')");
  const std::string etat_remplace = vidage_complet(db());

  const auto r = restaurer_instantane(db(), choisi);
  ASSERT_TRUE(r.succes) << r.erreur;
  EXPECT_EQ(vidage_complet(db()), etat_choisi);
  ASSERT_TRUE(r.etat_remplace);
  EXPECT_EQ(lire_nom_instantane("Open test", vers_utf8(r.etat_remplace->filename()))->action, "avant_restauration");
  EXPECT_EQ(vidage_complet(*r.etat_remplace), etat_remplace);
  EXPECT_EQ(vidage_complet(choisi), etat_choisi);  // the chosen copy itself is untouched

  // Restoring the replaced state undoes the restoration.
  ASSERT_TRUE(restaurer_instantane(db(), *r.etat_remplace).succes);
  EXPECT_EQ(vidage_complet(db()), etat_remplace);
}

// A folder written by an older version: copies named in local time, no journal.
TEST_F(CompetitionInstantanes, AncienDossierListeEtRestaure) {
  fs::create_directories(dossier());
  const std::string etat = vidage_complet(db());
  const std::string ancien = "Open test_20250314_100000_000_qualification.db";
  fs::copy_file(db(), dossier() / ancien);
  executer("DELETE FROM combats");
  const auto liste = lister_instantanes(db());
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].chemin.filename(), fs::path(ancien));
  EXPECT_EQ(liste[0].horodatage, (Horodatage{2025, 3, 14, 10, 0, 0, 0}));
  EXPECT_EQ(liste[0].combats, 2);
  const auto r = restaurer_instantane(db(), liste[0]);
  ASSERT_TRUE(r.succes) << r.erreur;
  EXPECT_EQ(vidage_complet(db()), etat);
}

TEST_F(CompetitionInstantanes, RestaurationRefuseeRienNeChange) {
  const fs::path choisi = instantane();
  executer("DELETE FROM combats");
  const std::string actuel = vidage_complet(db());

  // A damaged snapshot.
  const fs::path abime = dossier() / "Open test_20000101_000000_000_qualification.db";
  test::ecrire_fichier(abime, test::lire_fichier(choisi).substr(0, 1024));
  auto r = restaurer_instantane(db(), abime);
  EXPECT_FALSE(r.succes);
  EXPECT_NE(r.erreur.find("endommagée"), std::string::npos) << r.erreur;
  EXPECT_EQ(vidage_complet(db()), actuel);

  // The current state cannot be kept first: a file stands where the snapshot folder should be.
  const fs::path ailleurs = competition_.dossier() / "ailleurs";
  fs::rename(dossier(), ailleurs);
  test::ecrire_fichier(dossier(), "pas un dossier");
  r = restaurer_instantane(db(), ailleurs / choisi.filename());
  EXPECT_FALSE(r.succes);
  EXPECT_NE(r.erreur.find("l'état actuel n'a pas pu être sauvegardé d'abord"), std::string::npos) << r.erreur;
  EXPECT_EQ(vidage_complet(db()), actuel);
}

TEST_F(CompetitionInstantanes, BaseEndommageeMiseDeCoteEtRemplacee) {
  const fs::path ancien = instantane(ActionInstantane::ValidationDispatch);
  executer("UPDATE combats SET vainqueur = 1");
  const fs::path recent = instantane(ActionInstantane::Qualification);
  const std::string etat_recent = vidage_complet(db());
  const std::string octets = test::lire_fichier(db());
  struct Cas {
    const char* nom;
    std::string contenu;
  };
  const Cas cas[] = {{"pas une base", std::string(4096, 'x')}, {"tronquée", octets.substr(0, 2048)}, {"vide", ""}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    test::ecrire_fichier(db(), c.contenu);
    EXPECT_TRUE(base_competition_endommagee(db()));
    const auto sain = dernier_instantane_sain(db());
    ASSERT_TRUE(sain);
    EXPECT_EQ(sain->chemin, recent);
    const auto r = restaurer_instantane(db(), sain->chemin);
    ASSERT_TRUE(r.succes) << r.erreur;
    ASSERT_TRUE(r.etat_remplace);
    EXPECT_EQ(test::lire_fichier(*r.etat_remplace), c.contenu);  // the damaged file is kept aside
    EXPECT_TRUE(vers_utf8(r.etat_remplace->filename()).starts_with("Open test.db.endommage-"));
    EXPECT_FALSE(base_competition_endommagee(db()));
    EXPECT_EQ(vidage_complet(db()), etat_recent);
    fs::remove(*r.etat_remplace);
  }
  EXPECT_FALSE(base_competition_endommagee(db()));
  EXPECT_TRUE(fs::exists(ancien));
}

}  // namespace
}  // namespace korvalis
