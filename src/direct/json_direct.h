#pragma once
// A small JSON writer for the live pages. Every text goes through one escape: quotes, backslashes
// and control characters as JSON requires, and also "<", ">", "&", "'" and the two Unicode line
// separators as \u escapes, so that a name such as "</script>" stays inert wherever the answer ends
// up. Malformed UTF-8 from an imported list becomes U+FFFD instead of breaking the document.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace korvalis {

// The text as a JSON string, quotes included.
std::string texte_json(std::string_view texte);

class EcrivainJson {
 public:
  EcrivainJson& objet();
  EcrivainJson& fin_objet();
  EcrivainJson& tableau();
  EcrivainJson& fin_tableau();
  EcrivainJson& cle(std::string_view nom);
  EcrivainJson& texte(std::string_view valeur);
  EcrivainJson& entier(long long valeur);
  EcrivainJson& reel(double valeur);
  EcrivainJson& booleen(bool valeur);
  EcrivainJson& nul();

  // A member with its value in one call.
  template <class T>
  EcrivainJson& champ(std::string_view nom, const T& valeur) {
    cle(nom);
    if constexpr (std::is_same_v<T, bool>) return booleen(valeur);
    else if constexpr (std::is_integral_v<T>) return entier(static_cast<long long>(valeur));
    else if constexpr (std::is_floating_point_v<T>) return reel(static_cast<double>(valeur));
    else return texte(valeur);
  }

  const std::string& resultat() const { return sortie_; }

 private:
  void avant_valeur();
  std::string sortie_;
  std::vector<bool> premiers_;  // one per open object or array: no member written yet
  bool apres_cle_ = false;
};

}  // namespace korvalis
