#ifndef VORNEK_CONSOLE_SYSTEM_CLOCK_H_
#define VORNEK_CONSOLE_SYSTEM_CLOCK_H_

#include "console/devices.h"

namespace vornek {

/// The system's real-time clock (CLOCK_REALTIME, nanoseconds included).
class SystemClock final : public Clock {
 public:
  TimeOfDay now() override;
};

}  // namespace vornek

#endif  // VORNEK_CONSOLE_SYSTEM_CLOCK_H_
