#pragma once
// Fighter lists as CSV: UTF-8 with or without byte-order mark, ";" or "," guessed from the start of
// the file, RFC 4180 quoting (a quoted field may hold the delimiter, quotes doubled, line breaks).
// Also a small writer of records as CSV text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvalis {

// A file that cannot be read as a CSV list: missing, not UTF-8, binary, badly quoted.
class ErreurCsv : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Called now and then during a long import with the rows imported so far (0 while the file is
// still being read); answering false stops it, and LectureAnnulee is thrown.
using SuiviImport = std::function<bool(std::size_t lignes_lues)>;

class LectureAnnulee : public std::runtime_error {
 public:
  LectureAnnulee() : std::runtime_error("lecture annulée") {}
};

// Beyond these a text is refused (ErreurCsv) as soon as they are passed, not after it is all read.
struct BornesCsv {
  std::size_t enregistrements = SIZE_MAX;
  std::size_t champs = SIZE_MAX;
  SuiviImport suivi;  // asked every few thousand records whether to go on
};

inline constexpr std::size_t TAILLE_ECHANTILLON_CSV = 2048;  // characters, not bytes

// Guesses the delimiter from the start of a file (quotes respected): the one of ";" and "," that
// splits the header line and keeps the same field count on the following lines; ";" when the
// sample does not tell. `complet` says the sample is the whole file (its last line is whole).
char deviner_delimiteur(std::string_view echantillon, bool complet);

// Splits UTF-8 text into records. Empty lines are skipped; line ends are \n, \r\n or \r. A quote
// opens a quoted field only at the start of a field; text after a closing quote carries on the
// field unquoted. Throws ErreurCsv when a quoted field is never closed or a bound is passed.
std::vector<std::vector<std::string>> analyser_csv(std::string_view texte, char delimiteur,
                                                   const BornesCsv& bornes = {});

// Rows of a list keyed by its header. Keys are the header names trimmed and lower-cased; a key
// that appears twice reads from its last column; a missing column or a field missing at the end of
// a short line reads as empty.
class LecteurDictCsv {
 public:
  // Text as read from a file: the byte-order mark is skipped, the delimiter guessed.
  // Throws ErreurCsv when the bytes are not UTF-8 text or hold more rows or fields than an
  // import takes (limites_import.h).
  static LecteurDictCsv depuis_octets(std::string_view octets, const SuiviImport& suivi = {});
  // Rows already split, under a header read the same way as a file's.
  static LecteurDictCsv depuis_lignes(const std::vector<std::string>& entete,
                                      std::vector<std::vector<std::string>> lignes);

  char delimiteur() const { return delimiteur_; }
  const std::vector<std::string>& cles() const { return cles_; }
  const std::vector<std::vector<std::string>>& lignes() const { return lignes_; }
  std::size_t nombre_lignes() const { return lignes_.size(); }

  // Column of a key, none when the header lacks it.
  std::optional<std::size_t> colonne(std::string_view cle) const;
  // The field of a row under a key ("" when absent).
  std::string_view valeur(std::size_t ligne, std::string_view cle) const;
  static std::string_view champ(const std::vector<std::string>& ligne, std::optional<std::size_t> colonne);

 private:
  void lire_entete(const std::vector<std::string>& entete);

  char delimiteur_ = ';';
  std::vector<std::string> cles_;
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<std::vector<std::string>> lignes_;
};

// Opens a list file and reads it whole (the file is closed on return). Throws ErreurCsv, also for a
// file larger than an import takes.
LecteurDictCsv _creer_dict_reader_auto(const std::filesystem::path& chemin, const SuiviImport& suivi = {});

// One record as CSV text without line end: a field is quoted when it holds the delimiter, a quote
// or a line break (quotes doubled); a record of one empty field is written "" so that it is not
// read back as an empty line.
std::string ligne_csv(const std::vector<std::string>& champs, char delimiteur);

// A text field as a spreadsheet must show it: one beginning with "=", "+", "-" or "@" gets a leading
// apostrophe, so that a name typed "=SOMME(...)" is never run as a formula when the file is opened.
std::string champ_sans_formule(std::string_view champ);

// Writes records to a file, UTF-8, optionally with a byte-order mark, one "\r\n" after each record.
// Throws std::runtime_error when the file cannot be written.
void ecrire_csv(const std::filesystem::path& chemin, const std::vector<std::vector<std::string>>& lignes,
                char delimiteur, bool bom);

}  // namespace korvalis
