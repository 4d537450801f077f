#include "console/printer_wait.h"

#include <algorithm>
#include <climits>

namespace vornek {

PrinterFault waitForPrinter(int fd, short events,
                            PrinterClock::time_point deadline,
                            BreakWatch& watch) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - PrinterClock::now())
                          .count();
    if (left <= 0) return PrinterFault::kTimeout;
    pollfd p{fd, events, 0};
    const int waitMs = static_cast<int>(std::min<long long>(left, INT_MAX));
    if (watch.waitOrBreak({&p, 1}, waitMs)) return PrinterFault::kBreak;
    // A wait that came back early with nothing set goes on to the deadline.
    if (p.revents != 0) return PrinterFault::kNone;
  }
}

}  // namespace vornek
