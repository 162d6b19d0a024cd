#pragma once
// What the main window decides, kept apart from its widgets: the creation checks, the enable rules,
// the labels, the background crop and the space above the status line.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/texte.h"
#include "store/config_globale.h"
#include "store/gestion_bdd.h"

namespace korvalis {

// A real calendar date written day/month/year: day and month of one or two digits, year of four.
std::optional<DateCalendrier> lire_date_jjmmaaaa(std::string_view texte);

inline constexpr const char* CHOIX_DISCIPLINE = "Choisissez une discipline";

// The creation form as typed; `discipline` is the text of the choice box.
struct FormulaireCreation {
  std::string nom;
  std::string date;
  std::string lieu;
  std::string discipline;
};

// Checks the form in the order the user reads it; the error text of the first failure, or the id of
// the chosen discipline.
struct VerificationCreation {
  std::optional<std::string> erreur;
  long long discipline_id = 0;
};
VerificationCreation verifier_formulaire_creation(const FormulaireCreation& f,
                                                  const std::vector<Discipline>& disciplines);

// "📅 date | 📍 place", each part only when not blank; empty when both are.
std::string texte_date_lieu(std::string_view date, std::string_view lieu);

// The space above the status line for a content area of this height.
int espace_au_dessus_statut(int hauteur_zone);

// Which buttons are enabled: a competition loaded or not, its dispatch done or not.
struct EtatBoutons {
  bool gestion_combattants = false;
  bool stats_pre = false;
  bool feuille_controle = false;
  bool dispatch = false;
  bool visualisation = false;
  bool export_pdf = false;
  bool stats_post = false;
  bool fichiers_generes = false;
  bool sauvegardes = false;
  bool diffusion = false;
  bool operator==(const EtatBoutons&) const = default;
};
// A dispatch state that could not be read keeps locked both what a dispatch locks (the register)
// and what it unlocks (the board, the export).
EtatBoutons etat_boutons(bool competition_chargee, DispatchRealise dispatch);

// The name a competition is loaded under when its identity row cannot be read: the file name
// without ".db".
std::string nom_depuis_fichier(const std::filesystem::path& db_path);

// Scaling and cropping of the background picture so that it covers the area without distortion:
// centred across, 18 % of the excess height cut at the top.
struct RecadrageFond {
  int largeur_mise_a_echelle = 0;
  int hauteur_mise_a_echelle = 0;
  int gauche = 0;
  int haut = 0;
  bool operator==(const RecadrageFond&) const = default;
};
std::optional<RecadrageFond> recadrage_fond(int image_l, int image_h, int zone_l, int zone_h);

// The first background picture that exists among the shipped candidates.
std::optional<std::filesystem::path> chemin_image_fond();

inline constexpr const char* TEXTE_PIED = "KORVALIS | v1.0.0";


// The folder of the competition a new one of this name would reuse (its database exists), if any.
std::optional<std::filesystem::path> competition_existante(const std::filesystem::path& dossier_racine,
                                                           const std::string& nom);

// Steps of a competition's creation that touch the disk: the folder "Compétitions" / cleaned name /
// with its "PDF" folder, the database structure and identity, the discipline. A creation that fails
// leaves nothing of its own behind (the folders it made are removed) and keeps what was there.
struct CreationCompetition {
  std::filesystem::path db_path;
  // The creation failed: the reason (French first, the system's text after) and the path, shown
  // after "Impossible de créer la compétition : ".
  std::optional<std::string> erreur;
  // The competition exists but its discipline could not be stored: the reason.
  std::optional<std::string> erreur_discipline;
};
CreationCompetition creer_competition(const std::filesystem::path& dossier_racine, const std::string& nom,
                                      const std::string& date, const std::string& lieu, long long discipline_id);

}  // namespace korvalis
