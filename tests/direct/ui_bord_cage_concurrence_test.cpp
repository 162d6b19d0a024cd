// Two officials' phones and the board enter the same fight at the same moment, fight after fight
// over a whole cage: the phones through the real server on loopback, the board's qualification on a
// thread of its own against the same file. Exactly one of the three lands each time, none is lost,
// and the file ends consistent.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "app/saisie_bord_cage.h"
#include "board/qualification.h"
#include "bord_cage_http.h"
#include "bracket/slots.h"
#include "competition_direct.h"
#include "direct/qt_serveur_direct.h"
#include "store/combats_lus.h"
#include "store/gestion_bdd.h"
#include "store/saisies_bord_cage.h"

namespace korvalis {
namespace {

using test::RequeteBordCage;

TEST(BordCageConcurrence, DeuxTelephonesEtLeTableauSurLeMemeCombat) {
  test::CompetitionSeize c;  // 16 fighters, then 4, all in cage 1: 18 fights
  ServeurDirect serveur(c.db(), c.config());
  ASSERT_TRUE(serveur.demarrer());
  // A minute between fights, as at the cage: the code's twenty entries a minute are never reached.
  std::chrono::steady_clock::time_point instant{};
  auto acces = std::make_shared<AccesBordCage>(std::vector<int>{1}, [&] { return instant; });
  serveur.activer_saisie_bord_cage(acces, services_bord_cage(c.db(), c.config()));
  const QByteArray code = QByteArray::fromStdString(acces->code(1));
  const auto requete = [&](const QByteArray& chemin, const QByteArray& page, const QByteArray& corps) {
    return RequeteBordCage{corps.isEmpty() ? "GET" : "POST", chemin,
                           {{"Content-Type", "application/json"}, {"X-Korvalis-Code", code}, {"X-Korvalis-Page", page}},
                           corps, !corps.isEmpty()};
  };
  const QByteArray page_a = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", page_b = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

  std::map<long long, long long> gagnants;  // fight → the winner of the one entry that landed
  int par_telephone = 0;
  for (int tour = 0; tour < 40; ++tour, instant += std::chrono::minutes(1)) {
    const auto etat = test::envoyer_bord_cage(requete("/api/bord-cage/1", page_a, {}), serveur.port()).json();
    if (etat.value("en_cours").isNull()) break;
    const QJsonObject f = etat.value("en_cours").toObject();
    const long long id = f.value("id").toInteger();
    const long long rouge = f.value("rouge").toObject().value("id").toInteger();
    const long long bleu = f.value("bleu").toObject().value("id").toInteger();
    const auto corps = [&](long long vainqueur) {
      return "{\"combat\":" + QByteArray::number(id) + ",\"vainqueur\":" + QByteArray::number(vainqueur) +
             ",\"methode\":\"\",\"rouge\":" + QByteArray::number(rouge) + ",\"bleu\":" + QByteArray::number(bleu) + "}";
    };
    // The board's double click on the corner of its choice, as the board finds the fight.
    std::optional<CombatLu> lu;
    {
      auto d = ouvrir_base_existante(c.db(), Acces::Lecture);
      for (auto& l : lire_tous_combats(d)) {
        if (l.id == id) lu = l;
      }
    }
    ASSERT_TRUE(lu);
    const bool tableau_rouge = tour % 2 == 1;
    const std::string slot = tableau_rouge ? slot_rouge_du_niveau(lu->niveau) : slot_bleu_du_niveau(lu->niveau);
    const long long choix_tableau = tableau_rouge ? rouge : bleu;

    std::atomic<bool> tableau_fini = false;
    bool tableau_reussi = false;
    test::EnvoiBordCage a(requete("/api/bord-cage/1/saisie", page_a, corps(rouge)), serveur.port());
    test::EnvoiBordCage b(requete("/api/bord-cage/1/saisie", page_b, corps(bleu)), serveur.port());
    std::thread tableau([&] {
      tableau_reussi = qualifier({c.db(), lu->categorie, lu->cible}, {choix_tableau, slot, std::nullopt, std::nullopt, std::nullopt}).succes;
      tableau_fini = true;
    });
    const bool fini = test::attendre_que([&] { return a.fini() && b.fini() && tableau_fini; }, 20000);
    tableau.join();
    ASSERT_TRUE(fini) << tour;
    const int statut_a = a.reponse().statut, statut_b = b.reponse().statut;
    for (const int s : {statut_a, statut_b}) EXPECT_TRUE(s == 200 || s == 409) << tour << " " << s;
    EXPECT_EQ((statut_a == 200) + (statut_b == 200) + tableau_reussi, 1) << tour;
    gagnants[id] = statut_a == 200 ? rouge : statut_b == 200 ? bleu : choix_tableau;
    par_telephone += (statut_a == 200) + (statut_b == 200);
  }

  // Every fight of the cage decided, each by the one entry that landed, carried where it goes.
  auto d = ouvrir_base_existante(c.db(), Acces::Lecture);
  const auto combats = lire_tous_combats(d);
  EXPECT_EQ(gagnants.size(), 18u);
  for (const auto& f : combats) {
    if (f.cage != 1) continue;
    ASSERT_TRUE(f.vainqueur) << f.id;
    EXPECT_EQ(f.vainqueur, gagnants[f.id]) << f.id;
    EXPECT_TRUE(f.vainqueur == f.rouge || f.vainqueur == f.bleu) << f.id;
  }
  const auto saisies = lire_saisies_bord_cage(d);
  EXPECT_EQ(static_cast<int>(saisies.size()), par_telephone);
  for (const auto& s : saisies) EXPECT_EQ(gagnants[s.id_combat], s.vainqueur) << s.id_combat;
  EXPECT_EQ(d.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

}  // namespace
}  // namespace korvalis
