#ifndef VORNEK_CONSOLE_RANDOM_SOURCE_H_
#define VORNEK_CONSOLE_RANDOM_SOURCE_H_

#include <cstdint>

namespace vornek {

/// A reading of the clock at its full resolution.
struct TimeOfDay {
  std::int64_t seconds = 0;      ///< since the epoch
  std::int64_t nanoseconds = 0;  ///< within the second
};

/// A uniform sequence of fractions, behind an interface so that tests can
/// script the luck.
struct RandomSource {
  virtual ~RandomSource() = default;
  /// Starts the sequence from a clock reading.
  virtual void seed(TimeOfDay time) = 0;
  /// The next fraction r, 0 <= r < 1.
  virtual float nextRandom() = 0;
};

}  // namespace vornek

#endif  // VORNEK_CONSOLE_RANDOM_SOURCE_H_
