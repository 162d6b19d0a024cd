// The fighter cards driven as a user would: typing in the fields, choosing a club and a category,
// clicking the buttons and answering the questions, over a real competition database.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "fighters/registre.h"
#include "fighters/ui_fiche_combattant.h"
#include "support/competition_registre.h"
#include "support/fausse_plateforme.h"
#include "ui_registre_outils.h"

namespace korvalis {
namespace {

using test::Appel;
using test::CompetitionRegistre;
using test::Genre;

// Opens the card for a new or an existing fighter over a temporary competition, types into its
// fields, clicks save or delete, then compares three things: the messages recorded by dialogues_,
// the rows read back from the database, and rappels_, the number of times the card called its
// callback. A save that goes through or a fighter found missing calls it once, while a refused
// entry leaves it alone and keeps the card open. Answers to questions are queued with repondre()
// before the click that asks them.
class FicheUi : public testing::Test {
 protected:
  // Cards left open by a test are closed here, before the fixture's members are destroyed, because
  // their callbacks capture the fixture and increment rappels_.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->close();
    test::purger();
  }

  // EXPECT_NE is used because ASSERT macros need a function returning void. A null popup is
  // therefore reported here but still returned to the caller.
  QWidget* nouveau() {
    QWidget* p = popup_ajouter_combattant(nullptr, c_.db(), [this] { ++rappels_; });
    EXPECT_NE(p, nullptr);
    return p;
  }

  // Clears before typing, so an empty text empties the field and a card can be filled again after
  // a refusal. ASSERT_NE leaves only this helper, not the test that called it.
  static void remplir(QWidget* p, const char* nom, const std::string& texte) {
    auto* champ = test::enfant<QLineEdit>(p, nom);
    ASSERT_NE(champ, nullptr) << nom;
    champ->clear();
    test::taper(champ, texte);
  }

  // The club box is editable, so the text is typed into its line edit and may be a club absent
  // from the list. No list entry is picked by index.
  static void club(QWidget* p, const std::string& texte) {
    auto* b = test::enfant<QComboBox>(p, "champ_club");
    b->setEditText(QString());
    test::taper(b->lineEdit(), texte);
  }

  // The category box is not editable, so the label must match an entry. Without the assertion, a
  // missing label would give index -1 and silently clear the choice.
  static void categorie(QWidget* p, const std::string& libelle) {
    auto* b = test::enfant<QComboBox>(p, "champ_categorie");
    const int i = b->findText(qstr(libelle));
    ASSERT_GE(i, 0) << libelle;
    b->setCurrentIndex(i);
  }

  // Every text field is replaced, even by an empty string, but an empty cat leaves the category as
  // it was. Calling this again on the same popup therefore starts from fresh texts.
  void saisir(QWidget* p, const std::string& nom, const std::string& prenom, const std::string& dn,
              const std::string& club_, const std::string& licence, const std::string& cat) {
    remplir(p, "champ_nom", nom);
    remplir(p, "champ_prenom", prenom);
    remplir(p, "champ_date_naissance", dn);
    club(p, club_);
    remplir(p, "champ_licence", licence);
    if (!cat.empty()) categorie(p, cat);
  }

  // The highest rowid is the latest insert as long as new rows are numbered upwards. A separate
  // read-only connection is opened for each call, so it sees only what the card has committed.
  long long dernier_rowid() const {
    SQLite::Database d(vers_utf8(c_.db()), SQLite::OPEN_READONLY);
    return d.execAndGet("SELECT MAX(rowid) FROM combattants").getInt64();
  }

  CompetitionRegistre c_;
  test::FauxDialogues dialogues_;
  test::FaussePlateforme plateforme_;
  int rappels_ = 0;
};

TEST_F(FicheUi, NewFighterCleanedUpAndStored) {
  c_.ajouter({.nom = "X", .prenom = "Y", .club = "TEAM X"});
  c_.ajouter({.nom = "Z", .prenom = "W", .club = "Team X"});
  QWidget* p = nouveau();
  EXPECT_EQ(utf8(p->windowTitle()), "Nouveau Combattant");
  EXPECT_EQ(p->windowModality(), Qt::ApplicationModal);
  EXPECT_GE(p->width(), 400);
  EXPECT_GE(p->height(), 500);
  auto* clubs = test::enfant<QComboBox>(p, "champ_club");
  ASSERT_EQ(clubs->count(), 1) << "Team X once, spelled as the first met";
  EXPECT_EQ(utf8(clubs->itemText(0)), "TEAM X");
  EXPECT_TRUE(clubs->currentText().isEmpty());
  auto* cats = test::enfant<QComboBox>(p, "champ_categorie");
  EXPECT_EQ(cats->count(), 16);
  EXPECT_EQ(cats->currentIndex(), -1) << "starts empty";
  EXPECT_FALSE(cats->isEditable());

  // Each value is untidy in its own way: lower case names, a day and month without leading zeros,
  // spaces around and inside the club, spaces around the licence. The checks below show what each
  // becomes in the database.
  saisir(p, "dupont", "jean-pierre", "5/3/2001", "  Team   X  ", " AB12 ", "Senior H -70 kg");
  test::cliquer_bouton(p, "bouton_enregistrer");
  test::purger();
  EXPECT_TRUE(dialogues_.appels().empty());
  EXPECT_EQ(rappels_, 1);
  EXPECT_EQ(test::fenetre("popup_ajouter_combattant"), nullptr) << "closed after the insert";
  const auto id = dernier_rowid();
  EXPECT_EQ(c_.texte(id, "nom"), "DUPONT");
  // Only the first letter is raised; the part after the hyphen stays in lower case.
  EXPECT_EQ(c_.texte(id, "prenom"), "Jean-pierre");
  EXPECT_EQ(c_.texte(id, "date_naissance"), "2001-03-05");
  // Outer spaces are dropped and the inner run of three becomes one. The typed spelling is kept,
  // not replaced by the "TEAM X" offered in the list.
  EXPECT_EQ(c_.texte(id, "club"), "Team X");
  EXPECT_EQ(c_.texte(id, "licence"), "AB12");
  EXPECT_EQ(c_.texte(id, "categorie"), "Senior H -70 kg");
  EXPECT_EQ(c_.valeur(id, "dossier_valide"), test::Valeur(0LL));
  // A new fighter gets an empty string here, not NULL; the variant comparison tells the two apart.
  EXPECT_EQ(c_.valeur(id, "observations"), test::Valeur(std::string()));
}

TEST_F(FicheUi, MissingFieldsWarnAndThePopupStays) {
  QWidget* p = nouveau();
  // The club holds only spaces and must count as missing. The birth date and licence are empty
  // too, but the message does not list them as required.
  saisir(p, "dupont", "jean", "", "   ", "", "Senior H -70 kg");
  test::cliquer_bouton(p, "bouton_enregistrer");
  ASSERT_EQ(dialogues_.appels().size(), 1u);
  EXPECT_EQ(dialogues_.appels()[0],
            (Appel{Genre::Avertissement, "Incomplet", "Nom, prénom, club et catégorie sont obligatoires."}));
  EXPECT_EQ(test::fenetre("popup_ajouter_combattant"), p);
  EXPECT_EQ(utf8(test::enfant<QLineEdit>(p, "champ_nom")->text()), "dupont") << "fields unchanged";
  EXPECT_EQ(c_.nombre(), 0);
  EXPECT_EQ(rappels_, 0);
}

// One stored fighter is met by four entries on the same popup, from the firmest clash to the
// weakest: licence, names with birth date, licence in another case, names alone. The first three
// are refused outright and only the last asks.
TEST_F(FicheUi, DuplicatesOfANewFighter) {
  c_.ajouter({.nom = "DUPONT", .prenom = "Jean", .club = "Team X", .licence = "AB12", .date_naissance = "2001-03-05"});
  QWidget* p = nouveau();
  // Same licence, trimmed: refused.
  saisir(p, "martin", "paul", "", "Club", "  AB12 ", "Senior H -70 kg");
  test::cliquer_bouton(p, "bouton_enregistrer");
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Avertissement, "Doublon", "Un combattant avec la licence AB12 existe déjà.\nAucun ajout effectué."}));
  EXPECT_EQ(c_.nombre(), 1);
  // Same names and birth date: refused.
  saisir(p, "dupont", "jean", "05/03/2001", "Club", "", "Senior H -70 kg");
  test::cliquer_bouton(p, "bouton_enregistrer");
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Avertissement, "Doublon",
                   "Jean DUPONT avec la date de naissance 2001-03-05 existe déjà.\nAucun ajout effectué."}));
  // The same licence in other letters, beside the same names: a duplicate licence, not a homonym.
  saisir(p, "dupont", "jean", "", "Club", "ab12", "Senior H -70 kg");
  test::cliquer_bouton(p, "bouton_enregistrer");
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Avertissement, "Doublon", "Un combattant avec la licence ab12 existe déjà.\nAucun ajout effectué."}));
  EXPECT_EQ(c_.nombre(), 1);
  // Homonym: "no" keeps the popup, "yes" adds.
  saisir(p, "dupont", "jean", "", "Club", "CD34", "Senior H -70 kg");
  dialogues_.repondre(false);
  test::cliquer_bouton(p, "bouton_enregistrer");
  EXPECT_EQ(dialogues_.dernier()->genre, Genre::Question);
  EXPECT_EQ(dialogues_.dernier()->titre, "Homonyme détecté");
  EXPECT_EQ(c_.nombre(), 1);
  EXPECT_EQ(test::fenetre("popup_ajouter_combattant"), p);
  // The fields are still filled after the "no", so a second click submits the same entry again.
  dialogues_.repondre(true);
  test::cliquer_bouton(p, "bouton_enregistrer");
  test::purger();
  EXPECT_EQ(c_.nombre(), 2);
  EXPECT_EQ(c_.texte(dernier_rowid(), "licence"), "CD34");
  // Three refusals and one "no" came before; only the insert called back.
  EXPECT_EQ(rappels_, 1);
}

TEST_F(FicheUi, CardShowsStoredValuesAndSavesWithoutWarningOnItself) {
  const auto id = c_.ajouter({.nom = "DUPONT", .prenom = "Jean-Pierre", .categorie = "senior h -70 KG",
                              .club = "Team X", .licence = "AB12", .date_naissance = "2001-03-05",
                              .dossier_valide = 1LL, .poids_reel = 70.0, .observations = std::string("note")});
  QWidget* p = popup_fiche_combattant(nullptr, c_.db(), id, [this] { ++rappels_; });
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(utf8(p->windowTitle()), "Fiche combattant");
  EXPECT_EQ(utf8(test::enfant<QLineEdit>(p, "champ_prenom")->text()), "Jean-Pierre");
  EXPECT_EQ(utf8(test::enfant<QComboBox>(p, "champ_club")->currentText()), "Team X");
  auto* cats = test::enfant<QComboBox>(p, "champ_categorie");
  // The stored category is not an entry of the list, so nothing can be selected and the box shows
  // it as placeholder text instead.
  EXPECT_EQ(cats->currentIndex(), -1);
  EXPECT_EQ(utf8(cats->placeholderText()), "senior h -70 KG") << "shown even though not listed";
  // Nothing was edited, yet the save goes through the same duplicate checks. Without excluding the
  // fighter's own row, its licence AB12 would be reported as taken.
  test::cliquer_bouton(p, "bouton_enregistrer");
  test::purger();
  EXPECT_TRUE(dialogues_.appels().empty());
  EXPECT_EQ(rappels_, 1);
  // Saving cleans the names even when they were not touched: "Jean-Pierre" comes back as
  // "Jean-pierre".
  EXPECT_EQ(c_.texte(id, "prenom"), "Jean-pierre");
  // With index -1 the stored label is kept, so saving a card does not erase a category that is no
  // longer listed.
  EXPECT_EQ(c_.texte(id, "categorie"), "senior h -70 KG");
  EXPECT_EQ(c_.valeur(id, "dossier_valide"), test::Valeur(1LL)) << "validations untouched";
  EXPECT_EQ(c_.valeur(id, "poids_reel"), test::Valeur(70.0));
  EXPECT_EQ(c_.texte(id, "observations"), "note");
}

// The seed field of both cards: a taken number is refused naming its holder and the card stays; a
// free one is stored, shown again on the card and cleared from it.
TEST_F(FicheUi, TeteDeSerieSurLaFicheNouvelleEtExistante) {
  const auto dupont = c_.ajouter({.nom = "DUPONT", .prenom = "Jean", .categorie = "Senior H -70 kg", .club = "C"});
  c_.definir_tete_de_serie(dupont, 1LL);
  QWidget* p = nouveau();
  saisir(p, "roy", "luc", "", "Club", "", "Senior H -70 kg");
  remplir(p, "champ_tete_de_serie", "1");
  test::cliquer_bouton(p, "bouton_enregistrer");
  test::purger();
  // Compares the whole list of messages, so it also proves that the refusal was the only one.
  EXPECT_EQ(dialogues_.appels(), (std::vector<test::Appel>{{test::Genre::Avertissement, TITRE_TETE_DE_SERIE,
                                                            "Tête de série 1 déjà attribuée à DUPONT Jean dans cette catégorie."}}));
  ASSERT_NE(test::fenetre("popup_ajouter_combattant"), nullptr) << "the card stays to be mended";
  remplir(p, "champ_tete_de_serie", "2");
  test::cliquer_bouton(p, "bouton_enregistrer");
  test::purger();
  const auto roy = dernier_rowid();
  EXPECT_EQ(c_.texte(roy, "nom"), "ROY");
  EXPECT_EQ(c_.valeur(roy, "tete_de_serie"), test::Valeur(2LL));

  QWidget* fiche = popup_fiche_combattant(nullptr, c_.db(), roy, [this] { ++rappels_; });
  ASSERT_NE(fiche, nullptr);
  EXPECT_EQ(utf8(test::enfant<QLineEdit>(fiche, "champ_tete_de_serie")->text()), "2");
  remplir(fiche, "champ_tete_de_serie", "");
  test::cliquer_bouton(fiche, "bouton_enregistrer");
  test::purger();
  // An emptied seed field is stored as NULL, which is what monostate stands for here, and not as
  // 0.
  EXPECT_EQ(c_.valeur(roy, "tete_de_serie"), test::Valeur(std::monostate{}));
  EXPECT_EQ(dialogues_.appels().size(), 1u) << "no other message";
}

TEST_F(FicheUi, CardDuplicatesExcludeTheFighterItself) {
  const auto a = c_.ajouter({.nom = "DUPONT", .prenom = "Jean", .categorie = "Senior H -70 kg", .club = "C",
                             .licence = "L1", .date_naissance = "2001-03-05"});
  const auto b = c_.ajouter({.nom = "DURAND", .prenom = "Luc", .categorie = "Senior H -70 kg", .club = "C",
                             .licence = "L2"});
  QWidget* p = popup_fiche_combattant(nullptr, c_.db(), b, [this] { ++rappels_; });
  ASSERT_NE(p, nullptr);
  // L1 belongs to the other fighter, so it is refused. L2, put back below, is this fighter's own
  // and raises nothing.
  remplir(p, "champ_licence", "L1");
  test::cliquer_bouton(p, "bouton_enregistrer");
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Avertissement, "Doublon", "Un autre combattant avec la licence L1 existe déjà."}));
  remplir(p, "champ_licence", "L2");
  remplir(p, "champ_nom", "dupont");
  remplir(p, "champ_prenom", "JEAN");
  remplir(p, "champ_date_naissance", "2001-03-05");
  test::cliquer_bouton(p, "bouton_enregistrer");
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Avertissement, "Doublon",
                   "Un autre combattant Jean DUPONT avec la même date de naissance existe déjà."}));
  // Without the birth date only the names still match, which turns the refusal into a question.
  // Accepting it leaves two fighters named DUPONT in the table.
  remplir(p, "champ_date_naissance", "");
  dialogues_.repondre(true);
  test::cliquer_bouton(p, "bouton_enregistrer");
  EXPECT_EQ(dialogues_.dernier()->texte,
            "Un autre combattant Jean DUPONT existe déjà, mais sans licence identique ni date de naissance "
            "identique.\nVoulez-vous conserver cette modification ?");
  test::purger();
  EXPECT_EQ(c_.texte(b, "nom"), "DUPONT");
  EXPECT_EQ(c_.texte(a, "nom"), "DUPONT");
  EXPECT_EQ(rappels_, 1);
}

TEST_F(FicheUi, DeleteAsksThenRemovesTheRow) {
  const auto id = c_.ajouter({.nom = "A", .prenom = "B", .club = "C"});
  QWidget* p = popup_fiche_combattant(nullptr, c_.db(), id, [this] { ++rappels_; });
  ASSERT_NE(p, nullptr);
  // After a "no" the card stays usable: the same button is clicked again below and asks afresh.
  dialogues_.repondre(false);
  test::cliquer_bouton(p, "bouton_supprimer");
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Question, "Suppression", "Supprimer définitivement ce combattant de la base ?"}));
  EXPECT_EQ(c_.nombre(), 1);
  dialogues_.repondre(true);
  test::cliquer_bouton(p, "bouton_supprimer");
  test::purger();
  EXPECT_EQ(c_.nombre(), 0);
  EXPECT_EQ(rappels_, 1);
  EXPECT_EQ(test::fenetre("popup_fiche_combattant"), nullptr);
}

TEST_F(FicheUi, CardOfAFighterDeletedMeanwhile) {
  // The table is empty, so rowid 42 matches nothing. No card is returned, but the callback still
  // runs once so that the caller can refresh what it shows.
  EXPECT_EQ(popup_fiche_combattant(nullptr, c_.db(), 42, [this] { ++rappels_; }), nullptr);
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Erreur, "Erreur", "Combattant introuvable (il a peut-être été supprimé)."}));
  EXPECT_EQ(rappels_, 1);
}

TEST_F(FicheUi, EcritureDUnCombattantSupprimeEntreTempsEstUnEchec) {
  struct Cas {
    const char* bouton;
    const char* message;
  };
  // Both buttons share the end of the message and differ in its start, which names the action that
  // failed.
  for (const Cas& cas : {Cas{"bouton_enregistrer", "Impossible d'enregistrer : Combattant introuvable (il a peut-être été supprimé)."},
                         Cas{"bouton_supprimer", "Impossible de supprimer : Combattant introuvable (il a peut-être été supprimé)."}}) {
    const auto id = c_.ajouter({.nom = "A", .prenom = "B", .categorie = "Senior H -70 kg", .club = "C"});
    QWidget* p = popup_fiche_combattant(nullptr, c_.db(), id, [this] { ++rappels_; });
    ASSERT_NE(p, nullptr);
    {
      // The row is removed through another connection while the card is open, so the card learns
      // of it only when it writes. An UPDATE or DELETE that matches no row is no error for SQLite,
      // so the card has to notice it by itself.
      SQLite::Database d(vers_utf8(c_.db()), SQLite::OPEN_READWRITE);
      SQLite::Statement del(d, "DELETE FROM combattants WHERE rowid = ?");
      del.bind(1, static_cast<int64_t>(id));
      del.exec();
    }
    // The counter and the recorded messages carry over from one pass of the loop to the next, so
    // they are reset before each click.
    rappels_ = 0;
    dialogues_.effacer();
    dialogues_.repondre(true);  // the deletion's question
    test::cliquer_bouton(p, cas.bouton);
    test::purger();
    EXPECT_EQ(*dialogues_.dernier(), (Appel{Genre::Erreur, "Erreur", cas.message})) << cas.bouton;
    EXPECT_EQ(test::fenetre("popup_fiche_combattant"), nullptr) << "nothing left to edit: the card closes";
    EXPECT_EQ(rappels_, 1) << "the register reloads without the fighter";
    EXPECT_EQ(c_.nombre(), 0);
  }
}

TEST_F(FicheUi, WithoutDisciplineNoFighterCanBeSaved) {
  CompetitionRegistre sans(std::nullopt);
  QWidget* p = popup_ajouter_combattant(nullptr, sans.db(), [this] { ++rappels_; });
  ASSERT_NE(p, nullptr);
  auto* cats = test::enfant<QComboBox>(p, "champ_categorie");
  ASSERT_EQ(cats->count(), 1);
  EXPECT_EQ(utf8(cats->itemText(0)), "Discipline non définie pour cette compétition");
  // The explanatory text is a real entry that can be selected, but choosing it must count as
  // having no category, or it would be stored as one.
  saisir(p, "dupont", "jean", "", "Team X", "", "Discipline non définie pour cette compétition");
  test::cliquer_bouton(p, "bouton_enregistrer");
  EXPECT_EQ(*dialogues_.dernier(),
            (Appel{Genre::Avertissement, "Incomplet", "Nom, prénom, club et catégorie sont obligatoires."}));
  EXPECT_EQ(sans.nombre(), 0);
}

TEST_F(FicheUi, DatabaseErrorOnSaveIsShownAndNothingChanges) {
  // Added before the triggers exist, since refus_ins would reject this insert as well.
  const auto id = c_.ajouter({.nom = "A", .prenom = "B", .categorie = "Senior H -70 kg", .club = "C"});
  {
    SQLite::Database d(vers_utf8(c_.db()), SQLite::OPEN_READWRITE);
    d.exec("CREATE TRIGGER refus_maj BEFORE UPDATE ON combattants BEGIN SELECT RAISE(ABORT, 'refus'); END");
    d.exec("CREATE TRIGGER refus_ins BEFORE INSERT ON combattants BEGIN SELECT RAISE(ABORT, 'refus'); END");
  }
  QWidget* p = popup_fiche_combattant(nullptr, c_.db(), id, [this] { ++rappels_; });
  ASSERT_NE(p, nullptr);
  remplir(p, "champ_nom", "nouveau");
  test::cliquer_bouton(p, "bouton_enregistrer");
  EXPECT_EQ(dialogues_.dernier()->titre, "Erreur SQL");
  EXPECT_EQ(dialogues_.dernier()->texte, "Impossible d'enregistrer : Erreur de la base de données. (refus)");
  EXPECT_EQ(c_.texte(id, "nom"), "A");
  // Unlike a fighter that has vanished, a failed write leaves the card open with its edits, and
  // the callback is not called.
  EXPECT_EQ(test::fenetre("popup_fiche_combattant"), p);
  p->close();
  test::purger();

  QWidget* n = nouveau();
  saisir(n, "x", "y", "", "C", "", "Senior H -70 kg");
  test::cliquer_bouton(n, "bouton_enregistrer");
  EXPECT_EQ(dialogues_.dernier()->titre, "Erreur SQL");
  // The same database error as on the existing card, but an insert has its own opening words.
  EXPECT_EQ(dialogues_.dernier()->texte, "Erreur d'écriture : Erreur de la base de données. (refus)");
  EXPECT_EQ(c_.nombre(), 1);
  EXPECT_EQ(rappels_, 0);
}

}  // namespace
}  // namespace korvalis
