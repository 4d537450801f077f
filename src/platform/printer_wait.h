#ifndef VORNEK_PLATFORM_PRINTER_WAIT_H_
#define VORNEK_PLATFORM_PRINTER_WAIT_H_

#include "console/printer_fault.h"
#include "platform/platform.h"
#include "platform/printer_patience.h"

namespace vornek {

/// Waits until `what` is ready (a hang-up or an error counts as ready: the
/// next read or write tells), while `time` has patience left, through
/// `watch`, so that the user can break the wait off. Returns kNone when it
/// is ready, kTimeout when the patience ran out first (a thing found ready
/// at the last look then still counts as ready) and kBreak when the user
/// broke the run off meanwhile. Every wait on a printer, on every platform,
/// goes through here.
[[nodiscard]] PrinterFault waitForPrinter(const Waitable& what,
                                          PrinterWaitTime& time,
                                          BreakWatch& watch);

}  // namespace vornek

#endif  // VORNEK_PLATFORM_PRINTER_WAIT_H_
