/*
 * Builds and reads the workbooks and ZIP archives that tests feed to the program. Sheets of typed
 * cells go through libxlsxwriter to a file, while archives are assembled by libzip in a memory
 * buffer, from plain parts or from generated ones too large to hold comfortably in memory. Library
 * failures are mostly turned into exceptions, so a test stops at the step that failed.
 */
#include "support/classeurs_test.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "base/utils_paths.h"
#include "platform/chemin_etroit.h"
#include "support/dossier_temp.h"

namespace korvalis::test {

namespace fs = std::filesystem;

FeuilleTest feuille_textes(const std::string& nom, const std::vector<std::vector<std::string>>& lignes) {
  FeuilleTest f{nom, {}};
  for (const auto& l : lignes) {
    std::vector<CelluleTest> cellules;
    for (const auto& c : l) cellules.emplace_back(c);
    f.lignes.push_back(std::move(cellules));
  }
  return f;
}

// Cells are written row by row from the top, an order that constant-memory mode requires: there
// libxlsxwriter flushes a row as soon as a later one begins, and can no longer add to it.
void ecrire_xlsx(const fs::path& chemin, const std::vector<FeuilleTest>& feuilles, bool memoire_constante) {
  lxw_workbook_options options{};
  options.constant_memory = memoire_constante ? LXW_TRUE : LXW_FALSE;
  // The library writes to the path given by sortie, and terminer brings the result to chemin, so
  // it has to come after the workbook is closed.
  SortieEtroite sortie(chemin);
  lxw_workbook* classeur = workbook_new_opt(sortie.texte().c_str(), &options);
  if (!classeur) throw std::runtime_error("workbook_new_opt");
  for (const auto& f : feuilles) {
    lxw_worksheet* ws = workbook_add_worksheet(classeur, f.nom.c_str());
    for (std::size_t r = 0; r < f.lignes.size(); ++r) {
      for (std::size_t c = 0; c < f.lignes[r].size(); ++c) {
        const auto ligne = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        const CelluleTest& v = f.lignes[r][c];
        // At most one branch matches, since a cell holds a single type.
        if (const auto* s = std::get_if<std::string>(&v)) {
          worksheet_write_string(ws, ligne, col, s->c_str(), nullptr);
        } else if (const auto* d = std::get_if<double>(&v)) {
          worksheet_write_number(ws, ligne, col, *d, nullptr);
        } else if (const auto* b = std::get_if<bool>(&v)) {
          worksheet_write_boolean(ws, ligne, col, *b ? 1 : 0, nullptr);
        } else if (const auto* dt = std::get_if<DateTest>(&v)) {
          // The format belongs to the workbook, which frees it on closing, so there is nothing to
          // release here.
          lxw_format* format = workbook_add_format(classeur);
          format_set_num_format(format, dt->format.c_str());
          lxw_datetime date{dt->annee, dt->mois, dt->jour, 0, 0, 0.0};
          worksheet_write_datetime(ws, ligne, col, &date, format);
        } else if (const auto* ft = std::get_if<FormuleTexte>(&v)) {
          // The library does not calculate formulas; the result given is stored beside the
          // formula, for readers that take the saved value.
          worksheet_write_formula_str(ws, ligne, col, ft->formule.c_str(), nullptr, ft->resultat.c_str());
        } else if (const auto* fn = std::get_if<FormuleNombre>(&v)) {
          worksheet_write_formula_num(ws, ligne, col, fn->formule.c_str(), nullptr, fn->resultat);
        }
      }
    }
  }
  // Closing is what assembles the file, so write errors show up here; it also frees the workbook.
  if (workbook_close(classeur) != LXW_NO_ERROR) throw std::runtime_error("workbook_close");
  std::error_code ec;
  if (!sortie.terminer(ec)) throw std::runtime_error("workbook moved: " + ec.message());
}

namespace {

// The libzip source of a PartieRepetee: hands out its bytes piece by piece.
struct Generateur {
  PartieRepetee partie;
  std::uint64_t position = 0;
  zip_error_t erreur{};

  // With a start of 3 bytes, a motif of 2 repeated 5 times and an end of 4, this gives 3 + 10 + 4
  // = 17.
  std::uint64_t taille() const {
    return partie.debut.size() + partie.motif.size() * partie.repetitions + partie.fin.size();
  }
  // Copies bytes from `position` on, a run of the same piece at a time.
  std::uint64_t lire(char* sortie, std::uint64_t longueur) {
    // Each turn finds the piece that holds position and copies what is left of it. With a start of
    // 3, a motif of 2 repeated 5 times and an end of 4, position 6 gives i = 3, within the 10
    // repeated bytes, and 3 % 2 = 1 selects the motif's second byte. Position 14 gives i = 11,
    // past those 10, so copying resumes at byte 1 of the end. The subtraction inside the condition
    // also serves the last branch. An empty motif makes the product 0, so the modulo is not
    // reached.
    std::uint64_t ecrits = 0;
    while (ecrits < longueur && position < taille()) {
      std::uint64_t i = position;
      std::string_view morceau;
      if (i < partie.debut.size()) {
        morceau = std::string_view(partie.debut).substr(i);
      } else if ((i -= partie.debut.size()) < partie.motif.size() * partie.repetitions) {
        morceau = std::string_view(partie.motif).substr(i % partie.motif.size());
      } else {
        morceau = std::string_view(partie.fin).substr(i - partie.motif.size() * partie.repetitions);
      }
      // Bounded by the room left in the caller's buffer; the next call resumes from position.
      const std::uint64_t n = std::min<std::uint64_t>(morceau.size(), longueur - ecrits);
      std::memcpy(sortie + ecrits, morceau.data(), n);
      ecrits += n;
      position += n;
    }
    // Returns 0 once everything has been handed out, which libzip takes as the end of the data.
    return ecrits;
  }
};

// libzip drives the generator through this one function, with etat being the pointer given to
// zip_source_function.
zip_int64_t rappel_generateur(void* etat, void* donnees, zip_uint64_t longueur, zip_source_cmd_t commande) {
  auto* g = static_cast<Generateur*>(etat);
  switch (commande) {
    // Going back to the start lets the same source be read again after a close.
    case ZIP_SOURCE_OPEN: g->position = 0; return 0;
    case ZIP_SOURCE_READ: return static_cast<zip_int64_t>(g->lire(static_cast<char*>(donnees), longueur));
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* etat_zip = static_cast<zip_stat_t*>(donnees);
      zip_stat_init(etat_zip);
      etat_zip->size = g->taille();
      // libzip ignores a field of the structure unless its bit is set in valid.
      etat_zip->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&g->erreur, donnees, longueur);
    // libzip owns the generator once the source exists and sends this command when it drops the
    // source.
    case ZIP_SOURCE_FREE: delete g; return 0;
    case ZIP_SOURCE_SUPPORTS:
      // The list must end with -1. Seeking is not declared, so libzip reads this source only from
      // start to end.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&g->erreur, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

}  // namespace

std::string zip_en_memoire(const PartiesZip& parties, const std::vector<PartieRepetee>& repetees) {
  zip_error_t erreur;
  zip_error_init(&erreur);
  zip_source_t* tampon = zip_source_buffer_create(nullptr, 0, 0, &erreur);
  if (!tampon) throw std::runtime_error("zip_source_buffer_create");
  // Closing the archive releases one reference to the buffer. This second one keeps it alive so
  // that the bytes can be read back afterwards.
  zip_source_keep(tampon);
  zip_t* archive = zip_open_from_source(tampon, ZIP_TRUNCATE, &erreur);
  if (!archive) throw std::runtime_error("zip_open_from_source");
  for (const auto& [nom, contenu] : parties) {
    // The extra byte avoids asking malloc for zero bytes when a part is empty.
    void* copie = std::malloc(contenu.size() + 1);
    std::memcpy(copie, contenu.data(), contenu.size());
    // The final 1 hands the copy to libzip, which frees it. A separate copy is needed because the
    // data is read only when the archive is closed.
    zip_source_t* s = zip_source_buffer(archive, copie, contenu.size(), 1);
    if (!s || zip_file_add(archive, nom.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      throw std::runtime_error("zip_file_add " + nom);
    }
  }
  for (const auto& r : repetees) {
    zip_source_t* s = zip_source_function(archive, rappel_generateur, new Generateur{r});
    const zip_int64_t index = s ? zip_file_add(archive, r.nom.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) throw std::runtime_error("zip_file_add " + r.nom);
    // The fastest level: a repeated motif shrinks about as well, in a fraction of the time.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  // Compression and the calls to rappel_generateur happen here, not when the entries are added.
  if (zip_close(archive) < 0) throw std::runtime_error("zip_close");
  zip_source_open(tampon);
  // The size is found by moving to the end; the position must then return to the start before
  // reading.
  zip_source_seek(tampon, 0, SEEK_END);
  const zip_int64_t taille = zip_source_tell(tampon);
  zip_source_seek(tampon, 0, SEEK_SET);
  std::string octets(static_cast<std::size_t>(taille), '\0');
  zip_source_read(tampon, octets.data(), static_cast<zip_uint64_t>(taille));
  zip_source_close(tampon);
  // Gives up the reference kept above, and the buffer goes with it.
  zip_source_free(tampon);
  zip_error_fini(&erreur);
  return octets;
}

void ecrire_zip(const fs::path& chemin, const PartiesZip& parties) { ecrire_fichier(chemin, zip_en_memoire(parties)); }

// Returns the entries in archive order with their contents uncompressed.
PartiesZip lire_zip(const fs::path& chemin) {
  int code = 0;
  zip_t* archive = zip_open(vers_utf8(chemin).c_str(), ZIP_RDONLY, &code);
  if (!archive) throw std::runtime_error("zip_open " + chemin.string() + " : " + std::to_string(code));
  PartiesZip parties;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t etat;
    // The entry is opened only if its details could be read, so a null f covers both failures.
    zip_file_t* f = zip_stat_index(archive, index, 0, &etat) == 0 ? zip_fopen_index(archive, index, 0) : nullptr;
    if (!f) {
      zip_discard(archive);
      throw std::runtime_error("zip_fopen_index " + std::to_string(i));
    }
    std::string octets(etat.size, '\0');
    const zip_int64_t lus = zip_fread(f, octets.data(), etat.size);
    zip_fclose(f);
    if (lus != static_cast<zip_int64_t>(etat.size)) {
      zip_discard(archive);
      throw std::runtime_error("zip_fread " + std::string(etat.name));
    }
    parties.emplace_back(etat.name, std::move(octets));
  }
  // Closes the archive without writing anything back.
  zip_discard(archive);
  return parties;
}

fs::path fixtures(const std::string& dossier) { return fs::path(KORVALIS_SOURCE_DIR) / "tests" / dossier / "fixtures"; }

std::string classeur_xls_endommage() {
  std::string octets = lire_fichier(fixtures("formats") / "inscription.xls");
  // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
  const std::string marge_basse("\x28\x00\x08\x00", 4);
  const auto p = octets.find(marge_basse);
  if (p == std::string::npos) throw std::runtime_error("marge basse introuvable dans le classeur");
  // Changes the third byte of the first match only, from 0x08 to 0x4D, so the file keeps its
  // length and all its other bytes.
  octets[p + 2] = '\x4D';
  return octets;
}

}  // namespace korvalis::test
