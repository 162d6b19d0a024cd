#include "stats/palmares.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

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

// Every fighter by id, the clubs under the spelling stored most often in the register, as the
// "Clubs" tab groups them.
std::unordered_map<long long, Inscrit> lire_inscrits(SQLite::Database& db) {
  std::unordered_map<long long, Inscrit> r;
  if (!table_existe(db, "combattants")) return r;
  const std::set<std::string> colonnes = colonnes_table(db, "combattants");
  const auto club = colonnes.count("club") ? std::optional<std::string>("club") : std::nullopt;
  SQLite::Statement q(db, "SELECT rowid, " + colonne_sql(_detect_column(colonnes, NOMS_COMPLETS)) + ", " +
                              colonne_sql(_detect_column(colonnes, PRENOMS)) + ", " +
                              colonne_sql(_detect_column(colonnes, NOMS)) + ", " + colonne_sql(club) +
                              " FROM combattants");
  ClubsDistincts clubs;
  while (q.executeStep()) {
    const long long id = q.getColumn(0).getInt64();
    const std::string complet = _clean_str(valeur(q.getColumn(1)));
    const std::string prenom = _clean_str(valeur(q.getColumn(2)));
    const std::string nom = _clean_str(valeur(q.getColumn(3)));
    std::string affiche = complet;
    if (affiche.empty()) affiche = prenom.empty() || nom.empty() ? prenom + nom : prenom + " " + nom;
    if (affiche.empty()) affiche = "Combattant " + std::to_string(id);
    std::string c = _clean_str(valeur(q.getColumn(4)));
    clubs.ajouter(c);
    r.try_emplace(id, Inscrit{std::move(affiche), std::move(c)});  // the first row of an id counts
  }
  for (auto& [id, i] : r) i.club = clubs.affichage(i.club);
  return r;
}

struct CombatCategorie {
  std::string categorie;
  CombatPodium combat;
};

std::vector<CombatCategorie> lire_combats(SQLite::Database& db) {
  std::vector<CombatCategorie> r;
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
  while (q.executeStep()) {
    CombatCategorie c;
    c.categorie = _clean_str(valeur(q.getColumn(0)), CATEGORIE_NON_RENSEIGNEE);
    c.combat.niveau = normaliser_niveau(trim(texte_ou_vide(q.getColumn(1))));
    c.combat.rouge = id_lu(q.getColumn(2));
    c.combat.bleu = id_lu(q.getColumn(3));
    c.combat.vainqueur = id_lu(q.getColumn(4));
    if (cibles) c.combat.cible = {_clean_str(valeur(q.getColumn(5)), BRACKET_POOL),
                                  static_cast<int>(_safe_int(valeur(q.getColumn(6)), 1))};
    r.push_back(std::move(c));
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
  const std::unordered_map<long long, Inscrit> inscrits = lire_inscrits(db);
  std::map<std::string, std::vector<CombatPodium>> par_categorie;
  for (auto& c : lire_combats(db)) par_categorie[c.categorie].push_back(std::move(c.combat));
  lecture.commit();

  Palmares p;
  std::vector<MedailleClub> medailles;
  const auto medaille = [&](long long id, int rang) {
    const auto it = inscrits.find(id);
    const std::string club = it == inscrits.end() ? std::string() : it->second.club;
    if (!club.empty()) medailles.push_back({club, rang});
    return MedailleLue{id, it == inscrits.end() ? "ID " + std::to_string(id) : it->second.nom,
                       club.empty() ? std::string(CLUB_NON_RENSEIGNE) : club};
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
  std::stable_sort(p.podiums.begin(), p.podiums.end(), [](const PodiumCategorie& a, const PodiumCategorie& b) {
    return cle_sans_casse(a.categorie) < cle_sans_casse(b.categorie);
  });
  p.medailles = classer_medailles(tableau_medailles(medailles));
  return p;
}

}  // namespace korvalis
