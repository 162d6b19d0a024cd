/*
 * Turns a bracket's size and its read content into pixel geometry, and does the arithmetic of the
 * view that shows it. Planning walks the template's slots, fits their base coordinates to the
 * canvas, then places connectors, boxes and number circles with that one scale and pair of
 * offsets, so the three stay aligned. Hit-testing works on the finished plan. Zoom and wheel keep
 * small counters of their own, while the scroll functions are pure and return a new range for the
 * caller to apply.
 */
#include "bracket/geometrie_tableau.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/texte.h"
#include "bracket/slots.h"

namespace korvalis {

namespace {

constexpr int BOX_W = 184;
constexpr int BOX_H = 38;
constexpr int STUB = 15;
constexpr int RAYON = 12;
constexpr int LIGNE = 2;
constexpr int DIST_NOM = 12;
constexpr int DIST_CLUB = 26;
constexpr int POLICE_NOM = 10;
constexpr int POLICE_CLUB = 8;
constexpr int POLICE_NUMERO = 8;
constexpr int EXTRA_DROITE = 24;
constexpr int MARGE = 20;

// Cuts towards zero, so a negative coordinate moves right or down: -3.7 becomes -3.
int tronquer(double v) { return static_cast<int>(v); }

// Base x of a slot's column ("V" for the winner's box) and base y; none when the tables lack it.
std::optional<std::pair<int, int>> base_slot(const std::string& slot) {
  const Coordonnees& c = setup_coords();
  const std::string colonne = est_slot_vainqueur(slot) ? "V" : std::string(1, lettre_slot(slot));
  const auto x = c.col_x.find(colonne);
  const auto y = c.y_slots.find(slot);
  if (x == c.col_x.end() || y == c.y_slots.end()) return std::nullopt;
  return std::pair{x->second, y->second};
}

const char* couleur_boite(const std::string& slot) {
  // Tested first, because "VAINQUEUR" contains an R and would otherwise pass for a red corner.
  if (est_slot_vainqueur(slot)) return COULEUR_BOITE_VAINQUEUR;
  return slot.find('R') != std::string::npos ? COULEUR_BOITE_ROUGE : COULEUR_BOITE_BLEU;
}

std::string ligne_nom(const CombattantAffiche& c) { return trim(majuscules(c.nom) + " " + trim(c.prenom)); }

}  // namespace

std::vector<std::string> slots_affiches(int n) {
  std::vector<std::string> vus;
  // Follows each entry slot to the end of its path, keeping the first sight of a slot. For n = 3
  // the entries DR1, DB1, FB1 give DR1, FR1, VAINQUEUR, DB1, FB1.
  for (std::string slot : obtenir_mapping_logique(n)) {
    while (true) {
      if (std::find(vus.begin(), vus.end(), slot) == vus.end()) vus.push_back(slot);
      const auto suivant = destination_vainqueur(slot);
      if (!suivant) break;
      slot = *suivant;
    }
  }
  return vus;
}

Echelle _calculer_echelle_et_offsets(const std::vector<std::string>& slots, int largeur, int hauteur, double zoom) {
  largeur = std::max(1, largeur);
  hauteur = std::max(1, hauteur);
  int min_x = std::numeric_limits<int>::max(), max_x = std::numeric_limits<int>::min();
  int min_y = min_x, max_y = max_x;
  bool vu = false;
  for (const auto& slot : slots) {
    const auto b = base_slot(slot);
    if (!b) continue;
    vu = true;
    min_x = std::min(min_x, b->first);
    max_x = std::max(max_x, b->first);
    min_y = std::min(min_y, b->second);
    max_y = std::max(max_y, b->second);
  }
  // With no placed slot, or a canvas of 5 pixels or less, there is nothing to fit: the zoom itself
  // becomes the scale.
  if (!vu || largeur <= 5 || hauteur <= 5) {
    const int offset = tronquer(MARGE * std::max(1.0, zoom));
    return {zoom, offset, offset};
  }
  // The extremes are top-left corners, so the last box's size is added to reach the far edge, plus
  // extra room on the right.
  const double w = std::max(1, max_x + BOX_W + EXTRA_DROITE - min_x);
  const double h = std::max(1, max_y + BOX_H - min_y);
  const double fit_w = std::max(0.1, (largeur - 2.0 * MARGE) / w);
  const double fit_h = std::max(0.1, (hauteur - 2.0 * MARGE) / h);
  // The fit is capped at 1 before the zoom multiplies it, so zooming in can exceed the base size
  // and the canvas.
  const double scale = std::max(0.1, std::min({1.0, fit_w, fit_h}) * zoom);
  // The minimum is subtracted because base coordinates do not start at 0. For n = 2 on 800 × 600
  // at zoom 1, the width is 438 and the smallest x is 720: the offset is 181 - 720 = -539, which
  // puts the first column at 181. Content too large for the canvas starts at the margin instead.
  const auto offset = [&](int taille, double contenu, int minimum) {
    const double s = contenu * scale;
    return tronquer(s <= taille ? (taille - s) / 2 - minimum * scale : MARGE - minimum * scale);
  };
  return {scale, offset(largeur, w, min_x), offset(hauteur, h, min_y)};
}

// The values fill Tailles by position, so their order must follow its fields. At 0.5 the radius
// would be 6 and the name font 5, but the floors hold them at 10 and 8.
Tailles tailles_a_l_echelle(double s) {
  return {tronquer(BOX_W * s),
          tronquer(BOX_H * s),
          tronquer(STUB * s),
          std::max(10, tronquer(RAYON * s)),
          std::max(1, tronquer(LIGNE * s)),
          tronquer(DIST_NOM * s),
          tronquer(DIST_CLUB * s),
          std::max(8, tronquer(POLICE_NOM * s)),
          std::max(6, tronquer(POLICE_CLUB * s)),
          std::max(8, tronquer(POLICE_NUMERO * s))};
}

// With thin lines, 10.25 is doubled to 20.5, rounded to 20 and gives 10.0, while 10.75 gives 11.0.
double arrondi_centre(double v, int ligne) {
  // nearbyint rounds a half to the even neighbour in the default rounding mode.
  return ligne <= 2 ? std::nearbyint(v * 2) / 2 : std::nearbyint(v);
}

// The pointer aims into `boites`: it lasts only as long as the plan and that vector stay
// unchanged. Null when the slot is not drawn.
const BoiteDessinee* PlanDessin::boite(const std::string& slot) const {
  for (const auto& b : boites) {
    if (b.slot == slot) return &b;
  }
  return nullptr;
}

PlanDessin planifier_dessin(int n, const LectureBracket& lecture, int largeur, int hauteur, double zoom) {
  PlanDessin plan;
  const auto message = [&](const char* texte) {
    plan.message = MessageDessine{texte, tronquer(500 * zoom), tronquer(200 * zoom), std::max(9, tronquer(12 * zoom))};
  };
  if (n < 2) {
    message(TEXTE_TROP_PEU_COMBATTANTS);
    return plan;
  }
  const auto slots = slots_affiches(n);
  if (slots.empty()) {
    message(TEXTE_FORMAT_INCONNU);
    plan.format_inconnu = true;
    return plan;
  }
  plan.echelle = _calculer_echelle_et_offsets(slots, largeur, hauteur, zoom);
  plan.tailles = tailles_a_l_echelle(plan.echelle.scale);
  const Echelle& e = plan.echelle;
  const Tailles& t = plan.tailles;
  const Coordonnees& coords = setup_coords();
  const auto coin = [&](const std::string& slot) -> std::optional<std::pair<int, int>> {
    const auto b = base_slot(slot);
    if (!b) return std::nullopt;
    return std::pair{tronquer(b->first * e.scale + e.x_offset), tronquer(b->second * e.scale + e.y_offset)};
  };
  const auto shown = [&](const std::string& slot) { return std::find(slots.begin(), slots.end(), slot) != slots.end(); };

  for (const auto& slot : slots) {
    if (est_slot_vainqueur(slot)) continue;
    const auto p = coin(slot);
    if (!p) continue;
    const auto [x, y] = *p;
    const double droite = x + t.box_w + t.stub;
    plan.connecteurs.push_back({double(x + t.box_w), double(y + t.box_h / 2), droite, double(y + t.box_h / 2)});
    // Each pair is joined once, from its blue corner; a red slot gets only its stub.
    if (slot.find('B') == std::string::npos) continue;
    std::string rouge = slot;
    std::replace(rouge.begin(), rouge.end(), 'B', 'R');
    const auto pr = shown(rouge) ? coin(rouge) : std::nullopt;
    if (!pr) continue;
    const int yr = pr->second;
    plan.connecteurs.push_back({droite, double(yr + t.box_h / 2), droite, double(y + t.box_h / 2)});
    // Halfway between the two box centres, in whole pixels. At scale 1 without offset, DR1 at 85
    // and DB1 at 265 give 175 + 19 = 194, the centre of FR1.
    const double ym = (yr + y) / 2 + t.box_h / 2;
    const auto lettre_suivante = descendance(lettre_slot(slot));
    double x_suivant = x;
    if (lettre_suivante) {
      if (const auto c = coords.col_x.find(std::string(1, *lettre_suivante)); c != coords.col_x.end()) {
        x_suivant = tronquer(c->second * e.scale + e.x_offset);
      }
    }
    plan.connecteurs.push_back({droite, ym, x_suivant, ym});
  }

  for (const auto& slot : slots) {
    const auto p = coin(slot);
    if (!p) continue;
    BoiteDessinee b;
    b.slot = slot;
    b.x = p->first;
    b.y = p->second;
    b.w = t.box_w;
    b.h = t.box_h;
    b.couleur = couleur_boite(slot);
    // A box without a fighter is still planned, with empty text lines.
    b.combattant = lecture.combattant_slot(slot);
    b.cx = b.x + t.box_w / 2.0;
    b.y_nom = b.y + t.dist_nom;
    b.y_club = b.y + t.dist_club;
    if (b.combattant) {
      b.ligne_nom = ligne_nom(*b.combattant);
      b.tete_de_serie = b.combattant->tete_de_serie;
      b.ligne_club = b.combattant->club;
    }
    plan.boites.push_back(std::move(b));
  }

  for (const auto& combat : obtenir_combats_logiques(n)) {
    const auto numero = lecture.numero_niveau(combat.niveau);
    const auto br = base_slot(combat.slot_rouge);
    const auto bb = base_slot(combat.slot_bleu);
    // A level without a stored fight number gets no circle.
    if (!numero || !br || !bb) continue;
    // The circle sits on the vertical line joining the two corners, computed from untruncated base
    // positions and rounded only at the end.
    const double cx = br->first * e.scale + e.x_offset + t.box_w + t.stub;
    const double cy = (br->second + bb->second) / 2.0 * e.scale + e.y_offset + t.box_h / 2.0;
    plan.cercles.push_back({combat.niveau, arrondi_centre(cx, t.ligne), arrondi_centre(cy, t.ligne), t.rayon,
                            std::to_string(*numero)});
  }
  return plan;
}

std::optional<std::string> slot_au_point(const PlanDessin& plan, double x, double y) {
  const BoiteDessinee* meilleure = nullptr;
  for (const auto& b : plan.boites) {
    if (!b.contient(x, y)) continue;
    // The strict comparison keeps the first box in plan order when areas are equal.
    if (!meilleure || b.w * b.h < meilleure->w * meilleure->h) meilleure = &b;
  }
  if (!meilleure) return std::nullopt;
  return meilleure->tag();
}

bool Zoom::zoom_in() {
  if (dixiemes_ >= MAX) return false;
  ++dixiemes_;
  return true;
}

bool Zoom::zoom_out() {
  if (dixiemes_ <= MIN) return false;
  --dixiemes_;
  return true;
}

ActionMolette action_molette(int delta, bool ctrl) {
  const bool vers_utilisateur = delta < 0;
  if (ctrl) return vers_utilisateur ? ActionMolette::ZoomArriere : ActionMolette::ZoomAvant;
  return vers_utilisateur ? ActionMolette::DefilerBas : ActionMolette::DefilerHaut;
}

int CumulMolette::ajouter(int delta) {
  // Three deltas of 50 give one step and leave 30; a following -40 drops that 30 and starts from
  // -40.
  if ((delta > 0 && reste_ < 0) || (delta < 0 && reste_ > 0)) reste_ = 0;
  reste_ += delta;
  const int pas = reste_ / CRAN;  // truncated towards zero: the rest keeps its sign
  reste_ -= pas * CRAN;
  return pas;
}

namespace {

// Gives `debut` when the bounds are reversed, a case std::clamp does not allow.
double dans(double v, double debut, double fin) { return std::max(debut, std::min(v, fin)); }

// A drawing from 100 to 300 in a canvas of 400 gets 100 on each side, hence a region from 0 to
// 400.
PlageVue region_elargie(double debut, double fin, double taille, double position) {
  const double contenu = fin - debut;
  const double marge = contenu < taille ? (taille - contenu) / 2 : 0;
  return {debut - marge, fin + marge, position};
}

}  // namespace

PlageVue recentrer(double debut, double fin, double taille, double position) {
  PlageVue v = region_elargie(debut, fin, taille, position);
  const double cible = dans((v.debut + v.fin) / 2 - taille / 2, v.debut, std::max(v.debut, v.fin - taille));
  // A gap of at most 0.2 % of the region leaves the position alone: 2 units for a region of 1000.
  if (std::abs(position - cible) > 0.002 * (v.fin - v.debut)) v.haut = cible;
  return v;
}

PlageVue butees_verticales(double y1, double y2, double hauteur, const PlageVue& vue, double ratio) {
  const double contenu = y2 - y1;
  if (hauteur <= 5 || contenu <= 1) return vue;
  PlageVue v = vue;
  double cible = vue.haut;
  if (contenu <= hauteur) {
    v = region_elargie(y1, y2, hauteur, vue.haut);
    const double centre = y1 - (hauteur - contenu) / 2;
    // Within 2 pixels of the centre the view stays where it is.
    if (std::abs(vue.haut - centre) > 2) cible = centre;
  } else {
    // A canvas of 500 at ratio 0.18 gives a margin of 90, so a drawing from 0 to 1000 allows
    // positions from -90 to 590.
    const double marge = std::max(40.0, hauteur * std::clamp(ratio, 0.0, 0.45));
    cible = dans(vue.haut, y1 - marge, y2 - hauteur + marge);
  }
  // The scroll region has the last word: the margin is reachable only as far as the region passed
  // in already extends beyond the drawing.
  v.haut = dans(cible, v.debut, std::max(v.debut, v.fin - hauteur));
  return v;
}

}  // namespace korvalis
