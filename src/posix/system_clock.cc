/*
 * Answers each request for the time with a fresh system call.
 */
#include "posix/system_clock.h"

#include <time.h>

#include <cstdint>

namespace vornek {

TimeOfDay SystemClock::now() {
  struct timespec t {};
  // This clock can jump backwards when the system time is set.
  clock_gettime(CLOCK_REALTIME, &t);
  return {static_cast<std::int64_t>(t.tv_sec),
          static_cast<std::int64_t>(t.tv_nsec)};
}

}  // namespace vornek
