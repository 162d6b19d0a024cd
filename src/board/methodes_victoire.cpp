/*
 * Builds the list of victory method labels from the configuration database, narrowed by the
 * discipline read in the competition database, and turns the chosen entry back into the value to
 * record. The text that choix_methodes_victoire puts first is the same constant methode_choisie
 * recognises, so the two must keep sharing it.
 */
#include "board/methodes_victoire.h"

#include <iostream>
#include <optional>

#include "base/texte.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// No file, no readable identity, no discipline and discipline 0 all give none, which makes the
// caller use the global list.
std::optional<long long> discipline_de(const fs::path& competition_db) {
  std::error_code ec;
  if (competition_db.empty() || !fs::exists(competition_db, ec)) return std::nullopt;
  const auto identite = lire_identite_competition(competition_db);
  if (!identite || !identite->discipline_id || *identite->discipline_id == 0) return std::nullopt;
  return identite->discipline_id;
}

}  // namespace

std::vector<std::string> lire_methodes_victoire(const fs::path& config_db, const fs::path& competition_db) {
  std::error_code ec;
  if (config_db.empty() || !fs::exists(config_db, ec)) return {};
  const auto discipline = discipline_de(competition_db);
  std::vector<std::string> libelles;
  try {
    auto db = ouvrir_base_existante(config_db, Acces::Lecture);
    // Only the first query has a placeholder, hence the conditional bind below.
    SQLite::Statement q(db, discipline
                                ? "SELECT m.libelle FROM disciplines_methodes dm JOIN methode_victoire m ON m.id = dm.methode_id "
                                  "WHERE dm.discipline_id = ? AND dm.actif = 1 AND m.actif = 1 "
                                  "ORDER BY dm.ordre, m.ordre, m.libelle"
                                : "SELECT libelle FROM methode_victoire WHERE actif = 1 ORDER BY ordre, libelle");
    if (discipline) q.bind(1, static_cast<int64_t>(*discipline));
    while (q.executeStep()) {
      std::string libelle = texte_ou_vide(q.getColumn(0));
      // Trimming only decides whether the label counts as empty; the list keeps it as stored, and
      // methode_choisie trims it later.
      if (!trim(libelle).empty()) libelles.push_back(std::move(libelle));
    }
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Méthodes de victoire illisibles : " << e.what() << '\n';
    // An error halfway through also drops the labels already read, so a partial list is not
    // offered.
    return {};
  }
  return libelles;
}

std::vector<std::string> choix_methodes_victoire(const fs::path& config_db, const fs::path& competition_db) {
  std::vector<std::string> choix{TEXTE_NE_PAS_RENSEIGNER};
  for (auto& m : lire_methodes_victoire(config_db, competition_db)) choix.push_back(std::move(m));
  return choix;
}

std::optional<std::string> methode_choisie(const std::string& entree) {
  std::string methode = trim(entree);
  if (methode.empty() || methode == TEXTE_NE_PAS_RENSEIGNER) return std::nullopt;
  return methode;
}

}  // namespace korvalis
