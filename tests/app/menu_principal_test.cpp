/*
 * Checks the rules behind the main menu and its calendar, then competition creation on a real
 * disk. The first half calls functions with plain values: form checks, display text, button
 * states, background cropping and month arithmetic, so those tests need no set-up. The second half
 * works in a temporary folder made by each test, calls creer_competition, and compares the
 * returned path and error with what is then found on disk. Creation reports failure through the
 * result, so these tests look at the error before relying on the database.
 */
#include <gtest/gtest.h>

#include "app/calendrier.h"
#include "app/menu_principal.h"
#include "base/utils_paths.h"
#include "platform/environnement.h"
#include "store/gestion_bdd.h"
#include "store/instantanes.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

// The ids do not follow the list order: MMA has id 3 at index 1, so returning a position instead
// of an id fails the test.
const std::vector<Discipline> DISCIPLINES = {{7, "GRAP", "Grappling"}, {3, "MMA", "MMA"}};

// Checks stop at the first failure, in the order name, date, place, discipline. The first case has
// all four fields blank and gets only the name message; 01/13/2026 with an empty place gets the
// date message.
TEST(FormulaireCreation, VerificationsDansLOrdre) {
  struct Cas {
    FormulaireCreation f;
    std::string erreur;
  };
  const Cas cas[] = {
      {{"  ", "", "", ""}, "Veuillez saisir le nom de la compétition."},
      {{"Gala", " ", "Lyon", "MMA"}, "Veuillez saisir la date de la compétition."},
      {{"Gala", "31/02/2026", "Lyon", "MMA"}, "La date doit être au format jj/mm/aaaa."},
      {{"Gala", "2026-03-01", "Lyon", "MMA"}, "La date doit être au format jj/mm/aaaa."},
      {{"Gala", "1/2/26", "Lyon", "MMA"}, "La date doit être au format jj/mm/aaaa."},
      {{"Gala", "01/13/2026", "", "MMA"}, "La date doit être au format jj/mm/aaaa."},
      {{"Gala", "01/02/2026", "  ", "MMA"}, "Veuillez saisir le lieu de la compétition."},
      {{"Gala", "01/02/2026", "Lyon", "Choisissez une discipline"}, "Veuillez sélectionner une discipline."},
      {{"Gala", "01/02/2026", "Lyon", ""}, "Veuillez sélectionner une discipline."},
      {{"Gala", "01/02/2026", "Lyon", "Boxe"}, "Discipline invalide."},
  };
  for (const auto& c : cas) {
    const auto v = verifier_formulaire_creation(c.f, DISCIPLINES);
    // The fallback text turns an unexpected acceptance into a readable mismatch instead of reading
    // an empty optional.
    EXPECT_EQ(v.erreur.value_or("(aucune)"), c.erreur) << c.f.nom << " " << c.f.date;
  }
  // Surrounding spaces are ignored and a one-digit day or month is accepted, whereas the year
  // needs four digits: 1/2/26 is refused above.
  const auto ok = verifier_formulaire_creation({" Gala ", " 1/2/2026 ", " Lyon ", "MMA"}, DISCIPLINES);
  EXPECT_FALSE(ok.erreur);
  EXPECT_EQ(ok.discipline_id, 3);
  EXPECT_FALSE(verifier_formulaire_creation({"G", "29/02/2028", "L", "Grappling"}, DISCIPLINES).erreur);
  EXPECT_TRUE(verifier_formulaire_creation({"G", "29/02/2027", "L", "Grappling"}, DISCIPLINES).erreur);
}

TEST(DateLieu, PartiesNonVides) {
  EXPECT_EQ(texte_date_lieu("12/03/2027", "Lyon"), "📅 12/03/2027 | 📍 Lyon");
  EXPECT_EQ(texte_date_lieu("12/03/2027", "  "), "📅 12/03/2027");
  EXPECT_EQ(texte_date_lieu("", "Lyon"), "📍 Lyon");
  EXPECT_EQ(texte_date_lieu(" ", ""), "");
}

// 662 gives a value between the limits; 300 and 1000 are held at 135 and 295.
TEST(EspaceStatut, BorneEntre135Et295) {
  EXPECT_EQ(espace_au_dessus_statut(662), 251);
  EXPECT_EQ(espace_au_dessus_statut(300), 135);
  EXPECT_EQ(espace_au_dessus_statut(1000), 295);
}

// The expected flags are positional, so reordering the fields of EtatBoutons changes what these
// lists mean. When the first argument is false, the dispatch state is ignored and the default
// flags come back.
TEST(EtatBoutons, TroisEtats) {
  EXPECT_EQ(etat_boutons(false, DispatchRealise::Oui), EtatBoutons{});
  const EtatBoutons charge{true, true, true, true, false, false, true, true, true, true};
  EXPECT_EQ(etat_boutons(true, DispatchRealise::Non), charge);
  const EtatBoutons dispatche{false, true, true, true, true, true, true, true, true, true};
  EXPECT_EQ(etat_boutons(true, DispatchRealise::Oui), dispatche);
  // An unreadable dispatch state takes the closed side of both others: the first flag is off as
  // after a dispatch, the fifth and sixth are off as before one.
  const EtatBoutons illisible{false, true, true, true, false, false, true, true, true, true};
  EXPECT_EQ(etat_boutons(true, DispatchRealise::Illisible), illisible);
}

TEST(NomDepuisFichier, SansExtension) {
  EXPECT_EQ(nom_depuis_fichier("/x/Gala 2026.db"), "Gala 2026");
  EXPECT_EQ(nom_depuis_fichier("/x/archive.sqlite"), "archive.sqlite");
}

// In the first case the scale is 960/1920 = 0.5, giving a height of 640; the excess is 140, and 18
// % of it rounds to 25. In the second the scale is 1000/1280, giving a width of 1500; half of the
// excess 600 is 300.
TEST(RecadrageFond, CouvreSansDeformer) {
  // A wide area: the width binds, the excess height is cut 18 % at the top.
  EXPECT_EQ(recadrage_fond(1920, 1280, 960, 500), (RecadrageFond{960, 640, 0, 25}));
  // A tall area: the height binds, centred across.
  EXPECT_EQ(recadrage_fond(1920, 1280, 900, 1000), (RecadrageFond{1500, 1000, 300, 0}));
  EXPECT_FALSE(recadrage_fond(1920, 1280, 1, 500));
  EXPECT_FALSE(recadrage_fond(0, 0, 500, 500));
}

TEST(Calendrier, MoisEtSemaines) {
  EXPECT_EQ(libelle_mois({3, 2026}), "Mars 2026");
  EXPECT_EQ(libelle_mois({8, 2026}), "Août 2026");
  EXPECT_EQ(libelle_mois({12, 2026}), "Décembre 2026");
  EXPECT_EQ(mois_precedent({1, 2026}), (Mois{12, 2025}));
  EXPECT_EQ(mois_suivant({12, 2026}), (Mois{1, 2027}));
  // Weeks start on Monday, so the count of blank cells runs from 0 to 6.
  EXPECT_EQ(cases_vides_avant({6, 2026}), 0);   // 1 June 2026 is a Monday
  EXPECT_EQ(cases_vides_avant({3, 2026}), 6);   // 1 March 2026 is a Sunday
  EXPECT_EQ(cases_vides_avant({1, 2027}), 4);   // a Friday
  EXPECT_EQ(jours_dans_mois(2, 2028), 29);
  // 1900 divides by 100 but not by 400, so it is not a leap year.
  EXPECT_EQ(jours_dans_mois(2, 1900), 28);
  const DateCalendrier aujourdhui{20, 12, 2026};
  EXPECT_EQ(mois_initial("5/7/2027", aujourdhui), (Mois{7, 2027}));
  EXPECT_EQ(mois_initial("", aujourdhui), (Mois{12, 2026}));
  // An impossible date falls back to today's month, as an empty one does, rather than keeping its
  // readable month and year.
  EXPECT_EQ(mois_initial("31/02/2027", aujourdhui), (Mois{12, 2026}));
  EXPECT_EQ(ecrire_date({5, 7, 2027}), "05/07/2027");
}


namespace fs = std::filesystem;

// Only the folder and file names are cleaned, with ':' and '/' becoming '-'. The database keeps
// the name and the date exactly as given.
TEST(CreationCompetition, DossiersBaseEtDiscipline) {
  test::DossierTemp tmp;
  const fs::path racine = tmp / "Compétitions";
  const auto r = creer_competition(racine, "Open: Paris/2026", "1/2/2026", "Paris", 3);
  ASSERT_FALSE(r.erreur);
  EXPECT_FALSE(r.erreur_discipline);
  EXPECT_EQ(r.db_path, racine / "Open- Paris-2026" / "Open- Paris-2026.db");
  EXPECT_TRUE(fs::is_directory(racine / "Open- Paris-2026" / "PDF"));
  const auto id = lire_identite_competition(r.db_path);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->nom, "Open: Paris/2026");
  EXPECT_EQ(id->date, "1/2/2026");
  EXPECT_EQ(id->discipline_id, 3);
}

// A plain file occupies the root's path, so no folder can be made under it.
TEST(CreationCompetition, DossierImpossibleAucuneBase) {
  test::DossierTemp tmp;
  test::ecrire_fichier(tmp / "Compétitions", "un fichier, pas un dossier");
  const auto r = creer_competition(tmp / "Compétitions", "Gala", "01/02/2026", "Lyon", 1);
  ASSERT_TRUE(r.erreur);
  EXPECT_FALSE(r.erreur->empty());
  EXPECT_FALSE(fs::exists(r.db_path));
}

// A name longer than any path of this system can take is cut: on Windows (259 characters) far below
// the cleaner's 100 bytes, so that the competition's snapshots can still be written.
TEST(CreationCompetition, NomLongCoupeSelonLeSysteme) {
  test::DossierTemp tmp;
  const fs::path racine = tmp.app_data() / depuis_utf8("Compétitions");
  const auto r = creer_competition(racine, std::string(150, 'n'), "01/02/2026", "Lyon", 1);
  ASSERT_FALSE(r.erreur) << *r.erreur;
  const std::size_t attendu = octets_max_nom_competition(racine, LONGUEUR_MAX_CHEMIN);
  EXPECT_LE(attendu, LONGUEUR_MAX_NOM_FICHIER);
  EXPECT_EQ(r.db_path, racine / std::string(attendu, 'n') / (std::string(attendu, 'n') + ".db"));
  std::string erreur;
  // The competition name is already used twice in the database path, as folder and as file; taking
  // a snapshot proves that the cut leaves room for its longer path too.
  const auto instantane = creer_instantane(r.db_path, ActionInstantane::AvantRestauration, &erreur);
  ASSERT_TRUE(instantane) << erreur;
  EXPECT_LE(instantane->u16string().size(), LONGUEUR_MAX_CHEMIN);
  // Looking up the uncut name must find the shortened folder, so lookup and creation have to cut
  // alike.
  EXPECT_EQ(competition_existante(racine, std::string(150, 'n')), r.db_path.parent_path());
}

TEST(CreationCompetition, EchecNeLaisseQueCeQuiExistait) {
#if defined(_WIN32)
  GTEST_SKIP() << "SQLite for Windows opens paths longer than 512 bytes";
#endif
  test::DossierTemp tmp;
  // SQLite refuses paths longer than 512 bytes: under this folder the competition folders can be
  // made, its database cannot.
  const fs::path profond = tmp / std::string(200, 'p') / std::string(200, 'q');
  fs::create_directories(profond);
  // The name counts twice in the path: 200 + 200 + 100 + 103 bytes for "nom.db" already exceed
  // 512, while each single component stays short enough for a folder.
  const std::string nom(100, 'n');
  struct Cas {
    fs::path racine;
    // Both flags describe the disk before the call and are also the expected state after the
    // failure.
    bool racine_existait;
    bool dossier_existait;
  };
  const Cas cas[] = {
      {profond / "sans racine", false, false},
      {profond / "racine seule", true, false},
      {profond / depuis_utf8("dossier déjà là"), true, true},
  };
  for (const auto& c : cas) {
    const fs::path dossier = c.racine / nom;
    if (c.racine_existait) fs::create_directories(c.racine);
    // The file makes the existing folder non-empty, so a clean-up that deleted the whole folder
    // would be caught by the last check.
    if (c.dossier_existait) test::ecrire_fichier(dossier / "notes.txt", "à garder");
    const auto r = creer_competition(c.racine, nom, "01/02/2026", "Lyon", 1);
    ASSERT_TRUE(r.erreur) << vers_utf8(c.racine);
    EXPECT_TRUE(r.erreur->starts_with("Base de données impossible à ouvrir (")) << *r.erreur;
    EXPECT_TRUE(r.erreur->ends_with("\n" + vers_utf8(r.db_path))) << *r.erreur;
    EXPECT_EQ(fs::exists(c.racine), c.racine_existait) << vers_utf8(c.racine);
    EXPECT_EQ(fs::exists(dossier), c.dossier_existait) << vers_utf8(c.racine);
    EXPECT_FALSE(fs::exists(dossier / "PDF"));
    EXPECT_FALSE(fs::exists(r.db_path));
    if (c.dossier_existait) EXPECT_EQ(test::lire_fichier(dossier / "notes.txt"), "à garder");
  }
}

}  // namespace
}  // namespace korvalis
