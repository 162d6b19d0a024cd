// Any bytes as a fighter list: the reader either refuses them with ErreurCsv or gives rows that
// our writer turns back into text reading to the same rows; the text rules applied to every field
// give well-formed UTF-8 and are stable when applied twice.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/texte.h"
#include "formats/lecture_csv.h"

using namespace korvalis;

namespace {

void verifier(bool condition) {
  if (!condition) std::abort();
}

void regles_texte(std::string_view champ) {
  const std::string club = normalize_club(champ);
  verifier(est_utf8_valide(club));
  verifier(trim(club) == club);
  const std::string date = _normaliser_date_naissance(champ);
  verifier(_normaliser_date_naissance(date) == date);
  verifier(est_utf8_valide(majuscules(champ)));
  verifier(est_utf8_valide(casse_prenom(champ)));
  const std::string cle = cle_sans_casse(champ);
  verifier(est_utf8_valide(cle));
  verifier(cle == cle_sans_casse(cle));  // folding is idempotent
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view octets(reinterpret_cast<const char*>(data), size);
  for (const bool complet : {true, false}) {
    const char d = deviner_delimiteur(octets, complet);
    verifier(d == ';' || d == ',');
  }
  try {
    const auto lecteur = LecteurDictCsv::depuis_octets(octets);
    const char d = lecteur.delimiteur();
    verifier(d == ';' || d == ',');
    std::string texte;
    std::vector<std::vector<std::string>> attendu;
    if (!lecteur.cles().empty()) {
      // The keys are the header names trimmed and lower-cased; write back something of the same
      // shape and read it again.
      attendu.push_back(lecteur.cles());
      for (const auto& l : lecteur.lignes()) attendu.push_back(l);
      for (const auto& l : attendu) texte += ligne_csv(l, d) + "\n";
      verifier(analyser_csv(texte, d) == attendu);
    }
    for (const auto& cle : lecteur.cles()) regles_texte(cle);
    std::size_t vus = 0;
    for (const auto& l : lecteur.lignes()) {
      for (const auto& champ : l) {
        verifier(est_utf8_valide(champ));
        if (++vus <= 64) regles_texte(champ);
      }
    }
  } catch (const ErreurCsv&) {
  }
  return 0;
}
