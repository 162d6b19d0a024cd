/*
 * Checks the list of victory methods offered for a fight and the value kept from the pick.
 * lire_methodes_victoire reads the labels from the configuration file for the competition's
 * discipline, choix_methodes_victoire puts TEXTE_NE_PAS_RENSEIGNER ahead of them, and
 * methode_choisie turns the picked text into an optional value. The database tests change the
 * configuration through SQL first, then call the readers on the same paths.
 */
#include "board/methodes_victoire.h"

#include <gtest/gtest.h>

#include "support/competition_registre.h"

namespace korvalis {
namespace {

using test::CompetitionRegistre;

// The connection closes on return, before the code under test opens the file. Without OPEN_CREATE,
// a missing file throws instead of being created.
void executer(const std::filesystem::path& db, const std::string& sql) {
  SQLite::Database d(vers_utf8(db), SQLite::OPEN_READWRITE);
  d.exec(sql);
}

TEST(MethodesVictoire, CellesDeLaDisciplineActivesDansLOrdreDuLien) {
  CompetitionRegistre c;  // MMA
  const auto toutes = lire_methodes_victoire(c.config(), c.db());
  // Indexes 0 to 2 and begin() + 3 below need three labels.
  ASSERT_GE(toutes.size(), 3u);
  // The third link first, a method and a link switched off, an empty label.
  const long long mma = c.id_discipline("MMA");
  executer(c.config(), "UPDATE disciplines_methodes SET ordre = -1 WHERE discipline_id = " + std::to_string(mma) +
                           " AND methode_id = (SELECT id FROM methode_victoire WHERE libelle = '" + toutes[2] + "')");
  executer(c.config(), "UPDATE methode_victoire SET actif = 0 WHERE libelle = '" + toutes[0] + "'");
  executer(c.config(), "UPDATE disciplines_methodes SET actif = 0 WHERE methode_id = (SELECT id FROM methode_victoire "
                       "WHERE libelle = '" + toutes[1] + "')");
  // Active and linked like a usable method, so only its blank label can keep it out.
  executer(c.config(), "INSERT INTO methode_victoire (libelle, actif, ordre) VALUES ('  ', 1, 0)");
  executer(c.config(), "INSERT INTO disciplines_methodes (discipline_id, methode_id, actif, ordre) SELECT " +
                           std::to_string(mma) + ", id, 1, 0 FROM methode_victoire WHERE libelle = '  '");
  // With toutes = {a, b, c, d}, a and b are off: the fixed text, c and d remain.
  std::vector<std::string> attendu{TEXTE_NE_PAS_RENSEIGNER, toutes[2]};
  attendu.insert(attendu.end(), toutes.begin() + 3, toutes.end());
  EXPECT_EQ(choix_methodes_victoire(c.config(), c.db()), attendu);
}

TEST(MethodesVictoire, DisciplineSansMethodeNOffreQueNePasRenseigner) {
  CompetitionRegistre c;
  c.definir_discipline(c.ajouter_discipline_vide());
  EXPECT_EQ(choix_methodes_victoire(c.config(), c.db()), std::vector<std::string>{TEXTE_NE_PAS_RENSEIGNER});
}

TEST(MethodesVictoire, SansDisciplineToutesLesMethodesActives) {
  CompetitionRegistre c(std::nullopt);
  executer(c.config(), "UPDATE methode_victoire SET actif = 0 WHERE id = (SELECT MIN(id) FROM methode_victoire)");
  SQLite::Database d(vers_utf8(c.config()), SQLite::OPEN_READONLY);
  const auto actives = d.execAndGet("SELECT COUNT(*) FROM methode_victoire WHERE actif = 1").getInt();
  EXPECT_EQ(static_cast<int>(lire_methodes_victoire(c.config(), c.db()).size()), actives);
  // Pins the count, since the comparison above would also pass with 0 on both sides.
  EXPECT_EQ(actives, 9);
}

TEST(MethodesVictoire, ConfigurationAbsenteOuIllisible) {
  CompetitionRegistre c;
  EXPECT_EQ(choix_methodes_victoire(c.dossier() / "absente.db", c.db()), std::vector<std::string>{TEXTE_NE_PAS_RENSEIGNER});
  // The file still opens here, but the link table needed for the discipline is gone: the result is
  // an empty list, not an exception.
  executer(c.config(), "DROP TABLE disciplines_methodes");
  EXPECT_TRUE(lire_methodes_victoire(c.config(), c.db()).empty());
}

TEST(MethodesVictoire, ChoixEnregistre) {
  EXPECT_EQ(methode_choisie(TEXTE_NE_PAS_RENSEIGNER), std::nullopt);
  // Surrounding spaces are trimmed first, so a blank text counts as no method.
  EXPECT_EQ(methode_choisie("  KO  "), std::optional<std::string>("KO"));
  EXPECT_EQ(methode_choisie(" "), std::nullopt);
}

}  // namespace
}  // namespace korvalis
