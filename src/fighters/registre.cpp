/*
 * Reads the fighters of a competition database, turns each row into a display line with its
 * status, normalised club and checked category, and writes single edits back. RegistreCombattants
 * keeps the raw fighters and the display lines as parallel vectors; filtering, counting and
 * sorting pass around positions in them and leave the lines where they are. The official
 * categories come from a second, configuration database and are reduced to comparison keys at each
 * load, before the lines are built. Writes go to the database in a transaction and do not touch
 * the lines in memory, so the caller rereads the fighter or reloads afterwards. The last functions
 * compute column widths and parse or format weights, without any database.
 */
#include "fighters/registre.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "base/texte.h"
#include "bracket/tete_de_serie.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "store/tete_de_serie_bdd.h"

namespace korvalis {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Categories of the discipline

std::vector<std::string> CategoriesDiscipline::entrees() const {
  // A state other than Libelles gives a one-element list holding a message, so a caller that shows
  // the entries shows the reason in the same place. Code that needs real labels has to look at
  // etat first.
  switch (etat) {
    case Etat::Libelles: return libelles;
    case Etat::DisciplineNonDefinie: return {MSG_DISCIPLINE_NON_DEFINIE};
    case Etat::ConfigIntrouvable: return {MSG_CONFIG_INTROUVABLE};
    case Etat::AucuneCategorie: return {MSG_AUCUNE_CATEGORIE};
    case Etat::ErreurLecture: return {std::string(MSG_ERREUR_LECTURE_CATEGORIES) + erreur};
  }
  return {};
}

namespace {

// Every failure becomes nullopt, so a competition file that cannot be read is later reported as a
// discipline not defined, not as a read error.
std::optional<long long> discipline_de(const fs::path& db_path) {
  try {
    const auto identite = lire_identite_competition(db_path);
    if (!identite) return std::nullopt;
    return identite->discipline_id;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// The outcome is carried by etat: the discipline is looked up first, then the configuration file,
// then its rows. A database error during the last step is caught here and becomes ErreurLecture
// with its reason.
CategoriesDiscipline lire_categories_discipline(const fs::path& db_path, const fs::path& config_db) {
  CategoriesDiscipline r;
  const auto discipline = discipline_de(db_path);
  // A stored discipline of 0 counts as none chosen.
  if (!discipline || *discipline == 0) {
    r.etat = CategoriesDiscipline::Etat::DisciplineNonDefinie;
    return r;
  }
  // With the error_code form, a path that cannot be examined counts as missing instead of throwing
  // outside the try block.
  std::error_code ec;
  if (!fs::exists(config_db, ec)) {
    r.etat = CategoriesDiscipline::Etat::ConfigIntrouvable;
    return r;
  }
  try {
    auto db = ouvrir_base_existante(config_db, Acces::Lecture);
    SQLite::Statement q(db, "SELECT libelle FROM categories_maitres WHERE discipline_id = ? ORDER BY libelle ASC");
    q.bind(1, static_cast<int64_t>(*discipline));
    while (q.executeStep()) {
      const auto& c = q.getColumn(0);
      r.libelles.push_back(texte_ou_vide(c));
    }
  } catch (const std::exception& e) {
    r.etat = CategoriesDiscipline::Etat::ErreurLecture;
    // The failure can come after some rows were read; a partial list must not pass for the full
    // one.
    r.libelles.clear();
    r.erreur = raison_erreur(e);
    return r;
  }
  r.etat = r.libelles.empty() ? CategoriesDiscipline::Etat::AucuneCategorie : CategoriesDiscipline::Etat::Libelles;
  return r;
}

CategoriesDiscipline lire_categories_discipline(const fs::path& db_path) {
  return lire_categories_discipline(db_path, get_app_data_dir() / NOM_CONFIG_DB);
}

std::vector<std::string> _charger_categories_maitres_pour_competition(const fs::path& db_path) {
  return lire_categories_discipline(db_path).entrees();
}

// The key both sides of a category comparison go through: normalised, then case-folded. Changing
// it on one side alone would make official labels look unknown.
std::string cle_categorie(std::string_view categorie) { return replier_casse(normalize_club(categorie)); }

// The result has three meanings: nullopt when there is no usable reference (nothing can be
// judged), an empty set when the discipline has no category, and otherwise the keys of its labels.
CategoriesOfficielles categories_officielles(const CategoriesDiscipline& categories) {
  using E = CategoriesDiscipline::Etat;
  // An empty set rather than nullopt: the reference was read and holds nothing, so
  // categorie_connue answers false for every label.
  if (categories.etat == E::AucuneCategorie) return std::unordered_set<std::string>{};
  if (categories.etat != E::Libelles) return std::nullopt;
  std::unordered_set<std::string> cles;
  for (const auto& libelle : categories.libelles) {
    std::string cle = cle_categorie(libelle);
    if (!cle.empty()) cles.insert(std::move(cle));
  }
  return cles;
}

bool categorie_connue(const CategoriesOfficielles& officielles, std::string_view categorie) {
  // Without a reference every category passes, a blank one included; this test therefore has to
  // come before the one on the empty key.
  if (!officielles) return true;
  const std::string cle = cle_categorie(categorie);
  if (cle.empty()) return false;
  return officielles->contains(cle);
}

// ---------------------------------------------------------------------------------------------
// Fighter rows

std::string texte_poids(double valeur) {
  // NaN and infinity are answered first: further down, infinity has no exponent and no point, and
  // would leave as "inf.0".
  if (std::isnan(valeur)) return "nan";
  if (std::isinf(valeur)) return valeur > 0 ? "inf" : "-inf";
  // The shortest digits that read back as the same number, written as Python does: plain digits
  // while the decimal exponent is in [-4, 16), the exponent form (1e+16, 1.5e-07) outside.
  char tampon[400];
  // This first pass serves to learn the exponent. 72.5 gives "7.25e+01", exponent 1, so the fixed
  // form "72.5" is written below; 1e16 gives "1e+16", exponent 16, and is returned as it is.
  const auto [fin_sci, ec_sci] = std::to_chars(tampon, tampon + sizeof tampon, valeur, std::chars_format::scientific);
  if (ec_sci != std::errc()) return std::to_string(valeur);
  const std::string scientifique(tampon, fin_sci);
  const auto e = scientifique.find('e');
  const int exposant = e == std::string::npos ? 0 : std::atoi(scientifique.c_str() + e + 1);
  if (exposant < -4 || exposant >= 16) return scientifique;
  const auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, valeur, std::chars_format::fixed);
  if (ec != std::errc()) return scientifique;
  std::string s(tampon, fin);
  // A whole number keeps a decimal part: 72 is written "72" by to_chars and leaves as "72.0".
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

namespace {

// The type of the stored value decides, since SQLite lets each row hold its own: the integer 75
// reads "75", the real 75.0 reads "75.0", and NULL reads as empty text.
std::string texte_de(const SQLite::Column& c) {
  if (c.isNull()) return {};
  if (c.isInteger()) return std::to_string(c.getInt64());
  if (c.isFloat()) return texte_poids(c.getDouble());
  return c.getString();
}

// A flag counts as set only when it equals 1 (1 or 1.0; the text "1" is stored as 1 by the
// column's affinity anyway).
bool drapeau(const SQLite::Column& c) {
  if (c.isInteger()) return c.getInt64() == 1;
  if (c.isFloat()) return c.getDouble() == 1.0;
  return false;
}

// The seed is read where the file has it (one made before seeds has none until it is opened).
std::string selection_combattants(SQLite::Database& db) {
  // The column order is a contract with combattant_de, which reads by index 0 to 10, the seed
  // being last. The text stops after the table name so that lire_combattant can append its WHERE
  // clause.
  return "SELECT rowid, nom, prenom, categorie, licence, club, poids_reel, dossier_valide, poids_valide, observations, " +
         selection_tete_de_serie(registre_a_tete_de_serie(db)) + " FROM combattants";
}

LigneCombattant combattant_de(SQLite::Statement& q) {
  LigneCombattant c;
  c.rowid = q.getColumn(0).getInt64();
  c.nom = texte_de(q.getColumn(1));
  c.prenom = texte_de(q.getColumn(2));
  c.categorie = texte_de(q.getColumn(3));
  c.licence = texte_de(q.getColumn(4));
  c.club = texte_de(q.getColumn(5));
  const auto poids = q.getColumn(6);
  // A stored number is shown the way it is typed here: 72,5 (text stored by an older list as it is).
  c.poids_reel = poids.isInteger() || poids.isFloat() ? poids_francais(poids.getDouble()) : texte_de(poids);
  // True for a stored numeric zero alone, not for NULL or empty text; valeur_initiale_poids relies
  // on it to open the entry field empty instead of on "0".
  c.poids_nul = (poids.isInteger() && poids.getInt64() == 0) || (poids.isFloat() && poids.getDouble() == 0.0);
  c.dossier_valide = drapeau(q.getColumn(7));
  c.poids_valide = drapeau(q.getColumn(8));
  c.observations = texte_de(q.getColumn(9));
  c.tete_de_serie = tete_de_serie_lue(q.getColumn(10));
  return c;
}

}  // namespace

// Rows come in the order SQLite returns them, as the query has no ORDER BY. Database errors are
// thrown to the caller; RegistreCombattants::charger turns them into text.
std::vector<LigneCombattant> lire_combattants(const fs::path& db_path) {
  auto db = ouvrir_base_existante(db_path, Acces::Lecture);
  SQLite::Statement q(db, selection_combattants(db));
  std::vector<LigneCombattant> lignes;
  while (q.executeStep()) lignes.push_back(combattant_de(q));
  return lignes;
}

// nullopt means that no row has this rowid; a database error is thrown instead.
std::optional<LigneCombattant> lire_combattant(const fs::path& db_path, long long rowid) {
  auto db = ouvrir_base_existante(db_path, Acces::Lecture);
  SQLite::Statement q(db, selection_combattants(db) + " WHERE rowid = ?");
  q.bind(1, static_cast<int64_t>(rowid));
  if (!q.executeStep()) return std::nullopt;
  return combattant_de(q);
}

// ---------------------------------------------------------------------------------------------
// Status and displayed values

Statut statut_de(bool dossier_valide, bool poids_valide) {
  // Both flags give Valide, exactly one gives Partiel, none gives Invalide.
  if (dossier_valide && poids_valide) return Statut::Valide;
  if (dossier_valide || poids_valide) return Statut::Partiel;
  return Statut::Invalide;
}

// This text also feeds the search keys through construire_ligne, so typing "partiel" in the search
// finds these fighters, and "valid" finds both the validated and the "INVALIDE" ones.
const char* texte_statut(Statut s) {
  switch (s) {
    case Statut::Valide: return "Validé";
    case Statut::Partiel: return "PARTIEL";
    case Statut::Invalide: return "INVALIDE";
  }
  return "";
}

const char* couleur_statut(Statut s) {
  switch (s) {
    case Statut::Valide: return "#c3e6cb";
    case Statut::Partiel: return "#f9ffa0";
    case Statut::Invalide: return "#ef9a9a";
  }
  return "";
}

namespace {

// The lower case of the search keys: most values are plain ASCII, where the full Unicode mapping
// gives the same result as the byte-wise one at a fraction of the cost of a reload.
std::string minuscules_cle(const std::string& s) {
  // One byte of 0x80 or more sends the whole string to the Unicode version. The cast matters:
  // where char is signed, such a byte is negative and the comparison would miss it.
  for (const char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return minuscules(s);
  std::string r = s;
  for (char& ch : r)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return r;
}

}  // namespace

bool colonne_active(int colonne) {
  // COL_STATUT is absent because its value is computed from the dossier and weighing flags; there
  // is no stored field behind it.
  return colonne == COL_CAT || colonne == COL_POIDS || colonne == COL_DOSSIER || colonne == COL_PESEE ||
         colonne == COL_OBS || colonne == COL_TDS;
}

const DefinitionColonne& definition_colonne(int colonne) {
  // The seed column has its own definition outside the table, so it is answered before the clamp.
  // Any other number out of range gives the nearest end column instead of reading past the array.
  if (colonne == COL_TDS) return COLONNE_TDS;
  return COLONNES_REGISTRE[static_cast<std::size_t>(std::clamp(colonne, 0, NB_COLONNES - 1))];
}

const std::string& LigneAffichee::valeur(int colonne) const {
  // Same rule as definition_colonne: the seed lives in its own field, other indexes are clamped.
  // The reference returned belongs to this line and dies with it, for instance when the register
  // is rebuilt.
  if (colonne == COL_TDS) return tete_de_serie;
  return valeurs[static_cast<std::size_t>(std::clamp(colonne, 0, NB_COLONNES - 1))];
}

namespace {

// Clubs and categories repeat over thousands of fighters: a load normalises each spelling once.
class CacheNormalisation {
 public:
  // The reference points into the map and stays valid as more names are added, since unordered_map
  // does not move its elements.
  const std::string& nom(const std::string& brut) {
    auto it = noms_.find(brut);
    if (it == noms_.end()) it = noms_.emplace(brut, normalize_club(brut)).first;
    return it->second;
  }
  // Answers are stored by category alone, without regard to `officielles`. A cache must therefore
  // serve a single set of official categories, which is why each load or reread creates a new one.
  bool connue(const CategoriesOfficielles& officielles, const std::string& normalisee) {
    auto it = connues_.find(normalisee);
    if (it == connues_.end()) it = connues_.emplace(normalisee, categorie_connue(officielles, normalisee)).first;
    return it->second;
  }

 private:
  std::unordered_map<std::string, std::string> noms_;
  std::unordered_map<std::string, bool> connues_;
};

// Declared ahead of its definition because ligne_affichee, which sits outside the unnamed
// namespace, calls it just below.
LigneAffichee construire_ligne(const LigneCombattant& c, std::size_t index, const CategoriesOfficielles& officielles,
                               CacheNormalisation& cache);

}  // namespace

LigneAffichee ligne_affichee(const LigneCombattant& c, std::size_t index, const CategoriesOfficielles& officielles) {
  // A throwaway cache: for a single line it saves nothing, but it lets one line and a full load
  // share the same construction.
  CacheNormalisation cache;
  return construire_ligne(c, index, officielles, cache);
}

namespace {

LigneAffichee construire_ligne(const LigneCombattant& c, std::size_t index, const CategoriesOfficielles& officielles,
                               CacheNormalisation& cache) {
  LigneAffichee l;
  // The position of the fighter in the caller's list; sorting by seed goes back to the raw fighter
  // through it.
  l.index = index;
  l.rowid = c.rowid;
  l.statut = statut_de(c);
  l.club_normalise = cache.nom(c.club);
  l.categorie_normalisee = cache.nom(c.categorie);
  // Normalisation is idempotent: the known test can start from the normalised label.
  l.categorie_connue = cache.connue(officielles, l.categorie_normalisee);
  l.valeurs[COL_ID] = std::to_string(c.rowid);
  l.valeurs[COL_NOM] = c.nom;
  l.valeurs[COL_PRENOM] = c.prenom;
  // The prefix marks an unknown category in the shown text only. categorie_normalisee stays
  // without it, so the filter and its list of choices keep comparing plain labels.
  l.valeurs[COL_CAT] = l.categorie_connue ? l.categorie_normalisee : PREFIXE_CATEGORIE_INCONNUE + l.categorie_normalisee;
  l.valeurs[COL_LICENCE] = c.licence;
  // The club is shown as stored, while filtering uses club_normalise: two spellings that normalise
  // alike look different in the table yet fall under the same choice.
  l.valeurs[COL_CLUB] = c.club;
  l.valeurs[COL_POIDS] = c.poids_reel;
  l.valeurs[COL_DOSSIER] = c.dossier_valide ? MARQUE_OUI : MARQUE_NON;
  l.valeurs[COL_PESEE] = c.poids_valide ? MARQUE_OUI : MARQUE_NON;
  l.valeurs[COL_OBS] = c.observations;
  l.valeurs[COL_STATUT] = texte_statut(l.statut);
  // Kept outside `valeurs`, hence without a lower-case key: the text search does not look at the
  // seed.
  l.tete_de_serie = texte_tete_de_serie(c.tete_de_serie);
  // Must come after every assignment to `valeurs`, since the search and sort keys are copies of
  // them.
  for (int k = 0; k < NB_COLONNES; ++k) l.valeurs_minuscules[k] = minuscules_cle(l.valeurs[k]);
  return l;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Filters, counters, sorting

bool ligne_retenue(const LigneAffichee& ligne, const Filtres& filtres, std::string_view recherche_minuscule) {
  // All the criteria must hold together. `recherche_minuscule` has to be lower case already,
  // because it is compared with lower-case keys; the callers convert it once instead of once per
  // line. With no usable reference each category counts as known, so asking for the invalid ones
  // alone keeps nothing.
  if (filtres.invalides_seulement && ligne.categorie_connue) return false;
  if (!recherche_minuscule.empty()) {
    bool trouve = false;
    // A match inside any one column is enough, the identifier and the status text included.
    for (const auto& v : ligne.valeurs_minuscules) {
      if (v.find(recherche_minuscule) != std::string::npos) {
        trouve = true;
        break;
      }
    }
    if (!trouve) return false;
  }
  // Exact comparison with the normalised name, which is the form choix_clubs offers.
  if (filtres.club != FILTRE_TOUS_CLUBS && filtres.club != ligne.club_normalise) return false;
  if (filtres.categorie != FILTRE_TOUTES_CATEGORIES && filtres.categorie != ligne.categorie_normalisee) return false;
  return true;
}

std::string texte_compteur_affiches(int n) { return " Affichés: " + std::to_string(n) + " "; }
std::string texte_compteur_valides(int n) { return " ✅ Validés: " + std::to_string(n) + " "; }
std::string texte_compteur_partiels(int n) { return " ⚠️ Partiels: " + std::to_string(n) + " "; }
std::string texte_compteur_incomplets(int n) { return " ❌ Incomplets: " + std::to_string(n) + " "; }

double cle_numerique(std::string_view texte) {
  const std::string t = trim(texte);
  if (t.empty()) return 0.0;
  char* fin = nullptr;
  const double v = std::strtod(t.c_str(), &fin);
  // The number must take up the whole trimmed text: "12" gives 12, while "12a", for which strtod
  // stops early, gives 0 like empty text.
  if (fin != t.c_str() + t.size() || std::isnan(v)) return 0.0;
  return v;
}

RegistreCombattants::RegistreCombattants(std::vector<LigneCombattant> combattants, CategoriesDiscipline categories)
    : combattants_(std::move(combattants)), categories_(std::move(categories)) {
  construire();
}

std::optional<std::string> RegistreCombattants::charger(const fs::path& db_path) {
  return charger(db_path, get_app_data_dir() / NOM_CONFIG_DB);
}

// Returns nullopt on success, otherwise the reason to show. Unreadable categories are not a
// failure here: they arrive as a state inside `categories`, and the fighters are still loaded.
std::optional<std::string> RegistreCombattants::charger(const fs::path& db_path, const fs::path& config_db) {
  try {
    auto combattants = lire_combattants(db_path);
    auto categories = lire_categories_discipline(db_path, config_db);
    // The members change only once both reads are over, so a failed read leaves the previous
    // register in place.
    combattants_ = std::move(combattants);
    categories_ = std::move(categories);
    construire();
    return std::nullopt;
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur chargement des combattants : " << e.what() << '\n';
    return raison_erreur(e);
  }
}

void RegistreCombattants::construire() {
  // Has to precede the loop, as each line is tested against this set.
  officielles_ = categories_officielles(categories_);
  lignes_.clear();
  // Rebuilding replaces every line: positions obtained from filtrer before a load must not be used
  // after it.
  lignes_.reserve(combattants_.size());
  CacheNormalisation cache;
  // Line i is built from fighter i, which sets up the shared position that the rest of the class
  // depends on.
  for (std::size_t i = 0; i < combattants_.size(); ++i)
    lignes_.push_back(construire_ligne(combattants_[i], i, officielles_, cache));
}

std::vector<std::string> RegistreCombattants::choix_clubs() const {
  // The set removes duplicates and sorts by bytes, so a name starting with an accented letter
  // comes after those starting with Z. The entry for all clubs is then put in front, outside that
  // order.
  std::set<std::string> clubs;
  for (const auto& l : lignes_)
    if (!l.club_normalise.empty()) clubs.insert(l.club_normalise);
  std::vector<std::string> choix{FILTRE_TOUS_CLUBS};
  choix.insert(choix.end(), clubs.begin(), clubs.end());
  return choix;
}

std::vector<std::string> RegistreCombattants::choix_categories() const {
  std::set<std::string> categories;
  // The choices come from the fighters loaded, not from the official list, so an unknown category
  // can be selected too.
  for (const auto& l : lignes_)
    if (!l.categorie_normalisee.empty()) categories.insert(l.categorie_normalisee);
  std::vector<std::string> choix{FILTRE_TOUTES_CATEGORIES};
  choix.insert(choix.end(), categories.begin(), categories.end());
  return choix;
}

// Refreshes one line after an edit without reloading everybody. It gives nullopt when the fighter
// is not loaded or its row is gone; unlike charger, it lets database errors through.
std::optional<std::size_t> RegistreCombattants::relire_combattant(const fs::path& db_path, long long rowid) {
  const auto it = std::find_if(lignes_.begin(), lignes_.end(), [rowid](const LigneAffichee& l) { return l.rowid == rowid; });
  if (it == lignes_.end()) return std::nullopt;
  auto relu = lire_combattant(db_path, rowid);
  if (!relu) return std::nullopt;
  const auto position = static_cast<std::size_t>(it - lignes_.begin());
  combattants_[position] = std::move(*relu);
  CacheNormalisation cache;
  // The line is replaced at the same position, so lists of positions held by the caller stay
  // valid. It may no longer match the current filter, which retenue can tell. The official
  // categories are those of the last load.
  lignes_[position] = construire_ligne(combattants_[position], position, officielles_, cache);
  return position;
}

bool RegistreCombattants::retenue(std::size_t position, const Filtres& filtres) const {
  // The range test comes first and shields the indexing: a position past the end is simply not
  // kept.
  return position < lignes_.size() && ligne_retenue(lignes_[position], filtres, minuscules(filtres.recherche));
}

std::vector<std::size_t> RegistreCombattants::filtrer(const Filtres& filtres) const {
  const std::string recherche = minuscules(filtres.recherche);
  std::vector<std::size_t> retenues;
  retenues.reserve(lignes_.size());
  // Positions come out in load order, so a sort chosen earlier has to be applied again after
  // filtering.
  for (std::size_t i = 0; i < lignes_.size(); ++i)
    if (ligne_retenue(lignes_[i], filtres, recherche)) retenues.push_back(i);
  return retenues;
}

Compteurs RegistreCombattants::compter(const std::vector<std::size_t>& affichees) const {
  Compteurs c;
  // Only the positions given are counted, and they must be valid, as they are not checked. The
  // three status counts add up to `affiches`.
  for (const std::size_t i : affichees) {
    ++c.affiches;
    switch (lignes_[i].statut) {
      case Statut::Valide: ++c.valides; break;
      case Statut::Partiel: ++c.partiels; break;
      case Statut::Invalide: ++c.incomplets; break;
    }
  }
  return c;
}

void RegistreCombattants::trier(std::vector<std::size_t>& affichees, int colonne, bool descendant) const {
  // Handled before the range check, because this column is not looked up in `valeurs`. The numbers
  // come from the raw fighters, where 0 means no seed.
  if (colonne == COL_TDS) {
    // By number in the chosen direction, the unseeded last whichever the direction, as the weights.
    std::stable_sort(affichees.begin(), affichees.end(), [&](std::size_t a, std::size_t b) {
      const int ta = combattants_[lignes_[a].index].tete_de_serie;
      const int tb = combattants_[lignes_[b].index].tete_de_serie;
      // When exactly one of the two has no seed, the other goes first. Seeds 3, 0, 1 become 1, 3,
      // 0 ascending and 3, 1, 0 descending.
      if ((ta == 0) != (tb == 0)) return tb == 0;
      // Descending swaps the operands rather than negating the result: a negated comparison would
      // answer true for equal values, which std::stable_sort does not allow.
      return descendant ? tb < ta : ta < tb;
    });
    return;
  }
  // An unknown column leaves the current order untouched.
  if (colonne < 0 || colonne >= NB_COLONNES) return;
  if (colonne == COL_POIDS) {
    trier_poids(affichees, descendant);
    return;
  }
  // Identifiers are held as text, in which "10" would come before "9". The numeric keys are parsed
  // once beforehand instead of at each comparison.
  if (colonne == COL_ID) {
    std::vector<std::pair<double, std::size_t>> cles;
    cles.reserve(affichees.size());
    for (const std::size_t i : affichees) cles.emplace_back(cle_numerique(lignes_[i].valeurs[COL_ID]), i);
    // Stable in both directions: equal keys keep their current order, as a reversed stable sort does.
    std::stable_sort(cles.begin(), cles.end(), [descendant](const auto& a, const auto& b) {
      return descendant ? b.first < a.first : a.first < b.first;
    });
    for (std::size_t k = 0; k < cles.size(); ++k) affichees[k] = cles[k].second;
    return;
  }
  std::stable_sort(affichees.begin(), affichees.end(), [&](std::size_t a, std::size_t b) {
    // Comparing the lower-case keys makes the order ignore case. For the category the key includes
    // the prefix of unknown ones, which groups them together.
    const auto& ka = lignes_[a].valeurs_minuscules[colonne];
    const auto& kb = lignes_[b].valeurs_minuscules[colonne];
    return descendant ? kb < ka : ka < kb;  // UTF-8 byte order is code-point order
  });
}

std::optional<double> cle_poids(std::string_view texte) {
  // Reads a displayed weight back as a number: "72,5" gives 72.5, whereas "72,5 kg" leaves
  // characters unread and gives nullopt. No weight limits apply here, unlike in lire_saisie_poids,
  // because older stored values must be sortable too.
  std::string t = trim(texte);
  std::replace(t.begin(), t.end(), ',', '.');
  double v = 0.0;
  const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  if (t.empty() || ec != std::errc() || fin != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

void RegistreCombattants::trier_poids(std::vector<std::size_t>& affichees, bool descendant) const {
  // Numbers first, in the chosen direction; then any other text; fighters not weighed yet last,
  // whichever the direction, so that the weighed ones stay together at the top.
  struct Cle {
    int rang;  // 0 a number, 1 other text, 2 empty
    double valeur;
    // Points into `lignes_`, which this const method does not modify, so it stays valid for the
    // whole sort and saves a copy of each text.
    const std::string* texte;
  };
  std::vector<std::pair<Cle, std::size_t>> cles;
  cles.reserve(affichees.size());
  for (const std::size_t i : affichees) {
    const std::string& affiche = lignes_[i].valeurs[COL_POIDS];
    const auto v = cle_poids(affiche);
    // For example "72,5" ranks 0, "absent" ranks 1, and a blank text ranks 2.
    const int rang = v ? 0 : (trim(affiche).empty() ? 2 : 1);
    cles.push_back({{rang, v.value_or(0.0), &lignes_[i].valeurs_minuscules[COL_POIDS]}, i});
  }
  std::stable_sort(cles.begin(), cles.end(), [descendant](const auto& a, const auto& b) {
    if (a.first.rang != b.first.rang) return a.first.rang < b.first.rang;
    if (a.first.rang == 0) return descendant ? b.first.valeur < a.first.valeur : a.first.valeur < b.first.valeur;
    if (a.first.rang == 1) return descendant ? *b.first.texte < *a.first.texte : *a.first.texte < *b.first.texte;
    return false;
  });
  for (std::size_t k = 0; k < cles.size(); ++k) affichees[k] = cles[k].second;
}

int RegistreCombattants::_compter_categories_invalides() const {
  // Without a reference nothing can be called invalid.
  if (!officielles_) return 0;
  int n = 0;
  // Fighters with a blank category are left out of this count, although their line is marked as
  // not known and the filter on invalid ones keeps them.
  for (const auto& l : lignes_)
    if (!l.categorie_normalisee.empty() && !l.categorie_connue) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Validation of everybody

ActionGlobale action_validation_globale(const std::vector<LigneCombattant>& combattants) {
  // Proposes to invalidate only when everybody is fully validated; one missing flag is enough to
  // propose validating. For an empty list all_of is true, so the answer is "INVALIDER".
  const bool tous = std::all_of(combattants.begin(), combattants.end(),
                                [](const LigneCombattant& c) { return c.dossier_valide && c.poids_valide; });
  return tous ? ActionGlobale{"INVALIDER", 0} : ActionGlobale{"VALIDER", 1};
}

std::string question_validation_globale(const ActionGlobale& action) {
  return std::string("Vous êtes sur le point de ") + action.texte +
         " TOUS les combattants.\n\n"
         "Cela va écraser les statuts actuels (pesée + dossier) pour toute la base.\n"
         "Cette action est irréversible.\n\n"
         "Continuer ?";
}

// Writes `valeur` into both flags of every row with one statement, so either all fighters change
// or none. It should be 0 or 1, as action_validation_globale gives: drapeau treats any other
// number as not set. Errors come back as text instead of being thrown.
std::optional<std::string> _set_validation_tous(const fs::path& db_path, int valeur) {
  try {
    auto db = ouvrir_base_existante(db_path);
    TransactionEcriture t(db);
    SQLite::Statement maj(db, "UPDATE combattants SET dossier_valide = ?, poids_valide = ?");
    maj.bind(1, valeur);
    maj.bind(2, valeur);
    maj.exec();
    t.commit();
    return std::nullopt;
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur validation globale : " << e.what() << '\n';
    return raison_erreur(e);
  }
}

// ---------------------------------------------------------------------------------------------
// Writes of one fighter

bool basculer_statut(const fs::path& db_path, long long rowid, ChampValidation champ) {
  auto db = ouvrir_base_existante(db_path);
  // The transaction opens before the read, so that the value being toggled cannot be changed by
  // another writer between the SELECT and the UPDATE.
  TransactionEcriture t(db);
  SQLite::Statement lire(db, "SELECT dossier_valide, poids_valide FROM combattants WHERE rowid = ?");
  lire.bind(1, static_cast<int64_t>(rowid));
  if (!lire.executeStep()) return false;
  // The same reading as the display: a set flag (1) is cleared, anything else (0, NULL, an empty
  // text, a stray 2) becomes 1, so a click always turns the cell the user sees.
  const int nouvelle = drapeau(lire.getColumn(champ == ChampValidation::Dossier ? 0 : 1)) ? 0 : 1;
  // The SELECT is still standing on its row; resetting it ends the read before the same table is
  // written.
  lire.reset();
  // Two full statements, because SQL parameters can stand for values but not for column names.
  SQLite::Statement maj(db, champ == ChampValidation::Dossier
                                ? "UPDATE combattants SET dossier_valide = ? WHERE rowid = ?"
                                : "UPDATE combattants SET poids_valide = ? WHERE rowid = ?");
  maj.bind(1, nouvelle);
  maj.bind(2, static_cast<int64_t>(rowid));
  maj.exec();
  t.commit();
  return true;
}

// The number is stored as given, the limits being applied earlier by lire_saisie_poids. Returns
// false when the fighter does not exist; database errors are thrown.
bool enregistrer_poids(const fs::path& db_path, long long rowid, std::optional<double> poids) {
  auto db = ouvrir_base_existante(db_path);
  TransactionEcriture t(db);
  SQLite::Statement maj(db, "UPDATE combattants SET poids_reel = ? WHERE rowid = ?");
  if (poids) {
    maj.bind(1, *poids);
  } else {
    // No weight is stored as empty text, not as 0: it is read back as an empty cell, which the
    // weight sort places last in both directions.
    maj.bind(1, std::string());
  }
  maj.bind(2, static_cast<int64_t>(rowid));
  // exec returns the number of rows changed; 0 means that the rowid is unknown, and the function
  // leaves without committing.
  if (maj.exec() == 0) return false;
  t.commit();
  return true;
}

namespace {

bool dispatch_ecrit(SQLite::Database& db) {
  // The table is tested first because querying a missing one would throw. EXISTS stops at the
  // first row, so the size of the table does not matter.
  return table_existe(db, "combats") && db.execAndGet("SELECT EXISTS (SELECT 1 FROM combats)").getInt() != 0;
}

}  // namespace

std::optional<Message> enregistrer_tete_de_serie(const fs::path& db_path, long long rowid, int numero) {
  using M = Message::Genre;
  // 0 asks for the seed to be removed and so escapes the range test. This refusal needs no
  // database, hence its place before the opening.
  if (numero != 0 && (numero < TETE_DE_SERIE_MIN || numero > TETE_DE_SERIE_MAX)) {
    return Message{M::Avertissement, TITRE_TETE_DE_SERIE, TEXTE_TETE_DE_SERIE_INVALIDE};
  }
  auto db = ouvrir_base_existante(db_path);
  TransactionEcriture t(db);
  // Read under the write lock: a dispatch or another seed written meanwhile by another program is seen.
  if (dispatch_ecrit(db)) return Message{M::Avertissement, TITRE_DISPATCH_VALIDE, TEXTE_DISPATCH_VALIDE};
  SQLite::Statement lire(db, "SELECT categorie FROM combattants WHERE rowid = ?");
  lire.bind(1, static_cast<int64_t>(rowid));
  // From here on, each early return leaves the transaction uncommitted, and nothing of it is kept.
  if (!lire.executeStep()) return Message{M::Erreur, "Erreur", TEXTE_INTROUVABLE};
  const std::string categorie = texte_ou_vide(lire.getColumn(0));
  lire.reset();
  // Removing a seed cannot clash with another fighter, so the search for a current holder in the
  // category is made only for a real number.
  if (numero != 0) {
    if (const auto autre = detenteur_tete_de_serie(db, categorie, numero, rowid)) {
      return Message{M::Avertissement, TITRE_TETE_DE_SERIE, texte_tete_de_serie_prise(numero, autre->nom, autre->prenom)};
    }
  }
  // Must come before the UPDATE is prepared, since that statement names the column. Being after
  // the refusals and inside the transaction, it leaves the structure of an older file unchanged
  // when the seed is refused.
  ajouter_colonne_tete_de_serie(db);
  SQLite::Statement maj(db, "UPDATE combattants SET tete_de_serie = ? WHERE rowid = ?");
  if (numero != 0) {
    maj.bind(1, numero);
  } else {
    maj.bind(1);  // NULL: no seed
  }
  maj.bind(2, static_cast<int64_t>(rowid));
  if (maj.exec() != 1) return Message{M::Erreur, "Erreur", TEXTE_INTROUVABLE};  // rolled back
  t.commit();
  return std::nullopt;
}

bool enregistrer_observations(const fs::path& db_path, long long rowid, const std::string& texte) {
  auto db = ouvrir_base_existante(db_path);
  TransactionEcriture t(db);
  SQLite::Statement maj(db, "UPDATE combattants SET observations = ? WHERE rowid = ?");
  maj.bind(1, texte);
  maj.bind(2, static_cast<int64_t>(rowid));
  // No row changed means that the fighter no longer exists; the caller learns it through false,
  // while database errors are thrown.
  if (maj.exec() == 0) return false;
  t.commit();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Layout

std::optional<std::array<int, NB_COLONNES>> largeurs_colonnes(int largeur, bool avec_defilement) {
  // A width of 1 or less gives nothing to share out, so the caller gets no widths at all.
  if (largeur <= 1) return std::nullopt;
  const int barre = avec_defilement ? 18 : 16;
  // The lower bound keeps the width usable in a tiny window. With a scroll bar, 1000 pixels leave
  // 1000 - 18 - 6 = 976.
  const int disponible = std::max(200, largeur - barre - 6);
  int somme_fixes = 0;
  int somme_minimums = 0;
  double somme_poids = 0.0;
  for (const auto& c : COLONNES_REGISTRE) {
    if (c.flexible) {
      somme_minimums += c.largeur;
      somme_poids += c.poids;
    } else {
      somme_fixes += c.largeur;
    }
  }
  const int reste = std::max(0, disponible - somme_fixes);
  std::array<int, NB_COLONNES> largeurs{};
  for (int k = 0; k < NB_COLONNES; ++k) {
    const auto& c = COLONNES_REGISTRE[k];
    // When the rest cannot hold all the minimums, flexible columns take their minimum as well; the
    // total then exceeds the window, and ajuster_largeurs is what can shrink it.
    if (!c.flexible || reste < somme_minimums) {
      largeurs[k] = c.largeur;
    } else {
      // A share proportional to the weight, rounded down: with 600 pixels left, a column weighing
      // 2 out of 5 gets 240. Raising a small share to its minimum can push the total above the
      // space available.
      largeurs[k] = std::max(c.largeur, static_cast<int>(reste * c.poids / somme_poids));
    }
  }
  return largeurs;
}

namespace {

// Takes up to `a_retirer` pixels from the flexible columns, each giving in proportion to what it
// holds above its floor; what the rounding leaves goes to the last column that still has room.
// Returns what was taken.
int retirer_des_flexibles(std::array<int, NB_COLONNES>& largeurs, int a_retirer,
                          const std::array<int, NB_COLONNES>& planchers) {
  int marge = 0;
  for (int k = 0; k < NB_COLONNES; ++k)
    if (COLONNES_REGISTRE[static_cast<std::size_t>(k)].flexible)
      marge += std::max(0, largeurs[static_cast<std::size_t>(k)] - planchers[static_cast<std::size_t>(k)]);
  // Capping the request at the available margin guarantees that no column goes below its floor.
  // With no margin the function returns next, so the division by `marge` further down cannot be by
  // zero.
  a_retirer = std::min(a_retirer, marge);
  if (a_retirer <= 0) return 0;
  int retire = 0;
  for (int k = 0; k < NB_COLONNES; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!COLONNES_REGISTRE[i].flexible) continue;
    // Example: margins of 30 and 10 and 15 pixels to take give 30 * 15 / 40 = 11 and 10 * 15 / 40
    // = 3, that is 14 in all. The product is computed in long long so that it cannot overflow an
    // int.
    const int part =
        static_cast<int>(static_cast<long long>(std::max(0, largeurs[i] - planchers[i])) * a_retirer / marge);
    largeurs[i] -= part;
    retire += part;
  }
  // Collects the pixels lost to rounding, starting from the rightmost column: in the example
  // above, the missing one comes from the second column, which still has 7 to give.
  for (int k = NB_COLONNES - 1; k >= 0 && retire < a_retirer; --k) {
    const auto i = static_cast<std::size_t>(k);
    if (!COLONNES_REGISTRE[i].flexible) continue;
    const int part = std::min(a_retirer - retire, std::max(0, largeurs[i] - planchers[i]));
    largeurs[i] -= part;
    retire += part;
  }
  return retire;
}

}  // namespace

std::array<int, NB_COLONNES> ajuster_largeurs(std::array<int, NB_COLONNES> largeurs, int largeur_visible) {
  int total = 0;
  for (const int l : largeurs) total += l;
  int exces = total - largeur_visible;
  // Columns that already fit are returned unchanged; this function narrows but does not widen.
  if (exces <= 0) return largeurs;
  std::array<int, NB_COLONNES> minimums{};
  std::array<int, NB_COLONNES> planchers{};
  for (std::size_t k = 0; k < NB_COLONNES; ++k) {
    minimums[k] = COLONNES_REGISTRE[k].largeur;
    // Fixed columns have their full width as floor, so neither pass can narrow them.
    planchers[k] = COLONNES_REGISTRE[k].flexible ? COLONNES_REGISTRE[k].largeur * PLANCHER_FLEXIBLE_POURCENT / 100
                                                 : COLONNES_REGISTRE[k].largeur;
  }
  // First what the flexible columns hold above their minimums; then, on a screen too narrow for
  // the minimums themselves, part of the minimums, so that the Statut column stays in view.
  exces -= retirer_des_flexibles(largeurs, exces, minimums);
  // Works on what the first pass could not absorb, and returns at once if that is 0. Since fixed
  // columns do not shrink, the total may still exceed a very narrow view.
  retirer_des_flexibles(largeurs, exces, planchers);
  return largeurs;
}

Position position_infobulle(int pointeur_x, int pointeur_y, int largeur_infobulle, int largeur_ecran) {
  Position p{pointeur_x + 20, pointeur_y + 20};
  // Moves the tooltip back from the right edge: with the pointer at 1900, a width of 200 and a
  // screen of 1920, x goes from 1920 to 1700. The vertical position is not adjusted.
  if (p.x + largeur_infobulle > largeur_ecran) p.x = largeur_ecran - largeur_infobulle - 20;
  return p;
}

std::string valeur_initiale_poids(const LigneCombattant& c) { return c.poids_nul ? std::string() : c.poids_reel; }

SaisiePoids lire_saisie_poids(std::string_view texte) {
  using E = SaisiePoids::Etat;
  // Three outcomes: Vide for blank text, Nombre with the weight, and the default-constructed
  // result for anything refused. Only digits and separators get through, so a sign, an exponent or
  // a typed "kg" is refused.
  std::string t = trim(texte);
  if (t.empty()) return {E::Vide, 0.0};
  int separateurs = 0;
  bool chiffre = false;
  for (char& ch : t) {
    if (ch == ',' || ch == '.') {
      ch = '.';
      ++separateurs;
    } else if (ch >= '0' && ch <= '9') {
      chiffre = true;
    } else {
      return {};
    }
  }
  // A lone "," has no digit, and "1.234,5" has two separators; both are refused rather than
  // guessed at. "72," passes and reads as 72.
  if (!chiffre || separateurs > 1) return {};
  // from_chars reads the point whatever the locale, so "72,5" cannot depend on the user's settings.
  double v = 0.0;
  const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || fin != t.data() + t.size() || !std::isfinite(v)) return {};
  // Both limits are themselves accepted.
  if (v < POIDS_MIN_KG || v > POIDS_MAX_KG) return {};
  return {E::Nombre, v};
}

std::string poids_francais(double kg) {
  // 72.5 gives "72,5" and 72.0 gives "72", without the ".0" that texte_poids adds. A number too
  // long for this buffer falls back to texte_poids, which writes a point.
  char tampon[64];
  // The shortest digits that read back as the same number, whatever the locale.
  const auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, kg, std::chars_format::fixed);
  if (ec != std::errc()) return texte_poids(kg);
  std::string s(tampon, fin);
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

std::optional<double> limite_poids_categorie(std::string_view libelle) {
  const auto blancs = [&](std::size_t i) {
    while (i < libelle.size() && (libelle[i] == ' ' || libelle[i] == '\t')) ++i;
    return i;
  };
  // Tries each dash in turn until one is followed by a number and "kg". In "12-14 ans -48kg" the
  // first dash leads to 14 followed by "an", so the search goes on and the second gives 48. A
  // label such as "+80 kg" has no dash and no limit.
  for (std::size_t moins = libelle.find('-'); moins != std::string_view::npos; moins = libelle.find('-', moins + 1)) {
    const std::size_t debut = blancs(moins + 1);
    std::size_t i = debut;
    while (i < libelle.size() && ((libelle[i] >= '0' && libelle[i] <= '9') || libelle[i] == ',' || libelle[i] == '.')) ++i;
    const std::size_t unite = blancs(i);
    // Skips a dash with no number after it, or with fewer than two characters left for the unit.
    if (i == debut || unite + 2 > libelle.size()) continue;
    if (minuscules(std::string(libelle.substr(unite, 2))) != "kg") continue;
    std::string chiffres(libelle.substr(debut, i - debut));
    std::replace(chiffres.begin(), chiffres.end(), ',', '.');
    double v = 0.0;
    const auto [fin, ec] = std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), v,
                                           std::chars_format::fixed);
    // Digits that do not form one positive number, such as "1.2.3", do not end the search: the
    // next dash is tried.
    if (ec == std::errc() && fin == chiffres.data() + chiffres.size() && v > 0.0) return v;
  }
  return std::nullopt;
}

std::optional<Message> avertissement_poids_categorie(double kg, const std::string& categorie) {
  const auto limite = limite_poids_categorie(categorie);
  // A weight equal to the limit is accepted: for a limit of 60, 60 gives no message and 60.1 gives
  // one. A label without a limit gives none either.
  if (!limite || kg <= *limite) return std::nullopt;
  // The text states that the weight is recorded, so this message belongs after a successful
  // enregistrer_poids; it warns and blocks nothing.
  return Message{Message::Genre::Avertissement, "Poids au-dessus de la catégorie",
                 "Le poids saisi (" + poids_francais(kg) + " kg) dépasse la limite de la catégorie « " + categorie +
                     " » (" + poids_francais(*limite) + " kg).\n"
                     "Le poids est enregistré : vérifiez la pesée ou corrigez la catégorie."};
}

std::string titre_registre(const std::string& nom_competition) {
  return nom_competition + " - Gestion des combattants";
}

}  // namespace korvalis
