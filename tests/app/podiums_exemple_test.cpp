// The shipped example event run as an organiser runs it: the example list imported into a new
// competition, everyone validated, the categories spread over three cages and dispatched, then every
// fight won on the board in fight order until each final is decided. The podiums the statistics read
// must then be those a plain reading of the fights table gives, the medal table must count them, and
// the live pages must show the same podiums.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <array>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "board/qualification.h"
#include "direct/donnees_direct.h"
#include "direct/json_direct.h"
#include "dispatch/competition_dispatch.h"
#include "dispatch/validation_dispatch.h"
#include "fighters/import_liste.h"
#include "fighters/registre.h"
#include "stats/palmares.h"
#include "store/config_globale.h"
#include "store/gestion_bdd.h"
#include "store/tableau_bdd.h"
#include "support/podiums_recalcules.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

using test::PodiumIds;

class PodiumsExemple : public ::testing::Test, public test::CompetitionDispatch {
 protected:
  SQLite::Database lecture() const { return SQLite::Database(vers_utf8(db()), SQLite::OPEN_READONLY); }

  // The slot of `fighter` in the fight of `niveau` of the bracket, as the board shows it.
  std::string slot_de(const ContexteTableau& ctx, const std::string& niveau, long long fighter) const {
    const LectureBracket l = lire_bracket(db(), ctx.categorie, ctx.cible);
    for (const auto* carte : {&l.progression, &l.tirage}) {
      for (const auto& [slot, c] : *carte) {
        if (c.id == fighter && _niveau_depuis_slot(slot) == niveau) return slot;
      }
    }
    return {};
  }

  // Every fight with both corners filled and no winner, the lowest number first, won by a corner
  // drawn at random; stops when no such fight is left. Returns the fights played.
  int jouer_tout(std::uint64_t graine) {
    std::mt19937_64 alea(graine);
    int joues = 0;
    for (;;) {
      std::optional<ContexteTableau> ctx;
      std::string niveau;
      long long gagnant = 0;
      {
        auto d = lecture();
        SQLite::Statement q(d, "SELECT categorie, bracket, pool, niveau, id_rouge, id_bleu FROM combats "
                               "WHERE (vainqueur IS NULL OR vainqueur = '') AND id_rouge IS NOT NULL "
                               "AND id_bleu IS NOT NULL ORDER BY num_combat, cage, id_combat LIMIT 1");
        if (!q.executeStep()) return joues;
        const bool interpool = q.getColumn(1).getString() == BRACKET_INTERPOOL;
        ctx = ContexteTableau{db(), q.getColumn(0).getString(),
                              interpool ? CibleBracket::interpool() : CibleBracket::de_pool(q.getColumn(2).getInt())};
        niveau = q.getColumn(3).getString();
        gagnant = q.getColumn(alea() % 2 ? 4 : 5).getInt64();
      }
      const std::string slot = slot_de(*ctx, niveau, gagnant);
      EXPECT_FALSE(slot.empty()) << ctx->categorie << " " << niveau;
      if (slot.empty()) return joues;
      const auto& methode = METHODES_PAR_DEFAUT[alea() % std::size(METHODES_PAR_DEFAUT)];
      const auto r = qualifier(*ctx, DemandeQualification{gagnant, slot, std::string(methode.libelle), {}, {}});
      EXPECT_TRUE(r.succes) << ctx->categorie << " " << slot << " : " << r.erreur;
      if (!r.succes) return joues;
      ++joues;
    }
  }

  std::map<std::string, PodiumIds> recalcul() const {
    auto d = lecture();
    return test::podiums_recalcules(d);
  }
};

TEST_F(PodiumsExemple, LesPodiumsDuPalmaresEtDuDirectSontCeuxDesCombats) {
  const fs::path liste =
      fs::path(KORVALIS_TEST_RESOURCES) / depuis_utf8("Import des athlètes CSV-Excel") / "import_200_athletes_exemple_MMA.csv";
  ASSERT_EQ(importer_liste(RouteImport::Creation, db(), liste).resultat, (ResultatImport{true, 193, 7}));
  ASSERT_EQ(_set_validation_tous(db(), 1), std::nullopt);

  std::vector<std::vector<std::string>> cages(3);
  const auto categories = get_combattants_valides_par_categorie(db());
  int valides = 0;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    cages[i % cages.size()].push_back(categories[i].categorie);
    valides += static_cast<int>(categories[i].combattants.size());
  }
  ASSERT_EQ(valides, 193);
  GenerateurAleatoire gen(36);
  const auto dispatch = valider_dispatch(db(), cages, gen);
  ASSERT_TRUE(dispatch.succes) << dispatch.erreur;

  EXPECT_GT(jouer_tout(36), 0);
  {
    auto d = lecture();
    EXPECT_EQ(d.execAndGet("SELECT COUNT(*) FROM combats WHERE niveau = 'F' AND vainqueur IS NULL").getInt64(), 0);
    ASSERT_GT(d.execAndGet("SELECT COUNT(*) FROM combats WHERE bracket = 'INTERPOOL'").getInt64(), 0)
        << "l'exemple doit avoir une catégorie en pools";
  }

  const Palmares palmares = lire_palmares(db());
  const auto attendus = recalcul();
  ASSERT_EQ(palmares.podiums.size(), attendus.size());
  ASSERT_EQ(palmares.nombre_decides(), attendus.size());
  std::map<long long, std::string> clubs_par_id = clubs();
  std::map<std::string, std::array<int, 3>> attendu_par_club;
  const auto compter = [&](long long id, int rang) {
    const std::string cle = cle_club(clubs_par_id.at(id));
    if (!cle.empty()) ++attendu_par_club[cle][static_cast<std::size_t>(rang)];
  };
  for (const auto& p : palmares.podiums) {
    ASSERT_TRUE(attendus.contains(p.categorie)) << p.categorie;
    PodiumIds lu;
    if (p.premier) lu.premier = p.premier->id;
    if (p.deuxieme) lu.deuxieme = p.deuxieme->id;
    for (const auto& t : p.troisiemes) lu.troisiemes.push_back(t.id);
    EXPECT_EQ(lu, attendus.at(p.categorie)) << p.categorie;
    compter(*lu.premier, 0);
    compter(*lu.deuxieme, 1);
    for (long long t : lu.troisiemes) compter(t, 2);
  }
  std::map<std::string, std::array<int, 3>> lu_par_club;
  for (const auto& l : palmares.medailles) {
    auto& c = lu_par_club[cle_club(l.ligne.club)];
    c[0] += l.ligne.or_;
    c[1] += l.ligne.argent;
    c[2] += l.ligne.bronze;
  }
  EXPECT_EQ(lu_par_club, attendu_par_club);

  // The live pages: the same podium for the first categories, among them one split into pools.
  const auto instantane = lire_instantane_direct(db(), config());
  const PublicationDirect pub(instantane, {}, 1776000000LL);
  std::vector<std::string> a_voir;
  {
    auto d = lecture();
    SQLite::Statement q(d, "SELECT DISTINCT categorie FROM combats WHERE bracket = 'INTERPOOL' ORDER BY categorie LIMIT 1");
    ASSERT_TRUE(q.executeStep());
    a_voir.push_back(q.getColumn(0).getString());
  }
  EXPECT_EQ(attendus.at(a_voir.front()).troisiemes.size(), 2u) << "des pools donnent toujours deux 3es";
  for (std::size_t i = 0; i < 3 && i < palmares.podiums.size(); ++i) a_voir.push_back(palmares.podiums[i].categorie);
  const auto json = [&](long long id) {
    const auto& f = pub.instantane().combattants.at(id);
    EcrivainJson j;
    j.objet().champ("nom", majuscules(f.nom)).champ("prenom", f.prenom).champ("club", f.club).fin_objet();
    return j.resultat();
  };
  for (const auto& cat : a_voir) {
    const PodiumIds& k = attendus.at(cat);
    std::string attendu = R"("podium":{"premier":)" + json(*k.premier) + R"(,"deuxieme":)" + json(*k.deuxieme) +
                          R"(,"troisiemes":[)";
    for (std::size_t t = 0; t < k.troisiemes.size(); ++t) attendu += (t ? "," : "") + json(k.troisiemes[t]);
    attendu += "]}";
    const auto page = pub.categorie(cat);
    ASSERT_TRUE(page) << cat;
    EXPECT_NE(page->find(attendu), std::string::npos) << cat << "\n" << attendu << "\n" << *page;
  }
}

}  // namespace
}  // namespace korvalis
