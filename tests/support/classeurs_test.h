#pragma once
// Workbooks written by tests: real .xlsx files through libxlsxwriter, and hand-made packages (any
// parts, any paths) zipped with libzip, for what the writer never produces.
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace korvalis::test {

struct DateTest {
  int annee;
  int mois;
  int jour;
  std::string format = "dd/mm/yyyy";
};
struct FormuleTexte {
  std::string formule;
  std::string resultat;
};
struct FormuleNombre {
  std::string formule;
  double resultat;
};
struct Vide {};
using CelluleTest = std::variant<Vide, std::string, double, bool, DateTest, FormuleTexte, FormuleNombre>;

struct FeuilleTest {
  std::string nom;
  std::vector<std::vector<CelluleTest>> lignes;
};

// Writes the sheets in order. `memoire_constante` makes libxlsxwriter write inline strings instead
// of the shared-string table.
void ecrire_xlsx(const std::filesystem::path& chemin, const std::vector<FeuilleTest>& feuilles,
                 bool memoire_constante = false);

// Rows of text only, the common case.
FeuilleTest feuille_textes(const std::string& nom, const std::vector<std::vector<std::string>>& lignes);

using PartiesZip = std::vector<std::pair<std::string, std::string>>;  // name in the archive, bytes

// A large part made of a motif repeated: `debut`, `motif` × `repetitions`, `fin`. It is produced
// while the archive is deflated and never held whole, so a test can build a small archive that
// inflates into hundreds of megabytes.
struct PartieRepetee {
  std::string nom;
  std::string debut;
  std::string motif;
  std::size_t repetitions;
  std::string fin;
};

std::string zip_en_memoire(const PartiesZip& parties, const std::vector<PartieRepetee>& repetees = {});
void ecrire_zip(const std::filesystem::path& chemin, const PartiesZip& parties);

// Every part of an archive on disk, in archive order (throws when it is not a readable zip).
PartiesZip lire_zip(const std::filesystem::path& chemin);

// The folder of the committed test fixtures of a test folder (tests/<dossier>/fixtures).
std::filesystem::path fixtures(const std::string& dossier);

// The committed .xls workbook (tests/formats/fixtures/inscription.xls) with the length of one record
// (the bottom margin, 8 bytes) made far too long: FreeXL then reads past its buffers and the process
// dies of a segmentation fault. Throws when the workbook no longer holds that record.
std::string classeur_xls_endommage();

}  // namespace korvalis::test
