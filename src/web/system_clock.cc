/*
 * Splits the host's milliseconds into whole seconds and nanoseconds.
 */
#include "web/system_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "web/host.h"

namespace vornek {

TimeOfDay SystemClock::now() {
  const double ms = hostNowMs();
  const double seconds = std::floor(ms / 1000);
  const double nanoseconds = std::round((ms - seconds * 1000) * 1e6);
  // A rest just under 1000 ms could round up to 1000000000, so the cap keeps it below a full
  // second.
  return {static_cast<std::int64_t>(seconds),
          std::min(static_cast<std::int64_t>(nanoseconds),
                   std::int64_t{999999999})};
}

}  // namespace vornek
