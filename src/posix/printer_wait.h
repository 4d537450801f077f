#ifndef VORNEK_POSIX_PRINTER_WAIT_H_
#define VORNEK_POSIX_PRINTER_WAIT_H_

#include <poll.h>

#include <string_view>

#include "console/devices.h"
#include "platform/platform.h"

namespace vornek {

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
