// Category correction without the dialog: groups and their order, replacement list, the
// similarity ratio and the suggestion, and the one-transaction write.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "fighters/correction_categories.h"
#include "support/competition_registre.h"

namespace korvalis {
namespace {

using test::CompetitionRegistre;

TEST(CorrectionRatio, RatcliffObershelpAsDescribed) {
  struct Cas {
    const char* a;
    const char* b;
    double ratio;
  };
  // Values of the reference algorithm without junk heuristics.
  for (const Cas& cas : {Cas{"senior -70kg", "senior -70 kg", 0.96}, Cas{"junior -65", "senior -65", 0.8},
                         Cas{"-70 senior", "senior -70 kg", 12.0 / 23.0}, Cas{"abxcdeab", "cdeabxab", 0.625},
                         Cas{"kabcdxyzab", "abxyzkabcd", 0.5}, Cas{"abc", "abc", 1.0}, Cas{"abc", "xyz", 0.0},
                         // Ties: the run starting first in the first text wins ("a", not "b"), and
                         // with it only one character matches. Another choice would give 2/3.
                         Cas{"aba", "bca", 1.0 / 3.0},
                         // Blanks count like any other character.
                         Cas{"a  b", "a b", 6.0 / 7.0},
                         // Code points, not bytes: é is one character.
                         Cas{"élite", "elite", 0.8}}) {
    EXPECT_NEAR(ratio_similarite(std::string_view(cas.a), std::string_view(cas.b)), cas.ratio, 1e-12)
        << cas.a << " / " << cas.b;
  }
  EXPECT_EQ(ratio_similarite(std::string_view(""), std::string_view("")), 1.0);
  EXPECT_EQ(ratio_similarite(std::string_view("a"), std::string_view("")), 0.0);
}

TEST(CorrectionRatio, LongTextsIgnoreNoCharacter) {
  // A long text full of the same character: a junk heuristic would drop the popular character
  // and find nothing in common.
  const std::string a(300, 'a');
  const std::string b = std::string(150, 'a') + "b" + std::string(150, 'a');
  EXPECT_NEAR(ratio_similarite(std::string_view(a), std::string_view(b)), 600.0 / 601.0, 1e-12);
}

TEST(CorrectionSuggestion, ScoresAndThreshold) {
  const std::vector<std::string> liste{"Senior -65", "Senior -70 kg", "Senior -80 kg"};
  auto s = _meilleure_suggestion("Senior -70kg", liste);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->libelle, "Senior -70 kg");
  EXPECT_NEAR(s->score, 0.96, 1e-12);

  s = _meilleure_suggestion("Junior -65", liste);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->libelle, "Senior -65");
  EXPECT_NEAR(s->score, 0.8, 1e-12);

  EXPECT_FALSE(_meilleure_suggestion("-70 Senior", {"Senior -70 kg"}));  // about 0.52
  EXPECT_FALSE(_meilleure_suggestion("   ", liste)) << "empty key";
  EXPECT_FALSE(_meilleure_suggestion("Senior -70kg", {}));
  // Keys are normalised and folded: case and blank runs do not count.
  s = _meilleure_suggestion("SENIOR   -70 KG", liste);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->libelle, "Senior -70 kg");
  EXPECT_EQ(s->score, 1.0);
}

TEST(CorrectionSuggestion, EarlierLabelWinsEqualScoresAndEmptyKeysAreSkipped) {
  const auto s = _meilleure_suggestion("senior -7", {"", "senior -70", "senior -75", "Senior -7x"});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->libelle, "senior -70");
  // Exactly at the threshold counts: 18 of 25 characters is 0.72.
  EXPECT_GE(ratio_similarite(std::string_view("abcdefghijkl"), std::string_view("abcdefghiXXXX")), 0.72);
  EXPECT_TRUE(_meilleure_suggestion("abcdefghijkl", {"abcdefghiXXXX"}));
}

TEST(CorrectionGroupes, OrderByCountThenLabelWithoutCase) {
  std::vector<LigneCombattant> lignes;
  long long id = 0;
  const auto ajouter = [&](const std::string& categorie, int n) {
    for (int i = 0; i < n; ++i) {
      LigneCombattant c;
      c.rowid = ++id;
      c.categorie = categorie;
      lignes.push_back(c);
    }
  };
  ajouter("zeta", 3);
  ajouter("Senior H -70 kg", 2);  // known: in no group
  ajouter("Alpha", 3);
  ajouter("", 4);                 // empty: in no group
  ajouter("beta  -70", 5);        // normalised to "beta -70"
  ajouter("ALPHA", 1);            // another case: another group
  ajouter("Beta -70", 1);
  const CategoriesOfficielles officielles = std::unordered_set<std::string>{cle_categorie("Senior H -70 kg")};
  const auto groupes = _get_categories_invalides_groupes(lignes, officielles);
  ASSERT_EQ(groupes.size(), 5u);
  EXPECT_EQ(groupes[0], (GroupeCategorie{"beta -70", {13, 14, 15, 16, 17}}));
  EXPECT_EQ(groupes[1].libelle, "Alpha");
  EXPECT_EQ(groupes[2].libelle, "zeta");
  EXPECT_EQ(groupes[1].rowids, (std::vector<long long>{6, 7, 8}));
  // One each: ALPHA and Beta -70, by label without regard to case.
  EXPECT_EQ(groupes[3].libelle, "ALPHA");
  EXPECT_EQ(groupes[4].libelle, "Beta -70");
  EXPECT_EQ(texte_groupe(groupes[0]), "beta -70   (5 combattant(s))");

  EXPECT_TRUE(_get_categories_invalides_groupes(lignes, std::nullopt).empty()) << "no official set, no group";
  // A discipline without categories: every non-empty category is grouped.
  EXPECT_EQ(_get_categories_invalides_groupes(lignes, std::unordered_set<std::string>{}).size(), 6u);
}

TEST(CorrectionRemplacement, NormalisedDistinctSortedOrEmptyOnAMessage) {
  CategoriesDiscipline cats;
  cats.etat = CategoriesDiscipline::Etat::Libelles;
  cats.libelles = {"Senior  -70 kg", "Junior -61 kg", "Senior -70 kg", " ", "Senior\u00a0-57 kg"};
  EXPECT_EQ(liste_remplacement(cats), (std::vector<std::string>{"Junior -61 kg", "Senior -57 kg", "Senior -70 kg"}));
  for (const auto etat : {CategoriesDiscipline::Etat::AucuneCategorie, CategoriesDiscipline::Etat::ConfigIntrouvable,
                          CategoriesDiscipline::Etat::DisciplineNonDefinie, CategoriesDiscipline::Etat::ErreurLecture}) {
    cats.etat = etat;
    EXPECT_TRUE(liste_remplacement(cats).empty());
  }
}

TEST(CorrectionEcriture, AppliesTheNormalisedLabelInOneTransaction) {
  CompetitionRegistre c;
  const auto a = c.ajouter({.nom = "A", .prenom = "A", .categorie = "Senior -70kg"});
  const auto b = c.ajouter({.nom = "B", .prenom = "B", .categorie = "Senior -70kg"});
  const auto autre = c.ajouter({.nom = "C", .prenom = "C", .categorie = "Senior -70kg"});
  _appliquer_correction_categorie(c.db(), {a, b}, "  Senior H  -70 kg ");
  EXPECT_EQ(c.texte(a, "categorie"), "Senior H -70 kg");
  EXPECT_EQ(c.texte(b, "categorie"), "Senior H -70 kg");
  EXPECT_EQ(c.texte(autre, "categorie"), "Senior -70kg");

  _appliquer_correction_categorie(c.db(), {}, "Senior H -77 kg");
  _appliquer_correction_categorie(c.db(), {autre}, "   ");
  EXPECT_EQ(c.texte(autre, "categorie"), "Senior -70kg");

  {
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READWRITE);
    d.exec("CREATE TRIGGER refus BEFORE UPDATE ON combattants WHEN OLD.nom = 'C' "
           "BEGIN SELECT RAISE(ABORT, 'refus du test'); END");
  }
  EXPECT_THROW(_appliquer_correction_categorie(c.db(), {a, b, autre}, "Senior H -84 kg"), std::exception);
  EXPECT_EQ(c.texte(a, "categorie"), "Senior H -70 kg") << "the rows written before the failure are rolled back";
}

TEST(CorrectionTextes, SelectionAndQuestion) {
  const GroupeCategorie g{"Senior -75", {1, 2, 3, 4}};
  EXPECT_EQ(texte_groupe(g), "Senior -75   (4 combattant(s))");
  EXPECT_EQ(info_selection(g, Suggestion{"Senior H -77 kg", 0.8}),
            "Sélection :\n- Senior -75\n- 4 combattant(s)\n\nSuggestion : Senior H -77 kg");
  EXPECT_EQ(info_selection(g, std::nullopt), "Sélection :\n- Senior -75\n- 4 combattant(s)\n\nSuggestion : (aucune)");
  EXPECT_EQ(question_correction(g, "Senior H -77 kg"),
            "Remplacer la catégorie :\n\nSenior -75\n\npar :\n\nSenior H -77 kg\n\npour 4 combattant(s) ?");
}

}  // namespace
}  // namespace korvalis
