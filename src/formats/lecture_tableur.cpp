#include "formats/lecture_tableur.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <unordered_map>

#ifndef KORVALIS_SANS_LECTEUR_XLSX
#include <pugixml.hpp>
#include <zip.h>
#endif
#ifndef KORVALIS_SANS_LECTEUR_XLS
#include <freexl.h>
#endif

#include "base/utils_paths.h"
#include "base/texte.h"
#include "formats/lecteur_xls.h"
#include "formats/limites_import.h"
#include "platform/chemin_etroit.h"

namespace korvalis {

namespace fs = std::filesystem;

bool lecteur_xlsx_disponible() {
#ifdef KORVALIS_SANS_LECTEUR_XLSX
  return false;
#else
  return true;
#endif
}

bool lecteur_ods_disponible() { return lecteur_xlsx_disponible(); }

bool lecteur_xls_disponible() {
#ifdef KORVALIS_SANS_LECTEUR_XLS
  return false;
#else
  std::error_code ec;
  return fs::is_regular_file(programme_lecteur_xls(), ec);
#endif
}

std::string texte_nombre(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e16) {
    if (v == 0) return "0";
    char tampon[32];
    std::snprintf(tampon, sizeof tampon, "%.0f", v);
    return tampon;
  }
  char tampon[64];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v);
  return std::string(tampon, r.ptr);
}

namespace {

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian calendar).
long long jours_depuis_civil(long long a, unsigned m, unsigned j) {
  a -= m <= 2;
  const long long ere = (a >= 0 ? a : a - 399) / 400;
  const unsigned ade = static_cast<unsigned>(a - ere * 400);
  const unsigned jda = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + j - 1;
  const unsigned jde = ade * 365 + ade / 4 - ade / 100 + jda;
  return ere * 146097 + static_cast<long long>(jde) - 719468;
}

void civil_depuis_jours(long long z, long long& a, unsigned& m, unsigned& j) {
  z += 719468;
  const long long ere = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned jde = static_cast<unsigned>(z - ere * 146097);
  const unsigned ade = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
  const unsigned jda = jde - (365 * ade + ade / 4 - ade / 100);
  const unsigned mp = (5 * jda + 2) / 153;
  j = jda - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  a = static_cast<long long>(ade) + ere * 400 + (m <= 2);
}

}  // namespace

std::string texte_date_excel(double serie, bool systeme_1904, GenreDate genre) {
  // 2958466 is the day after 9999-12-31, the last date a workbook can show.
  if (!std::isfinite(serie) || serie < 0 || serie >= 2958466) return {};
  // The 1900 system counts a 29 February 1900 that never was: serials before it are one day behind
  // the true calendar counted from 1899-12-30.
  const long long secondes = std::llround(serie * 86400.0);
  long long jours = secondes / 86400;
  const long long reste = secondes % 86400;
  if (genre == GenreDate::Heure && jours == 0) {
    char heure[16];
    std::snprintf(heure, sizeof heure, "%02lld:%02lld:%02lld", reste / 3600, (reste / 60) % 60, reste % 60);
    return heure;
  }
  if (!systeme_1904 && jours < 60) jours += 1;
  const long long origine = systeme_1904 ? jours_depuis_civil(1904, 1, 1) : jours_depuis_civil(1899, 12, 30);
  long long a = 0;
  unsigned m = 0;
  unsigned j = 0;
  civil_depuis_jours(origine + jours, a, m, j);
  char date[32];
  char heure[16];
  std::snprintf(date, sizeof date, "%04lld-%02u-%02u", a, m, j);
  std::snprintf(heure, sizeof heure, "%02lld:%02lld:%02lld", reste / 3600, (reste / 60) % 60, reste % 60);
  if (reste == 0) return date;
  return std::string(date) + " " + heure;
}

bool format_est_date(std::string_view code, GenreDate* genre) {
  bool date = false;
  bool heure = false;
  bool mois_ou_minute = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == ';') break;  // only the first section formats positive numbers
    if (c == '"') {
      const auto fin = code.find('"', i + 1);
      if (fin == std::string_view::npos) break;
      i = fin;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // an escaped or padding character is literal
    } else if (c == '[') {
      const auto fin = code.find(']', i + 1);
      if (fin == std::string_view::npos) break;
      const auto dedans = code.substr(i + 1, fin - i - 1);
      // [h], [mm], [ss] are elapsed times; colours, locales and conditions say nothing.
      if (!dedans.empty() && dedans.find_first_not_of("hHmMsS") == std::string_view::npos) heure = true;
      i = fin;
    } else {
      switch (c) {
        case 'd': case 'D': case 'y': case 'Y': date = true; break;
        case 'h': case 'H': case 's': case 'S': heure = true; break;
        case 'm': case 'M': mois_ou_minute = true; break;
        default: break;
      }
    }
  }
  if (mois_ou_minute && !heure) date = true;
  if (!date && !heure) return false;
  if (genre) *genre = date && heure ? GenreDate::DateHeure : (date ? GenreDate::Date : GenreDate::Heure);
  return true;
}

#ifndef KORVALIS_SANS_LECTEUR_XLSX
namespace {

constexpr long LIGNES_MAX = 1'048'576;
constexpr long COLONNES_MAX = 16'384;
// XML elements a part may hold: a cell is at most a handful (<c>, <v> or <is><t>, rich-text runs).
// Counted before pugixml builds its tree, which costs about a hundred bytes per element.
constexpr std::size_t ELEMENTS_MAX_PARTIE = 4 * CELLULES_MAX_IMPORT;

class Archive {
 public:
  // `genre` names the kind of workbook expected, for the message when the bytes are no archive.
  explicit Archive(std::string_view octets, const char* genre = ".xlsx") {
    zip_error_t erreur;
    zip_error_init(&erreur);
    zip_source_t* source = zip_source_buffer_create(octets.data(), octets.size(), 0, &erreur);
    if (source) {
      archive_ = zip_open_from_source(source, ZIP_RDONLY, &erreur);
      if (!archive_) zip_source_free(source);
    }
    const std::string raison = zip_error_strerror(&erreur);
    zip_error_fini(&erreur);
    if (!archive_) {
      throw ErreurTableur(std::string("le fichier n'est pas un classeur ") + genre + " lisible (archive zip : " + raison + ")");
    }
  }
  ~Archive() { zip_discard(archive_); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Whether the archive holds a member of that name (names ignore case).
  bool contient(const std::string& nom) const { return zip_name_locate(archive_, nom.c_str(), ZIP_FL_NOCASE) >= 0; }

  // The bytes of a part, none when the archive has no such part. Part names ignore case. A part
  // is refused by the size the archive declares before anything is inflated, and again while
  // inflating, since a forged archive may declare less than it holds; the parts read together
  // share one budget, so a workbook cannot spread its bulk over several parts.
  std::optional<std::string> lire(const std::string& nom) const {
    const zip_int64_t index = zip_name_locate(archive_, nom.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    zip_stat_t etat;
    zip_stat_init(&etat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &etat) == 0 && (etat.valid & ZIP_STAT_SIZE) &&
        !dans_le_budget(etat.size)) {
      throw ClasseurTropVolumineux();
    }
    zip_file_t* f = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!f) throw ErreurTableur("partie illisible dans le classeur : " + nom);
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> garde(f, &zip_fclose);
    std::string contenu;
    char tampon[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(f, tampon, sizeof tampon);
      if (n < 0) throw ErreurTableur("partie endommagée dans le classeur : " + nom);
      if (n == 0) break;
      if (!dans_le_budget(contenu.size() + static_cast<std::size_t>(n))) throw ClasseurTropVolumineux();
      contenu.append(tampon, static_cast<std::size_t>(n));
    }
    lus_ += contenu.size();
    return contenu;
  }

 private:
  bool dans_le_budget(zip_uint64_t taille) const {
    return taille <= TAILLE_MAX_PARTIE_CLASSEUR && lus_ + taille <= TAILLE_MAX_PARTIES_CLASSEUR;
  }

  zip_t* archive_ = nullptr;
  mutable std::size_t lus_ = 0;  // bytes inflated so far, all parts together
};

std::string_view nom_local(const char* nom) {
  std::string_view n(nom);
  const auto p = n.rfind(':');
  return p == std::string_view::npos ? n : n.substr(p + 1);
}

pugi::xml_node enfant(pugi::xml_node n, std::string_view nom) {
  for (auto c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && nom_local(c.name()) == nom) return c;
  }
  return {};
}

template <typename F>
void pour_enfants(pugi::xml_node n, std::string_view nom, F&& f) {
  for (auto c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && nom_local(c.name()) == nom) f(c);
  }
}

// An attribute by its local name (r:id is "id").
const char* attribut(pugi::xml_node n, std::string_view nom) {
  for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
    if (nom_local(a.name()) == nom) return a.value();
  }
  return nullptr;
}

std::string attribut_ou_vide(pugi::xml_node n, std::string_view nom) {
  const char* v = attribut(n, nom);
  return v ? v : "";
}

// Start tags of a part counted by a plain scan of its text, without building a tree. In XML a
// raw '<' only opens markup (text and attribute values escape it), so the count is exact but for
// comments and CDATA sections, where it can only count too much.
struct Balises {
  std::size_t toutes = 0;
  std::size_t lignes = 0;    // <row>
  std::size_t cellules = 0;  // <c>
  std::size_t chaines = 0;   // <si>
};

Balises compter_balises(std::string_view xml) {
  Balises b;
  for (std::size_t i = xml.find('<'); i != std::string_view::npos; i = xml.find('<', i + 1)) {
    if (i + 1 >= xml.size() || xml[i + 1] == '/' || xml[i + 1] == '!' || xml[i + 1] == '?') continue;
    const std::size_t fin = xml.find_first_of(" \t\r\n/>", i + 1);
    std::string_view nom = xml.substr(i + 1, (fin == std::string_view::npos ? xml.size() : fin) - i - 1);
    if (const auto p = nom.rfind(':'); p != std::string_view::npos) nom.remove_prefix(p + 1);
    ++b.toutes;
    if (nom == "row") ++b.lignes;
    else if (nom == "c") ++b.cellules;
    else if (nom == "si") ++b.chaines;
  }
  return b;
}

// What one part may hold beyond the element count every part obeys.
struct Plafonds {
  std::size_t lignes = SIZE_MAX;
  std::size_t cellules = SIZE_MAX;
  std::size_t chaines = SIZE_MAX;
};

class DocumentXml {
 public:
  // The part is refused before its tree is built when it holds too much. The text is parsed in
  // place: the tree points into it, so a large part is not copied a second time.
  DocumentXml(std::string contenu, const std::string& partie, const Plafonds& plafonds = {},
              unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single)
      : texte_(std::move(contenu)) {
    const Balises b = compter_balises(texte_);
    if (b.toutes > ELEMENTS_MAX_PARTIE || b.lignes > plafonds.lignes || b.cellules > plafonds.cellules ||
        b.chaines > plafonds.chaines) {
      throw ClasseurTropVolumineux();
    }
    const auto r = doc_.load_buffer_inplace(texte_.data(), texte_.size(), options, pugi::encoding_auto);
    if (!r) {
      throw ErreurTableur("XML invalide dans " + partie + " (" + r.description() + ", position " +
                          std::to_string(r.offset) + ")");
    }
  }
  DocumentXml(const DocumentXml&) = delete;
  DocumentXml& operator=(const DocumentXml&) = delete;
  pugi::xml_node racine() const { return doc_.document_element(); }

 private:
  std::string texte_;
  pugi::xml_document doc_;
};

bool termine_par(std::string_view s, std::string_view fin) {
  return s.size() >= fin.size() && s.substr(s.size() - fin.size()) == fin;
}

int valeur_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decoder_pourcent(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && valeur_hex(s[i + 1]) >= 0 && valeur_hex(s[i + 2]) >= 0) {
      out += static_cast<char>(valeur_hex(s[i + 1]) * 16 + valeur_hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i] == '\\' ? '/' : s[i];
    }
  }
  return out;
}

std::string dossier_de(const std::string& partie) {
  const auto p = partie.rfind('/');
  return p == std::string::npos ? std::string() : partie.substr(0, p);
}

// A relationship target as a part name: absolute targets start at the package root, relative ones
// at the folder of the part that holds the relationship.
std::string resoudre_cible(const std::string& dossier_source, std::string_view cible) {
  const std::string decodee = decoder_pourcent(cible);
  const std::string chemin = (!decodee.empty() && decodee.front() == '/') ? decodee
                             : dossier_source.empty()                      ? decodee
                                                                           : dossier_source + "/" + decodee;
  std::vector<std::string> segments;
  std::size_t debut = 0;
  while (debut <= chemin.size()) {
    auto fin = chemin.find('/', debut);
    if (fin == std::string::npos) fin = chemin.size();
    const std::string segment = chemin.substr(debut, fin - debut);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    debut = fin + 1;
  }
  std::string out;
  for (const auto& s : segments) {
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

struct Relation {
  std::string type;
  std::string cible;  // resolved part name
};

std::unordered_map<std::string, Relation> lire_relations(const Archive& archive, const std::string& source) {
  std::unordered_map<std::string, Relation> relations;
  const std::string dossier = dossier_de(source);
  const std::string nom_rels = (dossier.empty() ? std::string() : dossier + "/") + "_rels/" +
                               source.substr(source.rfind('/') == std::string::npos ? 0 : source.rfind('/') + 1) +
                               ".rels";
  const auto contenu = archive.lire(nom_rels);
  if (!contenu) return relations;
  DocumentXml doc(*contenu, nom_rels);
  pour_enfants(doc.racine(), "Relationship", [&](pugi::xml_node r) {
    if (attribut_ou_vide(r, "TargetMode") == "External") return;
    relations[attribut_ou_vide(r, "Id")] = {attribut_ou_vide(r, "Type"),
                                            resoudre_cible(dossier, attribut_ou_vide(r, "Target"))};
  });
  return relations;
}

// Control characters and others that XML cannot hold are written _xHHHH_ in workbook strings.
std::string decoder_echappements(std::string_view s) {
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      char32_t c = 0;
      bool hex = true;
      for (std::size_t k = 2; k < 6; ++k) {
        const int h = valeur_hex(s[i + k]);
        if (h < 0) hex = false;
        c = c * 16 + static_cast<char32_t>(h < 0 ? 0 : h);
      }
      if (hex && c != 0 && (c < 0xD800 || c > 0xDFFF)) {
        ajouter_point_de_code(out, c);
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The text of a shared or inline string: its own <t>, then the <t> of each rich-text run. Phonetic
// runs (<rPh>) are a reading aid, not text.
std::string texte_riche(pugi::xml_node si) {
  std::string texte;
  for (auto c = si.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const auto nom = nom_local(c.name());
    if (nom == "t") {
      texte += c.text().get();
    } else if (nom == "r") {
      pour_enfants(c, "t", [&](pugi::xml_node t) { texte += t.text().get(); });
    }
  }
  return decoder_echappements(texte);
}

struct Styles {
  std::vector<std::optional<GenreDate>> genres;  // by cell format index (the s attribute)
};

std::optional<GenreDate> genre_format_integre(long id) {
  if (id >= 14 && id <= 17) return GenreDate::Date;
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return GenreDate::Heure;
  if (id == 22) return GenreDate::DateHeure;
  return std::nullopt;
}

long entier(const char* texte, long defaut) {
  if (!texte) return defaut;
  std::string_view s(texte);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  long v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return defaut;
  return v;
}

Styles lire_styles(const std::string& contenu, const std::string& partie) {
  Styles styles;
  DocumentXml doc(contenu, partie);
  std::unordered_map<long, std::optional<GenreDate>> formats;
  pour_enfants(enfant(doc.racine(), "numFmts"), "numFmt", [&](pugi::xml_node f) {
    GenreDate g{};
    const long id = entier(attribut(f, "numFmtId"), -1);
    formats[id] = format_est_date(attribut_ou_vide(f, "formatCode"), &g) ? std::optional<GenreDate>(g) : std::nullopt;
  });
  pour_enfants(enfant(doc.racine(), "cellXfs"), "xf", [&](pugi::xml_node xf) {
    const long id = entier(attribut(xf, "numFmtId"), 0);
    const auto it = formats.find(id);
    styles.genres.push_back(it != formats.end() ? it->second : genre_format_integre(id));
  });
  return styles;
}

// "AB12" -> column 28, row 12 (both from 1); 0 where the reference has no such part.
void lire_reference(std::string_view ref, long& colonne, long& ligne) {
  colonne = 0;
  ligne = 0;
  std::size_t i = 0;
  while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
    colonne = colonne * 26 + ((ref[i] | 0x20) - 'a' + 1);
    if (colonne > COLONNES_MAX) throw ErreurTableur("référence de cellule hors de la feuille : " + std::string(ref));
    ++i;
  }
  while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9') {
    ligne = ligne * 10 + (ref[i] - '0');
    if (ligne > LIGNES_MAX) throw ErreurTableur("référence de cellule hors de la feuille : " + std::string(ref));
    ++i;
  }
}

std::string texte_iso(std::string_view v) {
  std::string s(trim(v));
  if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) s.pop_back();
  const auto t = s.find('T');
  if (t != std::string::npos) s[t] = ' ';
  const auto point = s.find('.', t == std::string::npos ? s.size() : t);
  if (point != std::string::npos) s.erase(point);
  if (termine_par(s, " 00:00:00")) s.erase(s.size() - 9);
  return s;
}

struct Contexte {
  std::vector<std::string> chaines;
  Styles styles;
  bool systeme_1904 = false;
};

std::string valeur_cellule(pugi::xml_node c, const Contexte& ctx) {
  const std::string type = attribut_ou_vide(c, "t");
  const std::string v = enfant(c, "v").text().get();
  if (type == "s") {
    const long index = entier(v.c_str(), -1);
    if (v.empty()) return {};
    if (index < 0 || static_cast<std::size_t>(index) >= ctx.chaines.size()) {
      throw ErreurTableur("chaîne partagée introuvable (index " + v + ")");
    }
    return ctx.chaines[static_cast<std::size_t>(index)];
  }
  if (type == "inlineStr") {
    const auto is = enfant(c, "is");
    return is ? texte_riche(is) : decoder_echappements(v);
  }
  if (type == "str") return decoder_echappements(v);
  if (type == "b") {
    const std::string b = trim(v);
    if (b == "1" || b == "true") return "TRUE";
    if (b == "0" || b == "false") return "FALSE";
    return b;
  }
  if (type == "e") return v;
  if (type == "d") return texte_iso(v);
  if (v.empty()) {
    const auto is = enfant(c, "is");
    return is ? texte_riche(is) : std::string();
  }
  const std::string nombre = trim(v);
  double d = 0;
  const auto r = std::from_chars(nombre.data(), nombre.data() + nombre.size(), d);
  if (r.ec != std::errc() || r.ptr != nombre.data() + nombre.size()) return v;
  const long style = entier(attribut(c, "s"), 0);
  if (style >= 0 && static_cast<std::size_t>(style) < ctx.styles.genres.size() && ctx.styles.genres[style]) {
    const std::string date = texte_date_excel(d, ctx.systeme_1904, *ctx.styles.genres[style]);
    if (!date.empty()) return date;
  }
  return texte_nombre(d);
}

// The club cell of the registration workbook we write (documents/creer_fiche_inscription.cpp):
// =IF(AND($A3<>"",$B3<>""),$F$2,""), the club typed once in F2 repeated on every line that has both
// names. A tool that saves the workbook without computing formulas leaves that cell without a
// result, and the club would be lost; its value is worked out from the cells it names instead.
struct FormuleRecopie {
  long ligne = 0;  // the formula's own cell (from 1)
  long colonne = 0;
  long col_a = 0, lig_a = 0, col_b = 0, lig_b = 0;  // the two cells that must not be empty
  long col_source = 0, lig_source = 0;              // the cell repeated
};

std::optional<FormuleRecopie> formule_recopie(std::string_view formule, long ligne, long colonne) {
  static const std::regex forme(R"(^=?IF\(AND\(\$?([A-Z]{1,3})\$?([0-9]{1,7})<>"",\$?([A-Z]{1,3})\$?([0-9]{1,7})<>""\),)"
                                R"(\$?([A-Z]{1,3})\$?([0-9]{1,7}),""\)$)",
                                std::regex::icase);
  std::cmatch m;
  if (!std::regex_match(formule.data(), formule.data() + formule.size(), m, forme)) return std::nullopt;
  FormuleRecopie f;
  f.ligne = ligne;
  f.colonne = colonne;
  long ignoree = 0;
  lire_reference(m.str(1), f.col_a, ignoree);
  lire_reference(m.str(2), ignoree, f.lig_a);
  lire_reference(m.str(3), f.col_b, ignoree);
  lire_reference(m.str(4), ignoree, f.lig_b);
  lire_reference(m.str(5), f.col_source, ignoree);
  lire_reference(m.str(6), ignoree, f.lig_source);
  return f;
}

const std::string& texte_a(const Feuille& lignes, long ligne, long colonne) {
  static const std::string vide;
  if (ligne < 1 || colonne < 1 || static_cast<std::size_t>(ligne) > lignes.size()) return vide;
  const auto& l = lignes[static_cast<std::size_t>(ligne - 1)];
  return static_cast<std::size_t>(colonne) > l.size() ? vide : l[static_cast<std::size_t>(colonne - 1)];
}

Feuille lire_donnees(std::string contenu, const std::string& partie, const Contexte& ctx) {
  const DocumentXml doc(std::move(contenu), partie, {.lignes = LIGNES_MAX_IMPORT, .cellules = CELLULES_MAX_IMPORT});
  Feuille lignes;
  std::size_t cellules = 0;
  long ligne_precedente = 0;
  std::vector<FormuleRecopie> sans_resultat;
  const auto placer = [&](long numero, long colonne, std::string texte) {
    // Rows are bounded by their number, cells by the widths the rows take.
    if (static_cast<std::size_t>(numero) > LIGNES_MAX_IMPORT) throw ClasseurTropVolumineux();
    if (lignes.size() < static_cast<std::size_t>(numero)) lignes.resize(static_cast<std::size_t>(numero));
    auto& l = lignes[static_cast<std::size_t>(numero - 1)];
    if (l.size() < static_cast<std::size_t>(colonne)) {
      cellules += static_cast<std::size_t>(colonne) - l.size();
      if (cellules > CELLULES_MAX_FEUILLE) throw ClasseurTropVolumineux();
      l.resize(static_cast<std::size_t>(colonne));
    }
    l[static_cast<std::size_t>(colonne - 1)] = std::move(texte);
  };
  pour_enfants(enfant(doc.racine(), "sheetData"), "row", [&](pugi::xml_node row) {
    long numero = entier(attribut(row, "r"), 0);
    if (numero <= 0) numero = ligne_precedente + 1;
    if (numero > LIGNES_MAX) throw ErreurTableur("ligne hors de la feuille : " + std::to_string(numero));
    ligne_precedente = numero;
    long colonne_precedente = 0;
    pour_enfants(row, "c", [&](pugi::xml_node c) {
      long colonne = 0;
      long ligne_ref = 0;
      lire_reference(attribut_ou_vide(c, "r"), colonne, ligne_ref);
      if (colonne == 0) colonne = colonne_precedente + 1;
      if (colonne > COLONNES_MAX) throw ErreurTableur("colonne hors de la feuille");
      colonne_precedente = colonne;
      std::string texte = valeur_cellule(c, ctx);
      if (texte.empty()) {
        if (const auto f = enfant(c, "f")) {
          if (auto recopie = formule_recopie(f.text().get(), numero, colonne)) sans_resultat.push_back(*recopie);
        }
        return;
      }
      placer(numero, colonne, utf8_assaini(texte));
    });
  });
  for (const auto& f : sans_resultat) {
    if (texte_a(lignes, f.lig_a, f.col_a).empty() || texte_a(lignes, f.lig_b, f.col_b).empty()) continue;
    std::string source = texte_a(lignes, f.lig_source, f.col_source);
    if (!source.empty()) placer(f.ligne, f.colonne, std::move(source));
  }
  return lignes;
}

struct Classeur {
  struct Onglet {
    std::string nom;
    std::string partie;  // empty when its relationship is missing
  };
  std::string partie;
  std::vector<Onglet> onglets;
  std::unordered_map<std::string, Relation> relations;
  bool systeme_1904 = false;
};

Classeur lire_classeur(const Archive& archive) {
  Classeur classeur;
  classeur.partie = "xl/workbook.xml";
  for (const auto& [id, r] : lire_relations(archive, "")) {
    if (termine_par(r.type, "/officeDocument") && !r.cible.empty()) classeur.partie = r.cible;
  }
  const auto contenu = archive.lire(classeur.partie);
  if (!contenu) throw ErreurTableur("le fichier n'est pas un classeur .xlsx (pas de " + classeur.partie + ")");
  DocumentXml doc(*contenu, classeur.partie);
  const std::string date1904 = attribut_ou_vide(enfant(doc.racine(), "workbookPr"), "date1904");
  classeur.systeme_1904 = date1904 == "1" || date1904 == "true";
  classeur.relations = lire_relations(archive, classeur.partie);
  pour_enfants(enfant(doc.racine(), "sheets"), "sheet", [&](pugi::xml_node s) {
    const auto it = classeur.relations.find(attribut_ou_vide(s, "id"));
    classeur.onglets.push_back({utf8_assaini(attribut_ou_vide(s, "name")),
                                it == classeur.relations.end() ? std::string() : it->second.cible});
  });
  return classeur;
}

// A part the workbook points to by type; some small writers leave the relationship out, so the
// usual name beside the workbook is tried then.
std::optional<std::string> partie_liee(const Archive& archive, const Classeur& classeur, std::string_view type,
                                       const std::string& nom_usuel) {
  for (const auto& [id, r] : classeur.relations) {
    if (termine_par(r.type, type)) return archive.lire(r.cible);
  }
  const std::string dossier = dossier_de(classeur.partie);
  return archive.lire(dossier.empty() ? nom_usuel : dossier + "/" + nom_usuel);
}

// ---- OpenDocument spreadsheets (.ods): content.xml holds every sheet. ----

// ODF names its elements and attributes under fixed namespaces with conventional prefixes; matched
// by local name like the .xlsx parts. LibreOffice writes a second value-type under its calcext
// prefix (an error cell is office "string" but calcext "error"), so the office one is preferred.
const char* attribut_office(pugi::xml_node n, std::string_view nom) {
  const char* repli = nullptr;
  for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view qualifie(a.name());
    if (nom_local(a.name()) != nom) continue;
    if (qualifie.rfind("office:", 0) == 0 || qualifie.rfind("table:", 0) == 0 || qualifie.rfind("text:", 0) == 0) {
      return a.value();
    }
    if (!repli && qualifie.rfind("calcext:", 0) != 0) repli = a.value();
  }
  return repli;
}

// A repeat count: absent, unreadable or below 1 counts once. Large counts are the norm (a sheet's
// trailing empty rows written as one row repeated a million times), so they are only ever counted.
std::size_t repetitions(pugi::xml_node n, std::string_view nom) {
  const long v = entier(attribut_office(n, nom), 1);
  return v < 1 ? 1 : static_cast<std::size_t>(v);
}

// What the cells of one sheet may produce: cells kept (repeated ones counted each time) and the
// bytes of their text (a short cell repeated, or <text:s text:c="…"/>, would otherwise cost far
// more memory than the file).
struct BudgetOds {
  std::size_t cellules = 0;
  std::size_t octets = 0;
  void ajouter(std::size_t n_cellules, std::size_t n_octets) {
    if (n_cellules > CELLULES_MAX_FEUILLE - cellules) throw ClasseurTropVolumineux();
    cellules += n_cellules;
    if (n_octets > TAILLE_MAX_PARTIES_CLASSEUR - octets) throw ClasseurTropVolumineux();
    octets += n_octets;
  }
};

// The text of a paragraph: its characters, spans and links, <text:s/> as its count of blanks,
// tabs and line breaks; notes and annotations are not the cell's text. As ODF says, white space in
// the XML text is collapsed to one blank and dropped at the start of the paragraph (a file that is
// indented reads as one that is not); the blanks that count are written <text:s/>.
void texte_paragraphe(pugi::xml_node n, std::string& out, BudgetOds& budget, bool& apres_blanc, int profondeur = 0) {
  // Spans within spans are walked by recursion: a forged file could nest them until the stack ends.
  if (profondeur > 64) throw ErreurTableur("texte trop imbriqué dans content.xml");
  for (auto c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      const std::string_view v(c.value());  // bounded by the file itself, unlike <text:s/>
      for (const char ch : v) {
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
          if (!apres_blanc) out += ' ';
          apres_blanc = true;
        } else {
          out += ch;
          apres_blanc = false;
        }
      }
      continue;
    }
    if (c.type() != pugi::node_element) continue;
    const auto nom = nom_local(c.name());
    if (nom == "s") {
      const std::size_t n_blancs = repetitions(c, "c");
      budget.ajouter(0, n_blancs);
      out.append(n_blancs, ' ');
      apres_blanc = false;
    } else if (nom == "tab") {
      out += '\t';
      apres_blanc = false;
    } else if (nom == "line-break") {
      out += '\n';
      apres_blanc = false;
    } else if (nom != "note" && nom != "annotation" && nom != "ruby-text") {
      texte_paragraphe(c, out, budget, apres_blanc, profondeur + 1);
    }
  }
}

// "PT18H30M05S" (an ISO 8601 duration, hours beyond 24 allowed) as 18:30:05; empty when it is not one.
std::string texte_duree(std::string_view v) {
  std::string s(trim(v));
  bool negatif = false;
  if (!s.empty() && s.front() == '-') {
    negatif = true;
    s.erase(0, 1);
  }
  if (s.size() < 3 || s[0] != 'P') return {};
  double jours = 0, heures = 0, minutes = 0, secondes = 0;
  bool temps = false;
  std::size_t i = 1;
  while (i < s.size()) {
    if (s[i] == 'T') {
      temps = true;
      ++i;
      continue;
    }
    double x = 0;
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), x);
    if (r.ec != std::errc() || r.ptr == s.data() + s.size() || !std::isfinite(x) || x < 0) return {};
    const char unite = *r.ptr;
    if (unite == 'D' && !temps) jours = x;
    else if (unite == 'H' && temps) heures = x;
    else if (unite == 'M' && temps) minutes = x;
    else if (unite == 'S' && temps) secondes = x;
    else return {};
    i = static_cast<std::size_t>(r.ptr - s.data()) + 1;
  }
  const double total = ((jours * 24 + heures) * 60 + minutes) * 60 + secondes;
  if (!(total < 1e12)) return {};
  const long long t = std::llround(total);
  char tampon[48];
  std::snprintf(tampon, sizeof tampon, "%s%02lld:%02lld:%02lld", negatif && t ? "-" : "", t / 3600, (t / 60) % 60,
                t % 60);
  return tampon;
}

// A cell as text, the way the .xlsx reader gives the same cell: numbers (percentages and amounts
// too) by their value, whole ones without ".0"; dates as YYYY-MM-DD[ HH:MM:SS]; booleans TRUE or
// FALSE; anything else by the paragraphs it shows, joined by line breaks.
std::string valeur_cellule_ods(pugi::xml_node cellule, BudgetOds& budget) {
  const std::string genre = [&] {
    const char* g = attribut_office(cellule, "value-type");
    return g ? std::string(g) : std::string();
  }();
  if (genre == "float" || genre == "percentage" || genre == "currency") {
    if (const char* v = attribut_office(cellule, "value")) {
      const std::string nombre = trim(v);
      double d = 0;
      const auto r = std::from_chars(nombre.data(), nombre.data() + nombre.size(), d);
      if (r.ec == std::errc() && r.ptr == nombre.data() + nombre.size()) return texte_nombre(d);
    }
  } else if (genre == "date") {
    if (const char* v = attribut_office(cellule, "date-value")) return texte_iso(v);
  } else if (genre == "time") {
    if (const char* v = attribut_office(cellule, "time-value")) {
      if (std::string t = texte_duree(v); !t.empty()) return t;
    }
  } else if (genre == "boolean") {
    if (const char* v = attribut_office(cellule, "boolean-value")) {
      const std::string b = minuscules(trim(v));
      if (b == "true" || b == "1") return "TRUE";
      if (b == "false" || b == "0") return "FALSE";
    }
  }
  std::string texte;
  bool premier = true;
  for (auto c = cellule.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const auto nom = nom_local(c.name());
    if (nom != "p" && nom != "h") continue;
    if (!premier) texte += '\n';
    premier = false;
    bool apres_blanc = true;
    texte_paragraphe(c, texte, budget, apres_blanc);
  }
  if (premier && genre == "string") {
    if (const char* v = attribut_office(cellule, "string-value")) texte = v;
  }
  return texte;
}

// The rows of one <table:table>. Empty cells and rows are counted, never stored: only a non-empty
// cell places the empty ones before it, and repeated non-empty cells or rows are copied as often
// as they repeat, within the bounds of limites_import.h.
Feuille lire_table_ods(pugi::xml_node table) {
  Feuille lignes;
  BudgetOds budget;
  std::size_t numero = 0;  // rows seen so far, empty ones included
  const auto lire_ligne = [&](pugi::xml_node row) {
    const std::size_t n_lignes = repetitions(row, "number-rows-repeated");
    std::vector<std::string> cellules;
    std::size_t colonne = 0;  // cells seen so far in this row
    for (auto c = row.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const auto nom = nom_local(c.name());
      if (nom != "table-cell" && nom != "covered-table-cell") continue;
      const std::size_t n = repetitions(c, "number-columns-repeated");
      std::string texte = utf8_assaini(valeur_cellule_ods(c, budget));
      if (!texte.empty()) {
        if (colonne > static_cast<std::size_t>(COLONNES_MAX) || n > static_cast<std::size_t>(COLONNES_MAX) - colonne) {
          throw ErreurTableur("colonne hors de la feuille");
        }
        budget.ajouter(colonne + n - cellules.size(), texte.size() * n);
        cellules.resize(colonne);
        for (std::size_t k = 1; k < n; ++k) cellules.push_back(texte);
        cellules.push_back(std::move(texte));
      }
      colonne = n > SIZE_MAX - colonne ? SIZE_MAX : colonne + n;
    }
    if (!cellules.empty()) {
      if (numero >= LIGNES_MAX_IMPORT || n_lignes > LIGNES_MAX_IMPORT - numero) throw ClasseurTropVolumineux();
      std::size_t octets = 0;
      for (const auto& t : cellules) octets += t.size();
      if (n_lignes > 1) budget.ajouter(cellules.size() * (n_lignes - 1), octets * (n_lignes - 1));
      lignes.resize(numero);
      for (std::size_t k = 1; k < n_lignes; ++k) lignes.push_back(cellules);
      lignes.push_back(std::move(cellules));
    }
    numero = n_lignes > SIZE_MAX - numero ? SIZE_MAX : numero + n_lignes;
  };
  // Rows may sit in header, plain or grouped row containers, nested.
  const auto parcourir = [&](auto&& soi, pugi::xml_node parent, int profondeur) -> void {
    for (auto c = parent.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const auto nom = nom_local(c.name());
      if (nom == "table-row") {
        lire_ligne(c);
      } else if ((nom == "table-header-rows" || nom == "table-rows" || nom == "table-row-group") && profondeur < 32) {
        soi(soi, c, profondeur + 1);
      }
    }
  };
  parcourir(parcourir, table, 0);
  return lignes;
}

constexpr std::string_view TYPE_ODS = "application/vnd.oasis.opendocument.spreadsheet";

// Whether a zip archive is an OpenDocument package rather than an Office Open XML one: its
// "mimetype" member, else a content.xml without the [Content_Types].xml every .xlsx has.
bool archive_opendocument(const Archive& archive) {
  if (const auto type = archive.lire("mimetype")) return type->rfind("application/vnd.oasis.opendocument", 0) == 0;
  return archive.contient("content.xml") && !archive.contient("[Content_Types].xml");
}

Feuille lire_feuille_ods_archive(const Archive& archive, const std::string& nom_feuille) {
  if (const auto type = archive.lire("mimetype")) {
    const std::string t = trim(*type);
    if (t.rfind(TYPE_ODS, 0) != 0 || (t.size() > TYPE_ODS.size() && t.compare(TYPE_ODS.size(), 9, "-template") != 0)) {
      throw ErreurTableur("le fichier est un document OpenDocument qui n'est pas un classeur (" +
                          utf8_assaini(t.substr(0, 80)) + ")");
    }
  }
  // A password-protected file keeps its parts encrypted; the manifest says so before anything is
  // parsed as XML.
  if (auto manifeste = archive.lire("META-INF/manifest.xml")) {
    if (manifeste->find("encryption-data") != std::string::npos) {
      throw ErreurTableur("le classeur .ods est protégé par un mot de passe");
    }
  }
  auto contenu = archive.lire("content.xml");
  if (!contenu) throw ErreurTableur("le fichier n'est pas un classeur .ods (pas de content.xml)");
  // Blanks between a paragraph's elements are text there (ODF collapses them, it does not drop them).
  const DocumentXml doc(std::move(*contenu), "content.xml", {}, pugi::parse_default | pugi::parse_ws_pcdata);
  const auto classeur = enfant(enfant(doc.racine(), "body"), "spreadsheet");
  if (!classeur) throw ErreurTableur("le fichier n'est pas un classeur .ods (content.xml sans feuille de calcul)");
  std::vector<pugi::xml_node> tables;
  pour_enfants(classeur, "table", [&](pugi::xml_node t) { tables.push_back(t); });
  if (tables.empty()) throw ErreurTableur("le classeur n'a aucune feuille");
  for (const auto& t : tables) {
    const char* nom = attribut_office(t, "name");
    if (!nom || nom_feuille != nom) continue;
    try {
      return lire_table_ods(t);
    } catch (const ClasseurTropVolumineux&) {
      throw;
    } catch (const ErreurTableur&) {
      if (t == tables.front()) throw;
      break;
    }
  }
  return lire_table_ods(tables.front());
}

}  // namespace
#endif

std::vector<std::string> noms_feuilles_xlsx(std::string_view octets) {
#ifdef KORVALIS_SANS_LECTEUR_XLSX
  throw ErreurTableur("lecture des fichiers .xlsx absente de cette version");
#else
  Archive archive(octets);
  std::vector<std::string> noms;
  for (const auto& o : lire_classeur(archive).onglets) noms.push_back(o.nom);
  return noms;
#endif
}

Feuille lire_feuille_xlsx(std::string_view octets, const std::string& nom_feuille) {
#ifdef KORVALIS_SANS_LECTEUR_XLSX
  throw ErreurTableur("lecture des fichiers .xlsx absente de cette version");
#else
  Archive archive(octets);
  const Classeur classeur = lire_classeur(archive);
  if (classeur.onglets.empty()) throw ErreurTableur("le classeur n'a aucune feuille");

  Contexte ctx;
  ctx.systeme_1904 = classeur.systeme_1904;
  if (auto sst = partie_liee(archive, classeur, "/sharedStrings", "sharedStrings.xml")) {
    const DocumentXml doc(std::move(*sst), "sharedStrings", {.chaines = CHAINES_PARTAGEES_MAX});
    pour_enfants(doc.racine(), "si", [&](pugi::xml_node si) { ctx.chaines.push_back(texte_riche(si)); });
  }
  if (const auto styles = partie_liee(archive, classeur, "/styles", "styles.xml")) ctx.styles = lire_styles(*styles, "styles");

  const auto lire_onglet = [&](const Classeur::Onglet& o) {
    if (o.partie.empty()) throw ErreurTableur("feuille « " + o.nom + " » sans contenu dans le classeur");
    auto contenu = archive.lire(o.partie);
    if (!contenu) throw ErreurTableur("feuille « " + o.nom + " » absente du classeur (" + o.partie + ")");
    return lire_donnees(std::move(*contenu), o.partie, ctx);
  };
  for (const auto& o : classeur.onglets) {
    if (o.nom != nom_feuille) continue;
    try {
      return lire_onglet(o);
    } catch (const ClasseurTropVolumineux&) {
      throw;  // inflated once is enough: the fallback would pay the same cost again
    } catch (const ErreurTableur&) {
      // The first sheet is the fallback whatever else went wrong with the named one, unless it is
      // that same sheet, which would fail the same way.
      if (o.partie == classeur.onglets.front().partie) throw;
      break;
    }
  }
  return lire_onglet(classeur.onglets.front());
#endif
}

Feuille lire_feuille_ods(std::string_view octets, const std::string& nom_feuille) {
#ifdef KORVALIS_SANS_LECTEUR_XLSX
  throw ErreurTableur("lecture des fichiers .ods absente de cette version");
#else
  const Archive archive(octets, ".ods");
  return lire_feuille_ods_archive(archive, nom_feuille);
#endif
}

#ifndef KORVALIS_SANS_LECTEUR_XLS
Feuille lire_feuille_xls_freexl(const fs::path& chemin, const std::string& nom_feuille) {
  const void* classeur = nullptr;
  struct Fermeture {
    const void** h;
    ~Fermeture() {
      if (*h) freexl_close(*h);
    }
  } fermeture{&classeur};
  const CheminEtroit ouvrable(chemin);
  const int rc = freexl_open(ouvrable.texte().c_str(), &classeur);
  if (rc != FREEXL_OK) {
    // FreeXL also fails this way when the memory limit of the reader process stops an allocation.
    std::cerr << "❌ FreeXL ne peut ouvrir le classeur (code " << rc << ")\n";
    throw ErreurTableur(MESSAGE_XLS_ILLISIBLE);
  }
  unsigned int info = 0;
  if (freexl_get_info(classeur, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
    throw ErreurTableur("le classeur .xls est protégé par un mot de passe");
  }
  unsigned int nombre = 0;
  if (freexl_get_info(classeur, FREEXL_BIFF_SHEET_COUNT, &nombre) != FREEXL_OK || nombre == 0) {
    throw ErreurTableur("le classeur .xls n'a aucune feuille");
  }
  const auto lire_onglet = [&](unsigned short index) {
    if (freexl_select_active_worksheet(classeur, index) != FREEXL_OK) {
      throw ErreurTableur(MESSAGE_XLS_ILLISIBLE);
    }
    unsigned int lignes = 0;
    unsigned short colonnes = 0;
    if (freexl_worksheet_dimensions(classeur, &lignes, &colonnes) != FREEXL_OK) {
      throw ErreurTableur(MESSAGE_XLS_ILLISIBLE);
    }
    if (static_cast<std::size_t>(lignes) * colonnes > CELLULES_MAX_FEUILLE) {
      throw ErreurTableur("feuille trop grande pour être importée");
    }
    Feuille feuille;
    for (unsigned int r = 0; r < lignes; ++r) {
      std::vector<std::string> ligne;
      for (unsigned short c = 0; c < colonnes; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(classeur, r, c, &v) != FREEXL_OK) {
          throw ErreurTableur(MESSAGE_XLS_ILLISIBLE);
        }
        std::string texte;
        switch (v.type) {
          case FREEXL_CELL_INT: texte = std::to_string(v.value.int_value); break;
          case FREEXL_CELL_DOUBLE: texte = texte_nombre(v.value.double_value); break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_TIME:
            texte = v.value.text_value ? utf8_assaini(v.value.text_value) : std::string();
            break;
          case FREEXL_CELL_DATETIME:
            texte = v.value.text_value ? texte_iso(v.value.text_value) : std::string();
            break;
          default: break;
        }
        if (!texte.empty()) {
          ligne.resize(c + 1u);
          ligne[c] = std::move(texte);
        }
      }
      feuille.push_back(std::move(ligne));
    }
    while (!feuille.empty() && feuille.back().empty()) feuille.pop_back();
    return feuille;
  };
  for (unsigned int i = 0; i < nombre && i <= 0xFFFF; ++i) {
    const char* nom = nullptr;
    if (freexl_get_worksheet_name(classeur, static_cast<unsigned short>(i), &nom) != FREEXL_OK || !nom) continue;
    if (nom_feuille != nom) continue;
    try {
      return lire_onglet(static_cast<unsigned short>(i));
    } catch (const ErreurTableur&) {
      break;
    }
  }
  return lire_onglet(0);
}
#endif

namespace {

std::string lire_tout(const fs::path& chemin) {
  try {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) throw ErreurTableur("impossible d'ouvrir le fichier " + vers_utf8(chemin));
    std::string octets((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw ErreurTableur("lecture impossible du fichier " + vers_utf8(chemin));
    return octets;
  } catch (const std::ios_base::failure& e) {
    throw ErreurTableur("lecture impossible du fichier " + vers_utf8(chemin) + " : " + e.what());
  }
}

}  // namespace

Feuille lire_feuille(const fs::path& chemin, const std::string& nom_feuille) {
  std::error_code ec;
  if (!fs::is_regular_file(chemin, ec)) throw ErreurTableur("fichier introuvable : " + vers_utf8(chemin));
  std::string debut;
  {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) throw ErreurTableur("impossible d'ouvrir le fichier " + vers_utf8(chemin));
    debut.resize(8);
    f.read(debut.data(), 8);
    debut.resize(static_cast<std::size_t>(f.gcount()));
  }
  if (debut.rfind("PK", 0) == 0) {
    if (!lecteur_xlsx_disponible()) throw ErreurTableur("lecture des fichiers .xlsx et .ods absente de cette version");
#ifndef KORVALIS_SANS_LECTEUR_XLSX
    // Both kinds are zip archives; what the archive holds tells them apart.
    const std::string octets = lire_tout(chemin);
    const Archive archive(octets, minuscules(vers_utf8(chemin.extension())) == ".ods" ? ".ods" : ".xlsx");
    if (archive_opendocument(archive)) return lire_feuille_ods_archive(archive, nom_feuille);
    return lire_feuille_xlsx(octets, nom_feuille);
#endif
  }
  if (debut == std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
    if (!lecteur_xls_disponible()) throw ErreurTableur("lecture des fichiers .xls absente de cette version");
    return lire_feuille_xls_isolee(chemin, nom_feuille);
  }
  throw ErreurTableur("« " + vers_utf8(chemin.filename()) + " » n'est pas un classeur Excel ou LibreOffice (.xlsx, .xls ou .ods)");
}

}  // namespace korvalis
