#include "bracket/podium.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "base/clubs_distincts.h"
#include "base/texte.h"
#include "bracket/slots.h"

namespace korvalis {

namespace {

std::optional<long long> perdant(const CombatPodium& c) {
  if (!c.vainqueur) return std::nullopt;
  if (c.vainqueur == c.rouge) return c.bleu;
  if (c.vainqueur == c.bleu) return c.rouge;
  return std::nullopt;  // a winner who is in neither corner: nothing to say about the loser
}

// The bracket whose final is the category's: the final between pool winners when there is one,
// else the category's only bracket.
std::optional<CibleBracket> bracket_final(const std::vector<CombatPodium>& combats) {
  std::optional<CibleBracket> seul;
  for (const auto& c : combats) {
    if (c.cible.bracket == BRACKET_INTERPOOL) return CibleBracket::interpool();
    if (seul && !(*seul == c.cible)) seul = CibleBracket{"", -1};  // pools without their final
    else if (!seul) seul = c.cible;
  }
  if (seul && seul->pool < 0) return std::nullopt;
  return seul;
}

}  // namespace

Podium calculer_podium(const std::vector<CombatPodium>& combats) {
  Podium p;
  const auto cible = bracket_final(combats);
  if (!cible) return p;
  const CombatPodium* finale = nullptr;
  for (const auto& c : combats) {
    if (c.cible == *cible && est_niveau_finale(c.niveau)) finale = &c;
  }
  if (!finale || !finale->vainqueur) return p;
  p.premier = finale->vainqueur;
  p.deuxieme = perdant(*finale);
  for (const auto& [coin, slot] : {std::pair{finale->rouge, slot_rouge_du_niveau(NIVEAU_FINALE)},
                                   std::pair{finale->bleu, slot_bleu_du_niveau(NIVEAU_FINALE)}}) {
    const CombatPodium* avant = nullptr;
    for (const auto& c : combats) {
      if (c.cible == *cible && destination_vainqueur(c.niveau) == slot) avant = &c;
    }
    // Straight from a pool into the final between pool winners: that pool's final stood for the
    // semi-final. Straight from the draw into a bracket's final (3 fighters): no 3rd on that side.
    if (!avant && cible->bracket == BRACKET_INTERPOOL && coin) {
      for (const auto& c : combats) {
        if (c.cible.bracket == BRACKET_POOL && est_niveau_finale(c.niveau) && c.vainqueur == coin) avant = &c;
      }
    }
    if (avant && avant->vainqueur && avant->vainqueur == coin) {
      if (const auto t = perdant(*avant)) p.troisiemes.push_back(*t);
    }
  }
  return p;
}

std::vector<LigneMedailles> tableau_medailles(const std::vector<MedailleClub>& medailles) {
  ClubsDistincts clubs;
  std::map<std::string, LigneMedailles> par_cle;
  std::map<std::string, std::string> nom_de_cle;
  for (const auto& m : medailles) {
    const std::string cle = cle_club(m.club);
    if (cle.empty()) continue;
    clubs.ajouter(m.club);
    nom_de_cle.emplace(cle, m.club);
    auto& l = par_cle[cle];
    l.or_ += m.rang == 1 ? 1 : 0;
    l.argent += m.rang == 2 ? 1 : 0;
    l.bronze += m.rang == 3 ? 1 : 0;
  }
  std::vector<std::pair<std::string, LigneMedailles>> lignes;
  for (auto& [cle, l] : par_cle) {
    l.club = clubs.affichage(nom_de_cle[cle]);
    lignes.emplace_back(cle, l);
  }
  std::stable_sort(lignes.begin(), lignes.end(), [](const auto& a, const auto& b) {
    return std::tuple(-a.second.or_, -a.second.argent, -a.second.bronze, a.first) <
           std::tuple(-b.second.or_, -b.second.argent, -b.second.bronze, b.first);
  });
  std::vector<LigneMedailles> resultat;
  for (auto& [cle, l] : lignes) {
    if (l.or_ + l.argent + l.bronze > 0) resultat.push_back(std::move(l));
  }
  return resultat;
}

}  // namespace korvalis
