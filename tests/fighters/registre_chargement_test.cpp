// The register's reads over real files: category reader and its message entries, the official set
// and the unknown-category mark, statuses, displayed values, weights.
#include <gtest/gtest.h>

#include <filesystem>

#include "fighters/registre.h"
#include "support/competition_registre.h"

namespace korvalis {
namespace {

using test::CompetitionRegistre;
using test::Inscrit;

// Each block builds its own competition, so one broken state cannot leak into the next. The reader
// reports a failure as the only entry of the vector it returns, in the place where category labels
// would stand, which is why whole vectors are compared.
TEST(RegistreCategories, MessageEntriesOfTheReader) {
  {
    CompetitionRegistre c(std::nullopt);
    EXPECT_EQ(_charger_categories_maitres_pour_competition(c.db()),
              std::vector<std::string>{"Discipline non définie pour cette compétition"});
    c.definir_discipline(0);  // recorded as 0: no discipline either
    EXPECT_EQ(_charger_categories_maitres_pour_competition(c.db()),
              std::vector<std::string>{"Discipline non définie pour cette compétition"});
  }
  {
    // Built without an argument, the fixture does have a discipline, so the message below can only
    // come from the config file removed on the next line.
    CompetitionRegistre c;
    std::filesystem::remove(c.config());
    EXPECT_EQ(_charger_categories_maitres_pour_competition(c.db()),
              std::vector<std::string>{"Config introuvable : config_globale.db"});
    // SQLite can create a missing file when it opens one, and an empty config left behind would
    // hide the "introuvable" case from the next read.
    EXPECT_FALSE(std::filesystem::exists(c.config())) << "the reader must not create the file";
  }
  {
    CompetitionRegistre c;
    // The discipline is defined here but owns no category, which has to be told apart from having
    // no discipline at all.
    c.definir_discipline(c.ajouter_discipline_vide());
    EXPECT_EQ(_charger_categories_maitres_pour_competition(c.db()),
              std::vector<std::string>{"Aucune catégorie pour cette discipline"});
  }
  {
    CompetitionRegistre c;
    // SQLite usually notices a file in the wrong format at the first read rather than at opening,
    // so the failure has to be caught around the query too.
    test::ecrire_fichier(c.config(), "ceci n'est pas une base SQLite, mais un simple fichier texte assez long");
    const auto r = _charger_categories_maitres_pour_competition(c.db());
    ASSERT_EQ(r.size(), 1u);
    // With a start position of 0, rfind can only match at the very beginning, so this is a "starts
    // with" test. The size check after it requires some detail behind the prefix, without fixing
    // its wording.
    EXPECT_EQ(r[0].rfind("Erreur lecture catégories : ", 0), 0u) << r[0];
    EXPECT_GT(r[0].size(), std::string("Erreur lecture catégories : ").size());
  }
  {
    // A competition file that is not a database: no discipline, as for any read error.
    CompetitionRegistre c;
    test::ecrire_fichier(c.db(), "pas une base");
    EXPECT_EQ(lire_categories_discipline(c.db(), c.config()).etat, CategoriesDiscipline::Etat::DisciplineNonDefinie);
  }
}

// The order is plain std::string order, character by character and not by weight: a label with
// "-100" would come before the same label with "-61", because '1' sorts before '6'.
TEST(RegistreCategories, LabelsOfTheDisciplineByAscendingLabel) {
  CompetitionRegistre c;
  const auto r = lire_categories_discipline(c.db(), c.config());
  ASSERT_EQ(r.etat, CategoriesDiscipline::Etat::Libelles);
  EXPECT_EQ(r.libelles.size(), 16u);
  EXPECT_TRUE(std::is_sorted(r.libelles.begin(), r.libelles.end()));
  EXPECT_EQ(r.libelles.front(), "Junior H -61 kg");
  for (const auto& l : r.libelles) EXPECT_EQ(l.find("Grappling"), std::string::npos) << "other discipline: " << l;
}

// One stored label with the text the register must show for it and whether it counts as known. An
// empty optional as discipline means that the competition has none recorded.
struct CasCategorie {
  const char* nom;
  std::optional<std::string> discipline;  // "VIDE": a discipline without categories
  std::string categorie;
  std::string affichee;
  bool connue;
};

class CategoriesInconnues : public testing::TestWithParam<CasCategorie> {};

TEST_P(CategoriesInconnues, MarkAndFilter) {
  const auto& cas = GetParam();
  // "VIDE" is a marker of this table and not a discipline name, so the fixture is built with "MMA"
  // and then switched to the discipline without categories. The switch must come before charger,
  // which works out the marks while loading.
  CompetitionRegistre c(cas.discipline == std::optional<std::string>("VIDE") ? std::optional<std::string>("MMA")
                                                                              : cas.discipline);
  if (cas.discipline == std::optional<std::string>("VIDE")) c.definir_discipline(c.ajouter_discipline_vide());
  c.ajouter({.nom = "A", .prenom = "B", .categorie = cas.categorie, .club = "C"});
  RegistreCombattants r;
  // charger returns its error, so a false result means that the load succeeded.
  ASSERT_FALSE(r.charger(c.db(), c.config()));
  ASSERT_EQ(r.lignes().size(), 1u);
  EXPECT_EQ(r.lignes()[0].valeurs[COL_CAT], cas.affichee);
  EXPECT_EQ(r.lignes()[0].categorie_connue, cas.connue);
  Filtres f;
  f.invalides_seulement = true;
  // The filter and the counter differ on purpose for an empty label. In the case "vide" the filter
  // keeps the row (1) while the counter gives 0, since there is no label to correct.
  EXPECT_EQ(r.filtrer(f).size(), cas.connue ? 0u : 1u);
  // Counted as invalid (and offered for correction) only with a non-empty label.
  EXPECT_EQ(r._compter_categories_invalides(), (!cas.connue && !cas.categorie.empty()) ? 1 : 0);
}

// Runs of blanks, outer blanks and the non-breaking space are normalised for display, while letter
// case is ignored only in the comparison: "senior  h  -70 KG " is known, yet shown as "senior h
// -70 KG". Without a discipline there is no list to check against, so even an empty label counts
// as known and gets no mark.
INSTANTIATE_TEST_SUITE_P(
    Registre, CategoriesInconnues,
    testing::Values(
        CasCategorie{"exact", "MMA", "Senior H -70 kg", "Senior H -70 kg", true},
        CasCategorie{"double_blanc_et_casse", "MMA", "senior  h  -70 KG ", "senior h -70 KG", true},
        CasCategorie{"espace_insecable", "MMA", "Senior\u00a0H -70 kg", "Senior H -70 kg", true},
        CasCategorie{"autre_orthographe", "MMA", "Senior -75", "⚠ Senior -75", false},
        CasCategorie{"vide", "MMA", "", "⚠ ", false},
        CasCategorie{"autre_discipline", "MMA", "Grappling Senior H -70 kg", "⚠ Grappling Senior H -70 kg", false},
        CasCategorie{"discipline_sans_categorie", "VIDE", "Senior H -70 kg", "⚠ Senior H -70 kg", false},
        CasCategorie{"discipline_sans_categorie_vide", "VIDE", "", "⚠ ", false},
        CasCategorie{"sans_discipline", std::nullopt, "Senior -75", "Senior -75", true},
        CasCategorie{"sans_discipline_vide", std::nullopt, "", "", true}),
    [](const auto& info) { return std::string(info.param.nom); });

// The status follows from the two flags: both set gives Valide, one gives Partiel, none gives
// Invalide. The four fighters cover these results with flags stored as integers, as a real and
// without a value.
TEST(RegistreChargement, StatusFlagsAndDisplayedValues) {
  CompetitionRegistre c;
  const auto partiel = c.ajouter({.nom = "PARTIEL", .prenom = "Paul", .categorie = "Senior H -70 kg", .club = "Team X",
                                  .licence = "L1", .dossier_valide = 1LL, .poids_valide = 0LL,
                                  .poids_reel = 70.0, .observations = std::string("certificat ok")});
  const auto deux = c.ajouter({.nom = "DEUX", .prenom = "Dan", .dossier_valide = 2LL, .poids_valide = 1LL});
  const auto vides = c.ajouter({.nom = "VIDE", .prenom = "Val", .dossier_valide = std::monostate{},
                                .poids_valide = std::monostate{}});
  // One flag is the integer 1 and the other the real 1.0; both must count as set for this row to
  // be Valide.
  const auto valide = c.ajouter({.nom = "OK", .prenom = "Olga", .dossier_valide = 1LL, .poids_valide = 1.0});
  RegistreCombattants r;
  ASSERT_FALSE(r.charger(c.db(), c.config()));
  ASSERT_EQ(r.lignes().size(), 4u);

  // Rows are expected in the order of insertion, so the positions 0 to 3 match the four calls
  // above.
  const auto& p = r.lignes()[0];
  EXPECT_EQ(p.rowid, partiel);
  EXPECT_EQ(p.statut, Statut::Partiel);
  EXPECT_STREQ(couleur_statut(p.statut), "#f9ffa0");
  // The values stand in column order, starting with the rowid as text. The weight 70.0 is shown as
  // "70", without a decimal part.
  const std::array<std::string, NB_COLONNES> attendu{std::to_string(partiel), "PARTIEL", "Paul", "Senior H -70 kg",
                                                     "L1", "Team X", "70", "✅", "❌", "certificat ok", "PARTIEL"};
  EXPECT_EQ(p.valeurs, attendu);

  EXPECT_EQ(r.lignes()[1].rowid, deux);
  EXPECT_EQ(r.lignes()[1].statut, Statut::Partiel) << "a flag holding 2 counts as not set";
  EXPECT_EQ(r.lignes()[1].valeurs[COL_DOSSIER], "❌");
  EXPECT_EQ(r.lignes()[2].rowid, vides);
  EXPECT_EQ(r.lignes()[2].statut, Statut::Invalide);
  EXPECT_EQ(r.lignes()[2].valeurs[COL_STATUT], "INVALIDE");
  EXPECT_EQ(r.lignes()[2].valeurs[COL_POIDS], "");
  EXPECT_EQ(r.lignes()[3].rowid, valide);
  EXPECT_EQ(r.lignes()[3].statut, Statut::Valide);
  EXPECT_EQ(r.lignes()[3].valeurs[COL_STATUT], "Validé");

  // An empty filter keeps all four rows: two partial (PARTIEL and DEUX), one valid and one
  // invalid, and these three counts add up to the total.
  EXPECT_EQ(r.compter(r.filtrer({})), (Compteurs{4, 1, 2, 1}));
  // Three fighters without club or category: no empty choice in the filters.
  EXPECT_EQ(r.choix_clubs(), (std::vector<std::string>{"Tous", "Team X"}));
  EXPECT_EQ(r.choix_categories(), (std::vector<std::string>{"Toutes", "Senior H -70 kg"}));
  EXPECT_EQ(texte_compteur_partiels(2), " ⚠️ Partiels: 2 ");
  EXPECT_EQ(texte_compteur_affiches(4), " Affichés: 4 ");
}

TEST(RegistreChargement, LoadErrorKeepsThePreviousContent) {
  CompetitionRegistre c;
  c.ajouter({.nom = "A", .prenom = "B"});
  RegistreCombattants r;
  ASSERT_FALSE(r.charger(c.db(), c.config()));
  // The file disappears after a successful load, so the second load fails while the register
  // already holds a row. That row must survive, which means the old content may only be replaced
  // once the new one has been read.
  std::filesystem::remove(c.db());
  const auto erreur = r.charger(c.db(), c.config());
  ASSERT_TRUE(erreur);
  EXPECT_FALSE(erreur->empty());
  EXPECT_EQ(r.lignes().size(), 1u);
}

TEST(RegistreRelecture, SeulLeCombattantModifieEstReluDepuisLaBase) {
  CompetitionRegistre c;
  const auto a = c.ajouter({.nom = "A", .prenom = "A", .categorie = "Senior -75", .club = "Team  X "});
  const auto b = c.ajouter({.nom = "B", .prenom = "B", .categorie = "Senior H -70 kg"});
  RegistreCombattants r;
  ASSERT_FALSE(r.charger(c.db(), c.config()));
  {
    // Changes written behind the register's back, to both fighters.
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READWRITE);
    // There is no WHERE clause, so both fighters change in the file. Row 0 still showing "A"
    // afterwards is what proves that only the requested row was read again.
    d.exec("UPDATE combattants SET dossier_valide = 1, poids_valide = 1, poids_reel = 70.5, nom = 'A2'");
  }
  // The result is the position in lignes(), here 1, and not the rowid that was passed in.
  const auto position = r.relire_combattant(c.db(), b);
  ASSERT_EQ(position, std::optional<std::size_t>(1));
  const LigneAffichee& lb = r.lignes()[1];
  EXPECT_EQ(lb.rowid, b);
  EXPECT_EQ(lb.index, 1u);
  EXPECT_EQ(lb.statut, Statut::Valide);
  EXPECT_EQ(lb.valeurs[COL_NOM], "A2") << "the whole row as the file now holds it";
  EXPECT_EQ(lb.valeurs[COL_POIDS], "70,5");
  // The lower-case copy of the values has to be rebuilt together with the row, or it would still
  // hold the old status.
  EXPECT_EQ(lb.valeurs_minuscules[COL_STATUT], "validé");
  EXPECT_TRUE(lb.categorie_connue);
  EXPECT_TRUE(r.tous_les_combattants()[1].dossier_valide);
  EXPECT_EQ(r.lignes()[0].valeurs[COL_NOM], "A") << "the other fighter is not read again";
  EXPECT_EQ(r.lignes()[0].valeurs[COL_CAT], "⚠ Senior -75");

  Filtres f;
  f.recherche = "❌";
  // Row 0 still matches "❌" because the register keeps its old flags, although both are now set in
  // the file.
  EXPECT_TRUE(r.retenue(0, f));
  EXPECT_FALSE(r.retenue(1, f)) << "both flags now set";
  // Only positions 0 and 1 exist. A position past the end is refused even by an empty filter,
  // instead of reading out of bounds.
  EXPECT_FALSE(r.retenue(2, {}));

  {
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READWRITE);
    d.exec("DELETE FROM combattants WHERE rowid = " + std::to_string(a));
  }
  EXPECT_EQ(r.relire_combattant(c.db(), a), std::nullopt) << "gone from the file";
  EXPECT_EQ(r.relire_combattant(c.db(), b + 100), std::nullopt) << "never loaded";
  // A fighter gone from the file is reported by the empty result alone; its row stays in the
  // register, so the positions of the other rows do not shift.
  EXPECT_EQ(r.lignes().size(), 2u);
  // Unlike charger, which returns its error, this call throws when the file cannot be read, so
  // callers need a handler.
  EXPECT_ANY_THROW(r.relire_combattant(c.dossier() / "absent.db", b));
  EXPECT_EQ(r.lignes()[1].valeurs[COL_NOM], "A2") << "an error leaves the row as it was";
}

TEST(RegistrePoids, SaisieALaFrancaiseOuAuPointRefusAuDela) {
  using E = SaisiePoids::Etat;
  // An expected value of {} is a default-built result, which stands for a refused entry; an empty
  // entry has its own state, Vide.
  struct Cas {
    const char* saisie;
    SaisiePoids attendu;
  };
  // Both bounds are included: "20" and "250" pass, "19,99" and "250,01" do not. Outer blanks are
  // dropped but an inner one refuses the entry, as in "7 2". Signs, exponents, "inf", "nan" and
  // non-ASCII digits are listed because general number parsers may accept some of them.
  for (const Cas& cas : {
           Cas{"72,5", {E::Nombre, 72.5}},   Cas{" 72.5 ", {E::Nombre, 72.5}}, Cas{"72", {E::Nombre, 72.0}},
           Cas{"72,", {E::Nombre, 72.0}},    Cas{"104,25", {E::Nombre, 104.25}},
           Cas{"20", {E::Nombre, 20.0}},     Cas{"250", {E::Nombre, 250.0}},   Cas{"250,0", {E::Nombre, 250.0}},
           // Beyond any fighter: a slip of the comma (6600 for 66,00), a misplaced one (7,25 for 72,5).
           Cas{"6600", {}}, Cas{"250,01", {}}, Cas{"19,99", {}}, Cas{"7,25", {}}, Cas{"0,5", {}}, Cas{",5", {}},
           Cas{"", {E::Vide, 0.0}},          Cas{" \t ", {E::Vide, 0.0}},
           Cas{"abc", {}}, Cas{"-5", {}},    Cas{"+5", {}},   Cas{"0", {}},     Cas{"0,0", {}},
           Cas{"72,5,1", {}}, Cas{"72.5,1", {}}, Cas{"72,5 kg", {}}, Cas{"7 2", {}}, Cas{"1e3", {}},
           Cas{",", {}},   Cas{"inf", {}},  Cas{"nan", {}},  Cas{"٧٢", {}},
       }) {
    EXPECT_EQ(lire_saisie_poids(cas.saisie), cas.attendu) << '"' << cas.saisie << '"';
  }
}

TEST(RegistrePoids, LimiteDeLaCategorieLueDansSonLibelle) {
  struct Cas {
    const char* libelle;
    std::optional<double> limite;
  };
  // The limit is the number between a minus sign and "kg", so "U-18 -60 kg" gives 60 and "U-18"
  // alone gives nothing. A blank after the sign, a decimal comma and capital "KG" are accepted. A
  // "+" category has no upper limit.
  for (const Cas& cas : {Cas{"Senior H -70 kg", 70.0}, Cas{"-70kg", 70.0}, Cas{"Junior F - 52,5 KG", 52.5},
                         Cas{"Poussin -18kg", 18.0}, Cas{"U-18 -60 kg", 60.0}, Cas{"+93kg", std::nullopt},
                         Cas{"Senior +93 kg", std::nullopt}, Cas{"Open", std::nullopt}, Cas{"U-18", std::nullopt},
                         Cas{"", std::nullopt}}) {
    EXPECT_EQ(limite_poids_categorie(cas.libelle), cas.limite) << cas.libelle;
  }
  EXPECT_EQ(avertissement_poids_categorie(70.0, "Senior -70 kg"), std::nullopt) << "at the limit";
  EXPECT_EQ(avertissement_poids_categorie(120.0, "Senior +93kg"), std::nullopt);
  // 72.5 is above 70, so a warning is built with both weights written the French way. It only
  // informs: its text says that the weight has been stored.
  EXPECT_EQ(avertissement_poids_categorie(72.5, "Senior -70 kg"),
            (Message{Message::Genre::Avertissement, "Poids au-dessus de la catégorie",
                     "Le poids saisi (72,5 kg) dépasse la limite de la catégorie « Senior -70 kg » (70 kg).\n"
                     "Le poids est enregistré : vérifiez la pesée ou corrigez la catégorie."}));
}

TEST(RegistrePoids, UnNombreEstStockeCommeNombreLeVideCommeTexteVide) {
  CompetitionRegistre c;
  const auto id = c.ajouter({.nom = "A", .prenom = "B"});
  // Each call loads a fresh register, so the text comes from the file and not from rows kept in
  // memory. EXPECT is used because ASSERT needs a function returning void; at(0) then throws if
  // the load gave no row.
  const auto affiche = [&] {
    RegistreCombattants r;
    EXPECT_FALSE(r.charger(c.db(), c.config()));
    return r.lignes().at(0).valeurs[COL_POIDS];
  };
  ASSERT_TRUE(enregistrer_poids(c.db(), id, lire_saisie_poids("72,5").valeur));
  // The column holds the real number 72.5, not the typed text "72,5"; the comma is put back only
  // for display.
  EXPECT_EQ(c.valeur(id, "poids_reel"), test::Valeur(72.5));
  EXPECT_EQ(affiche(), "72,5") << "shown the French way, as typed";
  ASSERT_TRUE(enregistrer_poids(c.db(), id, std::nullopt));
  // Clearing a weight stores an empty text, not NULL and not 0.
  EXPECT_EQ(c.valeur(id, "poids_reel"), test::Valeur(std::string()));
  EXPECT_EQ(affiche(), "");
  EXPECT_FALSE(enregistrer_poids(c.db(), id + 1, 70.0)) << "fighter gone: no row changed";

  // A weight of 0 stored by an older list starts the prompt empty.
  const auto zero = c.ajouter({.nom = "C", .prenom = "D", .poids_reel = 0LL});
  RegistreCombattants r;
  ASSERT_FALSE(r.charger(c.db(), c.config()));
  EXPECT_EQ(r.lignes()[1].rowid, zero);
  EXPECT_EQ(r.lignes()[1].valeurs[COL_POIDS], "0");
  // The list shows the stored "0", but the prompt must not offer it, since lire_saisie_poids
  // refuses "0" as an entry.
  EXPECT_EQ(valeur_initiale_poids(r.tous_les_combattants()[1]), "");
}

// The text is the shortest one that reads back as the same double, with ".0" added to whole
// numbers. It uses a point, unlike the weight column, which shows 72.5 as "72,5".
TEST(RegistrePoids, PythonLikeFloatText) {
  EXPECT_EQ(texte_poids(72.0), "72.0");
  EXPECT_EQ(texte_poids(72.25), "72.25");
  // In binary floating point this sum is not exactly 0.3, so all 17 digits are needed to keep the
  // value.
  EXPECT_EQ(texte_poids(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(texte_poids(-3.0), "-3.0");
  // Plain digits from 1e-4 up to 1e16, as Python does, even where the exponent form is shorter.
  EXPECT_EQ(texte_poids(100000.0), "100000.0");
  EXPECT_EQ(texte_poids(72500.0), "72500.0");
  EXPECT_EQ(texte_poids(1000000.0), "1000000.0");
  EXPECT_EQ(texte_poids(0.0001), "0.0001");
  EXPECT_EQ(texte_poids(1e15), "1000000000000000.0");
  // This is the first power of ten written with an exponent, which carries a sign and at least two
  // digits, as in "1e-05" below.
  EXPECT_EQ(texte_poids(1e16), "1e+16");
  EXPECT_EQ(texte_poids(0.00001), "1e-05");
  EXPECT_EQ(texte_poids(1.5e-7), "1.5e-07");
}

TEST(RegistreTitre, WindowTitle) {
  EXPECT_EQ(titre_registre("Open de Lyon"), "Open de Lyon - Gestion des combattants");
}

}  // namespace
}  // namespace korvalis
