// The register's filter, sort, column widths and writes: what the user does in the window, without
// the window.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "fighters/registre.h"
#include "support/competition_registre.h"

namespace korvalis {
namespace {

using test::CompetitionRegistre;
using test::Inscrit;

// The displayed list holds positions in r.lignes(), not rowids, so it only makes sense with the
// register that produced it and until that register is loaded again. The order of the list is
// kept, which lets the tests compare sorts as well as selections.
std::vector<long long> ids(const RegistreCombattants& r, const std::vector<std::size_t>& affichees) {
  std::vector<long long> v;
  for (const auto i : affichees) v.push_back(r.lignes()[i].rowid);
  return v;
}

// Four fighters covering the three statuses, two clubs spelled several ways, a note.
class RegistreFiltres : public testing::Test {
 protected:
  // The insertion order matters: the tests expect unsorted results as valide_, partiel_, rien_,
  // pesee_, and read partiel_ as row 1. charger returns an error when it fails, hence the
  // ASSERT_FALSE: a failed load stops here instead of showing up as empty results later.
  void SetUp() override {
    valide_ = c_.ajouter({.nom = "DURAND", .prenom = "Marc", .categorie = "Senior H -70 kg", .club = "Team X",
                          .dossier_valide = 1LL, .poids_valide = 1LL});
    // The double space and the trailing one are deliberate: this club has to fall under the same
    // filter choice as "Team X" while its cell keeps the stored text.
    partiel_ = c_.ajouter({.nom = "MARTIN", .prenom = "Léa", .categorie = "Senior F -57 kg",
                           .club = "Team  X ", .dossier_valide = 1LL, .poids_valide = 0LL,
                           .observations = std::string("Certificat médical manquant")});
    // Neither flag is given and both end up unvalidated, which makes this the one fighter with
    // nothing validated. The category without F or H is the unknown one that carries the warning
    // sign.
    rien_ = c_.ajouter({.nom = "PETIT", .prenom = "Hugo", .categorie = "Senior -75", .club = "Brest Combat"});
    // Partial the other way round from partiel_ (weight without file). Club and category differ
    // from other rows by case alone, to show that normalising does not merge cases.
    pesee_ = c_.ajouter({.nom = "ROUX", .prenom = "Inès", .categorie = "senior f -57 kg", .club = "brest combat",
                         .dossier_valide = 0LL, .poids_valide = 1LL});
    ASSERT_FALSE(r_.charger(c_.db(), c_.config()));
  }

  std::vector<long long> filtrer(const Filtres& f) { return ids(r_, r_.filtrer(f)); }

  CompetitionRegistre c_;
  RegistreCombattants r_;
  long long valide_ = 0, partiel_ = 0, rien_ = 0, pesee_ = 0;
};

// Each case gives one text and the rowids it must find, in load order. A match is a substring,
// whatever its case, of a displayed value, so status words and symbols can be searched like names.
// The ID case relies on no other cell containing the same digit: the third rowid of a fresh table
// is 3, and the categories here hold only 0, 5 and 7.
TEST_F(RegistreFiltres, SearchOverTheElevenDisplayedValues) {
  struct Cas {
    std::string recherche;
    std::vector<long long> attendus;
  };
  for (const Cas& cas : std::vector<Cas>{
           {"", {valide_, partiel_, rien_, pesee_}},
           {"partiel", {partiel_, pesee_}},          // status words
           {"PARTIEL", {partiel_, pesee_}},
           {"❌", {partiel_, rien_, pesee_}},         // anybody with a missing validation
           {"✅", {valide_, partiel_, pesee_}},
           {"⚠", {rien_}},                            // the warning sign of the unknown category
           {"validé", {valide_}},
           {"MÉDICAL", {partiel_}},                   // notes, accented capitals lower-cased
           {"léa", {partiel_}},
           {"team  x", {partiel_}},                   // the stored club text, not trimmed
           {" x", {valide_, partiel_}},               // the search is not trimmed
           {std::to_string(rien_), {rien_}},          // the ID column
           {"introuvable", {}},
       }) {
    Filtres f;
    f.recherche = cas.recherche;
    EXPECT_EQ(filtrer(f), cas.attendus) << '"' << cas.recherche << '"';
  }
}

TEST(RegistreRecherche, AccentedCapitalsOfTheRowsAreLowerCased) {
  // Rows whose only non-ASCII letters are capitals: a byte-wise lower case would leave them as they
  // are and an accented search would find nobody.
  CompetitionRegistre c;
  const auto lefevre = c.ajouter({.nom = "LEFÈVRE", .prenom = "Élodie", .club = "ÉCOLE DE BOXE"});
  // The unaccented twin must stay out of each result below: lower-casing does not strip accents,
  // so "lefèvre" does not find LEFEVRE.
  c.ajouter({.nom = "LEFEVRE", .prenom = "Elodie", .club = "Ecole de boxe"});
  RegistreCombattants r;
  ASSERT_FALSE(r.charger(c.db(), c.config()));
  for (const std::string recherche : {"lefèvre", "élodie", "LEFÈVRE", "ÉLODIE", "école"}) {
    Filtres f;
    f.recherche = recherche;
    EXPECT_EQ(ids(r, r.filtrer(f)), (std::vector<long long>{lefevre})) << recherche;
  }
}

TEST_F(RegistreFiltres, ClubAndCategoryFiltersUseNormalisedValues) {
  // The entry meaning no filter comes first, then the distinct normalised values in byte order,
  // capitals before small letters. "Team X" and "Team  X " give one choice, whereas "Brest Combat"
  // and "brest combat" stay two.
  EXPECT_EQ(r_.choix_clubs(), (std::vector<std::string>{"Tous", "Brest Combat", "Team X", "brest combat"}));
  EXPECT_EQ(r_.choix_categories(), (std::vector<std::string>{"Toutes", "Senior -75", "Senior F -57 kg",
                                                             "Senior H -70 kg", "senior f -57 kg"}));
  Filtres f;
  f.club = "Team X";
  EXPECT_EQ(filtrer(f), (std::vector<long long>{valide_, partiel_}));
  EXPECT_EQ(r_.lignes()[1].valeurs[COL_CLUB], "Team  X ") << "the Club column shows the stored text";
  // The club set above is still active: criteria add up, and a row has to satisfy both.
  f.categorie = "Senior F -57 kg";
  EXPECT_EQ(filtrer(f), (std::vector<long long>{partiel_}));
  f = {};
  f.categorie = "Senior -75";  // the label without its warning sign
  EXPECT_EQ(filtrer(f), (std::vector<long long>{rien_}));
  f = {};
  // Invalid here means that neither validation is present. The two partial fighters are left out,
  // although their status also shows a ❌.
  f.invalides_seulement = true;
  EXPECT_EQ(filtrer(f), (std::vector<long long>{rien_}));
  f.club = "Brest Combat";
  f.recherche = "hugo";
  EXPECT_EQ(filtrer(f), (std::vector<long long>{rien_}));
  f.club = "Club disparu";  // a stale choice: nobody matches
  EXPECT_TRUE(filtrer(f).empty());
}

TEST_F(RegistreFiltres, CountersFollowTheDisplayedRows) {
  Filtres f;
  // The counts are, in order, displayed, fully validated, partial and without validation. The four
  // fighters give 4 = 1 + 2 + 1, and Team X alone gives 2 = 1 + 1 + 0.
  EXPECT_EQ(r_.compter(r_.filtrer(f)), (Compteurs{4, 1, 2, 1}));
  f.club = "Team X";
  EXPECT_EQ(r_.compter(r_.filtrer(f)), (Compteurs{2, 1, 1, 0}));
}

// The rows are built in memory, without a database. Sorting rearranges the list of positions in
// place and is stable, so what an earlier sort left behind decides between equal keys in the next
// one.
TEST(RegistreTri, IdAndWeightNumericallyOtherColumnsAsLowerCaseText) {
  std::vector<LigneCombattant> lignes;
  const auto ajouter = [&](long long id, std::string nom, std::string poids) {
    LigneCombattant c;
    c.rowid = id;
    c.nom = std::move(nom);
    c.poids_reel = std::move(poids);
    lignes.push_back(c);
  };
  ajouter(33, "bernard", "65");
  ajouter(2, "Albert", "100");
  ajouter(10, "albert", "72,5");
  ajouter(4, "Élise", "");
  ajouter(5, "Zoé", "118,75");
  ajouter(6, "Yann", "72.5");  // an older list's text
  RegistreCombattants r(lignes, {});
  auto affichees = r.filtrer({});

  r.trier(affichees, COL_ID, false);
  // As text, 10 would come before 2 and 33 before 4.
  EXPECT_EQ(ids(r, affichees), (std::vector<long long>{2, 4, 5, 6, 10, 33}));
  r.trier(affichees, COL_ID, true);
  EXPECT_EQ(ids(r, affichees), (std::vector<long long>{33, 10, 6, 5, 4, 2}));

  // Weights by their value, whichever separator; the fighter not weighed yet last both ways.
  r.trier(affichees, COL_POIDS, false);
  // "72,5" and "72.5" are the same weight, so fighters 10 and 6 keep the order left by the
  // descending ID sort, 10 first. An empty weight is not treated as zero, which would put fighter
  // 4 first here.
  EXPECT_EQ(ids(r, affichees), (std::vector<long long>{33, 10, 6, 2, 5, 4}));
  r.trier(affichees, COL_POIDS, true);
  EXPECT_EQ(ids(r, affichees), (std::vector<long long>{5, 2, 10, 6, 33, 4}));

  // Equal keys keep their current order in both directions (Albert / albert).
  affichees = r.filtrer({});
  // The list is rebuilt first because the weight sorts have reordered it; the tie between 2 and 10
  // must start from load order.
  r.trier(affichees, COL_NOM, false);
  // "élise" comes after "zoé": the comparison goes by bytes, and in UTF-8 an accented letter
  // starts above any ASCII one.
  EXPECT_EQ(ids(r, affichees), (std::vector<long long>{2, 10, 33, 6, 5, 4}));
  r.trier(affichees, COL_NOM, true);
  // This is not the ascending list reversed: 2 still precedes 10. Sorting upwards and then
  // reversing would swap them.
  EXPECT_EQ(ids(r, affichees), (std::vector<long long>{4, 5, 6, 33, 2, 10}));
}

// Blanks around the number are ignored, but the whole text must be a number: "12abc" gives 0, not
// 12. Unreadable text therefore shares its key with a real zero.
TEST(RegistreTri, NumericKey) {
  EXPECT_EQ(cle_numerique("33"), 33.0);
  EXPECT_EQ(cle_numerique(" 7 "), 7.0);
  EXPECT_EQ(cle_numerique("abc"), 0.0);
  EXPECT_EQ(cle_numerique(""), 0.0);
  EXPECT_EQ(cle_numerique("12abc"), 0.0);
}

// A stored 1, integer or real, goes to 0; NULL, 0, 2, empty text or any other text goes to 1. A
// plain "1 - value" would turn 2 into -1, and a truth test would turn it into 0.
TEST(RegistreBascule, SeulUnDrapeauAUnSeBasculeAZero) {
  CompetitionRegistre c;
  struct Cas {
    test::Valeur stocke;
    long long apres;
  };
  for (const Cas& cas : {Cas{std::monostate{}, 1}, Cas{0LL, 1}, Cas{std::string(), 1}, Cas{std::string("oui"), 1},
                         Cas{2LL, 1}, Cas{0.0, 1}, Cas{1LL, 0}, Cas{1.0, 0}}) {
    // The weight flag holds 2 because a toggle would rewrite it as 1: if it is still 2 afterwards,
    // the other column was not touched.
    const auto id = c.ajouter({.nom = "A", .prenom = "B", .dossier_valide = cas.stocke, .poids_valide = 2LL});
    ASSERT_TRUE(basculer_statut(c.db(), id, ChampValidation::Dossier));
    EXPECT_EQ(c.valeur(id, "dossier_valide"), test::Valeur(cas.apres)) << testing::PrintToString(cas.stocke);
    EXPECT_EQ(c.valeur(id, "poids_valide"), test::Valeur(2LL)) << "the other flag is left alone";
    ASSERT_TRUE(basculer_statut(c.db(), id, ChampValidation::Dossier));
    EXPECT_EQ(c.valeur(id, "dossier_valide"), test::Valeur(1 - cas.apres)) << "a second click turns it back";
  }
  // No row has this rowid, so the update changes nothing and the function answers false rather
  // than throwing.
  EXPECT_FALSE(basculer_statut(c.db(), 9999, ChampValidation::Poids)) << "fighter gone";
}

TEST(RegistreValidationGlobale, ProposesValiderThenInvalider) {
  CompetitionRegistre c;
  c.ajouter({.nom = "A", .prenom = "A", .dossier_valide = 1LL, .poids_valide = 1LL});
  c.ajouter({.nom = "B", .prenom = "B", .dossier_valide = 1LL, .poids_valide = 1LL});
  // One missing flag on one fighter is enough for the button to propose validating everybody.
  const auto trois = c.ajouter({.nom = "C", .prenom = "C", .dossier_valide = 1LL, .poids_valide = 0LL});
  RegistreCombattants r;
  ASSERT_FALSE(r.charger(c.db(), c.config()));
  // The action is worked out from the rows in memory, not from the file. After a global write the
  // register must be loaded again, as below, or the same action would be proposed a second time.
  auto action = action_validation_globale(r.tous_les_combattants());
  EXPECT_STREQ(action.texte, "VALIDER");
  EXPECT_EQ(question_validation_globale(action),
            "Vous êtes sur le point de VALIDER TOUS les combattants.\n\n"
            "Cela va écraser les statuts actuels (pesée + dossier) pour toute la base.\n"
            "Cette action est irréversible.\n\nContinuer ?");
  ASSERT_FALSE(_set_validation_tous(c.db(), action.valeur));
  {
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READONLY);
    // Three fighters with two flags each make 6. The read-only connection lives in its own block
    // so that it is closed before the next write.
    EXPECT_EQ(d.execAndGet("SELECT SUM(dossier_valide) + SUM(poids_valide) FROM combattants").getInt(), 6);
  }
  ASSERT_FALSE(r.charger(c.db(), c.config()));
  action = action_validation_globale(r.tous_les_combattants());
  EXPECT_STREQ(action.texte, "INVALIDER");
  EXPECT_EQ(action.valeur, 0);
  ASSERT_FALSE(_set_validation_tous(c.db(), action.valeur));
  EXPECT_EQ(c.valeur(trois, "dossier_valide"), test::Valeur(0LL));
  EXPECT_STREQ(action_validation_globale({}).texte, "INVALIDER") << "an empty register counts as all validated";
}

TEST(RegistreValidationGlobale, ErrorIsReportedAndNothingChanges) {
  CompetitionRegistre c;
  const auto id = c.ajouter({.nom = "A", .prenom = "A"});
  {
    // A trigger refusing the second row makes the one statement fail half-way.
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READWRITE);
    c.ajouter({.nom = "B", .prenom = "B"});
    // ABORT undoes what the current statement has already changed. With a single UPDATE, fighter A
    // goes back to 0 even if it was reached before B; one UPDATE per fighter would leave A
    // validated.
    d.exec("CREATE TRIGGER refus BEFORE UPDATE ON combattants WHEN NEW.nom = 'B' "
           "BEGIN SELECT RAISE(ABORT, 'refus du test'); END");
  }
  const auto erreur = _set_validation_tous(c.db(), 1);
  ASSERT_TRUE(erreur);
  EXPECT_NE(erreur->find("refus du test"), std::string::npos);
  EXPECT_EQ(c.valeur(id, "dossier_valide"), test::Valeur(0LL));
}

TEST(RegistreObservations, NoteStoredExactlyAsTyped) {
  CompetitionRegistre c;
  const auto id = c.ajouter({.nom = "A", .prenom = "B"});
  enregistrer_observations(c.db(), id, "  deux lignes\net des blancs  ");
  EXPECT_EQ(c.texte(id, "observations"), "  deux lignes\net des blancs  ");
  enregistrer_observations(c.db(), id, "");
  // Clearing a note stores an empty text, not NULL.
  EXPECT_EQ(c.valeur(id, "observations"), test::Valeur(std::string()));
}

// Opening SQLite with the create flag would leave a new empty file at a mistyped or vanished path.
// The writes must fail instead, and the last check makes sure that nothing appeared on disk.
TEST(RegistreEcritures, WritesOnAMissingFileThrowAndCreateNothing) {
  CompetitionRegistre c;
  const auto absent = c.dossier() / "absent.db";
  EXPECT_ANY_THROW(basculer_statut(absent, 1, ChampValidation::Dossier));
  EXPECT_ANY_THROW(enregistrer_poids(absent, 1, 70.0));
  EXPECT_ANY_THROW(enregistrer_observations(absent, 1, "x"));
  EXPECT_FALSE(std::filesystem::exists(absent));
}

TEST(RegistreLargeurs, FlexibleColumnsShareTheRemainingWidth) {
  const auto large = largeurs_colonnes(1900);
  ASSERT_TRUE(large);
  // The fixed columns take 500 and 24 are held back, leaving 1376 to share by weights totalling
  // 11.2: 2 for most flexible columns, 2.2 for the category, 3 for the notes. So 1376 * 2 / 11.2 =
  // 245.7 gives 245, 270.3 gives 270 and 368.6 gives 368; each share is cut down to a whole pixel.
  EXPECT_EQ(*large, (std::array<int, NB_COLONNES>{50, 245, 245, 270, 110, 245, 90, 70, 70, 368, 110}));
  const auto etroit = largeurs_colonnes(1366);
  ASSERT_TRUE(etroit);
  // 1366 - 500 - 24 leaves 842, under the 960 that the flexible minimums add up to, so each column
  // gets its minimum. The total, 1460, is then wider than the container.
  EXPECT_EQ(*etroit, (std::array<int, NB_COLONNES>{50, 160, 160, 240, 110, 180, 90, 70, 70, 220, 110}));
  EXPECT_EQ(*largeurs_colonnes(100), *etroit) << "tiny containers keep the minimums";
  // A width of 0 or 1 yields no widths at all, unlike 100, so callers must test the result before
  // using it.
  EXPECT_FALSE(largeurs_colonnes(1));
  EXPECT_FALSE(largeurs_colonnes(0));
  // The threshold: 960 of remaining width is exactly the sum of the minimums.
  const auto seuil = largeurs_colonnes(500 + 960 + 24);
  EXPECT_EQ((*seuil)[COL_OBS], 257);  // 960 * 3 / 11.2 = 257.14
  EXPECT_EQ((*seuil)[COL_NOM], 171);
  // One pixel less and the layout drops to the minimums in one step: the notes go from 257 to 220
  // without passing through values in between.
  EXPECT_EQ((*largeurs_colonnes(500 + 959 + 24))[COL_OBS], 220);
  EXPECT_EQ((*largeurs_colonnes(1900, false))[COL_OBS], 369);  // 16 px without a scroll link
}

// The tooltip sits 20 pixels right of and below the pointer. If its right side would pass the
// screen width, x becomes screen width - tooltip width - 20. From 1430, 1430 + 20 + 470 = 1920
// still fits; from 1431 it reaches 1921 and moves back to 1430.
TEST(RegistreInfobulle, StaysInsideTheRightEdge) {
  EXPECT_EQ(position_infobulle(100, 200, 300, 1920), (Position{120, 220}));
  EXPECT_EQ(position_infobulle(1800, 200, 470, 1920), (Position{1920 - 470 - 20, 220}));
  EXPECT_EQ(position_infobulle(1430, 5, 470, 1920), (Position{1450, 25})) << "exactly at the edge stays";
  EXPECT_EQ(position_infobulle(1431, 5, 470, 1920), (Position{1430, 25})) << "one pixel past the edge moves back";
}

TEST(RegistreColonnes, HeadingsAndActiveColumns) {
  EXPECT_STREQ(COLONNES_REGISTRE[COL_CAT].entete, "Catégorie ↕");
  EXPECT_STREQ(COLONNES_REGISTRE[COL_OBS].entete, "Observations ↕");
  std::vector<int> actives;
  for (int k = 0; k < NB_COLONNES; ++k)
    if (colonne_active(k)) actives.push_back(k);
  EXPECT_EQ(actives, (std::vector<int>{COL_CAT, COL_POIDS, COL_DOSSIER, COL_PESEE, COL_OBS}));
}

}  // namespace
}  // namespace korvalis

namespace korvalis {
namespace {

// ajuster_largeurs works in two stages. Flexible columns first shrink from their computed width
// towards their minimum; if the viewport is narrower still, they shrink from the minimum towards
// 60 % of it. Fixed columns keep their width throughout.
TEST(RegistreLargeurs, SqueezedIntoTheViewportDownToTheMinimums) {
  const auto calculees = *largeurs_colonnes(1900);
  const auto somme = [](const std::array<int, NB_COLONNES>& l) {
    int s = 0;
    for (const int v : l) s += v;
    return s;
  };
  EXPECT_EQ(ajuster_largeurs(calculees, 1900), calculees) << "they fit: unchanged";
  const auto serrees = ajuster_largeurs(calculees, somme(calculees) - 37);
  // The sum must be exact to the pixel: the 37 pixels do not divide evenly among five flexible
  // columns, and the rounding remainder has to be given out too.
  EXPECT_EQ(somme(serrees), somme(calculees) - 37);
  for (int k = 0; k < NB_COLONNES; ++k) {
    const auto& c = COLONNES_REGISTRE[static_cast<std::size_t>(k)];
    if (!c.flexible) EXPECT_EQ(serrees[k], c.largeur) << k;
    EXPECT_GE(serrees[k], c.largeur) << k;
    EXPECT_LE(serrees[k], calculees[k]) << k;
  }
  // Narrower than the minimums: the flexible columns give part of them, down to 60 % of each, so
  // that a 1366-pixel screen shows every column; what still cannot fit scrolls.
  const auto minimums = *largeurs_colonnes(1366);
  const auto petit_ecran = ajuster_largeurs(calculees, 1330);
  EXPECT_EQ(somme(petit_ecran), 1330);
  // Below the minimums the result depends on the viewport alone: starting from the wide layout or
  // from the minimums gives the same widths.
  EXPECT_EQ(ajuster_largeurs(minimums, 1330), petit_ecran);
  // Multiplying before dividing keeps the arithmetic in integers: 160 gives 96, 180 gives 108, 220
  // gives 132 and 240 gives 144.
  const auto plancher = [](int k) { return COLONNES_REGISTRE[static_cast<std::size_t>(k)].largeur * 60 / 100; };
  for (int k = 0; k < NB_COLONNES; ++k) {
    const auto& c = COLONNES_REGISTRE[static_cast<std::size_t>(k)];
    if (!c.flexible) {
      EXPECT_EQ(petit_ecran[k], c.largeur) << k;
      continue;
    }
    // At 1330 the minimums (1460) are 130 pixels too wide. Both strict bounds check that this is
    // shared: each flexible column gives something and none is pushed to its floor.
    EXPECT_LT(petit_ecran[k], c.largeur) << k;
    EXPECT_GT(petit_ecran[k], plancher(k)) << k;
  }
  // The floors total 576 and the fixed columns 500, so 1076 pixels are needed at least. At 800
  // each flexible column stops at its floor and the sum stays above the viewport.
  const auto tres_etroit = ajuster_largeurs(calculees, 800);
  for (int k = 0; k < NB_COLONNES; ++k)
    EXPECT_EQ(tres_etroit[k], COLONNES_REGISTRE[static_cast<std::size_t>(k)].flexible ? plancher(k) : minimums[k]) << k;
}

}  // namespace
}  // namespace korvalis
