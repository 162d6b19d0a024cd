#pragma once
// The configuration database: reference data shared by every competition.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalis {

struct MethodeParDefaut {
  const char* libelle;
  int ordre;
};

// Inserted in this order when the method table is empty.
inline constexpr MethodeParDefaut METHODES_PAR_DEFAUT[] = {
    {"Décision unanime", 10},     {"Décision à la majorité", 20}, {"Décision partagée", 30},
    {"Soumission", 40},           {"Soumission technique", 50},   {"Knock Down (KO)", 60},
    {"TKO / Arrêt arbitre", 70},  {"Disqualification", 90},       {"Abandon", 100},
    {"Forfait", 110},
};

// Creates the missing tables (and the discipline column of the categories), then the ten default
// methods while the method table is empty. Existing rows are never touched. False, with the
// reason in `erreur`, when the file cannot be opened or written.
bool initialiser_db_globale(const std::filesystem::path& chemin, std::string* erreur = nullptr);

struct Discipline {
  long long id = 0;
  std::string code;
  std::string nom;
};

// Active disciplines ordered by name. False, with the reason, when the file cannot be read.
bool lire_disciplines_actives(const std::filesystem::path& config_db, std::vector<Discipline>& disciplines,
                              std::string* erreur = nullptr);
// The same, empty on error (with its console line).
std::vector<Discipline> lire_disciplines_actives(const std::filesystem::path& config_db);

// The name of the discipline with this id, active or not; none when absent, NULL or unreadable.
std::optional<std::string> lire_nom_discipline(const std::filesystem::path& config_db, long long id);

}  // namespace korvalis
