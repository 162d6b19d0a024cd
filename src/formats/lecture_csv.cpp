#include "formats/lecture_csv.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <system_error>

#include "base/utils_paths.h"
#include "base/texte.h"
#include "formats/limites_import.h"

namespace korvalis {

namespace fs = std::filesystem;

char deviner_delimiteur(std::string_view echantillon, bool complet) {
  // Field separators counted outside quotes, per logical line (a quoted line break does not end
  // a line). A doubled quote toggles twice, which is what it should do.
  std::vector<std::array<int, 2>> comptes;
  std::array<int, 2> courant{0, 0};
  bool entre_guillemets = false;
  bool ligne_vide = true;
  for (const char c : echantillon) {
    if (c == '"') {
      entre_guillemets = !entre_guillemets;
      ligne_vide = false;
    } else if (!entre_guillemets && (c == '\n' || c == '\r')) {
      if (!ligne_vide) comptes.push_back(courant);
      courant = {0, 0};
      ligne_vide = true;
    } else {
      if (!entre_guillemets && c == ';') ++courant[0];
      if (!entre_guillemets && c == ',') ++courant[1];
      ligne_vide = false;
    }
  }
  // The last line of a cut sample is partial and says nothing about its field count, unless it is
  // all there is (a header longer than the sample).
  if (!ligne_vide && (complet || comptes.empty())) comptes.push_back(courant);
  if (comptes.empty()) return ';';
  const auto& entete = comptes.front();
  if (entete[0] == 0 && entete[1] == 0) return ';';
  if (entete[1] == 0) return ';';
  if (entete[0] == 0) return ',';
  // Both split the header: keep the one that gives the following lines the header's field count.
  std::array<int, 2> accords{0, 0};
  for (std::size_t i = 1; i < comptes.size(); ++i) {
    for (int k = 0; k < 2; ++k) {
      if (comptes[i][k] == entete[k]) ++accords[k];
    }
  }
  return accords[1] > accords[0] ? ',' : ';';
}

std::vector<std::vector<std::string>> analyser_csv(std::string_view texte, char delimiteur, const BornesCsv& bornes) {
  // The usual lenient reading of spreadsheets' CSV: a quote opens a quoted field only at the start
  // of a field (elsewhere it is data, as in O"Neil), and text after a closing quote carries on the
  // same field unquoted ("Dupont" ;Jean gives "Dupont " and "Jean"), so a stray blank after a
  // quoted field never swallows the delimiters and line breaks that follow into one field.
  enum class Etat { DebutLigne, DebutChamp, DansChamp, EntreGuillemets, GuillemetDansGuillemets };
  std::vector<std::vector<std::string>> lignes;
  try {
    std::vector<std::string> ligne;
    std::string champ;
    std::size_t champs = 0;
    Etat etat = Etat::DebutLigne;
    const auto fin_champ = [&] {
      if (++champs > bornes.champs) throw ErreurCsv(TEXTE_CSV_TROP_VOLUMINEUX);
      ligne.push_back(std::move(champ));
      champ.clear();
      etat = Etat::DebutChamp;
    };
    const auto fin_ligne = [&] {
      fin_champ();
      if (lignes.size() >= bornes.enregistrements) throw ErreurCsv(TEXTE_CSV_TROP_VOLUMINEUX);
      lignes.push_back(std::move(ligne));
      ligne.clear();
      etat = Etat::DebutLigne;
      if (bornes.suivi && lignes.size() % 4096 == 0 && !bornes.suivi(0)) throw LectureAnnulee();
    };
    for (const char c : texte) {
      const bool fin = c == '\n' || c == '\r';
      switch (etat) {
        case Etat::DebutLigne:
          if (fin) break;  // an empty line, or the \n of \r\n
          [[fallthrough]];
        case Etat::DebutChamp:
          if (fin) fin_ligne();
          else if (c == '"') etat = Etat::EntreGuillemets;
          else if (c == delimiteur) fin_champ();
          else {
            champ += c;
            etat = Etat::DansChamp;
          }
          break;
        case Etat::DansChamp:
          if (fin) fin_ligne();
          else if (c == delimiteur) fin_champ();
          else champ += c;
          break;
        case Etat::EntreGuillemets:
          if (c == '"') etat = Etat::GuillemetDansGuillemets;
          else champ += c;
          break;
        case Etat::GuillemetDansGuillemets:
          if (c == '"') {
            champ += '"';
            etat = Etat::EntreGuillemets;
          } else if (c == delimiteur) {
            fin_champ();
          } else if (fin) {
            fin_ligne();
          } else {
            champ += c;
            etat = Etat::DansChamp;
          }
          break;
      }
    }
    // A quoted field still open at the end of the file means the rest of the file was swallowed
    // into it: refuse rather than import a wrong list.
    if (etat == Etat::EntreGuillemets) throw ErreurCsv("Guillemet non refermé dans le fichier CSV.");
    if (etat != Etat::DebutLigne) fin_ligne();
  } catch (const std::bad_alloc&) {
    throw ErreurCsv("Mémoire insuffisante pour lire le fichier CSV.");
  }
  return lignes;
}

LecteurDictCsv LecteurDictCsv::depuis_octets(std::string_view octets, const SuiviImport& suivi) {
  static constexpr std::string_view BOM = "\xEF\xBB\xBF";
  if (octets.substr(0, BOM.size()) == BOM) octets.remove_prefix(BOM.size());
  // Spreadsheets' "Unicode text" is UTF-16 with its mark, little- or big-endian.
  if (octets.starts_with("\xFF\xFE") || octets.starts_with("\xFE\xFF")) {
    throw ErreurCsv("Fichier en UTF-16 : enregistrez-le en UTF-8.");
  }
  if (octets.find('\0') != std::string_view::npos) {
    throw ErreurCsv("Le fichier contient des octets nuls : ce n'est pas un fichier texte CSV.");
  }
  if (!est_utf8_valide(octets)) throw ErreurCsv("Le fichier n'est pas un texte UTF-8 valide : enregistrez-le en UTF-8.");

  std::size_t fin_echantillon = 0;
  std::size_t caracteres = 0;
  while (fin_echantillon < octets.size() && caracteres < TAILLE_ECHANTILLON_CSV) {
    lire_point_de_code(octets, fin_echantillon);
    ++caracteres;
  }
  LecteurDictCsv lecteur;
  lecteur.delimiteur_ =
      deviner_delimiteur(octets.substr(0, fin_echantillon), fin_echantillon == octets.size());

  // One more record than the rows taken: the header.
  auto enregistrements = analyser_csv(
      octets, lecteur.delimiteur_, {.enregistrements = LIGNES_MAX_IMPORT + 1, .champs = CELLULES_MAX_IMPORT, .suivi = suivi});
  if (enregistrements.empty()) return lecteur;
  lecteur.lire_entete(enregistrements.front());
  lecteur.lignes_.reserve(enregistrements.size() - 1);
  for (std::size_t i = 1; i < enregistrements.size(); ++i) lecteur.lignes_.push_back(std::move(enregistrements[i]));
  return lecteur;
}

LecteurDictCsv LecteurDictCsv::depuis_lignes(const std::vector<std::string>& entete,
                                             std::vector<std::vector<std::string>> lignes) {
  LecteurDictCsv lecteur;
  lecteur.lire_entete(entete);
  lecteur.lignes_ = std::move(lignes);
  return lecteur;
}

void LecteurDictCsv::lire_entete(const std::vector<std::string>& entete) {
  for (const auto& nom : entete) cles_.push_back(minuscules(trim(nom)));
  for (std::size_t i = 0; i < cles_.size(); ++i) index_[cles_[i]] = i;
}

std::optional<std::size_t> LecteurDictCsv::colonne(std::string_view cle) const {
  const auto it = index_.find(std::string(cle));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

std::string_view LecteurDictCsv::champ(const std::vector<std::string>& ligne, std::optional<std::size_t> colonne) {
  if (!colonne || *colonne >= ligne.size()) return {};
  return ligne[*colonne];
}

std::string_view LecteurDictCsv::valeur(std::size_t ligne, std::string_view cle) const {
  return champ(lignes_.at(ligne), colonne(cle));
}

LecteurDictCsv _creer_dict_reader_auto(const fs::path& chemin, const SuiviImport& suivi) {
  std::error_code ec;
  if (!fs::is_regular_file(chemin, ec)) throw ErreurCsv("Fichier introuvable : " + vers_utf8(chemin));
  const auto taille = fs::file_size(chemin, ec);
  if (!ec && taille > TAILLE_MAX_CSV) throw ErreurCsv(TEXTE_CSV_TROP_VOLUMINEUX);
  std::string octets;
  try {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) {
      throw ErreurCsv("Impossible d'ouvrir le fichier " + vers_utf8(chemin) + " (" +
                      std::generic_category().message(errno) + ")");
    }
    // Read through a bound: the file may have grown since its size was asked.
    char tampon[65536];
    while (f.read(tampon, sizeof tampon) || f.gcount() > 0) {
      if (octets.size() + static_cast<std::size_t>(f.gcount()) > TAILLE_MAX_CSV) throw ErreurCsv(TEXTE_CSV_TROP_VOLUMINEUX);
      octets.append(tampon, static_cast<std::size_t>(f.gcount()));
    }
    if (f.bad()) throw ErreurCsv("Lecture impossible du fichier " + vers_utf8(chemin));
  } catch (const std::ios_base::failure& e) {
    throw ErreurCsv("Lecture impossible du fichier " + vers_utf8(chemin) + " : " + e.what());
  }
  return LecteurDictCsv::depuis_octets(octets, suivi);
}

std::string ligne_csv(const std::vector<std::string>& champs, char delimiteur) {
  if (champs.size() == 1 && champs.front().empty()) return "\"\"";
  std::string out;
  for (std::size_t i = 0; i < champs.size(); ++i) {
    if (i > 0) out += delimiteur;
    const std::string& c = champs[i];
    if (c.find_first_of(std::string{delimiteur, '"', '\r', '\n'}) == std::string::npos) {
      out += c;
      continue;
    }
    out += '"';
    for (const char ch : c) {
      if (ch == '"') out += '"';
      out += ch;
    }
    out += '"';
  }
  return out;
}

std::string champ_sans_formule(std::string_view champ) {
  if (!champ.empty() && std::string_view("=+-@").find(champ.front()) != std::string_view::npos)
    return "'" + std::string(champ);
  return std::string(champ);
}

void ecrire_csv(const fs::path& chemin, const std::vector<std::vector<std::string>>& lignes, char delimiteur,
                bool bom) {
  std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("impossible d'écrire le fichier " + vers_utf8(chemin));
  if (bom) f << "\xEF\xBB\xBF";
  for (const auto& l : lignes) f << ligne_csv(l, delimiteur) << "\r\n";
  f.flush();
  if (!f) throw std::runtime_error("écriture incomplète du fichier " + vers_utf8(chemin));
}

}  // namespace korvalis
