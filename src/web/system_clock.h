#ifndef VORNEK_WEB_SYSTEM_CLOCK_H_
#define VORNEK_WEB_SYSTEM_CLOCK_H_

#include "console/devices.h"

namespace vornek {

/// The browser's clock: the time of day to the fraction of a millisecond
/// that it gives (performance.timeOrigin + performance.now()).
class SystemClock final : public Clock {
 public:
  TimeOfDay now() override;
};

}  // namespace vornek

#endif  // VORNEK_WEB_SYSTEM_CLOCK_H_
