// The wait of every printer, built into each platform's library, as its
// last look goes through the platform's unwatched().
#include "platform/printer_wait.h"

#include <algorithm>
#include <chrono>

namespace vornek {

namespace {

using std::chrono::milliseconds;

/// The longest single wait of a printer wait: a stop of the program in the
/// middle of one costs the printer's patience at most this much.
constexpr milliseconds kLongestWait{100};

/// Looks at `what` without waiting and without watching the user.
bool readyNow(const Waitable& what) {
  return unwatched().waitOrBreak({&what, 1}, 0).kind ==
         WaitOutcome::Kind::kReady;
}

}  // namespace

PrinterFault waitForPrinter(const Waitable& what, PrinterWaitTime& time,
                            BreakWatch& watch) {
  time.begin();
  for (;;) {
    const PrinterClock::duration left = time.left();
    // An answer that is there already is taken before any timeout.
    if (left <= PrinterClock::duration{}) {
      return time.lastLook() && readyNow(what) ? PrinterFault::kNone
                                               : PrinterFault::kTimeout;
    }
    const milliseconds slice =
        std::min(std::chrono::ceil<milliseconds>(left), kLongestWait);
    const auto start = PrinterClock::now();
    const WaitOutcome outcome =
        watch.waitOrBreak({&what, 1}, static_cast<int>(slice.count()));
    // A wait that came back later than asked was stopped (or not run):
    // it counts as long as asked.
    time.count(slice, PrinterClock::now() - start);
    if (outcome.kind == WaitOutcome::Kind::kBreak) return PrinterFault::kBreak;
    // A wait that came back early with nothing ready goes on.
    if (outcome.kind == WaitOutcome::Kind::kReady) return PrinterFault::kNone;
  }
}

}  // namespace vornek
