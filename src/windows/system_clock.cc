/*
 * Reads the system's UTC time as one 64-bit tick count and splits it into Unix seconds and
 * nanoseconds.
 */
#include "windows/system_clock.h"

#include <windows.h>

#include <cstdint>

namespace vornek {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // 100 ns each
constexpr std::int64_t kNanosecondsPerTick = 100;
// From 1601-01-01, where the system's time starts, to 1970-01-01.
constexpr std::int64_t kEpochSeconds = 11'644'473'600;

}  // namespace

TimeOfDay SystemClock::now() {
  FILETIME time{};
  GetSystemTimePreciseAsFileTime(&time);
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
      time.dwLowDateTime);
  // For example, 116444736000000005 ticks are 11644473600 s and 5 ticks, which gives 0 s and 500
  // ns.
  return {ticks / kTicksPerSecond - kEpochSeconds,
          (ticks % kTicksPerSecond) * kNanosecondsPerTick};
}

}  // namespace vornek
