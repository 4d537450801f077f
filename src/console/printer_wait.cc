#include "console/printer_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace vornek {

PrinterWait waitForPrinter(int fd, short events,
                           PrinterClock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - PrinterClock::now())
                          .count();
    if (left <= 0) return PrinterWait::kTimedOut;
    struct pollfd p {
      fd, events, 0
    };
    const int n =
        poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (n > 0) return PrinterWait::kReady;
    if (n < 0 && errno != EINTR) return PrinterWait::kFailed;
  }
}

}  // namespace vornek
