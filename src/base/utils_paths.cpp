#include "base/utils_paths.h"

#include <algorithm>

#include "base/texte.h"

namespace korvalis {

namespace fs = std::filesystem;

fs::path depuis_utf8(std::string_view texte) {
  std::u8string u8(texte.begin(), texte.end());
  return fs::path(u8);
}

std::string vers_utf8(const fs::path& chemin) {
  const std::u8string u8 = chemin.u8string();
  return std::string(u8.begin(), u8.end());
}

namespace {

bool interdit_dans_un_nom(char32_t c) {
  switch (c) {
    case '\\': case '/': case '*': case '?': case ':': case '"': case '<': case '>': case '|':
      return true;
    default:
      // Control characters (C0, DEL, C1); those that are white space become blanks instead.
      return (c < 0x20 || (c >= 0x7F && c <= 0x9F)) && !est_espace(c);
  }
}

void retirer_points_et_espaces_finaux(std::string& s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
}

// Windows gives these names to devices, in any letter case and whatever extension follows (blanks
// before the dot do not count): "con", "Nul.txt" and "COM1 .db" cannot be files or folders. Returns
// the length of the device name at the start of `s`, or 0.
std::size_t longueur_nom_reserve(std::string_view s) {
  std::string_view base = s.substr(0, s.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string majuscule;
  for (char c : base) majuscule += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (const char* nom : {"CON", "PRN", "AUX", "NUL"}) {
    if (majuscule == nom) return base.size();
  }
  for (const char* prefixe : {"COM", "LPT"}) {
    if (majuscule.size() == 4 && majuscule.starts_with(prefixe) && majuscule[3] >= '1' && majuscule[3] <= '9') {
      return base.size();
    }
    for (const char* exposant : {"¹", "²", "³"}) {
      if (majuscule == std::string(prefixe) + exposant) return base.size();
    }
  }
  return 0;
}

}  // namespace

void couper_utf8(std::string& s, std::size_t octets) {
  if (s.size() <= octets) return;
  std::size_t fin = octets;
  while (fin > 0 && (static_cast<unsigned char>(s[fin]) & 0xC0) == 0x80) --fin;
  s.resize(fin);
}

std::string nettoyer_nom_fichier(std::string_view nom, std::size_t octets_max) {
  const std::string saisi = trim(nom);
  std::string s;
  for (std::size_t i = 0; i < saisi.size();) {
    const char32_t c = lire_point_de_code(saisi, i);
    ajouter_point_de_code(s, interdit_dans_un_nom(c) ? U'-' : c);
  }
  s = trim(reduire_espaces(s));
  // A leading dot hides the folder from the file choosers.
  s.erase(0, s.find_first_not_of(". "));
  retirer_points_et_espaces_finaux(s);
  couper_utf8(s, octets_max);
  retirer_points_et_espaces_finaux(s);
  if (const std::size_t n = longueur_nom_reserve(s)) {
    s.insert(n, "_");
    couper_utf8(s, octets_max);
    retirer_points_et_espaces_finaux(s);
  }
  return s.empty() ? std::string("Competition") : s;
}

fs::path chemin_base_competition(const fs::path& dossier_racine, std::string_view nom_competition,
                                 std::size_t octets_max) {
  const std::string propre = nettoyer_nom_fichier(nom_competition, octets_max);
  return dossier_racine / depuis_utf8(propre) / depuis_utf8(propre + ".db");
}

std::size_t octets_max_nom_competition(const fs::path& dossier_racine, std::size_t longueur_max_chemin) {
  const std::size_t racine = dossier_racine.u16string().size();
  const std::size_t fixe = racine + SURCOUT_CHEMINS_COMPETITION;
  if (longueur_max_chemin <= fixe + 2 * OCTETS_MIN_NOM_COMPETITION) return OCTETS_MIN_NOM_COMPETITION;
  return std::min(LONGUEUR_MAX_NOM_FICHIER, (longueur_max_chemin - fixe) / 2);
}

}  // namespace korvalis
