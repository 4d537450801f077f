#ifndef VORNEK_CONSOLE_SYSTEM_RANDOM_H_
#define VORNEK_CONSOLE_SYSTEM_RANDOM_H_

#include <random>

#include "console/devices.h"

namespace vornek {

/// The system's real-time clock.
class SystemClock : public Clock {
 public:
  TimeOfDay now() override;
};

/// Random fractions from a Mersenne Twister (std::mt19937).
class TwisterRandom : public RandomSource {
 public:
  void seed(TimeOfDay time) override;
  float next() override;

 private:
  std::mt19937 engine_;
};

}  // namespace vornek

#endif  // VORNEK_CONSOLE_SYSTEM_RANDOM_H_
