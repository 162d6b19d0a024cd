#pragma once
// The weigh-in control sheets: every registered fighter is sent to one of N control posts, club by
// club as far as the balance allows, and a PDF gives each post a page listing its clubs (to display
// at the post) and its control sheet, one line per fighter with the boxes to tick for the weigh-in
// and the file. Qt-free: the popup only gathers the number of posts and shows the outcome.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/dessin_pdf.h"

namespace korvalis {

inline constexpr const char* SANS_CLUB = "Sans club";
inline constexpr const char* NOM_FEUILLES_CONTROLE = "feuilles_controle.pdf";

// The lines a control sheet holds on A4 (first baseline H − 96, lower limit 73, 16 pt a line).
inline constexpr int LIGNES_PAR_PAGE_FEUILLE = 43;
// Above this many posts the document would only be empty pages: a typing slip, refused.
inline constexpr int POSTES_MAX = 100;

struct InfosCompetition {
  std::string nom;
  std::string date;
  std::string lieu;
  bool operator==(const InfosCompetition&) const = default;
};

// One row of `combattants`, texts trimmed, an empty club read as "Sans club". Only the club, the
// names and the category are printed.
struct CombattantControle {
  std::string nom;
  std::string prenom;
  std::string club;
  std::string categorie;
  std::optional<double> poids_reel;
  std::optional<long long> dossier_valide;
  std::optional<long long> poids_valide;
  std::string observations;
};

using Poste = std::vector<CombattantControle>;

// Name, date and place from the first identity row (four table and column spellings are tried);
// each empty when missing or unreadable.
InfosCompetition lireinfoscompetition(const std::filesystem::path& dbpath);

// Every fighter in storage order, validated or not; empty on any error.
std::vector<CombattantControle> lirecombattants(const std::filesystem::path& dbpath);

// `nbpostes` posts (none when nbpostes ≤ 0): the clubs, largest first, each go whole to the least
// loaded post; a club larger than the target (fighters / posts, rounded up) is cut into pieces that
// top posts up to it. Each post is then sorted by club, surname and first name, without regard to
// case.
std::vector<Poste> repartircombattantsparposte(const std::vector<CombattantControle>& combattants, int nbpostes);

// (post number from 1, the post's distinct clubs) for each post: one club per club key (cle_club),
// in the order of the keys, under the spelling most of its fighters carry (the first met between
// equals); the sheets' lines print the same spelling.
std::vector<std::pair<int, std::vector<std::string>>> get_clubs_per_post(const std::vector<Poste>& postes);

// The sheet pages of a post: 1 without fighter, else fighters / lines per page rounded up.
int compte_pages_poste(const Poste& poste, int lignes_par_page = LIGNES_PAR_PAGE_FEUILLE);

// Writes the whole document (clubs pages of every post, then the sheets of every post) beside
// `pdfpath`, then renames it over that file; the folder is created when missing. False, with the
// reason, when anything fails: an earlier file is then left as it was.
bool genererpdffeuillescontrole(const std::filesystem::path& pdfpath, const std::string& nomcompetition,
                                const std::string& datecompetition, const std::string& lieucompetition,
                                const std::vector<Poste>& postes, std::string* erreur = nullptr);

// The number of posts typed in the popup, or the warning text that refuses it.
struct SaisiePostes {
  std::optional<int> nombre;
  std::string message;
};
SaisiePostes lire_nombre_postes(std::string_view texte);

// What the popup needs before asking where to write: the competition and its posts, or why not.
struct PreparationFeuilles {
  enum class Genre { Prete, BaseIntrouvable, AucunCombattant };
  Genre genre = Genre::Prete;
  InfosCompetition infos;  // the name never empty: the database's, the caller's, else "Compétition"
  std::vector<Poste> postes;
};
PreparationFeuilles preparer_feuilles_controle(const std::filesystem::path& dbpath, const std::string& nomcompetition,
                                               int nbpostes);

// The file chosen in the save chooser, ".pdf" added when it has no extension.
std::filesystem::path avec_extension_pdf(const std::filesystem::path& choisi);

// Where the save chooser opens: the competition's PDF folder when it exists, else the database's.
std::filesystem::path dossier_initial_feuilles(const std::filesystem::path& dbpath);

}  // namespace korvalis
