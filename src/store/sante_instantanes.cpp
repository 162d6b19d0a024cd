#include "store/sante_instantanes.h"

#include <map>

#include "base/utils_paths.h"

namespace korvalis {

namespace {

struct Sante {
  bool en_echec = false;
  std::string cause;
  bool organisateur_prevenu = false;  // told that they stopped, not yet that they work again
};

// One program, one thread: the state lives as long as the program, per competition database.
std::map<std::string, Sante>& santes() {
  static std::map<std::string, Sante> s;
  return s;
}

std::string cle(const std::filesystem::path& db_path) { return vers_utf8(db_path.lexically_normal()); }

}  // namespace

void noter_instantane(const std::filesystem::path& db_path, const std::optional<std::string>& echec) {
  Sante& s = santes()[cle(db_path)];
  s.en_echec = echec.has_value();
  if (echec) s.cause = *echec;
}

std::optional<AnnonceSauvegardes> annonce_sauvegardes(const std::filesystem::path& db_path) {
  const auto it = santes().find(cle(db_path));
  if (it == santes().end()) return std::nullopt;
  Sante& s = it->second;
  if (s.en_echec == s.organisateur_prevenu) return std::nullopt;
  s.organisateur_prevenu = s.en_echec;
  if (s.en_echec) {
    return AnnonceSauvegardes{true, "⚠️ Sauvegardes automatiques arrêtées : " + s.cause +
                                        ". Les résultats sont enregistrés, mais aucune copie n'est faite."};
  }
  return AnnonceSauvegardes{false, "Sauvegardes automatiques rétablies."};
}

}  // namespace korvalis
