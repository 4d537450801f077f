#include "console/pcg_random.h"

#include <cstdint>

namespace vornek {

void PcgRandom::seed(TimeOfDay time) {
  // The whole clock reading, nanoseconds included, so that two runs started
  // within the same hundredth of a second still differ.
  const std::uint64_t initialState =
      static_cast<std::uint64_t>(time.seconds) * 1000000000ULL +
      static_cast<std::uint64_t>(time.nanoseconds);
  const std::uint64_t sequence = static_cast<std::uint64_t>(time.seconds);
  state_ = 0;
  increment_ = (sequence << 1u) | 1u;
  nextBits();
  state_ += initialState;
  nextBits();
}

std::uint32_t PcgRandom::nextBits() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + increment_;
  const auto xorShifted =
      static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

float fractionOfBits(std::uint32_t bits) {
  // The top 24 bits make a float exactly, so r never rounds up to 1.
  return static_cast<float>(bits >> 8) * 0x1p-24f;
}

float PcgRandom::nextRandom() { return fractionOfBits(nextBits()); }

}  // namespace vornek
