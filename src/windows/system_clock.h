#ifndef VORNEK_WINDOWS_SYSTEM_CLOCK_H_
#define VORNEK_WINDOWS_SYSTEM_CLOCK_H_

#include "console/devices.h"

namespace vornek {

/// The system's time of day to its full resolution of 100 ns
/// (GetSystemTimePreciseAsFileTime), counted from the Unix epoch.
class SystemClock final : public Clock {
 public:
  TimeOfDay now() override;
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_SYSTEM_CLOCK_H_
