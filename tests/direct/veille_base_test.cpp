#include "direct/veille_base.h"

#include <gtest/gtest.h>

#include "competition_direct.h"

namespace korvalis {
namespace {

TEST(VeilleBase, ChangeApresUneEcritureSeulement) {
  test::CompetitionDirect c;
  VeilleBase v(c.db());
  EXPECT_TRUE(v.a_change());  // the first look
  EXPECT_FALSE(v.a_change());
  c.gagner(1, 1, true, "Soumission");
  EXPECT_TRUE(v.a_change());
  EXPECT_FALSE(v.a_change());
#if !defined(_WIN32)  // Windows refuses to remove a file that the watcher's connection holds open
  std::filesystem::remove(c.db());
  EXPECT_TRUE(v.a_change());  // gone
  EXPECT_FALSE(v.a_change());
#endif
}

}  // namespace
}  // namespace korvalis
