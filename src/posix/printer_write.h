#ifndef VORNEK_POSIX_PRINTER_WRITE_H_
#define VORNEK_POSIX_PRINTER_WRITE_H_

#include <string_view>

#include "console/devices.h"
#include "platform/platform.h"
#include "platform/printer_wait.h"

namespace vornek {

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

#endif  // VORNEK_POSIX_PRINTER_WRITE_H_
