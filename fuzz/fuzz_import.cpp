// The whole import of a list on a real database: the bytes are written as a file (an .xlsx when
// they start like a zip archive, read as .xlsx or .ods by what the archive holds, else a CSV) in a temporary folder and imported into a fresh
// competition database along one of the two roads, chosen by the length. Whatever the bytes, the
// import never throws, and the database holds exactly the fighters it says it added (none when it
// failed).
#include <SQLiteCpp/SQLiteCpp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fighters/import_liste.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

using namespace korvalis;
namespace fs = std::filesystem;

namespace {

void verifier(bool condition) {
  if (!condition) std::abort();
}

// One folder per fuzzing process, emptied before every input and removed at exit (kept alive until
// then, so that the exit handler still has its path).
const fs::path& dossier() {
  static const fs::path* d = [] {
    auto* p = new fs::path(fs::temp_directory_path() / ("korvalis_fuzz_import_" + std::to_string(getpid())));
    fs::create_directories(*p);
    setenv("TMPDIR", p->c_str(), 1);  // the temporary CSV of a workbook lands here too
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(dossier(), ec);
    });
    return p;
  }();
  return *d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& d = dossier();
  for (const auto& e : fs::directory_iterator(d)) fs::remove_all(e.path());
  const std::string octets(reinterpret_cast<const char*>(data), size);
  const fs::path liste = d / (octets.rfind("PK", 0) == 0 ? "liste.xlsx" : "liste.csv");
  std::ofstream(liste, std::ios::binary) << octets;
  const fs::path base = d / "gala.db";
  verifier(initialiser_structure_competition(base, "Gala"));

  const RouteImport route = size % 2 == 0 ? RouteImport::Registre : RouteImport::Creation;
  const IssueImportListe issue = importer_liste(route, base, liste);
  verifier(!messages_import(route, issue).empty());
  auto db = ouvrir_base(base);
  const int en_base = db.execAndGet("SELECT COUNT(*) FROM combattants").getInt();
  verifier(issue.reussi() ? en_base == issue.resultat.ajoutes : en_base == 0);
  verifier(issue.resultat.ajoutes >= 0 && issue.resultat.ignores >= 0);
  return 0;
}
