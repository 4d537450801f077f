/*
 * Reads the wall clock and turns such a reading into a Mersenne Twister sequence whose 32-bit
 * words become fractions below 1.
 */
#include "console/system_random.h"

#include <time.h>

#include <cstdint>

namespace vornek {

TimeOfDay SystemClock::now() {
  struct timespec t {};
  clock_gettime(CLOCK_REALTIME, &t);
  return {static_cast<std::int64_t>(t.tv_sec),
          static_cast<std::int64_t>(t.tv_nsec)};
}

void TwisterRandom::seed(TimeOfDay time) {
  const auto seconds = static_cast<std::uint64_t>(time.seconds);
  // seed_seq keeps 32 bits of each value, so the seconds go in as two halves.
  std::seed_seq sequence{static_cast<std::uint32_t>(seconds),
                         static_cast<std::uint32_t>(seconds >> 32),
                         static_cast<std::uint32_t>(time.nanoseconds)};
  engine_.seed(sequence);
}

float TwisterRandom::next() {
  // The top 24 bits make a float exactly, so r never rounds up to 1.
  const auto bits = static_cast<std::uint32_t>(engine_() >> 8);
  // The largest input, 16777215, gives 1 - 2^-24.
  return static_cast<float>(bits) * 0x1p-24f;
}

}  // namespace vornek
