#pragma once
// "Exporter le site des résultats": after the event, the results as a folder of static pages in
// French (and a .zip of it) that the organiser can put on any plain web host or open from the disk:
// the home page (the event, its categories, the medal table by club), one page per category (its
// brackets drawn as SVG with the board's geometry, its podium, every fight) and one per club (its
// fighters, their results and medals). Everything is written here as HTML and SVG: the pages need no
// script and no server. They read the live pages' snapshot, so only the name, first name and club
// of a fighter are ever published.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "direct/donnees_direct.h"

namespace korvalis {

inline constexpr const char* TITRE_EXPORT_SITE = "Exporter le site des résultats";

// Text as HTML text or attribute value: & < > " ' escaped.
std::string echapper_html(std::string_view texte);

// A name as a piece of a file name that every system and web host takes: accents dropped, lower case,
// ASCII letters and digits joined by single hyphens, at most 60 bytes; "sans-nom" when nothing is left.
std::string nom_fichier_sur(std::string_view nom);

struct PageSite {
  std::string fichier;  // relative to the site's folder, e.g. "categorie-senior-h-57-kg.html"
  std::string titre;
  std::string contenu;
};

// Every file of the site, home page first, then the stylesheet, the categories in fighting order and
// the clubs by name. File names are told apart ("-2", "-3"… in that order) when two names give one.
std::vector<PageSite> pages_site(const InstantaneDirect& instantane);

// The folder proposed inside the one the organiser chose: "resultats-<the event's name>".
std::filesystem::path dossier_site_propose(const std::filesystem::path& parent, const std::string& nom_competition);

struct ResultatExportSite {
  bool ok = false;
  std::string message;  // the reason of a failure, in French
  int pages = 0;
  std::filesystem::path dossier, archive;
};

// Writes the site into `dossier` and `dossier` + ".zip". Each is first written whole beside its
// target, then renamed into place: a failed export leaves any earlier folder and archive as they were.
ResultatExportSite exporter_site_resultats(const std::filesystem::path& db_path, const std::filesystem::path& config_db,
                                           const std::filesystem::path& dossier);
ResultatExportSite ecrire_site_resultats(const InstantaneDirect& instantane, const std::filesystem::path& dossier);

// The export the organiser asks for: the site written into the folder proposed inside `parent`
// (dossier_site_propose, after the event's name), as exporter_site_resultats writes it.
ResultatExportSite exporter_site_dans(const std::filesystem::path& db_path, const std::filesystem::path& config_db,
                                      const std::filesystem::path& parent);

}  // namespace korvalis
