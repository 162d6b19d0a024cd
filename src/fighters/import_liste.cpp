/*
 * Imports a fighter list chosen by the user and words the outcome for the windows that show it.
 * importer_liste picks the road by file extension: a CSV file goes straight to the common import,
 * while a workbook is first read as a sheet, checked for its required columns and rebuilt as rows
 * under a fixed header. Both roads end in the same duplicate and seed rules, and both fill an
 * IssueImportListe. messages_import then turns that outcome into messages, whose wording and
 * number depend on whether the list came with a new competition or into an existing register.
 */
#include "fighters/import_liste.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <unordered_map>

#include "base/utils_paths.h"
#include "formats/lecture_csv.h"
#include "formats/lecture_tableur.h"
#include "base/texte.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

constexpr const char* NOM_FEUILLE_INSCRIPTION = "Inscription";
constexpr const char* TEXTE_AUCUNE_LIGNE_CSV = "Aucune ligne valide trouvée (nom/prénom vides).";

// The header under which workbook rows are imported, in the order the rows are built. Both roads
// keep the birth dates: they tell homonyms apart and the category checks need them.
const std::vector<std::string> ENTETE_CLASSEUR = {"nom",     "prenom", "date_naissance", "categorie",
                                                  "licence", "club",   "tete_de_serie"};

// The sheet as columns keyed by trimmed, lower-cased header (first non-empty row), first column of
// a repeated name kept, and the rows under it.
struct Tableau {
  // Unlike the map, this list holds a repeated header each time it occurs; it is what the user is
  // shown when columns are missing.
  std::vector<std::string> noms;  // the non-empty header names, in sheet order
  std::unordered_map<std::string, std::size_t> colonnes;
  std::vector<std::vector<std::string>> lignes;

  // An unknown column and a row shorter than the header both read as empty text, so callers need
  // no check of their own.
  std::string valeur(const std::vector<std::string>& ligne, const std::string& nom) const {
    const auto it = colonnes.find(nom);
    if (it == colonnes.end() || it->second >= ligne.size()) return {};
    return ligne[it->second];
  }
};

// Takes the sheet by value so that its rows can be moved out rather than copied.
Tableau tableau_depuis(Feuille feuille) {
  Tableau t;
  std::size_t debut = 0;
  while (debut < feuille.size() && feuille[debut].empty()) ++debut;
  // A sheet with no filled row gives a table without columns, which the caller then reports as
  // missing columns.
  if (debut == feuille.size()) return t;
  const auto& entete = feuille[debut];
  for (std::size_t i = 0; i < entete.size(); ++i) {
    const std::string nom = minuscules(trim(entete[i]));
    if (nom.empty()) continue;
    t.noms.push_back(nom);
    t.colonnes.emplace(nom, i);  // keeps the first column of a repeated name
  }
  // Only rows below the header are moved, so the reference to the header row stays usable above.
  for (std::size_t i = debut + 1; i < feuille.size(); ++i) t.lignes.push_back(std::move(feuille[i]));
  return t;
}

// Copies the report field by field and leaves genre untouched: a failure inside the import shows
// in resultat, annule and raison, not as another genre.
void reprendre(IssueImportListe& issue, const CompteRenduImport& compte_rendu) {
  issue.resultat = compte_rendu.resultat;
  issue.annule = compte_rendu.annule;
  issue.raison = compte_rendu.raison;
  issue.sans_club = compte_rendu.sans_club;
  issue.tete_de_serie_refusee = compte_rendu.tete_de_serie_refusee;
}

IssueImportListe importer_classeur(RouteImport route, const fs::path& db_path, const fs::path& fichier,
                                   const OptionsImport& options) {
  IssueImportListe issue;
  Tableau tableau;
  try {
    tableau = tableau_depuis(lire_feuille(fichier, NOM_FEUILLE_INSCRIPTION));
  } catch (const std::exception& e) {
    std::cerr << "❌ Lecture du classeur impossible (" << vers_utf8(fichier.filename()) << ") : " << e.what() << '\n';
    issue.genre = IssueImportListe::Genre::ClasseurIllisible;
    issue.detail = e.what();
    // The text of the size error reaches the user as it stands; other errors get a prefix saying
    // that the workbook could not be read.
    issue.raison =
        dynamic_cast<const ClasseurTropVolumineux*>(&e) ? e.what() : "Classeur illisible : " + raison_erreur(e);
    return issue;
  }
  // The loop runs to the end instead of stopping at the first gap, so the user learns of all the
  // missing columns at once.
  for (const auto& requise : COLONNES_EXCEL_REQUISES) {
    if (!tableau.colonnes.contains(requise)) issue.colonnes_manquantes.push_back(requise);
  }
  if (!issue.colonnes_manquantes.empty()) {
    issue.genre = IssueImportListe::Genre::ColonnesManquantes;
    issue.colonnes_trouvees = tableau.noms;
    return issue;
  }

  const bool registre = route == RouteImport::Registre;
  std::vector<std::vector<std::string>> lignes;
  lignes.reserve(tableau.lignes.size());
  for (const auto& l : tableau.lignes) {
    std::string nom = trim(tableau.valeur(l, "nom"));
    std::string prenom = trim(tableau.valeur(l, "prenom"));
    std::string categorie = trim(tableau.valeur(l, "categorie"));
    std::string licence = trim(tableau.valeur(l, "licence"));
    std::string club = trim(tableau.valeur(l, "club"));
    // Only the register road passes club and category through normalize_club; at creation they are
    // just trimmed. Since seeds are compared within a category, this has to happen before the rows
    // reach the import.
    if (registre) {
      club = normalize_club(club);
      categorie = normalize_club(categorie);
    }
    if (nom.empty() || prenom.empty()) continue;
    // Licences are compared as text, so a number cell read as "12345.0" would not match a stored
    // "12345".
    licence = sans_point_zero(std::move(licence));
    std::string tete_de_serie;
    // The possible seed headers are folded into the single tete_de_serie column here, by the same
    // rule as for a CSV: the first one this row fills wins. A trailing ".0" is left for the import
    // to drop.
    for (const auto& entete : ENTETES_TETE_DE_SERIE) {
      tete_de_serie = trim(tableau.valeur(l, entete));
      if (!tete_de_serie.empty()) break;
    }
    // The values are matched to ENTETE_CLASSEUR by position, so both lists must change together; a
    // swap would put clubs under licences without any error.
    lignes.push_back({std::move(nom), std::move(prenom), trim(tableau.valeur(l, "date_naissance")),
                      std::move(categorie), std::move(licence), std::move(club), std::move(tete_de_serie)});
  }
  // Returning here means the competition's database is not even opened for a list without a usable
  // row.
  if (lignes.empty()) {
    issue.genre = IssueImportListe::Genre::AucuneLigneValide;
    return issue;
  }

  // Rows that always carry both names, under lower-case keys the import recognises: it takes or
  // skips each of them, which is why one import decides the outcome.
  const CompteRenduImport compte_rendu = importer_lignes_sans_doublons(
      db_path, LecteurDictCsv::depuis_lignes(ENTETE_CLASSEUR, std::move(lignes)), options);
  reprendre(issue, compte_rendu);
  return issue;
}

}  // namespace

std::string sans_point_zero(std::string licence) {
  // "12.0" becomes "12" and "12.50" is unchanged. The length test keeps the subtraction from
  // wrapping around on texts shorter than two characters.
  if (licence.size() >= 2 && licence.compare(licence.size() - 2, 2, ".0") == 0) licence.resize(licence.size() - 2);
  return licence;
}

IssueImportListe importer_liste(RouteImport route, const fs::path& db_path, const fs::path& fichier,
                                const OptionsImport& options) {
  // Lower-cased so that "LISTE.CSV" takes the same road as "liste.csv".
  const std::string extension = minuscules(vers_utf8(fichier.extension()));
  IssueImportListe issue;
  if (extension == ".csv") {
    const CompteRenduImport compte_rendu = importer_fichier_sans_doublons(db_path, fichier, options);
    reprendre(issue, compte_rendu);
    // A list of which not one row was read (no row under the header, or a header whose name
    // columns are spelled otherwise, such as "Prénom") wrote nothing: the window must not call it
    // a finished import. A list whose rows were all duplicates did read them, and says so.
    if (issue.resultat == ResultatImport{true, 0, 0} && !issue.annule) {
      issue.resultat.succes = false;
      issue.raison = TEXTE_AUCUNE_LIGNE_CSV;
    }
    return issue;
  }
  if (extension != ".xlsx" && extension != ".xls" && extension != ".ods") {
    issue.genre = IssueImportListe::Genre::FormatNonSupporte;
    return issue;
  }
  // Each format has its own reader, asked about before the file is opened, so a missing component
  // is reported as such and not as an unreadable workbook.
  const bool disponible = extension == ".xlsx"  ? lecteur_xlsx_disponible()
                          : extension == ".ods" ? lecteur_ods_disponible()
                                                : lecteur_xls_disponible();
  if (!disponible) {
    issue.genre = IssueImportListe::Genre::DependanceManquante;
    return issue;
  }
  try {
    // Errors from reading the sheet are already handled inside; the handler below catches what
    // escapes the later steps, such as rebuilding the rows.
    return importer_classeur(route, db_path, fichier, options);
  } catch (const std::exception& e) {
    std::cerr << "❌ Import du classeur impossible : " << e.what() << '\n';
    issue.resultat = {false, 0, 0};
    issue.raison = raison_erreur(e);
    return issue;
  }
}

namespace {

// A name as a Python list shows it: between single quotes, or double quotes when it holds a single
// quote and no double one; backslashes, the chosen quote and control characters escaped.
std::string entre_guillemets(const std::string& s) {
  // A name such as l'an is shown as "l'an", while one holding both kinds of quote goes between
  // single quotes with its own single quotes escaped.
  const bool doubles = s.find('\'') != std::string::npos && s.find('"') == std::string::npos;
  const char q = doubles ? '"' : '\'';
  std::string out(1, q);
  for (std::size_t i = 0; i < s.size();) {
    // lire_point_de_code moves i forward, which is why the loop has no step of its own. The old
    // position lets a character of several bytes be copied whole further down.
    const std::size_t avant = i;
    const char32_t c = lire_point_de_code(s, i);
    if (c == '\\') out += "\\\\";
    else if (c == static_cast<char32_t>(q)) (out += '\\') += q;
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) {
      // The values that get here are at most 0xAD, so the escape takes four characters and a
      // terminator. A no-break space in a header thus shows as \xa0 instead of looking like a
      // plain space.
      char tampon[8];
      std::snprintf(tampon, sizeof tampon, "\\x%02x", static_cast<unsigned>(c));
      out += tampon;
    } else {
      out.append(s, avant, i - avant);
    }
  }
  out += q;
  return out;
}

constexpr const char* TEXTE_ANNULE = "Import annulé : aucun combattant n'a été enregistré.";

// A window's failure text, then the reason when there is one.
std::string avec_raison(std::string texte, const IssueImportListe& issue) {
  // A cancelled import brings no reason of its own, so the fixed text takes its place. With
  // neither, the failure text stands alone.
  const std::string raison = issue.annule ? TEXTE_ANNULE : issue.raison;
  return raison.empty() ? texte : texte + "\n" + raison;
}

const char* const TEXTE_DEPENDANCE =
    "La lecture des fichiers Excel n'est pas disponible dans cette version de KORVALIS.\n"
    "Composants nécessaires : libzip et pugixml pour les fichiers .xlsx et .ods, FreeXL et le lecteur\n"
    "korvalis_lecteur_xls (livré à côté du programme) pour les fichiers .xls.\n"
    "Installez-les puis recompilez le programme, ou enregistrez la liste au format CSV.";

// How many fighters came without a club, and which (the first few: the register shows the rest).
constexpr std::size_t NOMS_SANS_CLUB_MAX = 10;

Message avertissement_sans_club(const std::vector<std::string>& sans_club) {
  std::string texte = std::to_string(sans_club.size()) + " combattant(s) importé(s) sans club :";
  for (std::size_t i = 0; i < sans_club.size() && i < NOMS_SANS_CLUB_MAX; ++i) texte += "\n" + sans_club[i];
  // With 12 names, ten are listed and the last line says that 2 others remain; with exactly ten
  // this line is left out.
  if (sans_club.size() > NOMS_SANS_CLUB_MAX) {
    texte += "\n… et " + std::to_string(sans_club.size() - NOMS_SANS_CLUB_MAX) + " autre(s)";
  }
  return {Message::Genre::Avertissement, "Combattants sans club", texte + "\n\nRenseignez leur club dans leur fiche."};
}

// The entries arrive ready to show, each with the refused cell beside the name. The cap on the
// list is the one used for missing clubs.
Message avertissement_tete_de_serie(const std::vector<std::string>& refusees) {
  std::string texte = std::to_string(refusees.size()) + " combattant(s) importé(s) sans tête de série (valeur refusée) :";
  for (std::size_t i = 0; i < refusees.size() && i < NOMS_SANS_CLUB_MAX; ++i) texte += "\n" + refusees[i];
  if (refusees.size() > NOMS_SANS_CLUB_MAX) {
    texte += "\n… et " + std::to_string(refusees.size() - NOMS_SANS_CLUB_MAX) + " autre(s)";
  }
  return {Message::Genre::Avertissement, "Têtes de série refusées",
          texte + "\n\nUne tête de série est un nombre entier de 1 à 4 : saisissez-la dans le registre (colonne TdS)."};
}

std::string texte_colonnes_manquantes(const IssueImportListe& issue) {
  return "Colonnes manquantes dans l'Excel : " + liste_entre_crochets(issue.colonnes_manquantes) +
         "\nColonnes trouvées : " + liste_entre_crochets(issue.colonnes_trouvees);
}

}  // namespace

// Gives ['nom', 'prenom'] for two names and [] for none. The quotes and escapes make stray
// characters in a header visible to the user.
std::string liste_entre_crochets(const std::vector<std::string>& noms) {
  std::string out = "[";
  for (std::size_t i = 0; i < noms.size(); ++i) {
    if (i > 0) out += ", ";
    out += entre_guillemets(noms[i]);
  }
  return out + "]";
}

std::vector<Message> messages_import(RouteImport route, const IssueImportListe& issue) {
  using G = IssueImportListe::Genre;
  using M = Message::Genre;
  std::vector<Message> m;
  // On this road the competition exists whatever became of the list. A problem with the file
  // therefore gives its own message first, and the general failure message below follows it.
  if (route == RouteImport::Creation) {
    switch (issue.genre) {
      case G::FormatNonSupporte:
        m.push_back({M::Avertissement, "Format non supporté", "Choisissez un fichier .csv, .xlsx, .xls ou .ods"});
        break;
      case G::DependanceManquante: m.push_back({M::Erreur, "Dépendance manquante", TEXTE_DEPENDANCE}); break;
      case G::ColonnesManquantes: m.push_back({M::Erreur, "Erreur", texte_colonnes_manquantes(issue)}); break;
      case G::AucuneLigneValide:
        m.push_back({M::Avertissement, "Import Excel", "Aucune ligne valide trouvée (nom/prénom vides)."});
        break;
      // No message of its own here: the reason for an unreadable workbook is appended to the
      // general failure message below.
      case G::ClasseurIllisible:
      case G::Importe: break;
    }
    if (issue.reussi()) {
      m.push_back({M::Information, "Import terminé",
                   "Combattants ajoutés : " + std::to_string(issue.resultat.ajoutes) +
                       "\nDoublons ignorés : " + std::to_string(issue.resultat.ignores)});
      // The warnings about clubs and seeds concern fighters who were added, so they come only
      // after a success, each as a separate message.
      if (!issue.sans_club.empty()) m.push_back(avertissement_sans_club(issue.sans_club));
      if (!issue.tete_de_serie_refusee.empty()) m.push_back(avertissement_tete_de_serie(issue.tete_de_serie_refusee));
    } else {
      m.push_back({M::Avertissement, "Import combattants",
                   avec_raison("La compétition a été créée, mais l'import a échoué (ou a importé 0 combattant).",
                               issue)});
    }
    return m;
  }
  // Here an outcome other than a finished import gives exactly one message, since there is no new
  // competition to mention beside it.
  switch (issue.genre) {
    case G::FormatNonSupporte:
      m.push_back({M::Erreur, "Format non supporté", "Formats acceptés : .csv, .xlsx, .xls, .ods"});
      break;
    case G::DependanceManquante: m.push_back({M::Erreur, "Dépendance manquante", TEXTE_DEPENDANCE}); break;
    case G::ColonnesManquantes: m.push_back({M::Erreur, "Erreur", texte_colonnes_manquantes(issue)}); break;
    case G::AucuneLigneValide:
      m.push_back({M::Avertissement, "Import Excel", "Aucune ligne valide trouvée (nom+prenom vides)."});
      break;
    case G::ClasseurIllisible: m.push_back({M::Erreur, "Erreur", avec_raison("L'import a échoué.", issue)}); break;
    case G::Importe:
      // Tested before succes, because a cancelled import also has succes at false and would
      // otherwise be shown as an error.
      if (issue.annule) {
        m.push_back({M::Information, "Import combattants", TEXTE_ANNULE});
      } else if (issue.resultat.succes) {
        m.push_back({M::Information, "Import terminé",
                     "Combattants ajoutés : " + std::to_string(issue.resultat.ajoutes) +
                         "\nIgnorés : " + std::to_string(issue.resultat.ignores)});
        if (!issue.sans_club.empty()) m.push_back(avertissement_sans_club(issue.sans_club));
        if (!issue.tete_de_serie_refusee.empty()) m.push_back(avertissement_tete_de_serie(issue.tete_de_serie_refusee));
      } else {
        // The reason is joined to the general text, so a refused seed, for instance, names both
        // fighters and how to correct the list.
        m.push_back({M::Erreur, "Erreur", avec_raison("L'import a échoué.", issue)});
      }
      break;
  }
  return m;
}

}  // namespace korvalis
