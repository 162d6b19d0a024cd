// Seeds in the register: the cell typed, the card, the category correction and the import, on real
// competition files, with the refusals the organiser reads.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>

#include "bracket/tete_de_serie.h"
#include "dispatch/tirage_categorie.h"
#include "fighters/correction_categories.h"
#include "fighters/fiche_combattant.h"
#include "fighters/import_liste.h"
#include "fighters/registre.h"
#include "store/tete_de_serie_bdd.h"
#include "support/base_ancienne.h"
#include "support/classeurs_test.h"
#include "support/competition_registre.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::CompetitionRegistre;
using test::Valeur;

constexpr const char* CAT = "Senior H -70 kg";
constexpr const char* AUTRE_CAT = "Senior H -77 kg";

// One row in combats is enough for the dispatch to count as validated, which locks the seeds. The
// category repeats the text of CAT inside the SQL, so the two have to be changed together.
void ecrire_combat(const fs::path& db) {
  SQLite::Database d(vers_utf8(db), SQLite::OPEN_READWRITE);
  d.exec("INSERT INTO combats (categorie, niveau) VALUES ('Senior H -70 kg', 'F')");
}

// What the register's cell does with a typed text: the prompt's reading, then the write.
std::optional<Message> saisir_cellule(const fs::path& db, long long rowid, const std::string& texte) {
  // The reading has three outcomes. Invalid text stops here and never reaches the database; a
  // number is written as it is; empty text becomes 0, which tells the write to clear the seed. A
  // typed "0" is read as invalid, so it cannot be mistaken for that clearing value.
  const SaisieTeteDeSerie s = lire_saisie_tete_de_serie(texte);
  if (s.etat == SaisieTeteDeSerie::Etat::Invalide) {
    return Message{Message::Genre::Avertissement, "Saisie invalide", TEXTE_TETE_DE_SERIE_INVALIDE};
  }
  return enregistrer_tete_de_serie(db, rowid, s.etat == SaisieTeteDeSerie::Etat::Numero ? s.numero : 0);
}

TEST(RegistreTeteDeSerie, CelluleAccepteeOuRefusee) {
  struct Cas {
    const char* texte;
    bool autre_categorie;  // the edited fighter is in another category than the holder of 2
    bool apres_dispatch;
    Valeur stockee;        // the edited fighter's seed afterwards (it held 4)
    const char* message;   // part of the refusal, "" when written
  };
  // Blanks around the number are accepted, while 0, 5, letters and decimals are refused and leave
  // the 4 in place. Clearing stores NULL. Seed 2 is refused only beside its holder: in another
  // category it is free. After the dispatch even clearing is refused, since it would change the
  // seeding too.
  const Cas cas[] = {
      {"1", false, false, 1LL, ""},
      {" 3 ", false, false, 3LL, ""},
      {"", false, false, std::monostate{}, ""},
      {"0", false, false, 4LL, TEXTE_TETE_DE_SERIE_INVALIDE},
      {"5", false, false, 4LL, TEXTE_TETE_DE_SERIE_INVALIDE},
      {"a", false, false, 4LL, TEXTE_TETE_DE_SERIE_INVALIDE},
      {"1.5", false, false, 4LL, TEXTE_TETE_DE_SERIE_INVALIDE},
      {"2", false, false, 4LL, "Tête de série 2 déjà attribuée à DUPONT Jean dans cette catégorie."},
      {"2", true, false, 2LL, ""},
      {"1", false, true, 4LL, "Le dispatch est validé : la gestion des combattants est verrouillée."},
      {"", false, true, 4LL, "Le dispatch est validé"},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(std::string("« ") + k.texte + " »" + (k.autre_categorie ? " autre catégorie" : "") +
                 (k.apres_dispatch ? " après dispatch" : ""));
    // Each case gets its own competition, so neither a written seed nor the fight row carries over
    // to the next.
    CompetitionRegistre c;
    const auto dupont = c.ajouter({.nom = "DUPONT", .prenom = "Jean", .categorie = CAT});
    const auto edite = c.ajouter({.nom = "MARTIN", .prenom = "Paul", .categorie = k.autre_categorie ? AUTRE_CAT : CAT});
    c.definir_tete_de_serie(dupont, 2LL);
    c.definir_tete_de_serie(edite, 4LL);
    // The fight comes after both seeds are in place and before the typed text, so the lock is met
    // by the cell's write and not by the setup.
    if (k.apres_dispatch) ecrire_combat(c.db());
    const auto refus = saisir_cellule(c.db(), edite, k.texte);
    // An empty expected message stands for an accepted write, for which the function returns
    // nothing.
    if (*k.message) {
      ASSERT_TRUE(refus);
      EXPECT_NE(refus->texte.find(k.message), std::string::npos) << refus->texte;
      // A refusal must not be shown as plain information, which the organiser could take for a
      // success.
      EXPECT_NE(refus->genre, Message::Genre::Information);
    } else {
      EXPECT_FALSE(refus) << refus->texte;
    }
    EXPECT_EQ(c.valeur(edite, "tete_de_serie"), k.stockee);
    EXPECT_EQ(c.valeur(dupont, "tete_de_serie"), Valeur(2LL)) << "the other fighter is never touched";
  }
}

TEST(RegistreTeteDeSerie, ColonneAfficheeTrieeEtFighterDisparu) {
  CompetitionRegistre c;
  const auto a = c.ajouter({.nom = "A", .prenom = "a", .categorie = CAT});
  const auto b = c.ajouter({.nom = "B", .prenom = "b", .categorie = CAT});
  const auto d = c.ajouter({.nom = "D", .prenom = "d", .categorie = CAT});
  ASSERT_FALSE(enregistrer_tete_de_serie(c.db(), b, 3));
  ASSERT_FALSE(enregistrer_tete_de_serie(c.db(), d, 1));
  // The helper stores the value as given, without the checks of enregistrer_tete_de_serie, which
  // is how a text 9 can get into the column. On reading it counts as no seed, and the cell is
  // empty.
  c.definir_tete_de_serie(a, std::string("9"));  // written by another tool: not a seed
  RegistreCombattants r;
  ASSERT_FALSE(r.charger(c.db(), c.config()));
  std::vector<std::string> cellules;
  // The seed column is read through valeur() and definition_colonne(): its index is not among 0 to
  // NB_COLONNES - 1, as the list of active columns in registre_filtres_test.cpp shows by not
  // containing it.
  for (const auto& l : r.lignes()) cellules.push_back(l.valeur(COL_TDS));
  EXPECT_EQ(cellules, (std::vector<std::string>{"", "3", "1"}));
  EXPECT_STREQ(definition_colonne(COL_TDS).entete, "TdS ↕");
  EXPECT_TRUE(colonne_active(COL_TDS));
  for (const bool descendant : {false, true}) {
    // The order is rebuilt for each direction so that the second sort does not start from the
    // first one's result. With seeds none, 3 and 1 for a, b and d, ascending gives d, b, a and
    // descending b, d, a.
    std::vector<std::size_t> ordre = r.filtrer({});
    r.trier(ordre, COL_TDS, descendant);
    std::vector<long long> ids;
    for (const auto i : ordre) ids.push_back(r.lignes()[i].rowid);
    EXPECT_EQ(ids, descendant ? (std::vector<long long>{b, d, a}) : (std::vector<long long>{d, b, a}))
        << "the unseeded last both ways";
  }
  // The temporary connection is closed at the end of this statement, before the write below opens
  // its own.
  SQLite::Database(vers_utf8(c.db()), SQLite::OPEN_READWRITE).exec("DELETE FROM combattants WHERE rowid = " + std::to_string(a));
  // Seed 2 is valid and nobody holds it, so the missing row is the one thing left to refuse. An
  // UPDATE that matches no row is not an SQL error; the function has to look at the number of rows
  // changed.
  const auto refus = enregistrer_tete_de_serie(c.db(), a, 2);
  ASSERT_TRUE(refus);
  EXPECT_EQ(refus->texte, TEXTE_INTROUVABLE) << "no row changed is a failure";
}

// A file made before seeds is read as it is (no seed), still written by the register's other
// writes and by an older version's own statements, and gets the column with the first seed.
TEST(RegistreTeteDeSerie, AncienneBaseLueSansColonneEtCompleteeAuPremierSeed) {
  // This competition only lends its folder; the file under test is the second one, created without
  // the seed column.
  CompetitionRegistre c;
  const fs::path ancienne = c.dossier() / "ancienne.db";
  test::creer_base_sans_tete_de_serie(ancienne, "Ancienne");
  long long id = 0;
  {
    SQLite::Database d(vers_utf8(ancienne), SQLite::OPEN_READWRITE);
    d.exec("INSERT INTO combattants (nom, prenom, categorie, club, dossier_valide, poids_valide) "
           "VALUES ('DUPONT', 'Jean', 'Senior H -70 kg', 'Club', 1, 1)");
    id = d.getLastInsertRowid();
  }
  // A missing column reads like an empty seed: 0 in the register's rows, empty text on the card.
  // No reader may name the column without checking that it exists, or the query itself would fail.
  ASSERT_EQ(lire_combattants(ancienne).at(0).tete_de_serie, 0);
  EXPECT_EQ(lire_fiche(ancienne, id)->tete_de_serie, "");
  {
    // The reads above must not have added the column. The block closes this read connection before
    // the first seed changes the table.
    auto d = ouvrir_base_existante(ancienne, Acces::Lecture);
    ASSERT_FALSE(registre_a_tete_de_serie(d));
    EXPECT_EQ(lire_inscrits_categorie(d, CAT).at(0).tete_de_serie, 0);
  }
  // A write that has nothing to do with seeds works on the old table as it stands.
  EXPECT_TRUE(enregistrer_observations(ancienne, id, "vu"));
  // The column is added by this write, as the check on the new connection below confirms.
  ASSERT_FALSE(enregistrer_tete_de_serie(ancienne, id, 2));
  auto d = ouvrir_base_existante(ancienne);
  EXPECT_TRUE(registre_a_tete_de_serie(d));
  EXPECT_EQ(lire_inscrits_categorie(d, CAT).at(0).tete_de_serie, 2);
  // An older version's own statements name only the columns it knows.
  d.exec("INSERT INTO combattants (nom, prenom, date_naissance, categorie, licence, club) "
         "VALUES ('MARTIN', 'Paul', '', 'Senior H -70 kg', '', 'Club')");
  d.exec("UPDATE combattants SET nom = 'MARTIN', prenom = 'Paul', categorie = 'Senior H -70 kg' WHERE nom = 'MARTIN'");
  // DUPONT holds 2, so the one NULL is MARTIN's. The added column has to accept NULL and have no
  // numeric default, otherwise an INSERT that does not name it would fail or hand out a seed.
  EXPECT_EQ(d.execAndGet("SELECT COUNT(*) FROM combattants WHERE tete_de_serie IS NULL").getInt(), 1);
}

// Both categories are listed as known labels, so that moving a fighter between them is not itself
// a reason for refusal.
CategoriesDiscipline deux_categories() {
  CategoriesDiscipline c;
  c.etat = CategoriesDiscipline::Etat::Libelles;
  c.libelles = {CAT, AUTRE_CAT};
  return c;
}

TEST(FicheTeteDeSerie, VerifieeCommeLaCelluleEtEcrite) {
  CompetitionRegistre c;
  const auto dupont = c.ajouter({.nom = "DUPONT", .prenom = "Jean", .categorie = CAT, .club = "Club"});
  c.definir_tete_de_serie(dupont, 1LL);
  const auto martin = c.ajouter({.nom = "MARTIN", .prenom = "Paul", .categorie = AUTRE_CAT, .club = "Club"});
  c.definir_tete_de_serie(martin, 1LL);
  // The fields are given by position: category and seed are the last two. The blanks around the 2,
  // like the case of the names, are left for nettoyer_champs_fiche to deal with before the check
  // and the write.
  const ChampsFiche nouveau{"Petit", "luc", "", "Club", "", CAT, " 2 "};
  struct Cas {
    const char* quoi;
    // Empty for a new fighter, otherwise the rowid of the card being edited. The check needs it to
    // leave that fighter out of the search for duplicates; without it, saving DUPONT with his own
    // seed 1 would be refused.
    std::optional<long long> fiche;
    std::string categorie, tete_de_serie;
    VerdictFiche::Genre genre;
    const char* message;
  };
  const Cas cas[] = {
      {"new, free seed", std::nullopt, CAT, "2", VerdictFiche::Genre::Ecrire, ""},
      {"new, seed taken", std::nullopt, CAT, "1", VerdictFiche::Genre::Refus,
       "Tête de série 1 déjà attribuée à DUPONT Jean dans cette catégorie."},
      {"not a seed", std::nullopt, CAT, "7", VerdictFiche::Genre::Refus, TEXTE_TETE_DE_SERIE_INVALIDE},
      {"its own seed kept", dupont, CAT, "1", VerdictFiche::Genre::Ecrire, ""},
      {"moved into a category whose 1 is taken", martin, CAT, "1", VerdictFiche::Genre::Refus,
       "Tête de série 1 déjà attribuée à DUPONT Jean"},
      {"moved with its seed cleared", martin, CAT, "", VerdictFiche::Genre::Ecrire, ""},
  };
  // The cases share one database because verifier_fiche only gives a verdict. Seed 2, judged free
  // in the first case, is still free when the fighter is inserted after the loop.
  for (const auto& k : cas) {
    SCOPED_TRACE(k.quoi);
    ChampsFiche f = nouveau;
    if (k.fiche) f = *lire_fiche(c.db(), *k.fiche);
    f.categorie = k.categorie;
    f.tete_de_serie = k.tete_de_serie;
    const VerdictFiche v = verifier_fiche(c.db(), nettoyer_champs_fiche(f), deux_categories(), k.fiche);
    EXPECT_EQ(v.genre, k.genre) << v.message.texte;
    EXPECT_NE(v.message.texte.find(k.message), std::string::npos) << v.message.texte;
  }

  const long long petit = inserer_combattant(c.db(), nettoyer_champs_fiche(nouveau));
  EXPECT_EQ(c.valeur(petit, "tete_de_serie"), Valeur(2LL));
  EXPECT_EQ(lire_fiche(c.db(), petit)->tete_de_serie, "2");
  // Taken meanwhile by another program: the write checks again under its lock and writes nothing.
  ChampsFiche vole = *lire_fiche(c.db(), martin);
  // MARTIN holds 1 in the other category and DUPONT holds 1 in this one. The card goes straight to
  // the write without a verdict, as if the seed had been taken between the check and the write.
  vole.categorie = CAT;
  EXPECT_THROW(mettre_a_jour_combattant(c.db(), martin, vole), std::runtime_error);
  EXPECT_EQ(c.texte(martin, "categorie"), AUTRE_CAT);
  // With the seed cleared the same move goes through, and the column becomes NULL rather than 0 or
  // empty text.
  vole.tete_de_serie = "";
  ASSERT_TRUE(mettre_a_jour_combattant(c.db(), martin, vole));
  EXPECT_EQ(c.valeur(martin, "tete_de_serie"), Valeur(std::monostate{}));

  // Once the fights are written the seed no longer changes; the rest of the card still may.
  ecrire_combat(c.db());
  ChampsFiche apres = *lire_fiche(c.db(), petit);
  // Seed 3 is free in this category, where 1 and 2 are held, so the refusal can only come from the
  // validated dispatch.
  apres.tete_de_serie = "3";
  const VerdictFiche v = verifier_fiche(c.db(), apres, deux_categories(), petit);
  EXPECT_EQ(v.genre, VerdictFiche::Genre::Refus);
  EXPECT_EQ(v.message.titre, TITRE_DISPATCH_VALIDE);
  // Back to the stored seed: the lock compares the card with the database and objects to a changed
  // seed, not to the presence of one. The new club is therefore accepted, by the check and by the
  // write.
  apres.tete_de_serie = "2";
  apres.club = "Autre club";
  EXPECT_EQ(verifier_fiche(c.db(), apres, deux_categories(), petit).genre, VerdictFiche::Genre::Ecrire);
  EXPECT_TRUE(mettre_a_jour_combattant(c.db(), petit, apres));
}

// Two fighters may both be seed 1 while their categories are spelled differently. Correcting the
// spelling brings them together, and only then does the duplicate exist, so the correction has to
// check the category as it would be afterwards.
TEST(CorrectionTeteDeSerie, DeuxTetesDeSerieReuniesRefusentLaCorrection) {
  CompetitionRegistre c;
  const auto dupont = c.ajouter({.nom = "DUPONT", .prenom = "Jean", .categorie = CAT});
  const auto faute = c.ajouter({.nom = "MARTIN", .prenom = "Paul", .categorie = "Senor H -70"});
  const auto libre = c.ajouter({.nom = "PETIT", .prenom = "Luc", .categorie = "Senor H -70"});
  c.definir_tete_de_serie(dupont, 1LL);
  c.definir_tete_de_serie(faute, 1LL);
  // The try block is there to read the message, which must name the seed, the category and both
  // fighters. ADD_FAILURE records the failure without throwing, so the catch does not swallow it.
  try {
    _appliquer_correction_categorie(c.db(), {faute, libre}, CAT);
    ADD_FAILURE() << "correction written";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Tête de série 1 attribuée deux fois dans la catégorie « Senior H -70 kg » : "
                                         "DUPONT Jean et MARTIN Paul."),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(c.texte(faute, "categorie"), "Senor H -70");
  // PETIT has no seed and could have moved alone, but the correction covers both rowids in one go
  // and a conflict on one leaves both unchanged.
  EXPECT_EQ(c.texte(libre, "categorie"), "Senor H -70") << "refused whole";
  // 3 is free in the target category, so the same call with the same fighters now succeeds.
  c.definir_tete_de_serie(faute, 3LL);
  _appliquer_correction_categorie(c.db(), {faute, libre}, CAT);
  EXPECT_EQ(c.texte(faute, "categorie"), CAT);
}

// ---------------------------------------------------------------------------------------------
// Import

class ImportTeteDeSerie : public testing::Test {
 protected:
  // Writes the text to a file in the competition's folder and imports it by the register's route.
  // Tests that import several lists in a row add to the same database.
  IssueImportListe importer_csv(const std::string& contenu, const std::string& nom = "liste.csv") {
    const fs::path f = c_.dossier() / nom;
    test::ecrire_fichier(f, contenu);
    return importer_liste(RouteImport::Registre, c_.db(), f);
  }
  std::vector<std::pair<std::string, Valeur>> stockes() const {
    SQLite::Database d(vers_utf8(c_.db()), SQLite::OPEN_READONLY);
    // Rowid order puts the fighter imported last at the end, which the tests rely on when they
    // read back().
    SQLite::Statement q(d, "SELECT nom, tete_de_serie FROM combattants ORDER BY rowid");
    std::vector<std::pair<std::string, Valeur>> v;
    while (q.executeStep()) {
      // NULL is kept apart from any number, so a seed of 0 would not pass for no seed. The cast
      // picks the integer type of Valeur explicitly: the 64-bit type returned by SQLiteCpp is long
      // on some platforms, which does not convert to the variant without ambiguity.
      v.emplace_back(q.getColumn(0).getString(),
                     q.getColumn(1).isNull() ? Valeur(std::monostate{}) : Valeur(static_cast<long long>(q.getColumn(1).getInt64())));
    }
    return v;
  }

  CompetitionRegistre c_;
};

// Headers are recognised whatever their case, accents and surrounding blanks, with spaces or
// underscores between the words, and also under the short names TdS and seed.
TEST_F(ImportTeteDeSerie, ChaqueEnteteLue) {
  int k = 0;
  for (const char* entete : {"tete_de_serie", "Tête de série", " TdS ", "SEED", "tête_de_série", "tete de serie"}) {
    SCOPED_TRACE(entete);
    // Each pass uses a new name, category and file. As the lists pile up in one database, a second
    // seed 2 in the same category would be refused as a duplicate.
    const std::string nom = "NOM" + std::to_string(++k);
    const auto issue = importer_csv(std::string("nom;prenom;categorie;club;") + entete + "\n" + nom + ";Jean;Cat " +
                                        std::to_string(k) + ";Club;2\n",
                                    "liste" + std::to_string(k) + ".csv");
    ASSERT_TRUE(issue.reussi()) << issue.raison;
    EXPECT_EQ(stockes().back(), (std::pair<std::string, Valeur>{nom, 2LL}));
  }
  // A workbook's number cell (2.0) under the accented header, by the register's road.
  test::FeuilleTest inscription{"Inscription", {}};
  const auto t = [](const char* s) { return test::CelluleTest(std::string(s)); };
  // The seed is a floating-point cell, which is how a workbook holds its numbers. It must be
  // stored as the integer 3, not as 3.0 or refused the way "1.5" is in the register's cell.
  inscription.lignes = {{t("nom"), t("prenom"), t("categorie"), t("licence"), t("club"), t("Tête de série")},
                        {t("classeur"), t("Léa"), t(CAT), t(""), t("Club"), 3.0}};
  const fs::path xlsx = c_.dossier() / "inscription.xlsx";
  test::ecrire_xlsx(xlsx, {inscription});
  const auto issue = importer_liste(RouteImport::Registre, c_.db(), xlsx);
  ASSERT_TRUE(issue.reussi()) << issue.raison;
  EXPECT_EQ(stockes().back(), (std::pair<std::string, Valeur>{"CLASSEUR", 3LL}));
}

TEST_F(ImportTeteDeSerie, ValeurRefuseeAvertieEtDoublonRefuseLaListe) {
  // A value that is not a seed does not stop the import: A (5) and B (letter) are registered
  // without one and reported. C's empty cell is simply no seed, so it is missing from the report.
  // D's 1 is kept and is used again by the second case below.
  const auto issue = importer_csv("nom;prenom;categorie;club;tds\nA;a;X;C;5\nB;b;X;C;a\nC;c;X;C;\nD;d;X;C;1\n");
  ASSERT_TRUE(issue.reussi()) << issue.raison;
  EXPECT_EQ(stockes(), (std::vector<std::pair<std::string, Valeur>>{
                           {"A", std::monostate{}}, {"B", std::monostate{}}, {"C", std::monostate{}}, {"D", 1LL}}));
  EXPECT_EQ(issue.tete_de_serie_refusee, (std::vector<std::string>{"A A : « 5 »", "B B : « a »"}));
  const auto messages = messages_import(RouteImport::Registre, issue);
  // The import's own result comes first and the refused seeds follow in a separate message.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].titre, "Têtes de série refusées");
  EXPECT_NE(messages[1].texte.find("2 combattant(s) importé(s) sans tête de série (valeur refusée) :\nA A : « 5 »"),
            std::string::npos)
      << messages[1].texte;

  struct Cas {
    const char* quoi;
    const char* liste;
    const char* raison;
  };
  // Unlike an unreadable value, a duplicate refuses the whole list. In the first case both holders
  // are in the list; in the second, H meets D, registered by the import above, and G is turned
  // away too although seed 3 is free in Z.
  const Cas cas[] = {
      {"repeated in the list", "nom;prenom;categorie;club;tds\nE;e;Y;C;2\nF;f;Y;C;2\n",
       "F F : Tête de série 2 déjà attribuée à E E dans la catégorie « Y »."},
      {"held by a registered fighter", "nom;prenom;categorie;club;tds\nG;g;Z;C;3\nH;h;X;C;1\n",
       "H H : Tête de série 1 déjà attribuée à D D dans la catégorie « X »."},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.quoi);
    // The table is compared before and after instead of being counted, so a changed seed on an
    // existing fighter would show up as well as an added row.
    const auto avant = stockes();
    const auto refus = importer_csv(k.liste, "refus.csv");
    EXPECT_FALSE(refus.reussi());
    EXPECT_NE(refus.raison.find(k.raison), std::string::npos) << refus.raison;
    EXPECT_EQ(stockes(), avant) << "nothing written";
    const auto m = messages_import(RouteImport::Registre, refus);
    // A failed import gives a single error message, with no second one about seeds, since nobody
    // was imported.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].genre, Message::Genre::Erreur);
    EXPECT_NE(m[0].texte.find("L'import a échoué.\n"), std::string::npos) << m[0].texte;
  }
}

}  // namespace
}  // namespace korvalis
