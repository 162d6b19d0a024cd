#include "stats/stats_post_competition.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <type_traits>
#include <unordered_map>

#include "base/clubs_distincts.h"
#include "base/texte.h"
#include "store/combats_lus.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

long long _safe_int(const ValeurLue& valeur, long long defaut) {
  if (const auto* i = std::get_if<long long>(&valeur)) return *i;
  if (const auto* d = std::get_if<double>(&valeur)) {
    // Beyond ±2^62 the conversion could overflow; no stored id or count is that large.
    if (!std::isfinite(*d) || std::fabs(*d) > 4.0e18) return defaut;
    return static_cast<long long>(*d);
  }
  if (const auto* s = std::get_if<std::string>(&valeur)) {
    std::string t = trim(*s);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    long long n = 0;
    const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || ec != std::errc() || fin != t.data() + t.size()) return defaut;
    return n;
  }
  return defaut;
}

std::string _clean_str(const ValeurLue& valeur, const std::string& fallback) {
  std::string texte;
  if (const auto* s = std::get_if<std::string>(&valeur)) texte = trim(*s);
  else if (const auto* i = std::get_if<long long>(&valeur)) texte = std::to_string(*i);
  else if (const auto* d = std::get_if<double>(&valeur)) {
    char tampon[64];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, *d);
    texte.assign(tampon, r.ptr);
    // A real keeps its decimal mark, as SQLite shows it (70.0, not 70).
    if (std::isfinite(*d) && texte.find_first_of(".e") == std::string::npos) texte += ".0";
  }
  return texte.empty() ? fallback : texte;
}

std::optional<std::string> _detect_column(const std::set<std::string>& colonnes,
                                          std::span<const char* const> candidats) {
  for (const char* c : candidats)
    if (colonnes.count(c)) return std::string(c);
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> _detect_pair(const std::set<std::string>& colonnes,
                                                                std::span<const PaireColonnes> paires) {
  for (const auto& [a, b] : paires)
    if (colonnes.count(a) && colonnes.count(b)) return std::pair<std::string, std::string>(a, b);
  return std::nullopt;
}

std::string _format_pct(long long num, long long den) {
  if (den == 0) return {};
  // to_chars, not printf: a point whatever the locale, since the figures go into files and sorts.
  char tampon[48];
  const double pct = 100.0 * static_cast<double>(num) / static_cast<double>(den);
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, pct, std::chars_format::fixed, 1);
  return std::string(tampon, r.ptr) + "%";
}

std::string _normalize_method(std::string_view methode, const FamillesMethodes& familles) {
  const std::string propre = trim(methode);
  if (propre.empty()) return METHODE_NON_RENSEIGNEE;
  return familles.famille(propre);
}

namespace {

using Compte = std::pair<std::string, long long>;

// Lower-case forms of the labels the figures sort by, each computed once: a record of thousands of
// fighters names the same few hundred clubs, categories and methods over and over.
class Minuscules {
 public:
  const std::string& de(const std::string& s) {
    if (const auto it = formes_.find(s); it != formes_.end()) return it->second;
    return formes_.emplace(s, minuscules(s)).first->second;
  }

 private:
  std::unordered_map<std::string, std::string> formes_;
};

// Percentages of small counts, each text made once: thousands of records say "1/2 (50.0%)".
class Pourcentages {
 public:
  const std::string& de(long long num, long long den) {
    // A fighter's counts are a few units: those go by place in a table, looked up several times
    // per record, rather than down a tree.
    if (0 <= num && num <= den && den < PETITS) {
      std::string& texte = petits_[static_cast<std::size_t>(den * (den + 1) / 2 + num)];
      if (texte.empty() && den > 0) texte = _format_pct(num, den);
      return texte;
    }
    const auto [it, nouveau] = textes_.try_emplace({num, den});
    if (nouveau) it->second = _format_pct(num, den);
    return it->second;
  }

 private:
  static constexpr long long PETITS = 32;
  std::vector<std::string> petits_ = std::vector<std::string>(PETITS * (PETITS + 1) / 2);
  std::map<std::pair<long long, long long>, std::string> textes_;
};

// A label's place without regard to case: its lower-case form, then as written, so that the order
// is total. Points into the memo and the label, which outlive the sort.
struct SansCasse {
  const std::string* basse;
  const std::string* texte;
  bool operator<(const SansCasse& o) const { return *basse != *o.basse ? *basse < *o.basse : *texte < *o.texte; }
};

SansCasse sans_casse(Minuscules& m, const std::string& s) { return {&m.de(s), &s}; }

// Stable sort by a key computed once per element (never inside a comparison).
template <typename T, typename FaireCle>
void trier_par_cles(std::vector<T>& v, FaireCle cle) {
  if (v.size() < 2) return;  // most of a fighter's lists: nothing to sort, nothing to allocate
  using Cle = decltype(cle(v.front()));
  constexpr std::size_t COURTE = 8;
  if constexpr (std::is_trivially_destructible_v<T> && std::is_trivially_destructible_v<Cle>) {
    // A fighter's few methods or clubs: sorted by insertion in a buffer of its own, stable too.
    if (v.size() <= COURTE) {
      std::array<std::pair<Cle, T>, COURTE> tampon;
      const std::size_t n = v.size();
      for (std::size_t i = 0; i < n; ++i) {
        std::pair<Cle, T> e(cle(v[i]), v[i]);
        std::size_t j = i;
        for (; j > 0 && e.first < tampon[j - 1].first; --j) tampon[j] = tampon[j - 1];
        tampon[j] = e;
      }
      for (std::size_t i = 0; i < n; ++i) v[i] = tampon[i].second;
      return;
    }
  }
  std::vector<std::pair<Cle, std::size_t>> cles;
  cles.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) cles.emplace_back(cle(v[i]), i);
  std::stable_sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> tries;
  tries.reserve(v.size());
  for (auto& c : cles) tries.push_back(std::move(v[c.second]));
  v = std::move(tries);
}

// By count descending, then label in lower case (then as written, so that the order is total).
template <typename T>
void trier_par_nombre(std::vector<std::pair<std::string, T>>& items, Minuscules& m) {
  trier_par_cles(items, [&](const auto& it) { return std::pair(-it.second, sans_casse(m, it.first)); });
}

template <typename Map>
std::vector<std::pair<std::string, long long>> comptes_tries(const Map& m, Minuscules& basses) {
  std::vector<Compte> v;
  v.reserve(m.size());
  for (const auto& [cle, n] : m) v.emplace_back(cle, static_cast<long long>(n));
  trier_par_nombre(v, basses);
  return v;
}

std::string avec_nombre(const std::string& libelle, long long n) { return libelle + " (" + std::to_string(n) + ")"; }

}  // namespace

std::vector<std::pair<std::string, double>> _top_n(std::vector<std::pair<std::string, double>> items, std::size_t n) {
  std::erase_if(items, [](const auto& it) { return !(it.second > 0); });
  Minuscules m;
  trier_par_nombre(items, m);
  if (items.size() > n) items.resize(n);
  return items;
}

namespace {

constexpr const char* PRENOMS[] = {"prenom", "prénom", "first_name", "firstname"};
constexpr const char* NOMS[] = {"nom", "last_name", "lastname"};
constexpr const char* NOMS_COMPLETS[] = {"nom_prenom", "nom_complet", "name", "full_name"};
constexpr const char* NIVEAUX[] = {"niveau", "phase", "round"};
constexpr const char* NUMEROS[] = {"num_combat", "numero", "num", "ordre"};
constexpr const char* VAINQUEURS[] = {"vainqueur", "id_gagnant", "gagnant", "winner", "id_winner"};
constexpr const char* METHODES[] = {"methode", "methode_victoire", "methode_de_victoire", "method", "resultat", "issue"};
constexpr const char* CATEGORIES[] = {"categorie", "category", "division"};
constexpr const char* ORDRES[] = {"num_combat", "numero", "ordre", "id", "id_combat", "d_combat"};
constexpr PaireColonnes PARTICIPANTS[] = {
    {"id_rouge", "id_bleu"},       {"rouge", "bleu"},
    {"coin_rouge", "coin_bleu"},   {"combattant_rouge", "combattant_bleu"},
    {"id_a", "id_b"},              {"a", "b"},
    {"combattant1", "combattant2"}, {"id_combattant1", "id_combattant2"},
    {"id_fighter1", "id_fighter2"},
};
constexpr PaireColonnes SEEDS[] = {{"seed_rouge", "seed_bleu"}, {"seeding_rouge", "seeding_bleu"},
                                   {"seed_a", "seed_b"},         {"seeding_a", "seeding_b"},
                                   {"seed1", "seed2"},           {"seeding1", "seeding2"}};

constexpr const char* REMARQUE_SANS_COMBATTANTS = "Table 'combattants' introuvable.";
constexpr const char* REMARQUE_SANS_CATEGORIE = "Colonne 'categorie' absente dans 'combattants'.";
constexpr const char* REMARQUE_COMPTE_COMBATS = "Impossible de compter les combats (table 'combats').";
constexpr const char* REMARQUE_SANS_VAINQUEUR = "Colonne 'vainqueur' introuvable dans 'combats'.";
constexpr const char* REMARQUE_LECTURE_COMBATS = "Impossible de lire les combats (requête SQL).";
constexpr const char* REMARQUE_SANS_COMBATS = "Table 'combats' introuvable.";
constexpr const char* REMARQUE_SANS_VALIDATION =
    "Colonnes de validation absentes (poids_valide/dossier_valide) : onglet Athlètes uniques indisponible.";
constexpr const char* REMARQUE_SANS_NIVEAU =
    "Colonne 'niveau' absente dans 'combats' : impossible d'identifier les finales.";
constexpr const char* REMARQUE_SANS_PARTICIPANTS =
    "Colonnes participants (id_rouge/id_bleu, etc.) non détectées : stats W/L, taux club et vs clubs "
    "indisponibles.";

// The rows of one query read through SQLite's own calls: a SQLite::Column per cell would share
// the statement's ownership and ask its type again for every reading, on tens of thousands of rows.
// Each cell's value is taken once per row and read through sqlite3_value_*: every sqlite3_column_*
// call finds the cell again and checks the connection's state on the way out, three or four times
// a cell. Such a value is only unsafe when shared between threads, and the connection is one
// thread's (ouvrir_lecture_un_fil).
class Lignes {
 public:
  Lignes(SQLite::Database& db, const std::string& sql) : db_(db.getHandle()) {
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &q_, nullptr) != SQLITE_OK)
      throw SQLite::Exception(db_, sqlite3_errcode(db_));
    colonnes_ = std::min(sqlite3_column_count(q_), static_cast<int>(MAX_COLONNES));
    types_.fill(SQLITE_NULL);
  }
  ~Lignes() { sqlite3_finalize(q_); }
  Lignes(const Lignes&) = delete;
  Lignes& operator=(const Lignes&) = delete;

  bool suivante() {
    const int rc = sqlite3_step(q_);
    if (rc == SQLITE_ROW) {
      for (int i = 0; i < colonnes_; ++i) {
        valeurs_[i] = sqlite3_column_value(q_, i);
        types_[i] = static_cast<unsigned char>(sqlite3_value_type(valeurs_[i]));
      }
      return true;
    }
    if (rc == SQLITE_DONE) return false;
    throw SQLite::Exception(db_, rc);
  }

  ValeurLue valeur(int i) const {
    const int type = types_[i];
    if (type == SQLITE_INTEGER) return static_cast<long long>(sqlite3_value_int64(valeurs_[i]));
    if (type == SQLITE_FLOAT) return sqlite3_value_double(valeurs_[i]);
    if (type == SQLITE_TEXT) return std::string(brut(i));
    return std::monostate{};  // NULL, or a blob, which holds no name nor number
  }

  // _safe_int(valeur(i)), an integer read as one.
  long long entier(int i) const {
    if (types_[i] == SQLITE_INTEGER) return static_cast<long long>(sqlite3_value_int64(valeurs_[i]));
    return _safe_int(valeur(i));
  }

  // _clean_str(valeur(i)), a text trimmed where SQLite holds it rather than copied first.
  std::string texte(int i) const {
    if (types_[i] == SQLITE_TEXT) return trim(brut(i));
    return _clean_str(valeur(i));
  }

  // texte(i) as a view: the stored bytes themselves when they need no trimming (most names), else
  // the trimmed text put in `propre`.
  std::string_view texte_vue(int i, std::string& propre) const {
    const int type = types_[i];
    if (type == SQLITE_NULL) return {};
    if (type == SQLITE_TEXT) {
      const std::string_view brut_ = brut(i);
      const auto visible = [](char c) { return static_cast<unsigned char>(c) < 0x80 && !est_espace(static_cast<unsigned char>(c)); };
      if (brut_.empty() || (visible(brut_.front()) && visible(brut_.back()))) return brut_;
    }
    propre = texte(i);
    return propre;
  }

  // The integer as stored; none when the cell holds anything else.
  std::optional<long long> entier_stocke(int i) const {
    if (types_[i] != SQLITE_INTEGER) return std::nullopt;
    return static_cast<long long>(sqlite3_value_int64(valeurs_[i]));
  }

  // The text as stored, valid until the next row; none when the cell holds no text.
  std::optional<std::string_view> texte_stocke(int i) const {
    if (types_[i] != SQLITE_TEXT) return std::nullopt;
    return brut(i);
  }

 private:
  // The queries here read at most ten columns.
  static constexpr std::size_t MAX_COLONNES = 16;

  std::string_view brut(int i) const {
    const auto* texte = reinterpret_cast<const char*>(sqlite3_value_text(valeurs_[i]));  // before its size, as SQLite asks
    return {texte, static_cast<std::size_t>(sqlite3_value_bytes(valeurs_[i]))};
  }

  sqlite3* db_;
  sqlite3_stmt* q_ = nullptr;
  int colonnes_ = 0;
  std::array<sqlite3_value*, MAX_COLONNES> valeurs_{};
  std::array<unsigned char, MAX_COLONNES> types_{};
};

struct HachageTexte {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The distinct texts of a column as Lignes::texte gives them, numbered in the order met: a column
// of clubs, categories, levels or methods repeats a few hundred texts over thousands of rows, so
// that each stored text is trimmed and kept once, then found again without a copy.
class TextesDistincts {
 public:
  std::size_t rang(const Lignes& q, int i) {
    const auto stocke = q.texte_stocke(i);
    if (!stocke) return rang_propre(q.texte(i));
    // Rows come grouped (a club's or a category's fighters entered together): the text of the row
    // before is compared first, before any hashing.
    if (dernier_ && *stocke == dernier_->first) return dernier_->second;
    // A column of a dozen texts at most (methods, levels), changing every row: a look along them,
    // mostly deciding by length, costs less than hashing the text and dividing by the buckets.
    if (par_stocke_.size() <= PEU) {
      for (const Noeud* n : peu_)
        if (meme_texte(n->first, *stocke)) {
          dernier_ = n;
          return n->second;
        }
    }
    auto it = par_stocke_.find(*stocke);
    if (it == par_stocke_.end()) {
      const std::size_t r = rang_propre(trim(*stocke));
      it = par_stocke_.emplace(std::string(*stocke), r).first;
      if (par_stocke_.size() <= PEU) peu_.push_back(&*it);
    }
    dernier_ = &*it;
    return it->second;
  }
  // Stays where it is while texts are added.
  const std::string& texte(std::size_t rang) const { return textes_[rang]; }
  std::size_t nombre() const { return textes_.size(); }

 private:
  std::size_t rang_propre(std::string propre) {
    const auto [it, nouveau] = par_propre_.try_emplace(std::move(propre), textes_.size());
    if (nouveau) textes_.push_back(it->first);
    return it->second;
  }

  using Noeud = std::pair<const std::string, std::size_t>;
  static constexpr std::size_t PEU = 16;

  // Levels such as "H1" and "H2" share their length and first letter: their last ones decide
  // before a call to compare the bytes.
  static bool meme_texte(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return a.front() == b.front() && a.back() == b.back() && a == b;
  }

  std::unordered_map<std::string, std::size_t, HachageTexte, std::equal_to<>> par_stocke_;
  const Noeud* dernier_ = nullptr;  // nodes stay where they are
  std::vector<const Noeud*> peu_;   // the first PEU texts stored, in the order met
  std::unordered_map<std::string, std::size_t> par_propre_;
  std::deque<std::string> textes_;
};

// A column name for SQL text: only ever one of the candidates above, quoted all the same.
std::string colonne_sql(const std::optional<std::string>& nom) { return nom ? "\"" + *nom + "\"" : "NULL"; }

std::set<std::string> _get_columns(SQLite::Database& db, const std::string& table) {
  try {
    return colonnes_table(db, table);
  } catch (const std::exception&) {
    return {};
  }
}

// One row of the fighters table as read.
struct Inscrit {
  long long id = 0;
  std::string nom;        // display name
  const std::string* categorie = nullptr;  // trimmed, empty when blank; kept in Inscrits::categories
  bool valide = false;    // file and weight both validated
  std::size_t rang_club = 0;  // the club's place in Inscrits::clubs, shown as there (club_de)
};

// Moved, never copied: the rows point into its texts.
struct Inscrits {
  Inscrits() = default;
  Inscrits(Inscrits&&) = default;
  Inscrits& operator=(Inscrits&&) = default;
  Inscrits(const Inscrits&) = delete;
  Inscrits& operator=(const Inscrits&) = delete;

  std::vector<Inscrit> lignes;  // every row, in the table's order
  TextesDistincts categories;
  bool avec_club = false;
  bool avec_categorie = false;
  bool avec_validation = false;  // both checks and the category
  int nb_clubs = 0;
  // The clubs as shown, each once, so that the counts by club go by place rather than by name.
  std::vector<std::string> clubs;

  // Those with an id: the first row of each id, by position in `lignes`. Ids from 1 to a little
  // more than the rows, as rowids are, go by place in `position_dense` (position + 1, 0 for none):
  // every fight asks for three fighters, and a hash table's nodes lie all over memory.
  std::unordered_map<long long, std::size_t> position;
  std::vector<std::size_t> position_dense;
  std::vector<std::size_t> par_id;  // the same rows, by id ascending

  const Inscrit* trouver(long long id) const {
    if (!position_dense.empty()) {
      if (id < 1 || static_cast<unsigned long long>(id) >= position_dense.size()) return nullptr;
      const std::size_t k = position_dense[static_cast<std::size_t>(id)];
      return k == 0 ? nullptr : &lignes[k - 1];
    }
    const auto it = position.find(id);
    return it == position.end() ? nullptr : &lignes[it->second];
  }
  std::size_t rang(const Inscrit& i) const { return static_cast<std::size_t>(&i - lignes.data()); }
  // Trimmed, "Non renseigné" when blank.
  const std::string& club_de(const Inscrit& i) const { return clubs[i.rang_club]; }
  const std::string& categorie_de(const Inscrit& i) const {
    static const std::string non_renseignee = CATEGORIE_NON_RENSEIGNEE;
    return i.categorie->empty() ? non_renseignee : *i.categorie;
  }
};

std::string nom_affiche(long long id, const Lignes& q) {
  std::string propre_complet, propre_prenom, propre_nom;
  if (const std::string_view n = q.texte_vue(1, propre_complet); !n.empty()) return std::string(n);
  // Both parts trimmed: joined by one blank they need no trimming again.
  const std::string_view prenom = q.texte_vue(2, propre_prenom);
  const std::string_view nom = q.texte_vue(3, propre_nom);
  if (prenom.empty() || nom.empty()) {
    if (!prenom.empty()) return std::string(prenom);
    if (!nom.empty()) return std::string(nom);
  } else {
    std::string r;
    r.reserve(prenom.size() + 1 + nom.size());
    return std::move(r.append(prenom).append(" ").append(nom));
  }
  return "Combattant " + std::to_string(id);
}

Inscrits lire_inscrits(SQLite::Database& db) {
  const std::set<std::string> colonnes = _get_columns(db, "combattants");
  const auto present = [&](const char* c) { return colonnes.count(c) ? std::optional<std::string>(c) : std::nullopt; };
  Inscrits r;
  r.avec_club = colonnes.count("club") > 0;
  r.avec_categorie = colonnes.count("categorie") > 0;
  r.avec_validation = r.avec_categorie && colonnes.count("poids_valide") && colonnes.count("dossier_valide");
  const std::string sql = "SELECT rowid, " + colonne_sql(_detect_column(colonnes, NOMS_COMPLETS)) + ", " +
                          colonne_sql(_detect_column(colonnes, PRENOMS)) + ", " +
                          colonne_sql(_detect_column(colonnes, NOMS)) + ", " + colonne_sql(present("club")) + ", " +
                          colonne_sql(present("categorie")) + ", " + colonne_sql(present("poids_valide")) + ", " +
                          colonne_sql(present("dossier_valide")) + " FROM combattants";
  // Grown once: a vector doubling over thousands of rows moves them all several times.
  const auto nombre = static_cast<std::size_t>(std::max<long long>(db.execAndGet("SELECT COUNT(*) FROM combattants").getInt64(), 0));
  r.lignes.reserve(nombre);
  Lignes q(db, sql);
  TextesDistincts clubs_lus;
  std::vector<std::size_t> club_lu;  // by row: the club as read, by place in clubs_lus
  club_lu.reserve(nombre);
  std::vector<int> fois;            // by place in clubs_lus
  while (q.suivante()) {
    Inscrit i;
    i.id = q.entier(0);
    i.nom = nom_affiche(i.id, q);
    const std::size_t club = clubs_lus.rang(q, 4);
    if (club == fois.size()) fois.push_back(0);
    ++fois[club];
    club_lu.push_back(club);
    i.categorie = &r.categories.texte(r.categories.rang(q, 5));
    i.valide = q.entier(6) == 1 && q.entier(7) == 1;
    r.lignes.push_back(std::move(i));
  }
  // Every figure groups fighters by their club's shown spelling, so that one club typed two ways
  // is one row, one count and one record against it. Each spelling read counts as often as it is
  // stored, in the order first met, as if added row by row.
  ClubsDistincts clubs;
  for (std::size_t k = 0; k < clubs_lus.nombre(); ++k) clubs.ajouter(clubs_lus.texte(k), fois[k]);
  std::unordered_map<std::string, std::size_t> rangs_clubs;
  std::vector<std::size_t> rang_affiche(clubs_lus.nombre());  // by place in clubs_lus
  for (std::size_t k = 0; k < clubs_lus.nombre(); ++k) {
    std::string club = clubs.affichage(clubs_lus.texte(k));
    if (club.empty()) club = CLUB_NON_RENSEIGNE;
    const auto [rang, nouveau] = rangs_clubs.try_emplace(club, r.clubs.size());
    if (nouveau) r.clubs.push_back(std::move(club));
    rang_affiche[k] = rang->second;
  }
  for (std::size_t k = 0; k < r.lignes.size(); ++k) {
    Inscrit& i = r.lignes[k];
    i.rang_club = rang_affiche[club_lu[k]];
  }
  long long plus_grand = 0;
  bool denses = true;
  for (const Inscrit& i : r.lignes) {
    denses = denses && i.id >= 0;
    plus_grand = std::max(plus_grand, i.id);
  }
  if (denses && plus_grand <= 2 * static_cast<long long>(r.lignes.size()) + 64) {
    r.position_dense.assign(static_cast<std::size_t>(plus_grand) + 1, 0);
    for (std::size_t k = 0; k < r.lignes.size(); ++k) {
      std::size_t& place = r.position_dense[static_cast<std::size_t>(r.lignes[k].id)];
      if (r.lignes[k].id != 0 && place == 0) {
        place = k + 1;
        r.par_id.push_back(k);
      }
    }
  } else {
    for (std::size_t k = 0; k < r.lignes.size(); ++k)
      if (r.lignes[k].id != 0 && r.position.emplace(r.lignes[k].id, k).second) r.par_id.push_back(k);
  }
  // Read by rowid, the ids mostly come in order already.
  const auto id_avant = [&](std::size_t a, std::size_t b) { return r.lignes[a].id < r.lignes[b].id; };
  if (!std::is_sorted(r.par_id.begin(), r.par_id.end(), id_avant)) std::sort(r.par_id.begin(), r.par_id.end(), id_avant);
  r.nb_clubs = static_cast<int>(clubs.nombre());
  return r;
}

// The texts point into Combats' distinct texts, which outlive the fights.
struct Combat {
  long long vainqueur = 0;
  const std::string* methode = nullptr;    // normalised
  const std::string* categorie = nullptr;  // trimmed, empty when none
  long long rouge = 0;
  long long bleu = 0;
  long long seed_rouge = 0;
  long long seed_bleu = 0;
  const std::string* niveau = nullptr;
  long long numero = 0;
  bool decide() const { return vainqueur != 0; }
};

// Moved, never copied: the fights point into its texts.
struct Combats {
  Combats() = default;
  Combats(Combats&&) = default;
  Combats& operator=(Combats&&) = default;
  Combats(const Combats&) = delete;
  Combats& operator=(const Combats&) = delete;

  bool table = false;
  bool avec_niveau = false;
  std::vector<Combat> liste;  // in reading order
  TextesDistincts methodes_lues, categories, niveaux;
  std::deque<std::string> familles;  // by place in methodes_lues
};

Combats lire_combats(SQLite::Database& db, const FamillesMethodes& familles, StatsPostCompetition& s) {
  Combats r;
  r.table = table_existe(db, "combats");
  if (!r.table) return r;
  try {
    s.nb_combats_total = static_cast<int>(nombre_combats(db));
  } catch (const std::exception&) {
    s.note_limites.push_back(REMARQUE_COMPTE_COMBATS);
  }
  const std::set<std::string> colonnes = _get_columns(db, "combats");
  const auto vainqueur = _detect_column(colonnes, VAINQUEURS);
  if (!vainqueur) s.note_limites.push_back(REMARQUE_SANS_VAINQUEUR);
  const auto methode = _detect_column(colonnes, METHODES);
  const auto niveau = _detect_column(colonnes, NIVEAUX);
  r.avec_niveau = niveau.has_value();
  const auto participants = _detect_pair(colonnes, PARTICIPANTS);
  const auto seeds = _detect_pair(colonnes, SEEDS);
  const auto ordre = _detect_column(colonnes, ORDRES);
  const auto numero = _detect_column(colonnes, NUMEROS);
  // The fights are mostly ordered by their number, read already: the key is not read twice.
  const int colonne_cle = ordre == numero ? 8 : 9;
  const auto premier = [](const auto& p) { return p ? std::optional<std::string>(p->first) : std::nullopt; };
  const auto second = [](const auto& p) { return p ? std::optional<std::string>(p->second) : std::nullopt; };
  const std::string select = "SELECT " + colonne_sql(vainqueur) + ", " + colonne_sql(methode) + ", " +
                             colonne_sql(_detect_column(colonnes, CATEGORIES)) + ", " +
                             colonne_sql(premier(participants)) + ", " + colonne_sql(second(participants)) + ", " +
                             colonne_sql(premier(seeds)) + ", " + colonne_sql(second(seeds)) + ", " +
                             colonne_sql(niveau) + ", " + colonne_sql(numero);
  const std::string trie = select + " FROM combats ORDER BY " + (ordre ? colonne_sql(ordre) : std::string("rowid"));
  try {
    // SQLite's sorter costs more than the rest of the reading: when the order's column holds only
    // integers, the fights are read in the table's order and sorted here, equal keys keeping that
    // order as SQLite's sort keeps it. Any other value goes back to SQLite's own order of types.
    std::vector<long long> cles;
    bool cles_entieres = ordre.has_value();
    const auto lire = [&](const std::string& sql, bool avec_cle) {
      Lignes q(db, sql);
      r.liste.reserve(static_cast<std::size_t>(std::max(s.nb_combats_total, 0)));
      if (avec_cle) cles.reserve(r.liste.capacity());
      while (q.suivante()) {
        if (avec_cle) {
          const std::optional<long long> cle = q.entier_stocke(colonne_cle);
          if (!cle) {
            cles_entieres = false;
            return;
          }
          cles.push_back(*cle);
        }
        Combat c;
        c.vainqueur = q.entier(0);
        // A handful of labels name every method: each is normalised once.
        const std::size_t methode = r.methodes_lues.rang(q, 1);
        if (methode == r.familles.size()) r.familles.push_back(_normalize_method(r.methodes_lues.texte(methode), familles));
        c.methode = &r.familles[methode];
        c.categorie = &r.categories.texte(r.categories.rang(q, 2));
        c.rouge = q.entier(3);
        c.bleu = q.entier(4);
        c.seed_rouge = q.entier(5);
        c.seed_bleu = q.entier(6);
        c.niveau = &r.niveaux.texte(r.niveaux.rang(q, 7));
        c.numero = q.entier(8);
        r.liste.push_back(std::move(c));
      }
    };
    if (cles_entieres) lire(select + (colonne_cle == 9 ? ", " + colonne_sql(ordre) : std::string()) + " FROM combats", true);
    if (cles_entieres) {
      if (!std::is_sorted(cles.begin(), cles.end())) {
        std::vector<std::size_t> rangs(r.liste.size());
        for (std::size_t k = 0; k < rangs.size(); ++k) rangs[k] = k;
        std::stable_sort(rangs.begin(), rangs.end(), [&](std::size_t a, std::size_t b) { return cles[a] < cles[b]; });
        std::vector<Combat> tries;
        tries.reserve(rangs.size());
        for (const std::size_t k : rangs) tries.push_back(r.liste[k]);
        r.liste = std::move(tries);
      }
    } else {
      // The texts already kept stay kept: the fights point to them by place, never by number.
      r.liste.clear();
      lire(trie, false);
    }
  } catch (const std::exception&) {
    r.liste.clear();
    s.note_limites.push_back(REMARQUE_LECTURE_COMBATS);
  }
  return r;
}

// Categories with their fighters, blank ones left out, most fighters first.
std::vector<Compte> categories_inscrites(const Inscrits& inscrits, Minuscules& m) {
  std::unordered_map<const std::string*, long long> n;  // the texts are kept once
  for (const Inscrit& i : inscrits.lignes)
    if (!i.categorie->empty()) ++n[i.categorie];
  std::vector<Compte> v;
  v.reserve(n.size());
  for (const auto& [categorie, nombre] : n) v.emplace_back(*categorie, nombre);
  trier_par_nombre(v, m);
  return v;
}

// Rows naming a category, in the order of its name without regard to case.
void trier_par_categorie(std::vector<LigneAthlete>& r, Minuscules& m) {
  trier_par_cles(r, [&](const LigneAthlete& l) { return sans_casse(m, l.categorie); });
}

// The validated fighters who are the only validated one of their category.
std::vector<LigneAthlete> athletes_uniques(const Inscrits& inscrits, Minuscules& m) {
  struct Groupe {
    int nombre = 0;
    long long plus_petit_id = 0;
  };
  std::unordered_map<const std::string*, Groupe> groupes;  // the texts are kept once
  for (const Inscrit& i : inscrits.lignes) {
    if (!i.valide || i.categorie->empty()) continue;
    Groupe& g = groupes[i.categorie];
    g.plus_petit_id = g.nombre++ == 0 ? i.id : std::min(g.plus_petit_id, i.id);
  }
  std::vector<LigneAthlete> r;
  for (const auto& [categorie, g] : groupes) {
    const Inscrit* i = g.nombre == 1 ? inscrits.trouver(g.plus_petit_id) : nullptr;
    if (i) r.push_back({i->nom, inscrits.club_de(*i), *categorie});
  }
  trier_par_categorie(r, m);
  return r;
}

bool est_finale(const std::string& niveau) { return !niveau.empty() && (niveau[0] == 'F' || niveau[0] == 'f'); }

// A final's place among the finals of its category: the level's digits read as one number (1 when
// none), then the fight number.
std::pair<long long, long long> cle_finale(const Combat& c) {
  std::string chiffres;
  for (char ch : *c.niveau)
    if (ch >= '0' && ch <= '9') chiffres += ch;
  ValeurLue v = chiffres;
  return {chiffres.empty() ? 1 : _safe_int(v, 1), c.numero};
}

// The winner of each category's last final. A split category has a final per pool and one between
// the pool winners: only the last one names the category's winner, and only once it is decided.
std::vector<LigneAthlete> vainqueurs_finales(const Combats& combats, const Inscrits& inscrits, Minuscules& m) {
  struct Derniere {
    const Combat* combat;
    std::pair<long long, long long> cle;
  };
  std::unordered_map<std::string, Derniere> derniere;
  for (const Combat& c : combats.liste) {
    if (!est_finale(*c.niveau)) continue;
    const auto cle = cle_finale(c);
    const auto [it, nouvelle] = derniere.try_emplace(c.categorie->empty() ? CATEGORIE_NON_RENSEIGNEE : *c.categorie,
                                                     Derniere{&c, cle});
    if (!nouvelle && cle > it->second.cle) it->second = {&c, cle};  // the earlier fight keeps a tie
  }
  std::vector<LigneAthlete> r;
  for (const auto& [categorie, d] : derniere) {
    const Combat* c = d.combat;
    if (!c->decide()) continue;
    if (const Inscrit* v = inscrits.trouver(c->vainqueur)) r.push_back({v->nom, inscrits.club_de(*v), categorie});
    else r.push_back({"ID " + std::to_string(c->vainqueur), CLUB_NON_RENSEIGNE, categorie});
  }
  trier_par_categorie(r, m);
  return r;
}

void methodes_et_fins(const Combats& combats, StatsPostCompetition& s, Minuscules& m) {
  std::unordered_map<std::string, long long> par_methode;
  long long avant_terme = 0;
  for (const Combat& c : combats.liste) {
    if (!c.decide()) continue;
    ++s.nb_combats_termines;
    ++par_methode[*c.methode];
    if (*c.methode == "KO/TKO" || *c.methode == "Soumission") ++avant_terme;
  }
  for (const auto& [methode, n] : comptes_tries(par_methode, m))
    s.methodes_rows.push_back({methode, static_cast<int>(n), _format_pct(n, s.nb_combats_termines)});
  if (!s.methodes_rows.empty()) s.top_methode = avec_nombre(s.methodes_rows[0].methode, s.methodes_rows[0].nombre);
  if (s.nb_combats_termines > 0)
    s.taux_fin_prece_txt = _format_pct(avant_terme, s.nb_combats_termines) + " (" + std::to_string(avant_terme) + "/" +
                           std::to_string(s.nb_combats_termines) + ")";
}

// Decided fights won by the fighter of the greater seed number; none when no seed is known.
std::optional<int> upsets(const Combats& combats) {
  const auto seeds = [](const Combat& c) { return c.seed_rouge != 0 && c.seed_bleu != 0; };
  if (std::none_of(combats.liste.begin(), combats.liste.end(), [&](const Combat& c) { return c.decide() && seeds(c); }))
    return std::nullopt;
  int n = 0;
  for (const Combat& c : combats.liste) {
    if (!c.decide() || !seeds(c) || c.rouge == 0 || c.bleu == 0) continue;
    if ((c.vainqueur == c.rouge && c.seed_rouge > c.seed_bleu) || (c.vainqueur == c.bleu && c.seed_bleu > c.seed_rouge))
      ++n;
  }
  return n;
}

struct VictoiresCombats {
  int victoires = 0;
  int combats = 0;
};

// A fighter's few labels counted by linear search: their texts live in the fighters and fights
// read, which outlive the record.
template <typename T>
using ComptesCourts = std::vector<std::pair<const std::string*, T>>;

template <typename T>
T& compte(ComptesCourts<T>& comptes, const std::string& libelle) {
  for (auto& [l, n] : comptes)
    if (l == &libelle || *l == libelle) return n;
  // Room for a fighter's usual few labels at once, rather than growing from one.
  if (comptes.empty()) comptes.reserve(4);
  return comptes.emplace_back(&libelle, T{}).second;
}

// compte() for texts kept once each, as the clubs shown are (Inscrits::clubs): the address is the
// text, and no two are compared letter by letter.
template <typename T>
T& compte_unique(ComptesCourts<T>& comptes, const std::string& libelle) {
  for (auto& [l, n] : comptes)
    if (l == &libelle) return n;
  if (comptes.empty()) comptes.reserve(4);
  return comptes.emplace_back(&libelle, T{}).second;
}

struct Bilan {
  int victoires = 0;
  int defaites = 0;
};

// One fighter's side of a decided fight. Kept in one list for all fighters rather than as lists
// of each fighter's own, which would cost thousands of small allocations; each fighter's methods
// and record against clubs are counted from them when its details are written.
struct Cote {
  std::size_t combattant;           // by position among the fighters read
  const std::string* methode;       // a win's, none for a defeat
  const std::string* club_adverse;  // as shown, in Inscrits::clubs
};

struct ParCategorie {
  int combats = 0;
  ComptesCourts<long long> methodes;  // of its decided fights, each text once
};

struct Parcours {
  std::vector<VictoiresCombats> clubs;  // by place in Inscrits::clubs
  std::unordered_map<std::string, ParCategorie> categories;
  // A fight's own category by its text kept once in Combats: a small table of pointers that stays
  // in cache, in front of the hashing of the name.
  std::unordered_map<const std::string*, ParCategorie*> par_texte;
  std::vector<Bilan> bilans;  // by position among the fighters read
  std::vector<Cote> cotes;    // in the fights' order
};

// The category a fight counts for: its own, else its winner's, else the one its two fighters share.
std::string categorie_du_combat(const Combat& c, const Inscrits& inscrits, const Inscrit* rouge, const Inscrit* bleu) {
  if (!c.categorie->empty()) return *c.categorie;
  if (const Inscrit* v = inscrits.trouver(c.vainqueur)) return inscrits.categorie_de(*v);
  if (rouge && bleu && inscrits.categorie_de(*rouge) == inscrits.categorie_de(*bleu)) return inscrits.categorie_de(*rouge);
  return CATEGORIE_NON_RENSEIGNEE;
}

void compter_combat(const Combat& c, const Inscrits& inscrits, Parcours& p) {
  const Inscrit* rouge = inscrits.trouver(c.rouge);
  const Inscrit* bleu = inscrits.trouver(c.bleu);
  // Club-mates count one fight.
  if (rouge) ++p.clubs[rouge->rang_club].combats;
  if (bleu && !(rouge && rouge->rang_club == bleu->rang_club)) ++p.clubs[bleu->rang_club].combats;
  const Inscrit* vainqueur = c.vainqueur == c.rouge  ? rouge
                             : c.vainqueur == c.bleu ? bleu
                                                     : inscrits.trouver(c.vainqueur);
  if (vainqueur) ++p.clubs[vainqueur->rang_club].victoires;

  ParCategorie* trouvee = nullptr;
  if (c.categorie->empty()) {
    trouvee = &p.categories[categorie_du_combat(c, inscrits, rouge, bleu)];
  } else {
    ParCategorie*& memo = p.par_texte[c.categorie];
    if (!memo) memo = &p.categories[*c.categorie];
    trouvee = memo;
  }
  ParCategorie& categorie = *trouvee;
  ++categorie.combats;
  if (c.decide()) ++compte(categorie.methodes, *c.methode);

  if (!rouge || !bleu || !c.decide() || (c.vainqueur != c.rouge && c.vainqueur != c.bleu)) return;
  const Inscrit* perdant = c.vainqueur == c.rouge ? bleu : rouge;
  // The winner is the first row of its id, which is one of the two corners read.
  ++p.bilans[inscrits.rang(*vainqueur)].victoires;
  p.cotes.push_back({inscrits.rang(*vainqueur), c.methode, &inscrits.clubs[perdant->rang_club]});
  ++p.bilans[inscrits.rang(*perdant)].defaites;
  p.cotes.push_back({inscrits.rang(*perdant), nullptr, &inscrits.clubs[vainqueur->rang_club]});
}

std::vector<LigneClubResultats> lignes_clubs(const Inscrits& inscrits, const Parcours& p, bool participants,
                                             Minuscules& m) {
  std::vector<int> combattants(inscrits.clubs.size());
  for (const Inscrit& i : inscrits.lignes) ++combattants[i.rang_club];
  std::vector<LigneClubResultats> r;
  r.reserve(combattants.size());
  for (std::size_t k = 0; k < combattants.size(); ++k) {
    LigneClubResultats l{inscrits.clubs[k], combattants[k], std::nullopt, 0, {}};
    if (participants) {
      const VictoiresCombats vc = p.clubs[k];
      l.combats = vc.combats;
      l.victoires = vc.victoires;
      l.taux = _format_pct(vc.victoires, vc.combats);
    }
    r.push_back(std::move(l));
  }
  trier_par_cles(r, [&](const LigneClubResultats& l) { return std::pair(-l.victoires, sans_casse(m, l.club)); });
  return r;
}

std::vector<LigneCategorieResultats> lignes_categories(const std::vector<Compte>& inscrites, const Parcours& p,
                                                       bool participants, Minuscules& m) {
  std::unordered_map<std::string, LigneCategorieResultats> lignes;
  for (const auto& [cat, n] : inscrites) lignes[cat] = {cat, static_cast<int>(n), std::nullopt, {}};
  for (const auto& [cat, pc] : p.categories) {
    LigneCategorieResultats& l = lignes[cat];
    l.categorie = cat;
    if (participants && pc.combats > 0) l.combats = pc.combats;
    // The first of the methods sorted by count, found without sorting them: the order is total.
    const auto cle = [&](const auto& it) { return std::pair(-it.second, sans_casse(m, *it.first)); };
    const auto dominante = std::min_element(pc.methodes.begin(), pc.methodes.end(),
                                            [&](const auto& a, const auto& b) { return cle(a) < cle(b); });
    if (dominante != pc.methodes.end()) l.methode_dominante = avec_nombre(*dominante->first, dominante->second);
  }
  std::vector<LigneCategorieResultats> r;
  r.reserve(lignes.size());
  for (auto& [cat, l] : lignes) r.push_back(std::move(l));
  trier_par_cles(r, [&](const LigneCategorieResultats& l) { return std::pair(-l.combattants, sans_casse(m, l.categorie)); });
  return r;
}

// Lower-case forms of texts that stay where they are while the fighters' rows are built (the
// clubs shown, the methods' families): found by address, without hashing the text.
class MinusculesEnPlace {
 public:
  SansCasse de(const std::string& s) {
    const auto [it, nouveau] = formes_.try_emplace(&s);
    if (nouveau) it->second = minuscules(s);
    return {&it->second, &s};
  }

 private:
  std::unordered_map<const std::string*, std::string> formes_;
};

// A fighter's lists as its details show them, counted from its sides of the fights.
struct ListesCombattant {
  int victoires = 0;
  ComptesCourts<long long> methodes;       // wins by method
  ComptesCourts<VictoiresCombats> contre;  // against each opponent's club
};

// Sorts the record's lists where they are: they serve this text only. Written in `t`, whose room
// serves every record, then copied at its size: one allocation per record, none to grow it.
std::string details(const LigneCombattantResultats& l, ListesCombattant& b, MinusculesEnPlace& m, Pourcentages& pct,
                    std::string& t) {
  using namespace std::string_view_literals;
  t.clear();
  t.append(l.nom).append("\nClub : "sv).append(l.club).append("\nCatégorie : "sv).append(l.categorie).append("\nRecord : "sv);
  ajouter_entier(t, l.victoires);
  t += '-';
  ajouter_entier(t, l.defaites);
  if (!l.pourcentage.empty()) t.append(" ("sv).append(l.pourcentage).append(")"sv);
  if (b.victoires > 0) {
    t += "\n\nMéthodes de victoire"sv;
    trier_par_cles(b.methodes, [&](const auto& it) { return std::pair(-it.second, m.de(*it.first)); });
    for (const auto& [methode, n] : b.methodes) {
      t.append("\n- "sv).append(*methode).append(" : "sv);
      ajouter_entier(t, n);
      t.append(" ("sv).append(pct.de(n, b.victoires)).append(")"sv);
    }
  }
  if (!b.contre.empty()) {
    trier_par_cles(b.contre, [&](const auto& it) { return std::pair(-it.second.combats, m.de(*it.first)); });
    t += "\n\nPerformance vs clubs (top 5 par nb de combats)"sv;
    for (std::size_t i = 0; i < b.contre.size() && i < 5; ++i) {
      const auto& [club, vc] = b.contre[i];
      t.append("\n- vs "sv).append(*club).append(" : "sv);
      ajouter_entier(t, vc.victoires);
      t += '/';
      ajouter_entier(t, vc.combats);
      t.append(" ("sv).append(pct.de(vc.victoires, vc.combats)).append(")"sv);
    }
  }
  return std::string(t);
}

// f(a, b) as a call of its own, for a path seldom taken inside a short function.
template <typename F>
[[gnu::noinline]] bool rarement(const F& f, std::uint32_t a, std::uint32_t b) {
  return f(a, b);
}

// What a fighter's details are written from: its sides of the fights, found by its place among the
// fighters read.
struct CotesParCombattant {
  std::vector<Cote> cotes;               // by fighter, then in the fights' order
  std::vector<std::size_t> debut_cotes;  // by place among the fighters read, one more at the end
  std::vector<std::size_t> places;       // each row's fighter, by place among the fighters read
};

// The fighters' rows, sorted. The order comes first, from the records and names, so that each row
// is built at its place; the names are moved out of `inscrits`, whose last use this is. Their sides
// of the fights are left in `sortie`, for their details.
std::vector<LigneCombattantResultats> lignes_combattants(Inscrits& inscrits, Parcours& p, CotesParCombattant& sortie) {
  const std::size_t n = inscrits.par_id.size();
  const auto inscrit = [&](std::size_t j) -> Inscrit& { return inscrits.lignes[inscrits.par_id[j]]; };
  const auto bilan = [&](std::size_t j) -> Bilan& { return p.bilans[inscrits.par_id[j]]; };
  // Each fighter's sides of fights, by fighter then in the fights' order.
  std::vector<std::size_t> debut_cotes(inscrits.lignes.size() + 1, 0);
  for (const Cote& e : p.cotes) ++debut_cotes[e.combattant + 1];
  for (std::size_t k = 1; k < debut_cotes.size(); ++k) debut_cotes[k] += debut_cotes[k - 1];
  std::vector<Cote> cotes(p.cotes.size());
  {
    std::vector<std::size_t> suivante(debut_cotes.begin(), debut_cotes.end() - 1);
    for (const Cote& e : p.cotes) cotes[suivante[e.combattant]++] = e;
  }
  // The lower-case names end to end in one text, each found by its place and length: one
  // allocation for all of them. An ASCII name is lowered here, as minuscules does it.
  std::string bas_bout_a_bout;
  std::vector<std::pair<std::size_t, std::size_t>> places_bas(n);
  {
    std::size_t total = 0;
    for (std::size_t j = 0; j < n; ++j) total += inscrit(j).nom.size();
    bas_bout_a_bout.reserve(total);
  }
  for (std::size_t j = 0; j < n; ++j) {
    const std::string& nom = inscrit(j).nom;
    const std::size_t debut = bas_bout_a_bout.size();
    if (std::all_of(nom.begin(), nom.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      bas_bout_a_bout.resize(debut + nom.size());
      std::transform(nom.begin(), nom.end(), bas_bout_a_bout.begin() + static_cast<std::ptrdiff_t>(debut),
                     [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    } else {
      bas_bout_a_bout += minuscules(nom);
    }
    places_bas[j] = {debut, bas_bout_a_bout.size() - debut};
  }
  const auto nom_bas = [&](std::size_t j) {
    return std::string_view(bas_bout_a_bout).substr(places_bas[j].first, places_bas[j].second);
  };
  // Win rate compared exactly (a.w / a.n against b.w / b.n), more fights first on a tie, fighters
  // without a fight last; then the name in lower case, as written, the place by id.
  using Record = std::pair<long long, long long>;  // victories, fights
  const auto record_avant = [](const Record& a, const Record& b) {
    if ((a.second == 0) != (b.second == 0)) return b.second == 0;
    if (a.second > 0 && a.first * b.second != b.first * a.second) return a.first * b.second > b.first * a.second;
    return a.second > b.second;
  };
  const auto record_de = [&](std::size_t j) { return Record(bilan(j).victoires, bilan(j).victoires + bilan(j).defaites); };
  // A few dozen distinct records for thousands of fighters: each fighter's is replaced by its place
  // among them, and the lower-case name by its first eight bytes, so that the sort mostly compares
  // integers and moves small keys.
  std::set<Record> distincts;
  for (std::size_t j = 0; j < n; ++j) distincts.insert(record_de(j));
  std::vector<Record> records(distincts.begin(), distincts.end());
  std::sort(records.begin(), records.end(), record_avant);
  // Sixteen bytes of the name: first names shared by hundreds of fighters fill the first eight.
  struct Cle {
    std::uint32_t record;
    std::uint32_t rang;
    std::uint64_t debut_nom;  // big-endian, zeros after the end: ordered as the names' bytes
    std::uint64_t suite_nom;  // the next eight bytes, the same way
  };
  std::vector<Cle> cles;
  cles.reserve(n);
  for (std::size_t j = 0; j < n; ++j) {
    const std::string_view bas = nom_bas(j);
    std::uint64_t debut = 0;
    std::uint64_t suite = 0;
    for (std::size_t k = 0; k < 8; ++k) {
      debut = debut << 8 | (k < bas.size() ? static_cast<unsigned char>(bas[k]) : 0u);
      suite = suite << 8 | (k + 8 < bas.size() ? static_cast<unsigned char>(bas[k + 8]) : 0u);
    }
    const auto place = std::lower_bound(records.begin(), records.end(), record_de(j), record_avant) - records.begin();
    cles.push_back({static_cast<std::uint32_t>(place), static_cast<std::uint32_t>(j), debut, suite});
  }
  // Names alike over their first sixteen bytes are rare: compared apart, so that the comparison
  // of every other pair stays short enough to be written into the sort.
  const auto noms_avant = [&](std::uint32_t a, std::uint32_t b) {
    if (const auto bas_a = nom_bas(a), bas_b = nom_bas(b); bas_a != bas_b) return bas_a < bas_b;
    const std::string& nom_a = inscrit(a).nom;
    const std::string& nom_b = inscrit(b).nom;
    return nom_a != nom_b ? nom_a < nom_b : a < b;
  };
  std::sort(cles.begin(), cles.end(), [&](const Cle& a, const Cle& b) {
    if (a.record != b.record) return a.record < b.record;
    if (a.debut_nom != b.debut_nom) return a.debut_nom < b.debut_nom;
    if (a.suite_nom != b.suite_nom) return a.suite_nom < b.suite_nom;
    return rarement(noms_avant, a.rang, b.rang);
  });
  // Each row's fighter by position among those read, in one pass whose readings do not wait on
  // one another, so that the loop below finds them in order.
  std::vector<std::size_t> places(n);
  for (std::size_t q = 0; q < n; ++q) places[q] = inscrits.par_id[cles[q].rang];
  std::vector<LigneCombattantResultats> r;
  r.reserve(n);
  Pourcentages pct;
  // The rows are built in the order of the sort, so their fighters are met all over memory: those
  // a few rows ahead are asked for early, while this one is written.
  constexpr std::size_t AVANCE = 6;
  for (std::size_t q = 0; q < n; ++q) {
    if (q + AVANCE < n) {
      const std::size_t k = places[q + AVANCE];
      __builtin_prefetch(inscrits.lignes.data() + k);
      __builtin_prefetch(p.bilans.data() + k);
      if (q + AVANCE / 2 < n) __builtin_prefetch(inscrits.lignes[places[q + AVANCE / 2]].nom.data());
    }
    const std::size_t k = places[q];
    Inscrit& i = inscrits.lignes[k];
    Bilan& b = p.bilans[k];
    LigneCombattantResultats& l = r.emplace_back();
    l.id = i.id;
    l.nom = std::move(i.nom);
    l.club = inscrits.club_de(i);
    l.categorie = inscrits.categorie_de(i);
    l.victoires = b.victoires;
    l.defaites = b.defaites;
    l.pourcentage = pct.de(b.victoires, b.victoires + b.defaites);
  }
  sortie = {std::move(cotes), std::move(debut_cotes), std::move(places)};
  return r;
}

}  // namespace

// The sides of the fights point into the clubs and methods' families kept here, moved out of the
// reading: moving a vector or a deque leaves its elements where they are.
class DetailsCombattants {
 public:
  std::vector<std::string> clubs;    // as shown
  std::deque<std::string> familles;  // the methods' families
  CotesParCombattant cotes;

  std::string ecrire(const LigneCombattantResultats& l, std::size_t rang) const {
    const std::size_t k = cotes.places[rang];
    listes_.victoires = l.victoires;
    listes_.methodes.clear();
    listes_.contre.clear();
    for (std::size_t e = cotes.debut_cotes[k]; e < cotes.debut_cotes[k + 1]; ++e) {
      const Cote& cote = cotes.cotes[e];
      VictoiresCombats& contre = compte_unique(listes_.contre, *cote.club_adverse);
      ++contre.combats;
      if (cote.methode) {
        ++compte(listes_.methodes, *cote.methode);
        ++contre.victoires;
      }
    }
    return details(l, listes_, minuscules_, pct_, tampon_);
  }

 private:
  // Kept from one fighter to the next, so that an export writing every fighter lowers each club
  // once and reuses its room; the program reads its figures on one thread.
  mutable MinusculesEnPlace minuscules_;
  mutable Pourcentages pct_;
  mutable ListesCombattant listes_;
  mutable std::string tampon_;
};

std::string StatsPostCompetition::details(std::size_t rang) const {
  if (!details_ || rang >= fighters_rows.size()) return {};
  return details_->ecrire(fighters_rows[rang], rang);
}

StatsPostCompetition _compute_stats(const fs::path& db_path, const fs::path& config_db) {
  StatsPostCompetition s;
  auto db = ouvrir_lecture_un_fil(db_path);
  if (!table_existe(db, "combattants")) {
    s.note_limites.push_back(REMARQUE_SANS_COMBATTANTS);
    return s;
  }
  Inscrits inscrits = lire_inscrits(db);
  s.nb_combattants = static_cast<int>(inscrits.lignes.size());
  s.nb_clubs = inscrits.nb_clubs;
  Minuscules basses;
  std::vector<Compte> inscrites;
  if (inscrits.avec_categorie) {
    inscrites = categories_inscrites(inscrits, basses);
    if (!inscrites.empty()) s.top_categorie = avec_nombre(inscrites[0].first, inscrites[0].second);
  } else {
    s.note_limites.push_back(REMARQUE_SANS_CATEGORIE);
  }

  // A fight stores its method's label only: the family is looked up by that label.
  const FamillesMethodes familles = config_db.empty() ? FamillesMethodes{} : lire_familles_methodes(config_db);
  Combats combats = lire_combats(db, familles, s);
  if (!combats.table) s.note_limites.push_back(REMARQUE_SANS_COMBATS);
  if (inscrits.avec_validation) s.athletes_uniques_rows = athletes_uniques(inscrits, basses);
  else s.note_limites.push_back(REMARQUE_SANS_VALIDATION);
  if (combats.avec_niveau) s.vainqueurs_finales_rows = vainqueurs_finales(combats, inscrits, basses);
  else if (combats.table) s.note_limites.push_back(REMARQUE_SANS_NIVEAU);
  methodes_et_fins(combats, s, basses);
  if (const auto n = upsets(combats)) s.nb_upsets_txt = std::to_string(*n);

  s.has_participants = std::any_of(combats.liste.begin(), combats.liste.end(),
                                   [](const Combat& c) { return c.rouge != 0 && c.bleu != 0; });
  if (combats.table && !s.has_participants) s.note_limites.push_back(REMARQUE_SANS_PARTICIPANTS);
  Parcours parcours;
  parcours.bilans.resize(inscrits.lignes.size());
  parcours.cotes.reserve(2 * combats.liste.size());
  parcours.clubs.resize(inscrits.clubs.size());
  if (s.has_participants)
    for (const Combat& c : combats.liste) compter_combat(c, inscrits, parcours);
  s.clubs_rows = lignes_clubs(inscrits, parcours, s.has_participants, basses);
  s.categories_rows = lignes_categories(inscrites, parcours, s.has_participants, basses);
  auto details = std::make_shared<DetailsCombattants>();
  s.fighters_rows = lignes_combattants(inscrits, parcours, details->cotes);
  details->clubs = std::move(inscrits.clubs);
  details->familles = std::move(combats.familles);
  s.details_ = std::move(details);
  return s;
}

}  // namespace korvalis
