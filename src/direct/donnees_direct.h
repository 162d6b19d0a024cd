#pragma once
// What the live pages on the venue network show, read from the competition database in one
// read-only snapshot and written as JSON: the home page (cages, categories, progress), each cage's
// fight on now and the next ones with their estimated start, each category's brackets drawn with
// the board's geometry with winners and methods, and a search by fighter name. Only the name, first
// name, club and seed number of a fighter are ever read from the register: birth dates, licences,
// weights and remarks never enter this code, so they cannot leave it. A seeded fighter's JSON has
// "tds" (1 to 4), which the pages show after the name as " (TdS n)"; an unseeded one has none.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bracket/bracket_lu.h"
#include "bracket/cible_bracket.h"
#include "bracket/geometrie_tableau.h"
#include "bracket/podium.h"
#include "store/estimation_horaires.h"

namespace korvalis {

struct CombattantPublic {
  std::string nom;
  std::string prenom;
  std::string club;
  int tete_de_serie = 0;  // 1 to 4, 0 for none
  bool operator==(const CombattantPublic&) const = default;
};

struct CombatDirect {
  long long id = 0;
  std::string categorie;
  CibleBracket cible;
  std::string niveau;
  long long numero = 0;  // within its cage; 0 while not numbered
  int cage = 0;
  std::optional<long long> rouge, bleu, vainqueur;
  std::string methode;
  long long duree_prevue = 0;  // seconds, from its category's rules
  bool termine() const { return vainqueur.has_value(); }
  bool operator==(const CombatDirect&) const = default;
};

struct BracketDirect {
  CibleBracket cible;
  std::string suffixe;  // the board's pool suffix; empty for a category drawn as one bracket
  int n = 0;            // the fighters its template is chosen for
  LectureBracket lecture;
};

struct CategorieDirect {
  std::string nom;
  std::optional<int> cage;
  int nb_combattants = 0;
  std::vector<BracketDirect> brackets;
};

struct InstantaneDirect {
  bool lisible = false;
  std::string erreur;
  std::string nom, date, lieu;
  std::map<long long, CombattantPublic> combattants;  // only the fighters placed in a fight
  std::vector<CombatDirect> combats;                  // by cage, then number
  std::vector<CategorieDirect> categories;            // in fighting order
  std::vector<int> cages;
  std::map<long long, long long> heures_resultats;  // fight id → when its result was entered, as the file keeps it
};

// One snapshot inside one read transaction of a read-only connection: the board's writes are never
// seen half-done. Not readable (with the reason) when the file cannot be opened or read.
InstantaneDirect lire_instantane_direct(const std::filesystem::path& db_path, const std::filesystem::path& config_db);

// A round's name as the pages show it ("Quart de finale"…); the level itself for any other.
std::string libelle_tour(const std::string& niveau);

// The part of a bracket's plan its boxes cover, with 20 units of margin on every side: the view the
// live pages and the results site draw it in.
struct VueDessin {
  int x = 0, y = 0, largeur = 0, hauteur = 0;
};
VueDessin vue_dessin(const PlanDessin& plan);

// Whether a drawn box shows the loser of its decided fight (drawn greyed, on the live pages and the
// results site alike).
bool boite_vaincue(const InstantaneDirect& i, const CategorieDirect& cat, const BracketDirect& b,
                   const BoiteDessinee& boite);

// The snapshot's decided fights, with the times the file keeps for them, given to the follower of
// results; an unreadable one is skipped.
void observer(SuiviResultats& suivi, const InstantaneDirect& instantane, long long maintenant);

// The JSON answers of one snapshot at one moment. The home and cage answers are written once, the
// others on demand.
class PublicationDirect {
 public:
  static constexpr int NB_A_SUIVRE = 5;
  static constexpr int MAX_RESULTATS_RECHERCHE = 20;
  static constexpr std::size_t MAX_OCTETS_RECHERCHE = 64;
  static constexpr int NB_DERNIERS_RESULTATS = 3;

  PublicationDirect() = default;
  // `sans_resultat`: where the estimate of a cage without any result seen counts from (the
  // follower's first reading, which does not move with the clock); now when not given.
  PublicationDirect(InstantaneDirect instantane, std::map<long long, long long> heures, long long maintenant,
                    std::optional<long long> sans_resultat = std::nullopt);

  const InstantaneDirect& instantane() const { return instantane_; }
  const std::string& accueil() const { return accueil_; }
  std::optional<std::string> cage(int numero) const;
  std::optional<std::string> categorie(const std::string& nom) const;
  std::string recherche(const std::string& requete) const;
  // For the fight on in a cage without any result seen, the moment its cage's estimate counts
  // from: the pages show no start for it, since nobody knows when it began.
  std::optional<long long> debut_estime(long long id_combat) const;
  // The category's podium from its fights; undecided until its final is.
  Podium podium(const std::string& categorie) const;

 private:
  std::string ecrire_accueil() const;
  std::string ecrire_cage(int numero) const;
  void ecrire_combat(class EcrivainJson& j, const CombatDirect& c) const;
  const CombatDirect* prochain_combat(long long id_combattant) const;
  void ecrire_podium(class EcrivainJson& j, const std::string& categorie) const;
  void ecrire_medailles(class EcrivainJson& j) const;
  void ecrire_derniers_resultats(class EcrivainJson& j, int cage) const;

  InstantaneDirect instantane_;
  std::map<long long, long long> heures_;
  long long maintenant_ = 0;
  std::map<long long, long long> debuts_;
  std::set<long long> debuts_inconnus_;
  std::map<int, long long> fins_;  // cage → when its last fight should end
  std::string accueil_;
  std::map<int, std::string> cages_;
};

}  // namespace korvalis
