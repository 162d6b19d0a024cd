#pragma once
// The bracket PDFs: one landscape A4 page per bracket drawn from the stored fights (the same
// abstract coordinates as the board on screen, scaled to the page), the single-bracket document, the
// competition's collection "Recueil_Complet.pdf" with its page of fighters alone in their category,
// and opening or printing a finished document. Nothing here shows a message box: results and console
// lines are all it reports, and each caller decides what the user sees.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bracket/cible_bracket.h"
#include "bracket/gestion_tableaux.h"
#include "documents/lectures_tableau.h"
#include "formats/canevas_pdf.h"
#include "store/gestion_bdd.h"
#include "store/rapport_tirage.h"

namespace korvalis {

inline constexpr const char* NOM_RECUEIL_PDF = "Recueil_Complet.pdf";

struct OptionsPdf {
  std::filesystem::path dbconfig;      // empty, or missing: the user's configuration database
  std::optional<CibleBracket> cible;   // one bracket and pool; none: every fight of the category
};

struct OptionsImpression {
  std::optional<std::string> imprimante;  // none: the default printer
  int copies = 1;
};

// ---------------------------------------------------------------------------------------------
// One bracket page

// Draws the whole page of one bracket on the canvas's current page (title, information panel,
// connectors with the fight numbers, boxes with the fighters, footer); does not end the page.
// `mapl` holds the bracket's starting slots (obtenir_mapping_logique); an empty list draws the title,
// the panel and the footer only.
void dessiner_arbre_complet(CanevasPdf& c, double largeur, double hauteur, const std::string& nom_comp,
                            const std::string& cat, const std::filesystem::path& dbpath,
                            const std::vector<std::string>& mapl, const Coordonnees& coords,
                            const OptionsPdf& options = {});
// The same page from the readings of a collection (its configuration database is the one
// `lectures` was made with).
void dessiner_arbre_complet(CanevasPdf& c, double largeur, double hauteur, const std::string& nom_comp,
                            const std::string& cat, LecturesCompetitionPdf& lectures,
                            const std::vector<std::string>& mapl, const Coordonnees& coords,
                            const std::optional<CibleBracket>& cible);

// The panel at the top right: "AIRE {n}", the category (with its pool), the counts and the
// estimated duration of the page's bracket (a pool counts its own fighters).
void dessiner_panneau_infos(CanevasPdf& c, double largeur, double hauteur, const std::string& cat,
                            const std::filesystem::path& dbpath, int cagenum, const OptionsPdf& options = {});
void dessiner_panneau_infos(CanevasPdf& c, double largeur, double hauteur, const std::string& cat,
                            LecturesCompetitionPdf& lectures, int cagenum, const std::optional<CibleBracket>& cible);

// ---------------------------------------------------------------------------------------------
// Files

// A category name made into a file name: \ / * ? : " < > | become "-", control characters go, every
// white-space run becomes one space, trimmed, at most `octets_max` bytes cut between whole characters.
inline constexpr std::size_t OCTETS_MAX_NOM_CATEGORIE = 200;
std::string nettoyer_nom_fichier_pdf(std::string_view nom, std::size_t octets_max = OCTETS_MAX_NOM_CATEGORIE);

// The "PDF" folder beside the competition database, or, without a database path, in the
// competition's folder of the data folder; created with its parents. None (and the reason) when it
// cannot be created.
std::optional<std::filesystem::path> chemin_dossier_pdf(const std::filesystem::path& dbpath, const std::string& nom,
                                                        std::string* erreur = nullptr);

// "Tableau_{cat}.pdf", "Tableau_{cat}_Pool{p}.pdf" or "Tableau_{cat}_Finale_INTERPOOL.pdf" in that folder;
// the plain name for a category drawn as one bracket, even when asked for its pool 1.
std::optional<std::filesystem::path> chemin_pdf_tableau(const std::filesystem::path& dbpath, const std::string& nom,
                                                        const std::string& cat,
                                                        std::optional<CibleBracket> cible = std::nullopt);

// "Recueil_Complet.pdf" in that folder.
std::optional<std::filesystem::path> chemin_pdf_recueil(const std::string& nom, const std::filesystem::path& dbpath = {});

// ---------------------------------------------------------------------------------------------
// Documents

// Writes the bracket's document (replacing an earlier one only once the new one is complete) and,
// with `imprimer`, prints it. True only when the document was written (and printed); otherwise the
// cause, French first, in `raison` when given.
bool generer_pdf_tableau(const std::filesystem::path& dbpath, const std::string& nom, const std::string& cat,
                         const std::vector<std::string>& mapl, const Coordonnees& coords,
                         const OptionsPdf& options = {}, const std::optional<OptionsImpression>& imprimer = std::nullopt,
                         std::string* raison = nullptr);

struct ResultatPdf {
  bool ok = false;
  std::optional<std::filesystem::path> chemin;
  std::string raison;  // when not ok: why, French first, for the message the caller shows
};

using FonctionMapping = std::function<std::vector<std::string>(int)>;

// The collection: the draw quality page(s) when club-mates meet in a first fight, the lone
// fighters' page(s), then every category of two or more fighters in cage and fight order, a split
// category as one page per pool and its interpool final. `ok` only when the file was written (and,
// with `imprimer`, printed).
ResultatPdf generer_pdf_global(const std::filesystem::path& dbpath, const std::string& nom,
                               const CombattantsParCategorie& dico_categories, const FonctionMapping& mapfunc,
                               const Coordonnees& coords, const OptionsPdf& options = {},
                               const std::optional<OptionsImpression>& imprimer = std::nullopt);

ResultatPdf generer_et_ouvrir_tableau(const std::filesystem::path& dbpath, const std::string& nom, const std::string& cat,
                                      const std::vector<std::string>& mapl, const Coordonnees& coords,
                                      const OptionsPdf& options = {});
ResultatPdf generer_et_ouvrir_recueil(const std::filesystem::path& dbpath, const std::string& nom,
                                      const CombattantsParCategorie& dico_categories, const FonctionMapping& mapfunc,
                                      const Coordonnees& coords, const OptionsPdf& options = {});
bool generer_et_imprimer_tableau(const std::filesystem::path& dbpath, const std::string& nom, const std::string& cat,
                                 const std::vector<std::string>& mapl, const Coordonnees& coords,
                                 const OptionsPdf& options = {}, const OptionsImpression& impression = {});
bool generer_et_imprimer_recueil(const std::filesystem::path& dbpath, const std::string& nom,
                                 const CombattantsParCategorie& dico_categories, const FonctionMapping& mapfunc,
                                 const Coordonnees& coords, const OptionsPdf& options = {},
                                 const OptionsImpression& impression = {});

// Opens the file in the system's viewer without waiting for it; true when the viewer was started,
// otherwise the cause in `raison` when given.
bool ouvrir_pdf(const std::filesystem::path& pdfpath, std::string* raison = nullptr);
// Hands the file to the printing system; true when the job was handed over, otherwise the cause
// in `raison` when given.
bool imprimer_pdf(const std::filesystem::path& pdfpath, const OptionsImpression& impression = {},
                  std::string* raison = nullptr);

// ---------------------------------------------------------------------------------------------
// The collection's pieces

// Bracket sizes as the collection pages them: the pool rule up to 48 fighters, one bracket above.
std::vector<int> tailles_pools(int n);

struct CombattantSeul {
  std::string nom;
  std::string prenom;
  std::string categorie;
  bool operator==(const CombattantSeul&) const = default;
};
// Club (trimmed, "" for none) → the fighters alone in their category.
using CombattantsSeulsParClub = std::map<std::string, std::vector<CombattantSeul>>;
CombattantsSeulsParClub lire_combattants_uniques_par_club(const CombattantsParCategorie& dico_categories);

// The draw quality report: the event's line, then a row per category with first-round fights
// between club-mates and those fights under it, then the other drawn categories named in one
// paragraph; over as many pages as it needs, the last one left open.
void dessiner_pages_qualite_tirage(CanevasPdf& c, double largeur, double hauteur, const std::string& nom,
                                   const std::vector<QualiteTirageCategorie>& rapport);

// The lone fighters by club, over as many pages as they need; leaves the last page open.
void dessiner_page_seuls(CanevasPdf& c, double largeur, double hauteur, const std::string& nom,
                         const CombattantsSeulsParClub& seuls);

}  // namespace korvalis
