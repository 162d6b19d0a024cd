/*
 * Writes a competition whose fights are all decided, by arithmetic alone, so each run gets the
 * same file. Fighters go in first because the fights refer to them by number, counted from 1 in
 * insertion order, and one transaction covers both.
 */
#pragma once
// A large finished event for the results benchmarks: 1,350 fighters in 60 clubs and 150
// categories, 1,200 decided fights, the last fight of each category its final.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <string>

#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace korvalis::bench {

inline constexpr int NB_CATEGORIES_RESULTATS = 150;
inline constexpr int NB_COMBATTANTS_RESULTATS = 1350;
inline constexpr int NB_COMBATS_RESULTATS = 1200;

inline void creer_evenement_termine(const std::filesystem::path& competition) {
  constexpr const char* METHODES[] = {"KO", "TKO (coups)", "Soumission", "Décision unanime", "Forfait", ""};
  korvalis::initialiser_structure_competition(competition, "Grand Open", "14/03/2027", "Lyon");
  auto db = korvalis::ouvrir_base(competition);
  SQLite::Transaction t(db);
  SQLite::Statement f(db,
                      "INSERT INTO combattants (nom, prenom, club, categorie, dossier_valide, poids_valide) "
                      "VALUES (?, 'Prénom', ?, ?, 1, 1)");
  for (int i = 0; i < NB_COMBATTANTS_RESULTATS; ++i) {
    f.bind(1, "NOM " + std::to_string(i));
    f.bind(2, "Club " + std::to_string(i % 60));
    f.bind(3, "Catégorie " + std::to_string(i % NB_CATEGORIES_RESULTATS));
    f.exec();
    f.reset();
  }
  // Fighters i and i + 150 share a category.
  SQLite::Statement c(db,
                      "INSERT INTO combats (categorie, niveau, num_combat, id_rouge, id_bleu, vainqueur, methode) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (int n = 0; n < NB_COMBATS_RESULTATS; ++n) {
    const int rouge = n % NB_COMBATTANTS_RESULTATS + 1;
    // The offset of 150 keeps both corners in one category: fight index 0 opposes fighters 1 and
    // 151, both in Catégorie 0, and index 1199 opposes 1200 and 1350.
    const int bleu = (n + NB_CATEGORIES_RESULTATS) % NB_COMBATTANTS_RESULTATS + 1;
    c.bind(1, "Catégorie " + std::to_string(n % NB_CATEGORIES_RESULTATS));
    // Each category has eight fights: indexes 0 to 1049 give Q1 to Q7, and 1050 to 1199 give the
    // finals.
    const bool finale = n >= NB_COMBATS_RESULTATS - NB_CATEGORIES_RESULTATS;
    c.bind(2, finale ? "F" : "Q" + std::to_string(n / NB_CATEGORIES_RESULTATS + 1));
    c.bind(3, n + 1);
    c.bind(4, rouge);
    c.bind(5, bleu);
    // As 150 is a multiple of 3 and 6, a category keeps the same winning corner and method
    // throughout.
    c.bind(6, n % 3 == 0 ? bleu : rouge);
    c.bind(7, METHODES[n % 6]);
    c.exec();
    c.reset();
  }
  t.commit();
}

}  // namespace korvalis::bench
