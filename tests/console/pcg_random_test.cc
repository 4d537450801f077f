/*
 * Checks that the generator's fractions lie from 0 up to but not including 1 and repeat for equal
 * seeds. nextRandom is fractionOfBits applied to nextBits, so what is proved for each bit pattern
 * holds for the sequence of any seed. Each generator is seeded before its first draw.
 */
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

TEST(PcgRandom, EveryPatternOfBitsMakesAFractionBelowOne) {
  EXPECT_EQ(0.0f, fractionOfBits(0));
  EXPECT_EQ(0.0f, fractionOfBits(0xff));  // the low bits are dropped
  EXPECT_EQ(0.5f, fractionOfBits(0x80000000u));
  // Converted whole to float, this pattern would round up to 2^32 and give 1; dropping eight bits
  // first gives (2^24 - 1) / 2^24.
  EXPECT_EQ(1.0f - 0x1p-24f, fractionOfBits(0xffffffffu));
  // Every value of the 24 bits kept, each with the dropped bits all ones:
  // the fractions climb in steps of 2^-24 and stay below 1, so every seed's
  // sequence does.
  float previous = -1.0f;
  for (std::uint32_t top = 0; top < (1u << 24); ++top) {
    const float r = fractionOfBits((top << 8) | 0xffu);
    ASSERT_EQ(static_cast<float>(top) * 0x1p-24f, r) << top;
    ASSERT_LT(previous, r) << top;
    ASSERT_LT(r, 1.0f) << top;
    previous = r;
  }
}

TEST(PcgRandom, FractionsAreTheTopBitsOfTheSequence) {
  PcgRandom bits, fractions;
  bits.seed({1766400000, 42});
  fractions.seed({1766400000, 42});
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(fractionOfBits(bits.nextBits()), fractions.nextRandom());
  }
}

TEST(PcgRandom, RunsStartedInTheSameHundredthOfASecondDiffer) {
  std::set<float> firsts;
  for (std::int64_t ns = 0; ns < 10000000; ns += 1000000) {
    PcgRandom random;
    random.seed({1766400000, ns});
    firsts.insert(random.nextRandom());
  }
  // A set drops duplicates, so ten entries mean that seeds 1 ms apart gave ten different first
  // fractions.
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
