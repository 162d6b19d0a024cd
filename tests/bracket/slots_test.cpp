/*
 * Pins down how a slot code such as "QR3" is taken apart and where the winner of its fight goes
 * next. The first table runs each code through all the reading functions at once; the later tests
 * take bare levels, huge numbers, other column names and the final, whose numbers all fold into
 * one level. The functions are called with plain values and share no state, so the tests can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "bracket/slots.h"

namespace korvalis {
namespace {

struct CasSlot {
  const char* code;
  char lettre;
  char couleur;
  int numero;
  std::optional<std::string> niveau;
  const char* colonne;
  std::optional<std::string> destination;
  std::optional<std::string> niveau_dest;
};

TEST(Slots, ArithmetiqueDesCodes) {
  const std::optional<std::string> aucun;
  // The winner of fight n goes to fight (n + 1) / 2 of the next level, red if n is odd and blue if
  // even: H3 gives QR2, H6 gives QB3. The colour of the starting slot plays no part.
  const CasSlot cas[] = {
      {"HR3", 'H', 'R', 3, "H3", "id_rouge", "QR2", "Q2"},
      {"HB6", 'H', 'B', 6, "H6", "id_bleu", "QB3", "Q3"},
      {"HR7", 'H', 'R', 7, "H7", "id_rouge", "QR4", "Q4"},
      {"HB8", 'H', 'B', 8, "H8", "id_bleu", "QB4", "Q4"},
      {"QB2", 'Q', 'B', 2, "Q2", "id_bleu", "DB1", "D1"},
      {"QR3", 'Q', 'R', 3, "Q3", "id_rouge", "DR2", "D2"},
      {"DR1", 'D', 'R', 1, "D1", "id_rouge", "FR1", "F"},
      {"DB2", 'D', 'B', 2, "D2", "id_bleu", "FB1", "F"},
      // Every slot of the final reads as level "F".
      {"FR1", 'F', 'R', 1, "F", "id_rouge", "VAINQUEUR", aucun},
      {"FB1", 'F', 'B', 1, "F", "id_bleu", "VAINQUEUR", aucun},
      {"FR2", 'F', 'R', 2, "F", "id_rouge", "VAINQUEUR", aucun},
      // Lower-case codes are read in upper case.
      {"qb3", 'Q', 'B', 3, "Q3", "id_bleu", "DR2", "D2"},
      {"hr5", 'H', 'R', 5, "H5", "id_rouge", "QR3", "Q3"},
      // All the digits together make the number.
      {"QR12", 'Q', 'R', 12, "Q12", "id_rouge", "DB6", "D6"},
      {"Q1R2", 'Q', '1', 12, "Q12", "id_bleu", "DB6", "D6"},
      {"VAINQUEUR", 'V', 'A', 1, aucun, "id_bleu", aucun, aucun},
      {"", '\0', '\0', 1, aucun, "id_bleu", aucun, aucun},
      {"X1", 'X', '1', 1, "X1", "id_bleu", aucun, aucun},
  };
  for (const auto& c : cas) {
    // Names the code in each failure, since seven checks share one table row.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(lettre_slot(c.code), c.lettre);
    EXPECT_EQ(couleur_slot(c.code), c.couleur);
    EXPECT_EQ(numero_slot(c.code), c.numero);
    EXPECT_EQ(niveau_slot(c.code), c.niveau);
    // Only 'R' as second character gives the red column; anything else, even an empty code, falls
    // to id_bleu.
    EXPECT_EQ(colonne_slot(c.code), c.colonne);
    EXPECT_EQ(destination_vainqueur(c.code), c.destination);
    EXPECT_EQ(niveau_destination(c.code), c.niveau_dest);
  }
}

TEST(Slots, DestinationDepuisUnNiveau) {
  const struct {
    const char* niveau;
    const char* destination;
  } cas[] = {{"H5", "QR3"}, {"H6", "QB3"}, {"H7", "QR4"}, {"H8", "QB4"}, {"Q2", "DB1"},
             {"D1", "FR1"}, {"D2", "FB1"}, {"F", "VAINQUEUR"}, {"F1", "VAINQUEUR"}};
  for (const auto& c : cas) EXPECT_EQ(destination_vainqueur(c.niveau), c.destination) << c.niveau;
  // A bare letter counts as number 1.
  EXPECT_EQ(numero_slot("F"), 1);
  EXPECT_EQ(destination_vainqueur("Q"), "DR1");
  EXPECT_EQ(niveau_slot("F"), "F");
}

TEST(Slots, NumeroTropGrandSansDebordement) {
  EXPECT_EQ(numero_slot("QR99999999999999999999"), INT_MAX);
  // (INT_MAX + 1) / 2 without going through INT_MAX + 1.
  EXPECT_EQ(destination_vainqueur("QR99999999999999999999"), "DR" + std::to_string(INT_MAX / 2 + 1));
}

TEST(Slots, ColonneDansLaVarianteDeLaTable) {
  // A type local to this test can be passed only because colonne_slot is a template; it needs
  // members named id_rouge and id_bleu.
  struct Colonnes {
    std::string id_rouge = "id_rouge";
    std::string id_bleu = "id_bleu";
  };
  Colonnes anciennes;
  anciennes.id_rouge = "idrouge";
  anciennes.id_bleu = "idbleu";
  EXPECT_EQ(colonne_slot("QR1", anciennes), "idrouge");
  EXPECT_EQ(colonne_slot("qr1", anciennes), "idrouge");
  EXPECT_EQ(colonne_slot("QB1", anciennes), "idbleu");
  EXPECT_EQ(colonne_slot("QR1", Colonnes{}), "id_rouge");
}

TEST(Slots, NiveauxDeFinaleEtCoinsDUnCombat) {
  for (const char* f : {"F", "F1", "f", "F2"}) {
    EXPECT_TRUE(est_niveau_finale(f)) << f;
    EXPECT_EQ(normaliser_niveau(f), "F") << f;
    // The number is dropped for the final: "F2" gives FR1, not FR2.
    EXPECT_EQ(slot_rouge_du_niveau(f), "FR1") << f;
    EXPECT_EQ(slot_bleu_du_niveau(f), "FB1") << f;
  }
  for (const char* autre : {"", "D1", "H8", "VAINQUEUR"}) EXPECT_FALSE(est_niveau_finale(autre)) << autre;
  EXPECT_EQ(normaliser_niveau("q3"), "Q3");
  EXPECT_EQ(slot_rouge_du_niveau("Q3"), "QR3");
  EXPECT_EQ(slot_bleu_du_niveau("h8"), "HB8");
  // A text that is not a level gives an empty slot, not an error.
  EXPECT_EQ(slot_rouge_du_niveau(""), "");
  EXPECT_EQ(slot_rouge_du_niveau("VAINQUEUR"), "");
}

TEST(Slots, LettresEtConstantesDuPlacement) {
  EXPECT_EQ(descendance('H'), 'Q');
  EXPECT_EQ(descendance('Q'), 'D');
  EXPECT_EQ(descendance('D'), 'F');
  EXPECT_EQ(descendance('F'), 'V');
  EXPECT_EQ(descendance('V'), std::nullopt);
  EXPECT_EQ(descendance('X'), std::nullopt);
  int ordre = 0;
  // Indexed by position in LETTRES_NIVEAUX, so the two must keep the same length and order.
  const int penalites[] = {1000, 100, 10, 1, 0};
  for (char l : LETTRES_NIVEAUX) {
    EXPECT_EQ(ordre_niveau(l), ordre);
    EXPECT_EQ(penalite_niveau(l), penalites[ordre]);
    ++ordre;
  }
}

}  // namespace
}  // namespace korvalis
