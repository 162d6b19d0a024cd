// The work area Windows answers in physical pixels, brought to the logical pixels windows use.
#include <gtest/gtest.h>

#include <limits>

#include "platform/zone_travail.h"

namespace korvalis {
namespace {

TEST(ZoneLogique, PhysiqueDiviseParLeRatioBordsVersLInterieur) {
  struct Cas {
    ZoneTravail physique;
    double ratio;
    ZoneTravail logique;
  };
  const Cas cas[] = {
      {{0, 0, 1920, 1040}, 1.0, {0, 0, 1920, 1040}},
      {{0, 0, 1920, 1040}, 1.25, {0, 0, 1536, 832}},
      {{0, 0, 1920, 1032}, 1.5, {0, 0, 1280, 688}},
      {{0, 0, 2732, 1440}, 2.0, {0, 0, 1366, 720}},  // the smallest area accepted, on a 200 % screen
      {{0, 0, 1639, 864}, 1.2, {0, 0, 1365, 720}},   // 864 / 1.2 is 720, not 719
      // A task bar on the left or at the top: the area starts after it, whole pixels inside.
      {{50, 0, 1870, 1080}, 1.5, {34, 0, 1246, 720}},
      {{0, 41, 1920, 1039}, 1.25, {0, 33, 1536, 831}},
      // 0 pixels wide stays 0, never negative.
      {{10, 10, 0, 0}, 1.5, {7, 7, 0, 0}},
      // Not a usable ratio: the answer is kept as it is.
      {{0, 0, 1920, 1040}, 0.0, {0, 0, 1920, 1040}},
      {{0, 0, 1920, 1040}, -2.0, {0, 0, 1920, 1040}},
      {{0, 0, 1920, 1040}, std::numeric_limits<double>::quiet_NaN(), {0, 0, 1920, 1040}},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(zone_logique(c.physique, c.ratio), c.logique)
        << c.physique.x << "," << c.physique.y << " " << c.physique.largeur << "x" << c.physique.hauteur << " / "
        << c.ratio;
  }
}

TEST(ZoneLogique, LongueurEnPixelsPhysiques) {
  struct Cas {
    int logique;
    double ratio;
    int physique;
  };
  const Cas cas[] = {{1366, 1.0, 1366}, {1366, 1.25, 1708}, {683, 1.5, 1025}, {720, 2.0, 1440}, {100, 0.0, 100},
                     {0, 1.5, 0}};
  for (const auto& c : cas) EXPECT_EQ(en_pixels_physiques(c.logique, c.ratio), c.physique) << c.logique << " × " << c.ratio;
}

}  // namespace
}  // namespace korvalis
