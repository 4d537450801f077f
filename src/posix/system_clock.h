#ifndef VORNEK_POSIX_SYSTEM_CLOCK_H_
#define VORNEK_POSIX_SYSTEM_CLOCK_H_

#include "console/devices.h"

namespace vornek {

/// The system's real-time clock (CLOCK_REALTIME, nanoseconds included).
class SystemClock final : public Clock {
 public:
  TimeOfDay now() override;
};

}  // namespace vornek

#endif  // VORNEK_POSIX_SYSTEM_CLOCK_H_
