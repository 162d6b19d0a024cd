#include "store/familles_methodes.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "base/texte.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace {

// Letters and digits make words; blanks, ASCII punctuation and the typographic punctuation blocks
// (dashes, quotes, guillemets) separate them.
bool dans_un_mot(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  if (est_espace(c)) return false;
  if (c >= 0xA0 && c <= 0xBF) return false;      // Latin-1 signs: « » · ¿ …
  if (c >= 0x2000 && c <= 0x206F) return false;  // general punctuation: – — ’ “ …
  return true;
}

// The words of the label, folded and without accents, so that "DÉCISION" and "decision" meet.
std::vector<std::string> mots(std::string_view libelle) {
  const std::string plat = cle_recherche(libelle);
  std::vector<std::string> r;
  std::string mot;
  for (std::size_t i = 0; i < plat.size();) {
    const char32_t c = lire_point_de_code(plat, i);
    if (dans_un_mot(c)) {
      ajouter_point_de_code(mot, c);
    } else if (!mot.empty()) {
      r.push_back(std::move(mot));
      mot.clear();
    }
  }
  if (!mot.empty()) r.push_back(std::move(mot));
  return r;
}

struct Regle {
  std::initializer_list<const char*> entiers;   // whole words
  std::initializer_list<const char*> debuts;    // beginnings of words (accents already dropped)
  const char* famille;
};

// The order decides a label that fits two families: "TKO / Arrêt arbitre" is a knock-out.
const Regle REGLES[] = {
    {{"ko", "tko"}, {}, "KO/TKO"},
    {{}, {"soumi", "sub"}, "Soumission"},
    {{}, {"dec", "jug"}, "Décision"},
    {{"dq"}, {"disq"}, "Disqualification"},
    {{}, {"abandon", "forfait"}, "Forfait"},
    {{}, {"med", "doctor"}, "Arrêt médical"},
};

bool commence_par(const std::string& mot, std::string_view debut) { return mot.starts_with(debut); }

bool convient(const Regle& regle, const std::vector<std::string>& m) {
  for (const std::string& mot : m) {
    for (const char* e : regle.entiers)
      if (mot == e) return true;
    for (const char* d : regle.debuts)
      if (commence_par(mot, d)) return true;
  }
  return false;
}

// "K.O", "k-o" and "T.K.O." come cut into single letters: the letters k then o, side by side.
bool ko_en_lettres(const std::vector<std::string>& m) {
  for (std::size_t i = 0; i + 1 < m.size(); ++i)
    if (m[i] == "k" && m[i + 1] == "o") return true;
  return false;
}

}  // namespace

bool est_famille_methode(std::string_view texte) {
  return std::any_of(std::begin(FAMILLES_METHODE), std::end(FAMILLES_METHODE),
                     [&](const char* f) { return texte == f; });
}

std::string famille_par_defaut(std::string_view libelle) {
  const std::vector<std::string> m = mots(libelle);
  if (ko_en_lettres(m)) return "KO/TKO";
  for (const Regle& r : REGLES)
    if (convient(r, m)) return r.famille;
  return FAMILLE_AUTRE;
}

std::string cle_methode(std::string_view libelle) { return cle_sans_casse(reduire_espaces(libelle)); }

std::string FamillesMethodes::famille(std::string_view libelle) const {
  const auto it = par_cle.find(cle_methode(libelle));
  return it != par_cle.end() ? it->second : famille_par_defaut(libelle);
}

FamillesMethodes lire_familles_methodes(const std::filesystem::path& config_db) {
  FamillesMethodes r;
  try {
    auto db = ouvrir_base_existante(config_db, Acces::Lecture);
    // A file the start-up has not brought up to date has no family yet: its labels use the rule.
    if (!colonnes_table(db, "methode_victoire").contains("famille")) return r;
    SQLite::Statement q(db, "SELECT libelle, famille FROM methode_victoire ORDER BY id");
    while (q.executeStep()) {
      const std::string libelle = texte_ou_vide(q.getColumn(0));
      const std::string famille = texte_ou_vide(q.getColumn(1));
      // A family this program does not know (typed in by hand) counts as none.
      if (!est_famille_methode(famille)) continue;
      r.par_cle.emplace(cle_methode(libelle), famille);  // two labels of one key: the first one
    }
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Familles des méthodes de victoire illisibles : " << e.what() << '\n';
    r.par_cle.clear();
  }
  return r;
}

}  // namespace korvalis
