#pragma once
// A database as a kill in the middle of a write leaves it: some pages of the file already written
// and, beside it, the journal that holds their former content (a "hot" journal).
#include <filesystem>
#include <string>

namespace korvalis::test {

// Runs `ecriture` in a transaction on `source` until its pages spill into the file, copies the file
// and its journal to `destination` (and "destination-journal") at that moment, then rolls `source`
// back. `source` ends unchanged; `destination` holds the interrupted write.
void copier_en_pleine_ecriture(const std::filesystem::path& source, const std::filesystem::path& destination,
                               const std::string& ecriture);

// An import of 2000 fighters that also renames the competition and empties its fights: large enough
// to spill, and visible in every reader if it were not rolled back.
inline constexpr const char* ECRITURE_INTERROMPUE = R"SQL(
UPDATE info_competition SET nom = 'À moitié écrite';
DELETE FROM combats;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO combattants (nom, prenom, categorie, observations) SELECT 'NOM' || i, 'Prénom', 'X', printf('%.300c', 'o') FROM n;
)SQL";

}  // namespace korvalis::test
