/*
 * Writes first and waits only when the descriptor takes nothing, so patience is spent on a stalled
 * printer alone.
 */
#include "posix/printer_write.h"

#include <unistd.h>

#include <cerrno>

namespace vornek {

PrinterWrite writeToPrinter(int fd, std::string_view bytes,
                            PrinterWaitTime& time, BreakWatch& watch) {
  time.renew();
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      // A write may take only part: after 3 of 10 bytes, the next round offers the other 7.
      bytes.remove_prefix(static_cast<std::size_t>(n));
      time.renew();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      // The fault stays kNone here, so a caller must check both fields.
      return {PrinterFault::kNone, errno};
    }
    // Not taking bytes now: wait, but not for ever.
    const PrinterFault waited =
        waitForPrinter({fd, Waitable::For::kWriting}, time, watch);
    if (waited != PrinterFault::kNone) return {waited, 0};
  }
  return {};
}

}  // namespace vornek
