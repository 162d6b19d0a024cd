/*
 * Checks how disciplines and their categories are read from and written to a SQLite database, and
 * the exact French texts given back to the user. Tests that need data build a BaseReferentiel,
 * point a ReferentielBdd at its file, call it, and then look at the stored rows through the base's
 * own queries, so a wrong answer and a wrong write show up separately. A write returns a Resultat
 * whose message is optional: some refusals and successes are deliberately silent, and the tests
 * tell these apart from a refusal with a text. Foreign keys and triggers provoke failures in the
 * engine itself, to show that a refused group of writes leaves nothing behind. The tests of free
 * functions alone open no database.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reference/base_referentiel.h"
#include "reference/referentiel_bdd.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::BaseReferentiel;
using Genre = Message::Genre;

std::vector<std::string> libelles(const std::vector<CategorieType>& lignes) {
  std::vector<std::string> r;
  for (const auto& c : lignes) r.push_back(c.libelle);
  return r;
}

// Compared directly with the optional message of a Resultat, so a missing message fails the
// comparison just as a wrong text does.
Message erreur(const std::string& texte) { return {Genre::Erreur, "Erreur", texte}; }

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is never scanned. It serves where the engine's own text follows a fixed prefix.
bool commence_par(const std::string& s, const std::string& debut) { return s.rfind(debut, 0) == 0; }

TEST(ChargementReferentiel, DisciplinesActivesParNomEtCategoriesParId) {
  BaseReferentiel base;
  // Inactive, so it must be missing from the names expected below although its row exists.
  base.executer("INSERT INTO disciplines (code, nom, actif) VALUES ('OLD', 'Ancienne', 0)");
  // Added last and last by code, first by name.
  base.executer("INSERT INTO disciplines (code, nom, actif) VALUES ('SAV', 'Boxe française', 1)");
  const ReferentielBdd ref(base.chemin);

  const auto disciplines = ref.charger_disciplines();
  ASSERT_FALSE(disciplines.erreur);
  std::vector<std::string> noms;
  for (const auto& d : disciplines.lignes) noms.push_back(d.nom);
  EXPECT_EQ(noms, (std::vector<std::string>{"Boxe française", "Grappling", "Kick-boxing K1", "MMA", "Pancrace"}));

  const long long mma = base.id_discipline("MMA");
  const auto categories = ref.charger_categories(mma, "");
  ASSERT_FALSE(categories.erreur);
  // The seed alone gives 16 rows here; RechercheCommeLike counts on the same number when it
  // expects 20 after adding four.
  ASSERT_EQ(categories.lignes.size(), 16u);
  EXPECT_EQ(categories.lignes.front().libelle, "Senior H -57 kg");
  EXPECT_EQ(categories.lignes.front().code_discipline, "MMA");
  EXPECT_EQ(categories.lignes.front().rounds, 3);
  EXPECT_EQ(categories.lignes.front().duree_round, 180);
  EXPECT_EQ(categories.lignes.front().repos, 60);
  // Categories come in the order of their ids, not of their labels, which is why the front row can
  // be named exactly above.
  EXPECT_TRUE(std::is_sorted(categories.lignes.begin(), categories.lignes.end(),
                             [](const auto& a, const auto& b) { return a.id < b.id; }));
  for (const auto& c : categories.lignes) EXPECT_EQ(c.code_discipline, "MMA");

  // With no discipline chosen the list is empty; it does not fall back to the categories of every
  // discipline.
  EXPECT_TRUE(ref.charger_categories(std::nullopt, "").lignes.empty());
}

TEST(ChargementReferentiel, RechercheCommeLike) {
  BaseReferentiel base;
  const long long mma = base.id_discipline("MMA");
  const ReferentielBdd ref(base.chemin);
  // The four added labels each carry a trap: a literal %, a literal _, the same label with another
  // character in place of the _, and an accented capital.
  ASSERT_TRUE(ref.ajouter(mma, "Open 100% libre").reussi);
  ASSERT_TRUE(ref.ajouter(mma, "Poids_lourd").reussi);
  ASSERT_TRUE(ref.ajouter(mma, "Poidsxlourd").reussi);
  ASSERT_TRUE(ref.ajouter(mma, "Élite essai").reussi);

  // An empty premier goes with a nombre of 0, where there is no first row to compare.
  struct Cas {
    std::string recherche;
    std::size_t nombre;
    std::string premier;
  };
  const Cas cas[] = {
      {"sen", 12, "Senior H -57 kg"},  // anywhere, without regard to case
      {"SEN", 12, "Senior H -57 kg"},
      {"  -70 kg ", 2, "Senior H -70 kg"},  // trimmed
      {"   ", 20, "Senior H -57 kg"},       // blank: no filter
      {"%", 1, "Open 100% libre"},          // the user's % and _ are plain characters
      {"_", 1, "Poids_lourd"},
      {"ssai", 1, "Élite essai"},
      {"Grappling", 0, ""},                 // another discipline's labels are not listed
  };
  // If % or _ kept its LIKE meaning, searching for it would return all 20 rows instead of the
  // single label that contains it.
  for (const auto& c : cas) {
    const auto r = ref.charger_categories(mma, c.recherche);
    ASSERT_FALSE(r.erreur) << c.recherche;
    EXPECT_EQ(r.lignes.size(), c.nombre) << c.recherche;
    // Calling front() on an empty vector is undefined, so the row without matches stops at the
    // count.
    if (!r.lignes.empty()) EXPECT_EQ(r.lignes.front().libelle, c.premier) << c.recherche;
  }
}

TEST(ChargementReferentiel, ErreursAvecLeurMessage) {
  BaseReferentiel base;
  // The file does not exist, yet building the object is accepted: the failure appears at the first
  // load, as an error in the result and not as an exception.
  const ReferentielBdd absente(base.tmp / "absente.db");
  const std::string cause = "Base de données impossible à ouvrir";  // the French cause before the engine's text
  const auto d = absente.charger_disciplines();
  ASSERT_TRUE(d.erreur);
  EXPECT_EQ(d.erreur->genre, Genre::Erreur);
  EXPECT_EQ(d.erreur->titre, "Erreur");
  EXPECT_TRUE(commence_par(d.erreur->texte, "Erreur chargement disciplines : " + cause)) << d.erreur->texte;
  EXPECT_FALSE(fs::exists(base.tmp / "absente.db"));  // never creates an empty file

  const auto c = absente.charger_categories(1, "");
  ASSERT_TRUE(c.erreur);
  EXPECT_TRUE(commence_par(c.erreur->texte, "Erreur chargement catégories : " + cause)) << c.erreur->texte;
}

TEST(CreationDiscipline, CodeNormaliseEtDoublon) {
  // Starts without any discipline, so the counts further down are those of this test's own rows.
  BaseReferentiel base(BaseReferentiel::Contenu::Vide);
  const ReferentielBdd ref(base.chemin);
  EXPECT_TRUE(ref.charger_disciplines().lignes.empty());

  // Both fields are trimmed, but only the code changes case: "mma " is stored as "MMA", while the
  // name keeps its capitals as typed.
  const Resultat r = ref.creer_discipline("mma ", "  Mixed Martial Arts ");
  ASSERT_TRUE(r.reussi);
  EXPECT_EQ(r.message, (Message{Genre::Information, "Succès", "La discipline 'Mixed Martial Arts' a bien été enregistrée."}));
  const auto liste = ref.charger_disciplines().lignes;
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].id, r.id);
  EXPECT_EQ(liste[0].code, "MMA");
  EXPECT_EQ(liste[0].nom, "Mixed Martial Arts");
  // The only row was just created, so this reads its flag: a new discipline is active from the
  // start and therefore listed.
  EXPECT_EQ(base.compter("SELECT actif FROM disciplines"), 1);
  EXPECT_TRUE(ref.charger_categories(r.id, "").lignes.empty());

  // The duplicate is found after normalisation: "\tMma" becomes "MMA", which is taken. The name is
  // free, so only the code can cause the refusal.
  const Resultat doublon = ref.creer_discipline("\tMma", "Autre nom");
  EXPECT_FALSE(doublon.reussi);
  EXPECT_EQ(doublon.message, erreur("Ce code de discipline existe déjà."));
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM disciplines"), 1);
}

TEST(CreationDiscipline, NomDejaPrisSansEgardALaCasse) {
  BaseReferentiel base(BaseReferentiel::Contenu::Vide);
  const ReferentielBdd ref(base.chemin);
  ASSERT_TRUE(ref.creer_discipline("MMA", "MMA").reussi);
  ASSERT_TRUE(ref.creer_discipline("GP", "Grappling Straße").reussi);
  // Inserted by SQL because creer_discipline makes active rows, and this case needs an inactive
  // one.
  base.executer("INSERT INTO disciplines (code, nom, actif) VALUES ('OLD', 'Ancienne', 0)");

  struct Cas {
    std::string code;
    std::string nom;
    std::string message;
  };
  const Cas cas[] = {
      {"MMA2", "MMA", "Ce nom de discipline existe déjà."},
      {"MMA2", " mma ", "Ce nom de discipline existe déjà."},
      {"GP2", "GRAPPLING STRASSE", "Ce nom de discipline existe déjà."},  // full case folding
      {"OLD2", "ancienne", "Ce nom de discipline existe déjà."},          // an inactive one holds its name too
      {"MMA", "MMA", "Ce code de discipline existe déjà."},               // a code already used says so first
  };
  // Each row must be refused, otherwise it would take a code or a name and change what the next
  // rows meet.
  for (const auto& c : cas) {
    const Resultat r = ref.creer_discipline(c.code, c.nom);
    EXPECT_FALSE(r.reussi) << c.nom;
    EXPECT_EQ(r.message, erreur(c.message)) << c.nom;
  }
  // Two disciplines created and one inserted; the five refused attempts added none.
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM disciplines"), 3);
  // A name that only contains another one is a new name.
  EXPECT_TRUE(ref.creer_discipline("MMAA", "MMA amateur").reussi);
}

TEST(CreationDiscipline, ChampsRequisEtAutreEchec) {
  BaseReferentiel base;
  const ReferentielBdd ref(base.chemin);
  const Message requis{Genre::Avertissement, "Champs requis", "Merci de renseigner le code et le nom."};
  for (const auto& [code, nom] : std::vector<std::pair<std::string, std::string>>{
           {"", "Boxe"}, {"BOX", ""}, {" \t", "Boxe"}, {"BOX", "\u00a0 "}}) {
    const Resultat r = ref.creer_discipline(code, nom);
    EXPECT_FALSE(r.reussi);
    EXPECT_EQ(r.message, requis) << code << "|" << nom;
  }
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM disciplines"), 4);

  // The fields are valid here, so the required-fields check passes and the failure comes from
  // opening the missing file.
  const Resultat r = ReferentielBdd(base.tmp / "absente.db").creer_discipline("BOX", "Boxe");
  ASSERT_TRUE(r.message);
  EXPECT_EQ(r.message->titre, "Erreur");
  EXPECT_TRUE(commence_par(r.message->texte, "Création discipline impossible : ")) << r.message->texte;
}

// Trimming comes with full Unicode upper case: é becomes É, and ß becomes SS, so the result can
// have more letters than the input. A blank input gives an empty code, which creer_discipline
// refuses.
TEST(CodeDiscipline, RogneEtMajuscules) {
  EXPECT_EQ(normaliser_code_discipline(" mma "), "MMA");
  EXPECT_EQ(normaliser_code_discipline("\u00a0bjj\t"), "BJJ");
  EXPECT_EQ(normaliser_code_discipline("k1-é"), "K1-É");
  EXPECT_EQ(normaliser_code_discipline("straße"), "STRASSE");
  EXPECT_EQ(normaliser_code_discipline("  "), "");
}

TEST(AjoutCategorie, ReglesParDefautPuisDoublon) {
  BaseReferentiel base(BaseReferentiel::Contenu::Vide);
  const ReferentielBdd ref(base.chemin);
  const long long mma = ref.creer_discipline("MMA", "MMA").id;

  const Resultat r = ref.ajouter(mma, "  Senior -70 ");
  ASSERT_TRUE(r.reussi);
  // Adding a category succeeds without a message, unlike creating a discipline, which announces
  // itself.
  EXPECT_FALSE(r.message);
  // The tuple holds the discipline, rounds, duree_round and repos. A category added by label alone
  // gets 3, 300 and 60, and is found under its trimmed label.
  EXPECT_EQ(base.regles("Senior -70"), std::make_tuple(mma, 3LL, 300LL, 60LL));

  const Resultat encore = ref.ajouter(mma, "Senior -70");
  EXPECT_FALSE(encore.reussi);
  EXPECT_EQ(encore.message, erreur("Cette catégorie existe déjà pour cette discipline."));
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM categories_maitres"), 1);

  // Labels keep their case: another case is another label.
  EXPECT_TRUE(ref.ajouter(mma, "SENIOR -70").reussi);
}

// A label can belong to one discipline only across the whole table. The refusal names the owner
// when it is another discipline, and keeps each operation's own text when the clash is within the
// same one.
TEST(LibelleCategorie, PrisParUneAutreDisciplineNommeCetteDiscipline) {
  BaseReferentiel base;
  const ReferentielBdd ref(base.chemin);
  const long long mma = base.id_discipline("MMA");
  const long long grap = base.id_discipline("GRAP");
  const long long id_grap = base.id_categorie("Grappling Junior H -62 kg");
  // The search narrows Grappling to the wanted row, and at(0) throws if nothing matches, where [0]
  // would read past the end.
  const auto source = ref.charger_categories(grap, "Junior H -62").lignes.at(0);
  const long long avant = base.compter("SELECT COUNT(*) FROM categories_maitres");

  const std::string ailleurs = "Cette catégorie existe déjà dans la discipline MMA.";
  struct Cas {
    const char* operation;
    Resultat resultat;
    std::string message;
  };
  // The six operations run here, in order, while the table is being filled; the loop only inspects
  // their results. Since each one must fail, none alters the data that the next one meets.
  const Cas cas[] = {
      {"ajout ailleurs", ref.ajouter(grap, "Senior H -57 kg"), ailleurs},
      {"copie ailleurs", ref.dupliquer_categorie(grap, source, " Senior H -57 kg "), ailleurs},
      {"renommage ailleurs", ref.modifier_valeur_unique(id_grap, Champ::libelle, std::string("Senior H -57 kg")),
       ailleurs},
      // In the same discipline the usual texts stay.
      {"ajout ici", ref.ajouter(mma, "Senior H -57 kg"), "Cette catégorie existe déjà pour cette discipline."},
      {"copie ici", ref.dupliquer_categorie(mma, source, "Senior H -57 kg"),
       "Ce nom de catégorie existe déjà pour cette discipline."},
      {"renommage ici",
       ref.modifier_valeur_unique(base.id_categorie("Senior H -61 kg"), Champ::libelle, std::string("Senior H -57 kg")),
       "Valeur invalide (doublon ?)."},
  };
  for (const auto& c : cas) {
    EXPECT_FALSE(c.resultat.reussi) << c.operation;
    EXPECT_EQ(c.resultat.message, erreur(c.message)) << c.operation;
  }
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM categories_maitres"), avant);
  // The contested label still belongs to MMA: a refused copy or renaming did not move it. The
  // dereference relies on the label being present.
  EXPECT_EQ(std::get<0>(*base.regles("Senior H -57 kg")), mma);
  EXPECT_TRUE(base.regles("Grappling Junior H -62 kg"));
  // Renaming a category to its own label is no conflict.
  EXPECT_TRUE(ref.modifier_valeur_unique(id_grap, Champ::libelle, std::string("Grappling Junior H -62 kg")).reussi);
}

TEST(AjoutCategorie, RienSansLibelleAvertissementSansDiscipline) {
  BaseReferentiel base;
  const ReferentielBdd ref(base.chemin);
  const long long avant = base.compter("SELECT COUNT(*) FROM categories_maitres");

  // A blank label is refused in silence: reussi is false and there is no message to show.
  const Resultat vide = ref.ajouter(base.id_discipline("MMA"), " \t ");
  EXPECT_FALSE(vide.reussi);
  EXPECT_FALSE(vide.message);

  const Resultat sans = ref.ajouter(std::nullopt, "Senior -70");
  EXPECT_EQ(sans.message, (Message{Genre::Avertissement, "Discipline", "Veuillez sélectionner une discipline."}));

  // Foreign keys are enforced: a discipline that no longer exists refuses the category.
  const Resultat orpheline = ref.ajouter(987654, "Senior -70");
  // Guards the two dereferences below, since the message is optional.
  ASSERT_TRUE(orpheline.message);
  EXPECT_EQ(orpheline.message->titre, "Erreur");
  // The general French cause comes first and the engine's text follows in parentheses, so the two
  // can be told apart.
  EXPECT_EQ(orpheline.message->texte, "Ajout impossible : Erreur de la base de données. (FOREIGN KEY constraint failed)");
  // One count covers the three refusals above: blank label, no discipline, unknown discipline.
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM categories_maitres"), avant);
}

TEST(DuplicationCategorie, PropositionEtReglesCopiees) {
  EXPECT_EQ(proposition_copie("Senior -70"), "Senior -70 (COPIE)");
  EXPECT_EQ(question_copie("Senior -70"), "Nouveau nom pour la copie de 'Senior -70' :");

  BaseReferentiel base;
  const ReferentielBdd ref(base.chemin);
  const long long grap = base.id_discipline("GRAP");
  const auto source = ref.charger_categories(grap, "Junior H -62").lignes.at(0);

  // The added spaces are trimmed before storing; the next lookup finds the copy under the name
  // without them.
  const Resultat r = ref.dupliquer_categorie(grap, source, " " + proposition_copie(source.libelle) + " ");
  ASSERT_TRUE(r.reussi);
  EXPECT_FALSE(r.message);
  // The copy takes 1, 240 and 0 from its source, not the 3, 300 and 60 that ajouter gives a new
  // category.
  EXPECT_EQ(base.regles("Grappling Junior H -62 kg (COPIE)"), std::make_tuple(grap, 1LL, 240LL, 0LL));

  const Resultat doublon = ref.dupliquer_categorie(grap, source, "Grappling Junior H -62 kg (COPIE)");
  EXPECT_EQ(doublon.message, erreur("Ce nom de catégorie existe déjà pour cette discipline."));

  // A blank name gives no message, as for a blank label in ajouter.
  EXPECT_FALSE(ref.dupliquer_categorie(grap, source, "   ").message);

  // A category without numbers is copied without numbers.
  base.executer("UPDATE categories_maitres SET repos = NULL WHERE libelle = 'Grappling Senior H -62 kg'");
  // Loaded again after the update, because a line read earlier is a plain copy that would still
  // hold the old repos.
  const auto sans_repos = ref.charger_categories(grap, "Senior H -62").lignes.at(0);
  EXPECT_FALSE(sans_repos.repos);
  ASSERT_TRUE(ref.dupliquer_categorie(grap, sans_repos, "Copie sans repos").reussi);
  // 1 and 360 come from the source, and -1 stands for the repos that is absent.
  EXPECT_EQ(base.regles("Copie sans repos"), std::make_tuple(grap, 1LL, 360LL, -1LL));
}

TEST(ModificationGroupee, TroisLignesEnUneFois) {
  BaseReferentiel base;
  const ReferentielBdd ref(base.chemin);
  const std::vector<long long> ids = {base.id_categorie("Senior H -57 kg"), base.id_categorie("Senior H -61 kg"),
                                      base.id_categorie("Junior H -77 kg")};
  // Zero is a valid repos, so this also covers the lowest value accepted for that field.
  const Resultat r = ref.modif_groupee(Champ::repos, ids, 0);
  ASSERT_TRUE(r.reussi);
  EXPECT_EQ(r.message, (Message{Genre::Information, "Succès", "Mis à jour pour 3 lignes."}));
  // Counted within MMA only, because Grappling has categories whose repos is already 0 and they
  // would inflate the total.
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM categories_maitres WHERE repos = 0 AND discipline_id = "
                         "(SELECT id FROM disciplines WHERE code = 'MMA')"),
            3);
  // A row left out of the selection keeps its 60.
  EXPECT_EQ(std::get<3>(*base.regles("Senior H -66 kg")), 60);

  ASSERT_TRUE(ref.modif_groupee(Champ::rounds, {ids[0]}, 5).reussi);
  ASSERT_TRUE(ref.modif_groupee(Champ::duree_round, {ids[0]}, 240).reussi);
  // The three group changes add up on the first row: 5 rounds, a duree_round of 240, and the repos
  // of 0 from the first call.
  EXPECT_EQ(base.regles("Senior H -57 kg"), std::make_tuple(base.id_discipline("MMA"), 5LL, 240LL, 0LL));

  EXPECT_EQ(ref.modif_groupee(Champ::repos, {}, 0).message,
            (Message{Genre::Avertissement, "Attention", "Veuillez sélectionner au moins une catégorie."}));
}

TEST(ModificationGroupee, SousLeMinimumOuEchecRienNestEcrit) {
  BaseReferentiel base;
  const ReferentielBdd ref(base.chemin);
  const std::vector<long long> ids = {base.id_categorie("Senior H -57 kg"), base.id_categorie("Senior H -61 kg"),
                                      base.id_categorie("Senior H -66 kg")};
  // Each value is just below the minimum of its field: repos may be 0 but not negative, whereas
  // rounds and duree_round must be at least 1.
  for (const auto& [champ, valeur] : std::vector<std::pair<Champ, long long>>{
           {Champ::repos, -1}, {Champ::rounds, 0}, {Champ::duree_round, 0}}) {
    const Resultat r = ref.modif_groupee(champ, ids, valeur);
    EXPECT_FALSE(r.reussi);
    ASSERT_TRUE(r.message);
    EXPECT_TRUE(commence_par(r.message->texte, "Modification groupée impossible : ")) << r.message->texte;
  }
  // The third row fails: the first two must not keep the new value.
  base.executer("CREATE TRIGGER refus BEFORE UPDATE ON categories_maitres WHEN OLD.libelle = 'Senior H -66 kg' "
                "BEGIN SELECT RAISE(ABORT, 'refus de test'); END");
  // In SQLite, ABORT undoes only the statement that raised it. If the rows are updated one by one,
  // the first two return to their old value only when the whole group is rolled back.
  const Resultat r = ref.modif_groupee(Champ::repos, ids, 30);
  EXPECT_FALSE(r.reussi);
  EXPECT_EQ(r.message, erreur("Modification groupée impossible : Erreur de la base de données. (refus de test)"));
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM categories_maitres WHERE repos = 30"), 0);
  // Confirms that the refused -1 never reached the table, and that no repos was emptied on the
  // way.
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM categories_maitres WHERE repos IS NULL OR repos < 0"), 0);
}

TEST(ModificationUnique, ValeursLibelleEtRefus) {
  BaseReferentiel base;
  const ReferentielBdd ref(base.chemin);
  const long long mma = base.id_discipline("MMA");
  const long long id = base.id_categorie("Senior H -57 kg");

  // The value carries its type: a long long for the numeric fields, a std::string for the label.
  // The suffix and the explicit string choose which one is passed.
  ASSERT_TRUE(ref.modifier_valeur_unique(id, Champ::rounds, 1LL).reussi);
  ASSERT_TRUE(ref.modifier_valeur_unique(id, Champ::repos, 0LL).reussi);
  const Resultat renomme = ref.modifier_valeur_unique(id, Champ::libelle, std::string("  Senior H -56 kg "));
  ASSERT_TRUE(renomme.reussi);
  EXPECT_FALSE(renomme.message);
  // The row is found under its new trimmed label with the two earlier changes kept and duree_round
  // still at its original 180.
  EXPECT_EQ(base.regles("Senior H -56 kg"), std::make_tuple(mma, 1LL, 180LL, 0LL));

  EXPECT_EQ(ref.modifier_valeur_unique(id, Champ::libelle, std::string("Senior H -61 kg")).message,
            erreur("Valeur invalide (doublon ?)."));
  const Resultat vide = ref.modifier_valeur_unique(id, Champ::libelle, std::string("  "));
  EXPECT_FALSE(vide.reussi);
  EXPECT_FALSE(vide.message);
  // A single change obeys the same minimum as a group change, but with its own prefix.
  const Resultat zero = ref.modifier_valeur_unique(id, Champ::rounds, 0LL);
  ASSERT_TRUE(zero.message);
  EXPECT_TRUE(commence_par(zero.message->texte, "Modification impossible : ")) << zero.message->texte;
  // The duplicate, the blank label and the zero have all been refused, and the row is exactly as
  // it was before them.
  EXPECT_EQ(base.regles("Senior H -56 kg"), std::make_tuple(mma, 1LL, 180LL, 0LL));
}

TEST(SuppressionCategories, PlusieursLignesToutOuRien) {
  BaseReferentiel base;
  const ReferentielBdd ref(base.chemin);
  EXPECT_EQ(question_suppression(2),
            (Message{Genre::Question, "Confirmation", "Supprimer les 2 catégorie(s) sélectionnée(s) ?"}));
  const long long avant = base.compter("SELECT COUNT(*) FROM categories_maitres");

  base.executer("CREATE TRIGGER refus BEFORE DELETE ON categories_maitres WHEN OLD.libelle = 'K1 Senior H -65 kg' "
                "BEGIN SELECT RAISE(ABORT, 'refus de test'); END");
  // The second category is the one the trigger protects. An unchanged total afterwards shows that
  // the first was not deleted on its own.
  const Resultat echec = ref.supprimer({base.id_categorie("K1 Senior H -60 kg"), base.id_categorie("K1 Senior H -65 kg")});
  EXPECT_FALSE(echec.reussi);
  EXPECT_EQ(echec.message, erreur("Suppression impossible : Erreur de la base de données. (refus de test)"));
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM categories_maitres"), avant);

  base.executer("DROP TRIGGER refus");
  // The ids are looked up again by label, so both categories must still be there after the failed
  // attempt.
  const Resultat r = ref.supprimer({base.id_categorie("K1 Senior H -60 kg"), base.id_categorie("K1 Senior H -65 kg")});
  ASSERT_TRUE(r.reussi);
  EXPECT_FALSE(r.message);
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM categories_maitres"), avant - 2);
  EXPECT_FALSE(base.regles("K1 Senior H -60 kg"));
  // An empty selection does not count as a success.
  EXPECT_FALSE(ref.supprimer({}).reussi);
}

// The result is a position in the list, not an id: id 1 sits at position 1 because the list
// follows the names. An unknown or absent id falls back to position 0, and an empty list has no
// position to give.
TEST(SelectionDiscipline, GardeLaCouranteSinonLaPremiere) {
  const std::vector<DisciplineListee> liste = {{4, "GRAP", "Grappling"}, {1, "MMA", "MMA"}};
  EXPECT_EQ(discipline_a_selectionner(liste, 1), 1u);
  EXPECT_EQ(discipline_a_selectionner(liste, 99), 0u);
  EXPECT_EQ(discipline_a_selectionner(liste, std::nullopt), 0u);
  EXPECT_FALSE(discipline_a_selectionner({}, 1));
}

// Columns 0 and 1 can't be edited, 2 to 5 can, and 6 lies past the end. Both edges are checked, so
// shifting the columns by one fails here.
TEST(ColonnesEditables, SeulesLesQuatreDernieres) {
  EXPECT_FALSE(champ_de_colonne(0));
  EXPECT_FALSE(champ_de_colonne(1));
  EXPECT_EQ(champ_de_colonne(2), Champ::libelle);
  EXPECT_EQ(champ_de_colonne(5), Champ::repos);
  EXPECT_FALSE(champ_de_colonne(6));
  EXPECT_EQ(question_modif_unique(Champ::duree_round), "Nouvelle valeur pour duree_round :");
}

}  // namespace
}  // namespace korvalis
