#include "bracket/geometrie_tableau.h"

#include <gtest/gtest.h>

#include <set>

#include "base/texte.h"
#include "bracket/slots.h"

namespace korvalis {
namespace {

TEST(GeometrieTableau, CasesMontreesDepuisLesEntrees) {
  struct Cas {
    int n;
    std::vector<std::string> slots;
  };
  const std::vector<Cas> cas = {
      {2, {"FR1", "FB1", "VAINQUEUR"}},
      {3, {"DR1", "DB1", "FR1", "FB1", "VAINQUEUR"}},
      {5, {"QR1", "QB1", "DR1", "DB1", "DR2", "DB2", "FR1", "FB1", "VAINQUEUR"}},
      {9, {"HR6", "HB6", "QR1", "QB1", "QR2", "QB2", "QR3", "QB3", "QR4", "QB4", "DR1", "DB1", "DR2", "DB2", "FR1",
           "FB1", "VAINQUEUR"}},
      {1, {}},
      {17, {}},
  };
  for (const auto& c : cas) {
    const auto montres = slots_affiches(c.n);
    EXPECT_EQ(std::set<std::string>(montres.begin(), montres.end()), std::set<std::string>(c.slots.begin(), c.slots.end()))
        << c.n;
    EXPECT_EQ(montres.size(), c.slots.size()) << c.n;  // each once
  }
}

TEST(GeometrieTableau, EchelleEtTaillesDesExemples) {
  struct Cas {
    int n, largeur, hauteur;
    double zoom;
    double scale;
    int x_offset, y_offset;
    Tailles tailles;
  };
  const std::vector<Cas> cas = {
      // 1128 × 708 of content on 1200 × 700: the height sets the scale.
      {16, 1200, 700, 1.0, 660.0 / 708, 46, 1, {171, 35, 13, 11, 1, 11, 24, 9, 7, 8}},
      // Twice as large: it overflows both ways and starts 20 pixels from the edges.
      {16, 1200, 700, 2.0, 2 * 660.0 / 708, -35, -17, {343, 70, 27, 22, 3, 22, 48, 18, 14, 14}},
      // Never enlarged at zoom 1 on a big canvas: base size, centred.
      {16, 3000, 2000, 1.0, 1.0, 906, 626, {184, 38, 15, 12, 2, 12, 26, 10, 8, 8}},
      // A two-pool final (FR1, FB1 and the winner): 438 × 398 of content.
      {2, 1366, 600, 1.0, 1.0, (1366 - 438) / 2 - 720, (600 - 398) / 2 - 175, {184, 38, 15, 12, 2, 12, 26, 10, 8, 8}},
      // A small canvas at the lowest zoom: floors of the circle, line and fonts.
      {8, 400, 300, 0.5, 0.5 * 260.0 / 668, 0, 0, {}},
  };
  for (const auto& c : cas) {
    const auto e = _calculer_echelle_et_offsets(slots_affiches(c.n), c.largeur, c.hauteur, c.zoom);
    EXPECT_NEAR(e.scale, c.scale, 1e-9) << c.n << " " << c.largeur;
    if (c.tailles == Tailles{}) {
      const auto t = tailles_a_l_echelle(e.scale);
      EXPECT_EQ(t.rayon, 10);
      EXPECT_EQ(t.ligne, 1);
      EXPECT_EQ(t.police_nom, 8);
      EXPECT_EQ(t.police_club, 6);
      EXPECT_EQ(t.police_numero, 8);
      continue;
    }
    EXPECT_EQ(e.x_offset, c.x_offset) << c.n << " " << c.largeur;
    EXPECT_EQ(e.y_offset, c.y_offset) << c.n << " " << c.largeur;
    EXPECT_EQ(tailles_a_l_echelle(e.scale), c.tailles) << c.n << " " << c.largeur;
  }
  EXPECT_NEAR(_calculer_echelle_et_offsets(slots_affiches(16), 1200, 700, 1.0).scale, 0.9322, 1e-4);
  // A canvas not laid out yet: the zoom itself and 20-pixel offsets.
  const auto e = _calculer_echelle_et_offsets(slots_affiches(16), 4, 700, 1.5);
  EXPECT_EQ(e.scale, 1.5);
  EXPECT_EQ(e.x_offset, 30);
}

TEST(GeometrieTableau, MessagesPourTropPeuEtFormatInconnu) {
  struct Cas {
    int n;
    double zoom;
    const char* texte;
    int x, y, taille;
  };
  for (const Cas& c : {Cas{1, 1.0, TEXTE_TROP_PEU_COMBATTANTS, 500, 200, 12}, Cas{0, 0.5, TEXTE_TROP_PEU_COMBATTANTS, 250, 100, 9},
                       Cas{49, 2.0, TEXTE_FORMAT_INCONNU, 1000, 400, 24}}) {
    const auto plan = planifier_dessin(c.n, {}, 1200, 700, c.zoom);
    ASSERT_TRUE(plan.message);
    EXPECT_EQ(plan.message->texte, c.texte);
    EXPECT_EQ(plan.message->x, c.x);
    EXPECT_EQ(plan.message->y, c.y);
    EXPECT_EQ(plan.message->taille, c.taille);
    EXPECT_TRUE(plan.boites.empty());
    EXPECT_EQ(plan.format_inconnu, c.n > 16);
  }
}

TEST(GeometrieTableau, ArrondiDesCentres) {
  struct Cas { double v; int ligne; double attendu; };
  for (const Cas& c : {Cas{10.25, 1, 10.0}, Cas{10.26, 2, 10.5}, Cas{10.75, 2, 11.0}, Cas{10.5, 3, 10.0}, Cas{11.5, 3, 12.0}}) {
    EXPECT_EQ(arrondi_centre(c.v, c.ligne), c.attendu) << c.v << " " << c.ligne;
  }
}

TEST(VueTableau, ZoomEnDixiemesEntreLesBornes) {
  Zoom z;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(z.zoom_out());
  EXPECT_EQ(z.valeur(), 0.5);
  EXPECT_FALSE(z.zoom_out());
  z.reset();
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(z.zoom_in());
  EXPECT_EQ(z.valeur(), 2.0);
  EXPECT_FALSE(z.zoom_in());
  EXPECT_EQ(z.dixiemes(), 20);
}

TEST(VueTableau, MoletteDansLesDeuxSens) {
  struct Cas { int delta; bool ctrl; ActionMolette action; };
  for (const Cas& c : {Cas{120, false, ActionMolette::DefilerHaut}, Cas{-120, false, ActionMolette::DefilerBas},
                       Cas{120, true, ActionMolette::ZoomAvant}, Cas{-15, true, ActionMolette::ZoomArriere},
                       Cas{0, false, ActionMolette::DefilerHaut}}) {
    EXPECT_EQ(action_molette(c.delta, c.ctrl), c.action) << c.delta << c.ctrl;
  }
}

// A notch per mouse event; small deltas add up to a step, and turning back drops the rest.
TEST(VueTableau, CransDeMoletteCumules) {
  struct Cas {
    std::vector<int> deltas;
    std::vector<int> pas;
  };
  const std::vector<Cas> cas = {
      {{120, -120, 240}, {1, -1, 2}},
      {{40, 40, 40, 40}, {0, 0, 1, 0}},
      {{-15, -15, -15, -15, -15, -15, -15, -15}, {0, 0, 0, 0, 0, 0, 0, -1}},
      {{100, -30, -100}, {0, 0, -1}},
      {{0, 130, 110}, {0, 1, 1}},
  };
  for (const auto& c : cas) {
    CumulMolette m;
    std::vector<int> pas;
    for (int d : c.deltas) pas.push_back(m.ajouter(d));
    EXPECT_EQ(pas, c.pas) << c.deltas.size();
  }
}

TEST(VueTableau, RecentrageEtButees) {
  // A drawing narrower than the canvas: the region widens equally and the view shows it centred.
  auto v = recentrer(100, 500, 1000, 0);
  EXPECT_EQ(v.debut, -200);
  EXPECT_EQ(v.fin, 800);
  EXPECT_EQ(v.haut, -200);
  // Wider: the view centred on the drawing.
  v = recentrer(0, 2000, 1000, 0);
  EXPECT_EQ(v.haut, 500);
  // Vertical stops: a fitting drawing comes back to its centred top, a tall one stays inside.
  v = butees_verticales(100, 500, 800, {100, 500, 0});
  EXPECT_EQ(v.haut, -100);
  v = butees_verticales(0, 2000, 700, {0, 2000, 1900});
  EXPECT_EQ(v.haut, 1300);
  v = butees_verticales(0, 2000, 700, {0, 2000, 600});
  EXPECT_EQ(v.haut, 600);
}

}  // namespace
}  // namespace korvalis
