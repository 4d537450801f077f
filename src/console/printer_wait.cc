#include "console/printer_wait.h"

#include <algorithm>
#include <climits>

namespace vornek {

PrinterWait waitForPrinter(int fd, short events,
                           PrinterClock::time_point deadline,
                           BreakWatch& watch) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - PrinterClock::now())
                          .count();
    if (left <= 0) return PrinterWait::kTimedOut;
    pollfd p{fd, events, 0};
    const int waitMs = static_cast<int>(std::min<long long>(left, INT_MAX));
    if (watch.waitOrBreak({&p, 1}, waitMs)) return PrinterWait::kBroken;
    // A wait that came back early with nothing set goes on to the deadline.
    if (p.revents != 0) return PrinterWait::kReady;
  }
}

}  // namespace vornek
