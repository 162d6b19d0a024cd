#pragma once
// The registration workbook that clubs fill in and send back: a protected "Inscription" sheet of
// entry lines whose category cells offer the discipline's categories (kept on the hidden sheet
// "Categories") and whose club cells repeat the club name typed once in F2. The import reads the
// "Inscription" sheet back. Qt-free: the window side (messages, confirmation) only shows the outcome.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalis {

inline constexpr const char* FEUILLE_INSCRIPTION = "Inscription";
inline constexpr const char* FEUILLE_CATEGORIES = "Categories";
inline constexpr const char* ERREUR_SANS_CATEGORIES = "NO_CATEGORIES";
inline constexpr const char* TITRE_SANS_CATEGORIES = "Catégories manquantes";

// Trimmed; each run of \ / : * ? " < > | becomes one "_", each run of white space one space.
std::string _sanitize_filename(std::string_view nom);

// Letters a-z, A-Z, the French accented letters, digits, space, hyphen and apostrophe; not blank
// once trimmed.
bool nom_club_valide(std::string_view nom_club);

// The categories offered for a discipline (all of them when none is known), ordered by label.
// Empty, with its console line, when the configuration database cannot be read.
std::vector<std::string> lire_categories_fiche(const std::filesystem::path& config_db,
                                               std::optional<long long> discipline_id);

// Writes the workbook (beside `cible`, then renamed over it: a failed save keeps the earlier
// file). False, with the reason, when any step fails.
bool ecrire_classeur_inscription(const std::filesystem::path& cible, const std::vector<std::string>& categories,
                                 int nb_lignes, const std::vector<std::string>& colonnes,
                                 std::string* erreur = nullptr);

// What one creation came to, for the window to show.
struct FicheInscription {
  enum class Issue { Creee, NomClubInvalide, SansCategorie, EchecSauvegarde };
  Issue issue = Issue::Creee;
  std::filesystem::path chemin_fichier;  // when created
  std::string message;                   // the warning or the reason of the failure
  bool reussie() const { return issue == Issue::Creee; }
};

class CreerFicheInscription {
 public:
  // The root defaults to the application-data folder; the output folder is created at once.
  explicit CreerFicheInscription(std::optional<std::filesystem::path> chemin_app_racine = std::nullopt);

  FicheInscription creer_fiche(const std::string& nom_club,
                               const std::optional<std::filesystem::path>& db_competition_path = std::nullopt,
                               std::optional<long long> discipline_id = std::nullopt);

  // The file a creation writes: "Fiche inscription - {competition or discipline}.xlsx".
  std::filesystem::path chemin_fiche(const std::optional<std::filesystem::path>& db_competition_path,
                                     std::optional<long long> discipline_id) const;

  std::filesystem::path chemin_app_racine;
  std::filesystem::path chemin_db;
  std::filesystem::path dossier_sortie;
  int nb_lignes = 30;
  std::vector<std::string> colonnes = {"nom", "prenom", "date_naissance", "categorie", "licence", "club"};
  std::optional<std::string> derniere_erreur;
};

// "Aucune catégorie n'est définie[ pour la discipline {id}].\n\nAjoutez des catégories ..."
std::string message_sans_categorie(std::optional<long long> discipline_id);

}  // namespace korvalis
