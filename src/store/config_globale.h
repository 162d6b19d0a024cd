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
  const char* famille;  // one of FAMILLES_METHODE (store/familles_methodes.h)
};

// Inserted in this order when the method table is empty.
inline constexpr MethodeParDefaut METHODES_PAR_DEFAUT[] = {
    {"Décision unanime", 10, "Décision"},
    {"Décision à la majorité", 20, "Décision"},
    {"Décision partagée", 30, "Décision"},
    {"Soumission", 40, "Soumission"},
    {"Soumission technique", 50, "Soumission"},
    {"Knock Down (KO)", 60, "KO/TKO"},
    {"TKO / Arrêt arbitre", 70, "KO/TKO"},
    {"Disqualification", 90, "Disqualification"},
    {"Abandon", 100, "Forfait"},
    {"Forfait", 110, "Forfait"},
};

// Creates the missing tables and the columns older files lack (the discipline of a category, the
// family of a method), then the ten default methods while the method table is empty. A method
// without a family gets the default rule's (famille_par_defaut); no other existing value is
// touched. False, with the reason in `erreur`, when the file cannot be opened or written.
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
