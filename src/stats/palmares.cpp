#include "stats/palmares.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <tuple>

#include "base/clubs_distincts.h"
#include "base/texte.h"
#include "bracket/slots.h"
#include "stats/stats_post_competition.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace {

// The names the statistics accept for the same columns (stats_post_competition.cpp), plus the
// corners of the oldest files, which the board reads too.
constexpr const char* PRENOMS[] = {"prenom", "prénom", "first_name", "firstname"};
constexpr const char* NOMS[] = {"nom", "last_name", "lastname"};
constexpr const char* NOMS_COMPLETS[] = {"nom_prenom", "nom_complet", "name", "full_name"};
constexpr const char* NIVEAUX[] = {"niveau", "phase", "round"};
constexpr const char* VAINQUEURS[] = {"vainqueur", "id_gagnant", "gagnant", "winner", "id_winner"};
constexpr const char* CATEGORIES[] = {"categorie", "category", "division"};
constexpr PaireColonnes PARTICIPANTS[] = {
    {"id_rouge", "id_bleu"},       {"idrouge", "idbleu"},
    {"rouge", "bleu"},             {"coin_rouge", "coin_bleu"},
    {"combattant_rouge", "combattant_bleu"}, {"id_a", "id_b"},
    {"a", "b"},                    {"combattant1", "combattant2"},
    {"id_combattant1", "id_combattant2"},    {"id_fighter1", "id_fighter2"},
};
constexpr PaireColonnes CIBLES[] = {{"bracket", "pool"}};

// A column name for SQL text: only ever one of the candidates above.
std::string colonne_sql(const std::optional<std::string>& nom) { return nom ? "\"" + *nom + "\"" : "NULL"; }

ValeurLue valeur(const SQLite::Column& c) {
  if (c.isInteger()) return c.getInt64();
  if (c.isFloat()) return c.getDouble();
  if (c.isText()) return c.getString();
  return std::monostate{};
}

// An id as the fights store it: a whole number above 0, whatever its stored type.
std::optional<long long> id_lu(const SQLite::Column& c) {
  const long long n = _safe_int(valeur(c));
  return n > 0 ? std::optional<long long>(n) : std::nullopt;
}

struct Inscrit {
  std::string nom;
  std::string club;  // shown spelling, empty when blank
};

// The medallists only, by id, their clubs under the spelling stored most often in the whole register
// (as the "Clubs" tab groups them): a few hundred rows looked up by id rather than every fighter read.
class Inscrits {
 public:
  explicit Inscrits(SQLite::Database& db) : db_(db) {
    if (!table_existe(db, "combattants")) return;
    table_ = true;
    const std::set<std::string> colonnes = colonnes_table(db, "combattants");
    const auto club = colonnes.count("club") ? std::optional<std::string>("club") : std::nullopt;
    if (club) {
      SQLite::Statement q(db, "SELECT club, COUNT(*) FROM combattants GROUP BY club");
      while (q.executeStep()) clubs_.ajouter(_clean_str(valeur(q.getColumn(0))), q.getColumn(1).getInt());
    }
    // The first row of an id counts, as everywhere in the statistics.
    sql_ = "SELECT " + colonne_sql(_detect_column(colonnes, NOMS_COMPLETS)) + ", " +
           colonne_sql(_detect_column(colonnes, PRENOMS)) + ", " + colonne_sql(_detect_column(colonnes, NOMS)) + ", " +
           colonne_sql(club) + " FROM combattants WHERE rowid = ? LIMIT 1";
  }

  std::optional<Inscrit> trouver(long long id) {
    if (!table_) return std::nullopt;
    if (!q_) q_.emplace(db_, sql_);
    q_->reset();
    q_->bind(1, static_cast<int64_t>(id));
    if (!q_->executeStep()) return std::nullopt;
    const std::string complet = _clean_str(valeur(q_->getColumn(0)));
    const std::string prenom = _clean_str(valeur(q_->getColumn(1)));
    const std::string nom = _clean_str(valeur(q_->getColumn(2)));
    std::string affiche = complet;
    if (affiche.empty()) affiche = prenom.empty() || nom.empty() ? prenom + nom : prenom + " " + nom;
    if (affiche.empty()) affiche = "Combattant " + std::to_string(id);
    return Inscrit{std::move(affiche), clubs_.affichage(_clean_str(valeur(q_->getColumn(3))))};
  }

 private:
  SQLite::Database& db_;
  bool table_ = false;
  std::string sql_;
  std::optional<SQLite::Statement> q_;
  ClubsDistincts clubs_;
};

struct HachageTexte {
  using is_transparent = void;
  std::size_t operator()(std::string_view t) const { return std::hash<std::string_view>{}(t); }
};

// A column that repeats a few texts over many rows (categories, levels, brackets): each stored text
// is cleaned once, then found again without a copy; rows of one category come together, so the
// row before is compared first.
template <typename T>
class Memoire {
 public:
  explicit Memoire(std::function<T(const SQLite::Column&)> nettoyer) : nettoyer_(std::move(nettoyer)) {}
  const T& operator()(const SQLite::Column& c) {
    if (!c.isText()) return autre_ = nettoyer_(c);
    const std::string_view brut = vue_texte_ou_vide(c);
    if (dernier_ && brut == dernier_->first) return dernier_->second;
    auto it = vus_.find(brut);
    if (it == vus_.end()) it = vus_.emplace(std::string(brut), nettoyer_(c)).first;
    dernier_ = &*it;
    return it->second;
  }

 private:
  std::function<T(const SQLite::Column&)> nettoyer_;
  std::unordered_map<std::string, T, HachageTexte, std::equal_to<>> vus_;
  const std::pair<const std::string, T>* dernier_ = nullptr;  // nodes stay where they are
  T autre_{};
};

// Categories in the order met, each with its fights.
using CombatsParCategorie = std::vector<std::pair<std::string, std::vector<CombatPodium>>>;

CombatsParCategorie lire_combats(SQLite::Database& db) {
  CombatsParCategorie r;
  if (!table_existe(db, "combats")) return r;
  const std::set<std::string> colonnes = colonnes_table(db, "combats");
  const auto niveau = _detect_column(colonnes, NIVEAUX);
  const auto vainqueur = _detect_column(colonnes, VAINQUEURS);
  const auto coins = _detect_pair(colonnes, PARTICIPANTS);
  // Without levels no final can be told, without winners none is decided: no podium either way.
  if (!niveau || !vainqueur || !coins) return r;
  const auto cibles = _detect_pair(colonnes, CIBLES);
  SQLite::Statement q(db, "SELECT " + colonne_sql(_detect_column(colonnes, CATEGORIES)) + ", " + colonne_sql(niveau) +
                              ", \"" + coins->first + "\", \"" + coins->second + "\", " + colonne_sql(vainqueur) +
                              ", " + (cibles ? "\"" + cibles->first + "\", \"" + cibles->second + "\"" : "NULL, NULL") +
                              " FROM combats ORDER BY rowid");
  std::unordered_map<std::string, std::size_t> rang_propre;
  Memoire<std::size_t> categorie([&](const SQLite::Column& c) {
    std::string nom = _clean_str(valeur(c), CATEGORIE_NON_RENSEIGNEE);
    const auto [it, nouvelle] = rang_propre.try_emplace(nom, r.size());
    if (nouvelle) r.emplace_back(std::move(nom), std::vector<CombatPodium>{});
    return it->second;
  });
  Memoire<std::string> niveaux([](const SQLite::Column& c) { return normaliser_niveau(_clean_str(valeur(c))); });
  Memoire<std::string> brackets([](const SQLite::Column& c) { return _clean_str(valeur(c), BRACKET_POOL); });
  while (q.executeStep()) {
    CombatPodium c;
    const std::size_t k = categorie(q.getColumn(0));
    c.niveau = niveaux(q.getColumn(1));
    c.rouge = id_lu(q.getColumn(2));
    c.bleu = id_lu(q.getColumn(3));
    c.vainqueur = id_lu(q.getColumn(4));
    if (cibles) c.cible = {brackets(q.getColumn(5)), static_cast<int>(_safe_int(valeur(q.getColumn(6)), 1))};
    r[k].second.push_back(std::move(c));
  }
  return r;
}

}  // namespace

std::size_t Palmares::nombre_decides() const {
  return static_cast<std::size_t>(
      std::count_if(podiums.begin(), podiums.end(), [](const PodiumCategorie& p) { return p.decide; }));
}

std::vector<LigneMedaillesRang> classer_medailles(std::vector<LigneMedailles> lignes) {
  std::vector<LigneMedaillesRang> r;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const auto cle = [](const LigneMedailles& l) { return std::tuple(l.or_, l.argent, l.bronze); };
    const int rang = i > 0 && cle(lignes[i]) == cle(r.back().ligne) ? r.back().rang : static_cast<int>(i) + 1;
    r.push_back({rang, std::move(lignes[i])});
  }
  return r;
}

Palmares lire_palmares(const std::filesystem::path& db_path) {
  auto db = ouvrir_lecture_un_fil(db_path);
  // The fights and the register of one moment, even while the board writes.
  SQLite::Transaction lecture(db);
  const CombatsParCategorie par_categorie = lire_combats(db);
  Inscrits inscrits(db);

  Palmares p;
  std::vector<MedailleClub> medailles;
  const auto medaille = [&](long long id, int rang) {
    const std::optional<Inscrit> i = inscrits.trouver(id);
    const std::string club = i ? i->club : std::string();
    if (!club.empty()) medailles.push_back({club, rang});
    return MedailleLue{id, i ? i->nom : "ID " + std::to_string(id), club.empty() ? std::string(CLUB_NON_RENSEIGNE) : club};
  };
  for (const auto& [categorie, combats] : par_categorie) {
    PodiumCategorie l;
    l.categorie = categorie;
    const Podium podium = calculer_podium(combats);
    l.decide = podium.decide();
    if (l.decide) {
      l.premier = medaille(*podium.premier, 1);
      if (podium.deuxieme) l.deuxieme = medaille(*podium.deuxieme, 2);
      for (long long id : podium.troisiemes) l.troisiemes.push_back(medaille(id, 3));
    }
    p.podiums.push_back(std::move(l));
  }
  lecture.commit();
  // Each name folded once, not at every comparison.
  std::vector<std::pair<std::string, std::size_t>> ordre;
  for (std::size_t i = 0; i < p.podiums.size(); ++i) ordre.emplace_back(cle_sans_casse(p.podiums[i].categorie), i);
  std::stable_sort(ordre.begin(), ordre.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PodiumCategorie> tries;
  tries.reserve(ordre.size());
  for (const auto& [cle, i] : ordre) tries.push_back(std::move(p.podiums[i]));
  p.podiums = std::move(tries);
  p.medailles = classer_medailles(tableau_medailles(medailles));
  return p;
}

}  // namespace korvalis
