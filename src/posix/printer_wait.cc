#include "posix/printer_wait.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

PrinterWrite writeToPrinter(int fd, std::string_view bytes, BreakWatch& watch) {
  auto deadline = printerDeadline();
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      deadline = printerDeadline();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return {PrinterFault::kNone, errno};
    }
    // Not taking bytes now: wait, but not for ever.
    const PrinterFault waited = waitForPrinter(fd, POLLOUT, deadline, watch);
    if (waited != PrinterFault::kNone) return {waited, 0};
  }
  return {};
}

}  // namespace vornek
