#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/cles_clubs.h"
#include "bracket/gestion_tableaux.h"
#include "bracket/gestion_tirage.h"
#include "inscrits_test.h"

namespace korvalis {
namespace {

using test::inscrits_de_clubs;
using test::rowids;

std::size_t position_de(const std::vector<InscritTirage>& v, std::int64_t rowid) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i].rowid == rowid) return i;
  }
  return v.size();
}

// A random club mix: a few big clubs, some small ones, some fighters without a club.
std::vector<InscritTirage> melange_aleatoire(int n, std::mt19937& alea) {
  static const std::vector<std::string> noms = {"Alpha", "alpha ", "Bravo", "Charlie", "Delta", "", " "};
  std::vector<std::string> clubs;
  for (int i = 0; i < n; ++i) clubs.push_back(noms[std::uniform_int_distribution<std::size_t>(0, noms.size() - 1)(alea)]);
  return inscrits_de_clubs(clubs);
}

// The search exactly as written for people: recount the copy's whole score at every attempt.
std::vector<InscritTirage> placement_de_reference(const std::vector<InscritTirage>& inscrits, int essais,
                                                  GenerateurAleatoire& gen) {
  if (inscrits.empty()) return {};
  if (obtenir_mapping_logique(static_cast<int>(inscrits.size())).empty()) return inscrits;
  auto meilleur = inscrits;
  std::shuffle(meilleur.begin(), meilleur.end(), gen);
  long long meilleur_score = score(meilleur);
  for (int t = 0; t < std::max(200, essais) && meilleur_score > 0; ++t) {  // a shuffle at 0 is kept as it is
    auto copie = meilleur;
    const std::size_t i = tirer_indice(gen, copie.size());
    const std::size_t j = tirer_indice(gen, copie.size());
    std::swap(copie[i], copie[j]);
    const long long s = score(copie);
    if (s < meilleur_score) {
      meilleur = copie;
      meilleur_score = s;
      if (meilleur_score == 0) break;
    }
  }
  return meilleur;
}

// The level of the first fight that the paths of both slots share, following winners forward.
char rencontre_par_les_chemins(const std::string& a, const std::string& b) {
  const auto chemin = [](std::string slot) {
    std::vector<std::string> niveaux;
    while (auto niveau = niveau_slot(slot)) {
      niveaux.push_back(*niveau);
      slot = *destination_vainqueur(slot);
    }
    return niveaux;
  };
  const auto ca = chemin(a);
  const auto cb = chemin(b);
  for (const auto& n : ca) {
    if (std::find(cb.begin(), cb.end(), n) != cb.end()) return n[0];
  }
  return 'V';
}

TEST(RencontreLevel, ExemplesEtCasLimites) {
  const struct {
    const char* a;
    const char* b;
    char niveau;
  } cas[] = {
      // Template of 9.
      {"HR6", "HB6", 'H'}, {"HR6", "QR3", 'Q'}, {"QR1", "QR2", 'D'}, {"QR1", "QR4", 'F'},
      {"DR1", "DB1", 'D'}, {"DR1", "DR2", 'F'}, {"DB1", "DB2", 'F'}, {"FR1", "FB1", 'F'},
      {"QB1", "DB1", 'D'}, {"HR1", "HB8", 'F'}, {"HR1", "HR2", 'Q'}, {"HR1", "HR3", 'D'},
      {"QR1", "QR1", 'Q'}, {"HR1", "VAINQUEUR", 'V'}, {"", "QR1", 'V'}, {"", "", 'V'},
      {"VAINQUEUR", "VAINQUEUR", 'V'},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(rencontre_level(c.a, c.b), c.niveau) << c.a << " " << c.b;
    EXPECT_EQ(rencontre_level(c.b, c.a), c.niveau) << c.b << " " << c.a;
  }
}

TEST(RencontreLevel, PremierCombatCommunDesDeuxChemins) {
  for (int n = 2; n <= 16; ++n) {
    const auto slots = obtenir_mapping_logique(n);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      for (std::size_t j = i + 1; j < slots.size(); ++j) {
        const char niveau = rencontre_level(slots[i], slots[j]);
        EXPECT_EQ(niveau, rencontre_par_les_chemins(slots[i], slots[j])) << slots[i] << " " << slots[j];
        // Two fighters of one bracket meet at the final at the latest.
        EXPECT_NE(niveau, 'V');
      }
    }
  }
}

TEST(Score, QuatreCombattantsDontDeuxDuMemeClub) {
  // Positions 1 and 2 are DR1 and DB1: a semi-final, 10; positions 1 and 3 meet in the final, 1.
  EXPECT_EQ(score(inscrits_de_clubs({"A", "A", "B", "C"})), 10);
  EXPECT_EQ(score(inscrits_de_clubs({"A", "B", "A", "C"})), 1);
  EXPECT_EQ(score(inscrits_de_clubs({"A", "B", "C", "A"})), 1);
  EXPECT_EQ(score(inscrits_de_clubs({"B", "C", "A", "A"})), 10);
  EXPECT_EQ(score(inscrits_de_clubs({"A", "B", "C", "D"})), 0);
  // All four together: two semi-finals and four final pairs.
  EXPECT_EQ(score(inscrits_de_clubs({"A", "A", "A", "A"})), 24);
  // Surrounding spaces and case do not count; empty clubs never cost.
  EXPECT_EQ(score(inscrits_de_clubs({"Team A", " team a ", "B", "C"})), 10);
  EXPECT_EQ(score(inscrits_de_clubs({"", "", " ", "\t"})), 0);
  EXPECT_EQ(score(inscrits_de_clubs({"ÉCLAIR", "éclair", "B", "C"})), 10);
  // A round of sixteen pair of the template of 9 costs 1000.
  EXPECT_EQ(score(inscrits_de_clubs({"A", "A", "B", "C", "D", "E", "F", "G", "H"})), 1000);
  EXPECT_EQ(score(inscrits_de_clubs(std::vector<std::string>(17, "A"))), 0);
}

TEST(Placement, MemesDecisionsQueLeRecompteComplet) {
  std::mt19937 alea(7);
  for (int essai = 0; essai < 300; ++essai) {
    const int n = 2 + essai % 15;
    const auto inscrits = melange_aleatoire(n, alea);
    const int essais = (essai % 4 == 0) ? 0 : 3000;  // 0 still means 200 attempts
    GenerateurAleatoire g1(1000 + essai), g2(1000 + essai);
    const auto rapide = remplir_positionnement_intelligent(inscrits, essais, g1);
    const auto reference = placement_de_reference(inscrits, essais, g2);
    ASSERT_EQ(rapide, reference) << "n = " << n << ", attempt " << essai;
  }
}

// The categories of an event are drawn one after another from the program's one generator: the
// search draws nothing more once the order is at 0 (from the start when no club has two fighters),
// exactly as the full recount, or every later category of the event gets another draw than the
// same seed gives.
TEST(Placement, CategoriesSuccessivesSurLeMemeGenerateur) {
  std::mt19937 alea(23);
  for (int evenement = 0; evenement < 20; ++evenement) {
    GenerateurAleatoire g1(500 + evenement), g2(500 + evenement);
    for (int categorie = 0; categorie < 15; ++categorie) {
      const int n = 2 + (evenement + categorie) % 15;
      const auto inscrits = melange_aleatoire(n, alea);
      const auto rapide = remplir_positionnement_intelligent(inscrits, 300, g1);
      const auto reference = placement_de_reference(inscrits, 300, g2);
      ASSERT_EQ(rapide, reference) << "event " << evenement << ", category " << categorie;
      ASSERT_EQ(score(rapide), score(reference));
    }
    EXPECT_TRUE(g1 == g2) << "event " << evenement << ": the generator went on drawing";
  }
}

TEST(Placement, ClubsSeparesEnDemiFinales) {
  for (const auto& clubs : {std::vector<std::string>{"A", "A", "B", "C"},
                            std::vector<std::string>{"Team A", " team a ", "B", "C"},
                            std::vector<std::string>{"Dojo  des Lilas", "Dojo des Lilas", "B", "C"},
                            std::vector<std::string>{"B", "C", "A", "A"}}) {
    const auto inscrits = inscrits_de_clubs(clubs);
    GenerateurAleatoire gen(99);
    for (int k = 0; k < 200; ++k) {
      const auto ordre = remplir_positionnement_intelligent(inscrits, 3000, gen);
      ASSERT_EQ(rowids(ordre), rowids(inscrits));
      EXPECT_EQ(score(ordre), 1);
      // Positions 0, 1 are semi-final D1 and 2, 3 are D2: the club-mates are one in each.
      EXPECT_NE(position_de(ordre, 1) / 2, position_de(ordre, 2) / 2) << clubs[0];
    }
  }
}

TEST(Placement, OptimumLocalEtPermutation) {
  // No single swap of the returned order lowers its score: the search did not stop too early and
  // never kept a worse order.
  std::mt19937 alea(11);
  GenerateurAleatoire gen(5);
  for (int essai = 0; essai < 120; ++essai) {
    const int n = 5 + essai % 12;
    const auto inscrits = melange_aleatoire(n, alea);
    const auto ordre = remplir_positionnement_intelligent(inscrits, 3000, gen);
    ASSERT_EQ(rowids(ordre), rowids(inscrits));
    const long long s = score(ordre);
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        auto voisin = ordre;
        std::swap(voisin[i], voisin[j]);
        ASSERT_GE(score(voisin), s) << "n = " << n;
      }
    }
  }
}

TEST(Placement, OrdreUniformeQuandAucunClubNeCompte) {
  // All clubs different, all without club, or all the same club: no order beats another and the
  // result is a uniform shuffle whatever the input order.
  const std::vector<std::vector<std::string>> mixes = {
      {"A", "B", "C", "D"}, {"", "", "", ""}, {"A", "A", "A", "A"}};
  GenerateurAleatoire gen(2024);
  for (const auto& clubs : mixes) {
    auto inscrits = inscrits_de_clubs(clubs);
    for (bool renverse : {false, true}) {
      if (renverse) std::reverse(inscrits.begin(), inscrits.end());
      std::map<std::int64_t, int> en_tete;
      const int tirages = 4000;
      for (int k = 0; k < tirages; ++k) {
        const auto ordre = remplir_positionnement_intelligent(inscrits, 3000, gen);
        ASSERT_EQ(rowids(ordre), rowids(inscrits));
        ++en_tete[ordre[0].rowid];
      }
      for (std::int64_t id = 1; id <= 4; ++id) {
        // Expected 1000 each; 5 standard deviations is about 137.
        EXPECT_NEAR(en_tete[id], tirages / 4, 150) << clubs[0] << " rowid " << id << " reversed " << renverse;
      }
    }
  }
}

TEST(Placement, OrdreDEntreeSansEffet) {
  // Two club-mates and two others: wherever they come in the input, each fighter takes each of the
  // four positions equally often.
  auto inscrits = inscrits_de_clubs({"A", "A", "B", "C"});
  GenerateurAleatoire gen(77);
  for (int variante = 0; variante < 2; ++variante) {
    if (variante == 1) std::rotate(inscrits.begin(), inscrits.begin() + 2, inscrits.end());
    std::map<std::pair<std::int64_t, std::size_t>, int> compte;
    const int tirages = 4000;
    for (int k = 0; k < tirages; ++k) {
      const auto ordre = remplir_positionnement_intelligent(inscrits, 3000, gen);
      for (std::size_t p = 0; p < ordre.size(); ++p) ++compte[{ordre[p].rowid, p}];
    }
    for (std::int64_t id = 1; id <= 4; ++id) {
      for (std::size_t p = 0; p < 4; ++p) {
        EXPECT_NEAR((compte[{id, p}]), tirages / 4, 150) << "rowid " << id << " position " << p;
      }
    }
  }
}

TEST(Placement, ListesHorsGabarit) {
  GenerateurAleatoire gen(3);
  EXPECT_TRUE(remplir_positionnement_intelligent({}, 3000, gen).empty());
  const auto un = inscrits_de_clubs({"A"});
  EXPECT_EQ(remplir_positionnement_intelligent(un, 3000, gen), un);
  std::vector<std::string> clubs(17, "A");
  clubs[3] = "B";
  const auto dix_sept = inscrits_de_clubs(clubs);
  EXPECT_EQ(remplir_positionnement_intelligent(dix_sept, 3000, gen), dix_sept);
}

TEST(Placement, ClubPlacement) {
  EXPECT_EQ(club_placement("  Team A "), "team a");
  EXPECT_EQ(club_placement("\u00a0ÉCLAIR\u3000"), "éclair");
  // Lists typed by hand double a blank or use a typographic quote: still the same club.
  EXPECT_EQ(club_placement("Team  A"), "team a");
  EXPECT_EQ(club_placement("Boxe d’Arras"), "boxe d'arras");
  EXPECT_EQ(club_placement("İzmir"), "i\u0307zmir");
  EXPECT_EQ(club_placement(" \t "), "");
}

// The key an entry carries is the one club_placement gives, whether the entry is made alone, from a
// list reading every club once through a ClesClubs (spellings met again and again, in any order),
// or written out by hand.
TEST(Placement, CleDuClubPorteeParLEntree) {
  const std::vector<std::string> clubs = {"Team A",  "  Team A ",  "TEAM  a", "Boxe d’Arras", "İzmir", "Straße",
                                          "strasse", "\u00a0", "",         "Team A",        "Boxe d'Arras", "team a"};
  ClesClubs cles;
  for (int passe = 0; passe < 2; ++passe) {
    for (std::size_t k = 0; k < clubs.size(); ++k) {
      const auto lue = inscrit_tirage("Nom", "Prénom", clubs[k], static_cast<std::int64_t>(k), cles);
      const std::string attendue = club_placement(clubs[k]);
      EXPECT_EQ(lue.cle_du_club, attendue) << clubs[k];
      EXPECT_EQ(inscrit_tirage("Nom", "Prénom", clubs[k], 1).cle_du_club, attendue) << clubs[k];
      EXPECT_EQ((InscritTirage{"Nom", "Prénom", lue.club, 1}.cle_du_club), attendue) << clubs[k];
    }
  }
}

}  // namespace
}  // namespace korvalis
