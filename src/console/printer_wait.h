#ifndef VORNEK_CONSOLE_PRINTER_WAIT_H_
#define VORNEK_CONSOLE_PRINTER_WAIT_H_

#include <chrono>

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
  kFailed,    ///< the wait itself failed
};

/// Waits until `fd` reports one of `events` (poll events), a hang-up or an
/// error, but not past `deadline`. Every wait on a printer goes through
/// here.
PrinterWait waitForPrinter(int fd, short events,
                           PrinterClock::time_point deadline);

}  // namespace vornek

#endif  // VORNEK_CONSOLE_PRINTER_WAIT_H_
