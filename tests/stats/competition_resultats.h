#pragma once
// A competition of this program's layout in a temporary folder, fighters and fights written as the
// dispatch and the board write them, for the results tests and the results window's tests. The
// database itself is made by the test (initialiser_structure_competition on `db`).
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/utils_paths.h"
#include "support/competition_registre.h"
#include "support/dossier_temp.h"

namespace korvalis::test {

struct CompetitionResultats {
  DossierTemp tmp;
  std::filesystem::path db = tmp / "Open.db";
  std::map<std::string, long long> ids;  // fighter code -> id

  void executer(const std::string& sql) const {
    SQLite::Database d(vers_utf8(db), SQLite::OPEN_READWRITE);
    d.exec(sql);
  }

  // Inserts one row; the id it was given.
  long long inserer(const std::string& sql, const std::vector<Valeur>& valeurs) const {
    SQLite::Database d(vers_utf8(db), SQLite::OPEN_READWRITE);
    SQLite::Statement q(d, sql);
    for (std::size_t i = 0; i < valeurs.size(); ++i) lier(q, static_cast<int>(i) + 1, valeurs[i]);
    q.exec();
    return d.getLastInsertRowid();
  }

  void inscrire(const std::string& code, const std::string& club, const std::string& categorie, bool valide = true) {
    const long long v = valide ? 1 : 0;
    ids[code] = inserer(
        "INSERT INTO combattants (nom, prenom, club, categorie, dossier_valide, poids_valide) VALUES (?, 'Jean', ?, ?, ?, ?)",
        {code, club, categorie, v, v});
  }

  // A fight between two fighters (by code); no winner nor method when `vainqueur` is empty.
  void combat(const std::string& categorie, const std::string& niveau, long long numero, const std::string& rouge,
              const std::string& bleu, const std::string& vainqueur = "", const std::string& methode = "") {
    const bool decide = !vainqueur.empty();
    inserer("INSERT INTO combats (categorie, niveau, num_combat, id_rouge, id_bleu, vainqueur, methode) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {categorie, niveau, numero, ids.at(rouge), ids.at(bleu),
             decide ? Valeur{ids.at(vainqueur)} : Valeur{}, decide ? Valeur{methode} : Valeur{}});
  }

  // Three clubs, six categories, seven fights of which six decided (three early finishes).
  void evenement() {
    for (const auto& [code, club, cat] : {std::tuple{"A1", "Alpha", "Senior -70"}, {"A2", "Alpha", "Senior -70"},
                                          {"B1", "Beta", "Senior -70"},  {"G1", "Gamma", "Senior -70"},
                                          {"B2", "Beta", "Junior -60"},  {"G2", "Gamma", "Junior -60"},
                                          {"V1", "Beta", "Vétéran"},     {"V2", "Alpha", "Vétéran"},
                                          {"E1", "Gamma", "Espoir"},     {"E2", "Beta", "Espoir"},
                                          {"C1", "Alpha", "Cadet"},      {"C2", "Gamma", "Cadet"},
                                          {"G3", "Gamma", "Femmes -57"}})
      inscrire(code, club, cat);
    inscrire("A3", "Alpha", "Femmes -57", false);
    inscrire("B3", "Beta", "Femmes -57", false);
    combat("Senior -70", "D1", 1, "A1", "A2", "A1", "KO");  // club-mates
    combat("Senior -70", "D2", 2, "B1", "G1", "B1", "Décision unanime");
    combat("Junior -60", "F", 3, "B2", "G2", "G2", "TKO (coups)");
    combat("Vétéran", "F", 4, "V1", "V2", "V1", "");
    combat("Espoir", "F", 5, "E1", "E2", "E2", "Forfait");
    combat("Cadet", "F", 6, "C1", "C2");
    combat("Senior -70", "F", 7, "A1", "B1", "A1", "Soumission - clé de bras");
  }
};

}  // namespace korvalis::test
