// What reading a workbook may cost: small archives that inflate into hundreds of megabytes (a
// sheet of empty cells, a huge string table) are refused, and a sheet at the bounds is read. The
// peak memory of the process so far is reported beside each (counter "pic_Mio").
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "formats/lecture_tableur.h"
#include "support/classeurs_test.h"

using namespace korvalis;

namespace {

const test::PartiesZip PAQUET = {
    {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="Inscription" r:id="a"/></sheets></workbook>)"},
    {"xl/_rels/workbook.xml.rels",
     R"(<Relationships><Relationship Id="a" Type="x/worksheet" Target="f.xml"/>)"
     R"(<Relationship Id="b" Type="x/sharedStrings" Target="s.xml"/></Relationships>)"},
};
constexpr std::size_t MIO = 1024 * 1024;

double pic_mio() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024.0;
}

void lire(benchmark::State& etat, const std::string& octets) {
  std::size_t lignes = 0;
  for (auto _ : etat) {
    try {
      lignes = lire_feuille_xlsx(octets, "Inscription").size();
    } catch (const ClasseurTropVolumineux&) {
      lignes = 0;
    }
    benchmark::DoNotOptimize(lignes);
  }
  etat.counters["lignes"] = static_cast<double>(lignes);
  etat.counters["pic_Mio"] = pic_mio();
  etat.counters["archive_Kio"] = static_cast<double>(octets.size()) / 1024.0;
}

// 500 MiB of empty cells in one sheet.
void BM_FeuilleDeCellulesVides(benchmark::State& etat) {
  static const std::string octets = test::zip_en_memoire(
      PAQUET, {{"xl/f.xml", "<worksheet><sheetData><row>", "<c r=\"A1\"/>", 500 * MIO / 11, "</row></sheetData></worksheet>"}});
  lire(etat, octets);
}

// A 500 MiB string table beside a small sheet.
void BM_TableDeChainesGeante(benchmark::State& etat) {
  static const std::string octets = test::zip_en_memoire(
      PAQUET, {{"xl/s.xml", "<sst>", "<si><t>x</t></si>", 500 * MIO / 17, "</sst>"},
               {"xl/f.xml", "<worksheet><sheetData><row>", "<c t=\"s\"><v>0</v></c>", 10, "</row></sheetData></worksheet>"}});
  lire(etat, octets);
}

// The most a sheet may hold: every cell of 2 000 000 filled, in rows of ten.
void BM_FeuilleAuxBornes(benchmark::State& etat) {
  static const std::string octets = test::zip_en_memoire(
      PAQUET, {{"xl/f.xml", "<worksheet><sheetData>",
                "<row><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c><c><v>4</v></c><c><v>5</v></c>"
                "<c><v>6</v></c><c><v>7</v></c><c><v>8</v></c><c><v>9</v></c><c><v>0</v></c></row>",
                CELLULES_MAX_IMPORT / 10, "</sheetData></worksheet>"}});
  lire(etat, octets);
}

}  // namespace

BENCHMARK(BM_FeuilleDeCellulesVides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableDeChainesGeante)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeuilleAuxBornes)->Unit(benchmark::kMillisecond)->Iterations(3);
