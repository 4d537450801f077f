/*
 * Turns an absolute deadline into repeated bounded waits on one handle, and wraps the kernel event
 * such waits can use.
 */
#include "windows/printer_wait.h"

#include <algorithm>
#include <climits>

namespace vornek {

PrinterFault waitForPrinter(HANDLE handle, PrinterClock::time_point deadline,
                            BreakWatch& watch) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - PrinterClock::now())
                          .count();
    // The cast drops fractions, so 0.9 ms left already counts as timed out.
    if (left <= 0) return PrinterFault::kTimeout;
    // A longer remainder is cut to INT_MAX ms, nearly 25 days; the loop then waits again.
    const int waitMs = static_cast<int>(std::min<long long>(left, INT_MAX));
    const Waitable what{handle};
    switch (watch.waitOrBreak({&what, 1}, waitMs).kind) {
      case WaitOutcome::Kind::kReady:
        return PrinterFault::kNone;
      case WaitOutcome::Kind::kBreak:
        return PrinterFault::kBreak;
      case WaitOutcome::Kind::kTimedOut:
        break;  // early or not: the deadline decides
    }
  }
}

Event::Event() : handle_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Event::~Event() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

}  // namespace vornek
