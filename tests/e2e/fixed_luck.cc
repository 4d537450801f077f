// The luck of the test build of the program, so that end-to-end tests can
// assert the values on the sheet: the fractions .9 .9 .9 .1 .1 .1 .5 over
// and over, whatever the clock says. A die of five faces shows 6 6 6 2 2 2 4
// in turn; seven is prime to the three draws of a roll, so the rolls come
// round to the sums 18, 6, 16, 10, 12, 14 and 8, and every race and class
// finds its scores.
#include <array>
#include <cstddef>

#include "console/program_random.h"

namespace vornek {

namespace {

struct FixedLuck final : RandomSource {
  void seed(TimeOfDay) override {}
  float nextRandom() override {
    const float r = kFractions[next];
    next = (next + 1) % kFractions.size();
    return r;
  }
  static constexpr std::array<float, 7> kFractions = {0.9f, 0.9f, 0.9f, 0.1f,
                                                      0.1f, 0.1f, 0.5f};
  std::size_t next = 0;
};

}  // namespace

RandomSource& programRandom() {
  static FixedLuck luck;
  return luck;
}

}  // namespace vornek
