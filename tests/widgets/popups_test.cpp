// Size and position of the popups, without a display.
#include <gtest/gtest.h>

#include "widgets/popup_geometrie.h"

namespace korvalis {
namespace {

// The area is 40 pixels shorter than the 1366 by 768 screen it is paired with in the last test.
// Those 40 pixels explain the odd heights expected below.
const ZoneTravail ZONE_1366{0, 0, 1366, 728};

// Each side takes the largest of the target share, the content and the minimum. Width: 341 (a
// quarter of 1366), 380 and 400 give 400. Height: 436, 560 and 500 give 560. Centring then leaves
// (1366 - 400) / 2 = 483 and (728 - 560) / 2 = 84.
TEST(GeometriePopup, ContenuPlusPetitQueLeMinimum) {
  const OptionsGeometrie taille{.w_ratio = 0.25, .h_ratio = 0.6, .min_w = 400, .min_h = 500};
  const auto g = calculer_geometrie_popup(ZONE_1366, 380, 560, taille);
  EXPECT_EQ(g, (GeometriePopup{400, 560, 400, 560}));
  EXPECT_EQ(centrer({g.largeur, g.hauteur}, ZONE_1366), (PositionFenetre{483, 84}));
}

// The content asks for 900, but 95% of 728 is 691.6, cut to 691. The remaining 37 pixels halve to
// 18.
TEST(GeometriePopup, HauteurPlafonneeA95PourCent) {
  const OptionsGeometrie taille{.w_ratio = 0.25, .h_ratio = 0.6, .min_w = 400, .min_h = 500};
  const auto g = calculer_geometrie_popup(ZONE_1366, 380, 900, taille);
  EXPECT_EQ(g, (GeometriePopup{400, 691, 400, 691}));
  EXPECT_EQ(centrer({g.largeur, g.hauteur}, ZONE_1366), (PositionFenetre{483, 18}));
}

TEST(GeometriePopup, ValeursParDefautEtContenuTresLarge) {
  // The width is capped at 95% of 1366, which is 1297. The content height of 100 gives way to the
  // default target, about 65% of 728, while the minimum height stays at its default of 240.
  EXPECT_EQ(calculer_geometrie_popup(ZONE_1366, 2000, 100), (GeometriePopup{1297, 473, 1297, 240}));
  // Small content takes the target share of the area.
  EXPECT_EQ(calculer_geometrie_popup(ZONE_1366, 10, 10), (GeometriePopup{614, 473, 360, 240}));
}

TEST(GeometriePopup, LeMinimumDemandeGagneSurLePlafond) {
  const OptionsGeometrie taille{.min_w = 2000, .min_h = 1000};
  const auto g = calculer_geometrie_popup(ZONE_1366, 100, 100, taille);
  EXPECT_EQ(g.largeur, 2000);
  EXPECT_EQ(g.hauteur, 1000);
  // The minimum size itself stays under the cap.
  EXPECT_EQ(g.min_largeur, 1297);
  // So the opening size may exceed the area, but the minimum size never holds the user to more
  // than 95% of it.
  EXPECT_EQ(g.min_hauteur, 691);
}

// A real dimension of 0 or 1 means the window has not been laid out yet. The requested size then
// replaces both dimensions, not just the bad one, because a mix of the two would describe no
// actual window. The minimum is applied afterwards, side by side.
TEST(Centrage, TailleReelleOuDemandeeEtMinimum) {
  EXPECT_EQ(taille_a_centrer({300, 200}, {50, 60}, {0, 0}), (TailleFenetre{300, 200}));
  EXPECT_EQ(taille_a_centrer({1, 200}, {50, 60}, {0, 0}), (TailleFenetre{50, 60}));
  EXPECT_EQ(taille_a_centrer({300, 0}, {50, 60}, {0, 0}), (TailleFenetre{50, 60}));
  // A minimum larger than the window is what it is centred with.
  EXPECT_EQ(taille_a_centrer({300, 200}, {50, 60}, {500, 150}), (TailleFenetre{500, 200}));
  const auto t = taille_a_centrer({300, 200}, {0, 0}, {500, 400});
  EXPECT_EQ(centrer(t, ZONE_1366), (PositionFenetre{433, 164}));
}

TEST(Centrage, ReferenceArrondiEtCoordonneesNegatives) {
  const ZoneTravail zone{0, 40, 1920, 1000};
  const ZoneTravail parent{100, 200, 600, 400};
  const TailleFenetre ecran{1920, 1080};
  EXPECT_EQ(reference_de_centrage(true, zone, parent, ecran), zone);  // the parent does not move it
  EXPECT_EQ(reference_de_centrage(false, zone, parent, ecran), parent);
  // Without a parent the whole screen is the reference, placed at 0, 0.
  EXPECT_EQ(reference_de_centrage(false, zone, std::nullopt, ecran), (ZoneTravail{0, 0, 1920, 1080}));

  EXPECT_EQ(centrer({401, 301}, zone), (PositionFenetre{759, 389}));  // 1519 / 2 and 699 / 2 rounded down
  EXPECT_EQ(centrer({200, 100}, parent), (PositionFenetre{300, 350}));
  // Larger than the reference: rounded down, then kept on the screen.
  EXPECT_EQ(centrer({2001, 1101}, zone), (PositionFenetre{0, 0}));
  // Halves are rounded towards minus infinity: -51 gives -26, where C++ division would give -25
  // and a position of 5.
  EXPECT_EQ(centrer({101, 50}, ZoneTravail{30, 30, 50, 50}), (PositionFenetre{4, 30}));  // 30 + (-51 // 2) = 4
}

TEST(ZoneTravailPopups, PlateformeSaufMargesMacOS) {
  const ZoneTravail plateforme{0, 30, 1440, 780};
  // On macOS the whole screen replaces the area reported by the platform. The other systems keep
  // the reported area.
  EXPECT_EQ(zone_travail_popups(Systeme::MacOS, plateforme, {1440, 900}), (ZoneTravail{0, 0, 1440, 900}));
  EXPECT_EQ(zone_travail_popups(Systeme::Windows, {0, 0, 1366, 728}, {1366, 768}), (ZoneTravail{0, 0, 1366, 728}));
  EXPECT_EQ(zone_travail_popups(Systeme::Autre, {0, 0, 1366, 768}, {1366, 768}), (ZoneTravail{0, 0, 1366, 768}));
}

}  // namespace
}  // namespace korvalis
