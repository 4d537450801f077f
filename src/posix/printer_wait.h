#ifndef VORNEK_POSIX_PRINTER_WAIT_H_
#define VORNEK_POSIX_PRINTER_WAIT_H_

#include <poll.h>

#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "console/devices.h"
#include "platform/platform.h"

namespace vornek {

/// The clock of every printer wait.
using PrinterClock = std::chrono::steady_clock;

/// The patience a printer has used up. The quiet time counts only the
/// time spent in waits on the printer, and of each wait no more than it
/// asked for; the whole copy's time counts from the first wait or write,
/// less what the waits took beyond what they asked for. So time in which
/// the program was stopped does not count.
class PrinterWaitTime {
 public:
  explicit PrinterWaitTime(PrinterPatience patience) : patience_(patience) {}

  /// The copy's time starts now, unless it has already.
  void begin();
  /// The printer made progress: its quiet time starts again.
  void renew();
  /// Counts a wait on the printer that asked for `asked` and took `took`.
  void count(PrinterClock::duration asked, PrinterClock::duration took);
  /// What is left before one of the bounds is reached; zero once it is.
  PrinterClock::duration left() const;
  /// What is left of the whole copy's bound; max() without one.
  PrinterClock::duration wholeLeft() const;
  /// True the first time it is asked once nothing is left: the last look
  /// at a printer that may have answered in the meantime.
  bool lastLook() { return !std::exchange(lookedLast_, true); }

 private:
  PrinterPatience patience_;
  PrinterClock::duration quiet_{};
  std::optional<PrinterClock::time_point> start_;  ///< of the whole copy
  PrinterClock::duration excused_{};  ///< waits' time beyond what they asked
  bool lookedLast_ = false;
};

/// Waits until `fd` reports one of `events` (poll events), a hang-up or an
/// error, while `time` has patience left, through `watch`, so that the
/// user can break the wait off. Gives kNone when the descriptor is ready,
/// kTimeout when the patience ran out first (a descriptor found ready then
/// still counts as ready) and kBreak when the user broke the run off
/// meanwhile. Every wait on a printer goes through here.
[[nodiscard]] PrinterFault waitForPrinter(int fd, short events,
                                          PrinterWaitTime& time,
                                          BreakWatch& watch);

/// How writing to a printer ended: everything written (kNone, no error),
/// the fault of a wait, or the errno of a write that failed.
struct PrinterWrite {
  PrinterFault fault = PrinterFault::kNone;
  int error = 0;
};

/// Writes all of `bytes` to `fd`, waiting through `watch` while it takes
/// nothing, each byte taken renewing `time`. A hang-up or an error that a
/// wait reports is left to the next write to tell (EPIPE, EIO, ...).
[[nodiscard]] PrinterWrite writeToPrinter(int fd, std::string_view bytes,
                                          PrinterWaitTime& time,
                                          BreakWatch& watch);

}  // namespace vornek

#endif  // VORNEK_POSIX_PRINTER_WAIT_H_
