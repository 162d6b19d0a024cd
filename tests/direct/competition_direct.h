#pragma once
// A dispatched competition for the live pages: two categories in two cages, every fighter with a
// licence, a birth date, a weight and a remark that must never be published, one of them named
// like a script; and results written the way the board writes them.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/competition_tableau.h"
#include "bracket/slots.h"

namespace korvalis::test {

inline constexpr const char* CAT_REGLEE = "Senior H -57 kg";  // seed rules: 3 × (180 + 60) + 120 = 840 s
inline constexpr const char* CAT_LIBRE = "Open <b>&</b>";     // no rules: the defaults, 600 s
inline constexpr const char* NOM_SCRIPT = "<script>alert(1)</script>";
// Texts of the private columns: none may appear in any answer.
inline const std::vector<std::string> TEXTES_PRIVES = {"LIC-SECRET", "1987", "73.4", "NOTE-PRIVEE"};

// The winner (red when `rouge`) of the fight written as the board writes it, carried into the next
// fight's corner.
inline long long gagner_combat(const CompetitionDispatch& c, const LigneCombat& l, bool rouge, const std::string& methode) {
  const long long v = rouge ? *l.rouge : *l.bleu;
  SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READWRITE);
  // The live server may be reading the file on its own thread: wait for it, as the board does.
  d.setBusyTimeout(5000);
  SQLite::Transaction t(d);
  SQLite::Statement q(d, "UPDATE combats SET vainqueur = ?, methode = ? WHERE rowid = ?");
  q.bind(1, static_cast<int64_t>(v));
  q.bind(2, methode);
  q.bind(3, static_cast<int64_t>(l.id));
  q.exec();
  const auto dest = destination_vainqueur(l.niveau);
  if (dest && *dest != SLOT_VAINQUEUR) {
    SQLite::Statement s(d, "UPDATE combats SET " + colonne_slot(*dest) +
                               " = ? WHERE categorie = ? AND niveau = ? AND bracket = ? AND pool = ?");
    s.bind(1, static_cast<int64_t>(v));
    s.bind(2, l.categorie);
    s.bind(3, *niveau_slot(*dest));
    s.bind(4, l.bracket);
    s.bind(5, l.pool);
    s.exec();
  }
  t.commit();
  return v;
}

class CompetitionDirect : public CompetitionTableau {
 public:
  CompetitionDirect() {
    const std::vector<std::pair<std::string, std::string>> regles = {
        {NOM_SCRIPT, "Jean"}, {"Hélène", "Marie"}, {"Durand", "Paul"}, {"Petit", "Luc"}};
    int k = 0;
    for (const auto& [nom, prenom] : regles) ajouter_prive(nom, prenom, CAT_REGLEE, "Club " + std::to_string(k++ % 2));
    for (const char* nom : {"Moreau", "Girard", "Roux"}) ajouter_prive(nom, "Léa", CAT_LIBRE, "Team \"X\"");
    dispatcher({{CAT_REGLEE}, {CAT_LIBRE}});
  }

  void ajouter_prive(const std::string& nom, const std::string& prenom, const std::string& cat, const std::string& club) {
    ajouter({nom, prenom, cat, club, "LIC-SECRET-" + nom, "03/05/1987", 1LL, 1LL, 73.4, std::string("NOTE-PRIVEE")});
  }

  // The fight of that cage and number.
  LigneCombat combat(int cage, long long numero) const {
    for (const auto& l : combats()) {
      if (l.cage == cage && l.num == numero) return l;
    }
    ADD_FAILURE() << "pas de combat " << numero << " en cage " << cage;
    return {};
  }

  // The winner (red when `rouge`) of the fight, carried into the next fight's corner.
  long long gagner(int cage, long long numero, bool rouge, const std::string& methode) const {
    return gagner_combat(*this, combat(cage, numero), rouge, methode);
  }
};

// A bracket of 16 in cage 1 whose fighters have long names and clubs, and a small category after it,
// for the pages at a TV's and a phone's size.
inline constexpr const char* CAT_SEIZE = "Senior H -70 kg";
class CompetitionSeize : public CompetitionTableau {
 public:
  CompetitionSeize() {
    for (int k = 1; k <= 16; ++k) {
      const std::string nom = k == 5 ? NOM_SCRIPT : k % 2 ? "De La Fontaine-Beauregard " + std::to_string(k) : "Roy " + std::to_string(k);
      ajouter({nom, k % 2 ? "Jean-Christophe" : "Léo", CAT_SEIZE,
               k % 3 ? "Association Sportive des Arts Martiaux de Saint-Étienne" : "Club " + std::to_string(k % 4), "", "",
               1LL, 1LL});
    }
    for (const char* nom : {"Zola", "Ravel", "Satie", "Bizet"}) ajouter({nom, "Ali", "Open 4", "Club Z", "", "", 1LL, 1LL});
    dispatcher({{CAT_SEIZE, "Open 4"}});
  }

  // The category's fights in number order, red winning each, as long as one has both corners (at
  // most `combats_max` of them).
  void jouer(const std::string& categorie, int combats_max = 1000) const {
    for (; combats_max > 0; --combats_max) {
      std::optional<LigneCombat> suivant;
      for (const auto& l : combats()) {
        if (l.categorie == categorie && !l.vainqueur && l.rouge && l.bleu && (!suivant || l.num < suivant->num)) suivant = l;
      }
      if (!suivant) return;
      gagner_combat(*this, *suivant, true, "Soumission");
    }
  }
};

}  // namespace korvalis::test
