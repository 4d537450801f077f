#ifndef VORNEK_CONSOLE_PRINTER_WAIT_H_
#define VORNEK_CONSOLE_PRINTER_WAIT_H_

#include <chrono>

#include "console/break_watch.h"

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

/// How a wait for a printer ended.
enum class PrinterWait {
  kReady,     ///< the descriptor has an event (or a hang-up, or an error)
  kTimedOut,  ///< the deadline passed first
  kBroken,    ///< the user broke the run off (Ctrl+C) meanwhile
};

/// Waits until `fd` reports one of `events` (poll events), a hang-up or an
/// error, but not past `deadline`, through `watch`, so that the user can
/// break the wait off. Every wait on a printer goes through here.
PrinterWait waitForPrinter(int fd, short events,
                           PrinterClock::time_point deadline,
                           BreakWatch& watch);

}  // namespace vornek

#endif  // VORNEK_CONSOLE_PRINTER_WAIT_H_
