#include "windows/printer_wait.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace vornek {

PrinterFault waitForPrinter(HANDLE handle, PrinterWaitTime& time,
                            BreakWatch& watch) {
  time.begin();
  for (;;) {
    const PrinterClock::duration left = time.left();
    if (left <= PrinterClock::duration{}) return PrinterFault::kTimeout;
    const auto asked = std::min<std::chrono::milliseconds>(
        std::chrono::ceil<std::chrono::milliseconds>(left),
        std::chrono::milliseconds(INT_MAX));
    const Waitable what{handle};
    const auto start = PrinterClock::now();
    const WaitOutcome outcome =
        watch.waitOrBreak({&what, 1}, static_cast<int>(asked.count()));
    time.count(asked, PrinterClock::now() - start);
    switch (outcome.kind) {
      case WaitOutcome::Kind::kReady:
        return PrinterFault::kNone;
      case WaitOutcome::Kind::kBreak:
        return PrinterFault::kBreak;
      case WaitOutcome::Kind::kTimedOut:
        break;  // early or not: the patience left decides
    }
  }
}

Event::Event() : handle_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Event::~Event() {
  if (handle_ != nullptr) (void)CloseHandle(handle_);  // nothing to lose
}

}  // namespace vornek
