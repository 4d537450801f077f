#ifndef VORNEK_POSIX_PRINTER_WAIT_H_
#define VORNEK_POSIX_PRINTER_WAIT_H_

#include <chrono>
#include <string_view>

#include "console/devices.h"
#include "posix/break_watch.h"

namespace vornek {

/// Seconds a printer may go without taking a character or answering
/// before the run gives up with "Device timeout".
inline constexpr int kPrinterPatienceSeconds = 5;

/// The clock of every printer wait.
using PrinterClock = std::chrono::steady_clock;

/// The end of a printer's patience, counted from now.
inline PrinterClock::time_point printerDeadline() {
  return PrinterClock::now() + std::chrono::seconds(kPrinterPatienceSeconds);
}

/// Waits until `fd` reports one of `events` (poll events), a hang-up or an
/// error, but not past `deadline`, through `watch`, so that the user can
/// break the wait off. Gives kNone when the descriptor is ready, kTimeout
/// when the deadline passed first and kBreak when the user broke the run
/// off meanwhile. Every wait on a printer goes through here.
[[nodiscard]] PrinterFault waitForPrinter(int fd, short events,
                                          PrinterClock::time_point deadline,
                                          BreakWatch& watch);

/// How writing to a printer ended: everything written (kNone, no error),
/// the fault of a wait, or the errno of a write that failed.
struct PrinterWrite {
  PrinterFault fault = PrinterFault::kNone;
  int error = 0;
};

/// Writes all of `bytes` to `fd`, waiting through `watch` while it takes
/// nothing, but never 5 s without progress. A hang-up or an error that a
/// wait reports is left to the next write to tell (EPIPE, EIO, ...).
[[nodiscard]] PrinterWrite writeToPrinter(int fd, std::string_view bytes,
                                          BreakWatch& watch);

}  // namespace vornek

#endif  // VORNEK_POSIX_PRINTER_WAIT_H_
