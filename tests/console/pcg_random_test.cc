#include "console/pcg_random.h"

#include <gtest/gtest.h>

#include <set>

namespace vornek {
namespace {

TEST(PcgRandom, FractionsStayBelowOne) {
  PcgRandom random;
  random.seed({1766400000, 123456789});
  float lowest = 1, highest = 0;
  for (int i = 0; i < 100000; ++i) {
    const float r = random.nextRandom();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  EXPECT_LT(lowest, 0.001f);
  EXPECT_GT(highest, 0.999f);
}

TEST(PcgRandom, RunsStartedInTheSameHundredthOfASecondDiffer) {
  std::set<float> firsts;
  for (std::int64_t ns = 0; ns < 10000000; ns += 1000000) {
    PcgRandom random;
    random.seed({1766400000, ns});
    firsts.insert(random.nextRandom());
  }
  EXPECT_EQ(10u, firsts.size());
}

TEST(PcgRandom, TheSameSeedGivesTheSameSequence) {
  PcgRandom a, b;
  a.seed({42, 7});
  b.seed({42, 7});
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.nextRandom(), b.nextRandom());
}

}  // namespace
}  // namespace vornek
