// Pictures of the bracket board to look at: brackets of 5, 8 and 16 fighters (seeded ones among
// them), a pool and an interpool final, on a 1920 × 1080 and a 1366 × 768 screen and in the smallest work area
// (1366 × 720). Only when the environment variable KORVALIS_CAPTURES names a folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board/ui_tableaux.h"
#include "competition_tableau.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"

namespace korvalis {
namespace {

TEST(BoardCaptures, TaillesPoolEtFinale) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const std::filesystem::path sortie = depuis_utf8(dossier);
  std::filesystem::create_directories(sortie);

  test::CompetitionTableau c;
  // Real-looking names, some of them long, so that clipping shows.
  const std::vector<std::pair<std::string, std::string>> noms = {
      {"Dupont-Lefebvre", "Jean-Christophe"}, {"Martin", "Léo"}, {"N'Diaye", "Moussa"}, {"García Fernández", "Álvaro"},
      {"Bernard", "Hugo"}, {"Van der Berghe", "Maximilien"}, {"Petit", "Noé"}, {"Rousseau", "Théo"}};
  const std::vector<std::string> clubs = {"Association Sportive de Boxe Française de Villeurbanne", "MMA Factory Paris",
                                          "Team Lyon Grappling", "Cercle Olympique de Marseille", ""};
  int k = 0;
  for (const auto& [categorie, n] : std::vector<std::pair<std::string, int>>{
           {"Senior H -70kg", 16}, {"Senior H -77kg", 8}, {"Junior F -57kg", 5}, {"Senior H -84kg", 20}}) {
    for (int i = 0; i < n; ++i, ++k) {
      const auto& [nom, prenom] = noms[static_cast<std::size_t>(k) % noms.size()];
      c.ajouter({nom + (k >= 8 ? " " + std::to_string(k) : ""), prenom, categorie, clubs[static_cast<std::size_t>(k) % clubs.size()],
                 "", "", 1LL, 1LL});
    }
  }
  c.dispatcher({{"Senior H -84kg", "Senior H -70kg"}, {"Senior H -77kg", "Junior F -57kg"}});
  // Seeded fighters, one of them with the longest name: the mark must stay whole in its box.
  c.executer("UPDATE combattants SET tete_de_serie = 1 WHERE rowid IN (1, 17)");
  c.executer("UPDATE combattants SET tete_de_serie = 2 WHERE rowid IN (2, 18)");

  struct Vue {
    const char* nom;
    std::string categorie;
    int pas_suivant;  // "Suivant" presses from the category's first bracket
    int zoom_plus = 0;
  };
  const std::vector<Vue> vues = {{"16", "Senior H -70kg", 0}, {"8", "Senior H -77kg", 0}, {"5", "Junior F -57kg", 0},
                                 {"pool", "Senior H -84kg", 1}, {"interpool", "Senior H -84kg", 2},
                                 {"16_zoom", "Senior H -70kg", 0, 6}};
  for (const auto& [largeur, hauteur] : {std::pair{1920, 1080}, std::pair{1366, 768}, std::pair{1366, 720}}) {
    for (const auto& v : vues) {
      auto* b = new VisualisationTableau(nullptr, get_combattants_valides_par_categorie(c.db()), "", "Open de Lyon",
                                         c.db(), c.config());
      b->showNormal();
      b->resize(largeur, hauteur);
      test::attendre(120);
      b->charger_categorie(v.categorie);
      for (int i = 0; i < v.pas_suivant; ++i) b->next_category();
      for (int i = 0; i < v.zoom_plus; ++i) b->zoom_in();
      test::attendre(60);
      const auto fichier = sortie / ("tableau_" + std::string(v.nom) + "_" + std::to_string(largeur) + "x" + std::to_string(hauteur) + ".png");
      ASSERT_TRUE(b->grab().save(qstr(fichier)));
      delete b;
    }
  }
}

}  // namespace
}  // namespace korvalis
