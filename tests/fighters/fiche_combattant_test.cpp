// Fighter cards without the popups: clean-up, the cards' duplicate rule, the club list, the checks
// before a save and the writes.
#include <gtest/gtest.h>

#include "fighters/fiche_combattant.h"
#include "support/competition_registre.h"

namespace korvalis {
namespace {

using test::CompetitionRegistre;

// Gives the state in which the box lists real labels. The other states of CategoriesDiscipline
// show a message instead, and such a message must not pass for a chosen category.
CategoriesDiscipline categories_mma() {
  CategoriesDiscipline c;
  c.etat = CategoriesDiscipline::Etat::Libelles;
  c.libelles = {"Senior H -70 kg"};
  return c;
}

// The fields are, in order, nom, prenom, date_naissance, club, licence and categorie. The date is
// read day first, so 5/3/2001 becomes 2001-03-05, and the blanks inside the club shrink to one.
TEST(FicheNettoyage, CardExample) {
  const ChampsFiche saisie{" dupont ", " jean-pierre", "5/3/2001", "  Team   X  ", " AB12 ", " Senior H -70 kg "};
  EXPECT_EQ(nettoyer_champs_fiche(saisie),
            (ChampsFiche{"DUPONT", "Jean-pierre", "2001-03-05", "Team X", "AB12", "Senior H -70 kg"}));
}

TEST(FicheNettoyage, FirstNameCapitalisedNotTitleCased) {
  EXPECT_EQ(capitaliser_prenom("jean-pierre"), "Jean-pierre");
  EXPECT_EQ(capitaliser_prenom("JEAN PIERRE"), "Jean pierre");
  // In UTF-8 the first letter here takes two bytes, so the capital has to be made on a character
  // and not on a byte.
  EXPECT_EQ(capitaliser_prenom("éLODIE"), "Élodie");
  EXPECT_EQ(capitaliser_prenom("o'neil"), "O'neil");
  EXPECT_EQ(capitaliser_prenom("  "), "");
  EXPECT_EQ(nettoyer_champs_fiche({"  élise  ", "", "31/02/2001", "", "", ""}).nom, "ÉLISE");
  // 31 February does not exist, so the text is trimmed but otherwise stays as typed instead of
  // being dropped or moved to another day.
  EXPECT_EQ(nettoyer_champs_fiche({"", "", " 31/02/2001 ", "", "", ""}).date_naissance, "31/02/2001");
}

TEST(FicheNettoyage, RequiredFieldsAndRefusedMessageEntries) {
  const ChampsFiche complet{"DUPONT", "Jean", "", "Team X", "", "Senior H -70 kg"};
  EXPECT_TRUE(champs_fiche_complets(complet, categories_mma()));
  // Pointers to members let one loop blank each required field in turn. Every pass starts again
  // from the complete card, so a refusal can only come from the field just emptied.
  for (auto champ : {&ChampsFiche::nom, &ChampsFiche::prenom, &ChampsFiche::club, &ChampsFiche::categorie}) {
    ChampsFiche f = complet;
    f.*champ = "";
    EXPECT_FALSE(champs_fiche_complets(f, categories_mma()));
  }
  ChampsFiche f = complet;
  f.date_naissance = "";
  f.licence = "";
  EXPECT_TRUE(champs_fiche_complets(f, categories_mma())) << "birth date and licence are optional";
  for (const auto etat : {CategoriesDiscipline::Etat::DisciplineNonDefinie, CategoriesDiscipline::Etat::ConfigIntrouvable,
                          CategoriesDiscipline::Etat::AucuneCategorie, CategoriesDiscipline::Etat::ErreurLecture}) {
    CategoriesDiscipline message;
    message.etat = etat;
    message.erreur = "disk I/O error";
    // The message is not empty, so a check for an empty category alone would let it through and
    // save it as the fighter's category.
    f.categorie = message.entrees().front();  // what the box shows
    EXPECT_FALSE(champs_fiche_complets(f, message)) << f.categorie;
  }
}

// Seeds two fighters for the duplicate rule. Dupont's licence and birth date are stored with
// blanks around them, so a match also proves that the stored side is trimmed. Martin has no birth
// date and can only be refused through the licence.
class FicheDoublons : public testing::Test {
 protected:
  void SetUp() override {
    dupont_ = c_.ajouter({.nom = "DUPONT", .prenom = "Jean", .categorie = "Senior H -70 kg", .club = "Team X",
                          .licence = " AB12 ", .date_naissance = " 2001-03-05"});
    martin_ = c_.ajouter({.nom = "MARTIN", .prenom = "Léa", .club = "Team X", .licence = "ZZ9"});
  }
  std::optional<Doublon> detecter(std::string nom, std::string prenom, std::string dn, std::string licence,
                                  std::optional<long long> exclure = std::nullopt) {
    // Read access is enough here: looking for a duplicate must not need to write to the
    // competition.
    auto db = ouvrir_base_existante(c_.db(), Acces::Lecture);
    return _detecter_doublon_combattant(db, nom, prenom, dn, licence, exclure);
  }
  CompetitionRegistre c_;
  long long dupont_ = 0, martin_ = 0;
};

TEST_F(FicheDoublons, ReasonsInOrderWithTheImportsKeys) {
  struct Cas {
    const char* nom;
    const char* prenom;
    const char* dn;
    const char* licence;
    std::optional<RaisonDoublonFiche> raison;
  };
  for (const Cas& cas : {
           Cas{"X", "Y", "", "AB12", RaisonDoublonFiche::Licence},             // stored licence trimmed
           Cas{"X", "Y", "", " AB12\t", RaisonDoublonFiche::Licence},          // typed licence trimmed
           Cas{"X", "Y", "", "ab12", RaisonDoublonFiche::Licence},             // the import's key: case folded
           Cas{"DUPONT", "Jean", "", " aB12 ", RaisonDoublonFiche::Licence},   // licence before the homonym
           Cas{"DUPONT", "Jean", "2001-03-05", "", RaisonDoublonFiche::IdentiteDateNaissance},
           Cas{"DUPONT", "Jean", "2001-03-05", "NEW1", RaisonDoublonFiche::IdentiteDateNaissance},
           Cas{"DUPONT", "Jean", "1999-01-01", "", RaisonDoublonFiche::Homonyme},
           Cas{"DUPONT", "Jean", "", "", RaisonDoublonFiche::Homonyme},
           Cas{"Dupont", "jean", "2001-03-05", "", RaisonDoublonFiche::IdentiteDateNaissance},  // names folded
           Cas{"DUPONT", "Jean-pierre", "2001-03-05", "", std::nullopt},
           Cas{"MARTIN", "Léa", "2001-03-05", "AB12", RaisonDoublonFiche::Licence},  // licence first
       }) {
    const auto d = detecter(cas.nom, cas.prenom, cas.dn, cas.licence);
    // A missing duplicate is turned into an empty optional, so the rows that expect a reason and
    // the one that expects none go through the same comparison.
    EXPECT_EQ(d ? std::optional(d->raison) : std::nullopt, cas.raison) << cas.nom << ' ' << cas.prenom << ' ' << cas.licence;
  }
  const auto d = detecter("DUPONT", "Jean", "2001-03-05", "");
  ASSERT_TRUE(d);
  // The card found is returned with its values as stored, blanks included. Only the comparison
  // works on trimmed text.
  EXPECT_EQ(d->fiche, (FicheExistante{dupont_, "DUPONT", "Jean", " 2001-03-05", " AB12 "}));
}

// An edited card would otherwise match its own row on licence, names and date. Excluding the rowid
// hides that row only: Martin's licence ZZ9 typed on Dupont's card is still found.
TEST_F(FicheDoublons, TheEditedFighterIsExcluded) {
  EXPECT_FALSE(detecter("DUPONT", "Jean", "2001-03-05", "AB12", dupont_));
  const auto d = detecter("DUPONT", "Jean", "", "ZZ9", dupont_);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->raison, RaisonDoublonFiche::Licence);
  EXPECT_EQ(d->fiche.rowid, martin_);
}

TEST_F(FicheDoublons, VerdictsAndMessagesOfANewFighter) {
  // A rowid of nullopt stands for a fighter not yet stored, which selects the messages about an
  // addition.
  const auto verdict = [&](ChampsFiche f) { return verifier_fiche(c_.db(), f, categories_mma(), std::nullopt); };
  using G = VerdictFiche::Genre;
  using M = Message::Genre;
  auto v = verdict({"NOUVEAU", "Paul", "", "Team X", "AB12", "Senior H -70 kg"});
  EXPECT_EQ(v.genre, G::Refus);
  EXPECT_EQ(v.message, (Message{M::Avertissement, "Doublon",
                                "Un combattant avec la licence AB12 existe déjà.\nAucun ajout effectué."}));
  v = verdict({"DUPONT", "Jean", "2001-03-05", "Team X", "", "Senior H -70 kg"});
  EXPECT_EQ(v.genre, G::Refus);
  EXPECT_EQ(v.message.texte, "Jean DUPONT avec la date de naissance 2001-03-05 existe déjà.\nAucun ajout effectué.");
  // Same names, but neither a licence nor a date to settle it: the verdict is a question, and the
  // decision is left to the user.
  v = verdict({"DUPONT", "Jean", "", "Team X", "", "Senior H -70 kg"});
  EXPECT_EQ(v.genre, G::Question);
  EXPECT_EQ(v.message,
            (Message{M::Question, "Homonyme détecté",
                     "Un combattant Jean DUPONT existe déjà, mais sans licence identique ni date de naissance "
                     "identique.\nIl peut s'agir d'un homonyme.\n\nVoulez-vous quand même ajouter ce combattant ?"}));
  // The empty club is reported first, although these names would also raise the homonym question.
  v = verdict({"DUPONT", "Jean", "", "", "", "Senior H -70 kg"});
  EXPECT_EQ(v.genre, G::Incomplet);
  EXPECT_EQ(v.message, (Message{M::Avertissement, "Incomplet", "Nom, prénom, club et catégorie sont obligatoires."}));
  // The comparison ignores case, yet the message quotes the licence as typed, ab12, and not the
  // stored AB12.
  EXPECT_EQ(verdict({"NOUVEAU", "Paul", "", "Team X", "ab12", "Senior H -70 kg"}).message.texte,
            "Un combattant avec la licence ab12 existe déjà.\nAucun ajout effectué.");
  EXPECT_EQ(verdict({"NOUVEAU", "Paul", "", "Team X", "AB13", "Senior H -70 kg"}).genre, G::Ecrire);
}

// The import title-cases a first name, the card capitalises only its first letter: the fighter
// imported as "Jean-Pierre" and typed again on a card as jean-pierre is the same fighter.
TEST_F(FicheDoublons, UnPrenomComposeImporteEstRetrouveParLaFiche) {
  c_.ajouter({.nom = "TRAORE", .prenom = "Pierre-Louis", .club = "Team X", .date_naissance = "2002-09-24"});
  const ChampsFiche tape = nettoyer_champs_fiche({"traore", "pierre-louis", "24/09/2002", "Team X", "", "Senior H -70 kg"});
  // Checks the premise: the card's spelling differs from the stored Pierre-Louis, so the refusal
  // below can only come from comparing names without case.
  ASSERT_EQ(tape.prenom, "Pierre-louis");
  const auto v = verifier_fiche(c_.db(), tape, categories_mma(), std::nullopt);
  EXPECT_EQ(v.genre, VerdictFiche::Genre::Refus);
  EXPECT_EQ(v.message.texte,
            "Pierre-louis TRAORE avec la date de naissance 2002-09-24 existe déjà.\nAucun ajout effectué.");
}

TEST_F(FicheDoublons, VerdictsAndMessagesOfACard) {
  using G = VerdictFiche::Genre;
  // This second Jean DUPONT is the card being edited in the three checks that follow, so what they
  // find is another row: Martin by licence, then the first Dupont by date, then the first Dupont
  // by name alone.
  const auto homonyme = c_.ajouter({.nom = "DUPONT", .prenom = "Jean", .licence = "H1", .date_naissance = "1990-01-01"});
  auto v = verifier_fiche(c_.db(), {"DUPONT", "Jean", "1990-01-01", "Team X", "ZZ9", "Senior H -70 kg"},
                          categories_mma(), homonyme);
  EXPECT_EQ(v.message.texte, "Un autre combattant avec la licence ZZ9 existe déjà.");
  v = verifier_fiche(c_.db(), {"DUPONT", "Jean", "2001-03-05", "Team X", "H1", "Senior H -70 kg"}, categories_mma(),
                     homonyme);
  EXPECT_EQ(v.message.texte, "Un autre combattant Jean DUPONT avec la même date de naissance existe déjà.");
  // The card is saved with its own values. Its own row is excluded, but the other Jean DUPONT
  // remains, so the question is asked again.
  v = verifier_fiche(c_.db(), {"DUPONT", "Jean", "1990-01-01", "Team X", "H1", "Senior H -70 kg"}, categories_mma(),
                     homonyme);
  EXPECT_EQ(v.genre, G::Question);
  EXPECT_EQ(v.message.texte,
            "Un autre combattant Jean DUPONT existe déjà, mais sans licence identique ni date de naissance "
            "identique.\nVoulez-vous conserver cette modification ?");
}

// Eight rows give three clubs. Four of them are spellings of Team X that differ by case or blanks,
// one with a no-break space, and the two blank ones are dropped. A plain byte order would put
// alpha Gym last, after the capitals.
TEST(FicheClubs, DistinctNormalisedSortedWithoutCase) {
  CompetitionRegistre c;
  for (const char* club : {"Team X", "TEAM X", "  team\u00a0 x ", "alpha Gym", "", "   ", "Brest Combat", "Team X"})
    c.ajouter({.nom = "N", .prenom = "P", .club = club});
  EXPECT_EQ(_charger_clubs_existants(c.db()), (std::vector<std::string>{"alpha Gym", "Brest Combat", "Team X"}));
  // A missing database gives an empty list, not an exception.
  EXPECT_TRUE(_charger_clubs_existants(c.dossier() / "absent.db").empty());
}

TEST(FicheEcritures, InsertUpdateDeleteTouchOnlyTheirColumns) {
  CompetitionRegistre c;
  const ChampsFiche f{"DUPONT", "Jean-pierre", "2001-03-05", "Team X", "AB12", "Senior H -70 kg"};
  const auto id = inserer_combattant(c.db(), f);
  EXPECT_EQ(lire_fiche(c.db(), id), f);
  // A new row holds explicit zeros and an empty note rather than NULL.
  EXPECT_EQ(c.valeur(id, "dossier_valide"), test::Valeur(0LL));
  EXPECT_EQ(c.valeur(id, "poids_valide"), test::Valeur(0LL));
  EXPECT_EQ(c.valeur(id, "observations"), test::Valeur(std::string()));

  // Weight, validations and note are not the card's business.
  enregistrer_poids(c.db(), id, 70.5);
  basculer_statut(c.db(), id, ChampValidation::Poids);
  enregistrer_observations(c.db(), id, "note");
  // The date and the licence are empty on purpose: an update must clear the old values, not keep
  // them when the new ones are blank.
  const ChampsFiche g{"DURAND", "Luc", "", "Club B", "", "Senior H -77 kg"};
  EXPECT_TRUE(mettre_a_jour_combattant(c.db(), id, g));
  EXPECT_EQ(lire_fiche(c.db(), id), g);
  EXPECT_EQ(c.valeur(id, "poids_reel"), test::Valeur(70.5));
  EXPECT_EQ(c.valeur(id, "poids_valide"), test::Valeur(1LL));
  EXPECT_EQ(c.texte(id, "observations"), "note");

  EXPECT_TRUE(supprimer_combattant(c.db(), id));
  EXPECT_FALSE(lire_fiche(c.db(), id));
  EXPECT_EQ(c.nombre(), 0);
  // The fighter is gone: both writes change no row and say so.
  EXPECT_FALSE(mettre_a_jour_combattant(c.db(), id, g));
  EXPECT_FALSE(supprimer_combattant(c.db(), id));
  EXPECT_EQ(c.nombre(), 0);
  // Inserting into a missing database throws, and the next check makes sure that the attempt did
  // not leave an empty file behind.
  EXPECT_THROW(inserer_combattant(c.dossier() / "absent.db", f), std::exception);
  EXPECT_FALSE(std::filesystem::exists(c.dossier() / "absent.db"));
}

}  // namespace
}  // namespace korvalis
