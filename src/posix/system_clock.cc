#include "posix/system_clock.h"

#include <time.h>

#include <cstdint>

namespace vornek {

TimeOfDay SystemClock::now() {
  struct timespec t {};
  (void)clock_gettime(CLOCK_REALTIME, &t);  // every system has this clock
  return {static_cast<std::int64_t>(t.tv_sec),
          static_cast<std::int64_t>(t.tv_nsec)};
}

}  // namespace vornek
