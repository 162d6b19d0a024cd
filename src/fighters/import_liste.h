#pragma once
// The two ways a window imports a chosen fighter list (competition creation in the main menu, and
// the register's import button): a CSV goes straight to the import, a workbook is read, checked and
// cleaned, and its rows go to the same import (no temporary file: the list holds names, birth dates
// and licences). The outcome comes back as data, with the messages the window shows for it, so the
// windows only display.
#include <filesystem>
#include <string>
#include <vector>

#include "fighters/import_combattants.h"
#include "widgets/message.h"

namespace korvalis {

enum class RouteImport {
  Creation,  // main menu, new competition: no name normalisation
  Registre,  // fighter register: clubs and categories normalised
};

struct IssueImportListe {
  enum class Genre {
    Importe,              // the CSV import ran; `resultat` says how it went
    FormatNonSupporte,    // extension other than .csv, .xlsx, .xls, .ods
    DependanceManquante,  // this build cannot read that kind of workbook
    ColonnesManquantes,   // a required column is missing from the sheet
    AucuneLigneValide,    // no row with both a last and a first name
    ClasseurIllisible,    // the workbook could not be read at all
  };
  Genre genre = Genre::Importe;
  ResultatImport resultat;
  std::vector<std::string> colonnes_manquantes;
  std::vector<std::string> colonnes_trouvees;
  std::string detail;  // why a workbook could not be read (for the console)
  bool annule = false;  // stopped from the progress dialog: nothing was written
  std::string raison;   // why it failed, for the user ("" when it did not, or said so already)
  std::vector<std::string> sans_club;  // the fighters added without a club ("NOM Prénom")
  std::vector<std::string> tete_de_serie_refusee;  // added without the seed the list gave ("NOM Prénom : « 5 »")

  bool reussi() const { return genre == Genre::Importe && resultat.succes; }
};

// The columns a workbook must have, in the order they are reported missing.
inline const std::vector<std::string> COLONNES_EXCEL_REQUISES = {"nom", "prenom", "categorie", "licence", "club"};

// Imports the chosen file into the competition along the given road. Never throws.
IssueImportListe importer_liste(RouteImport route, const std::filesystem::path& db_path,
                                const std::filesystem::path& fichier, const OptionsImport& options = {});

// The message boxes the window shows for an outcome, in order. At creation a failed import is
// followed by the closing warning that the competition exists anyway; a successful one that added
// fighters without a club is followed by a warning naming them, then one naming those whose seed
// was refused (imported without it). After a successful import
// from the register the window reloads its rows before showing the message, then checks the
// categories (category correction).
std::vector<Message> messages_import(RouteImport route, const IssueImportListe& issue);

// A list of names written the way the messages show it: ['licence', 'club'].
std::string liste_entre_crochets(const std::vector<std::string>& noms);

// Removes one trailing ".0" (a licence number read from a number cell).
std::string sans_point_zero(std::string licence);

}  // namespace korvalis
