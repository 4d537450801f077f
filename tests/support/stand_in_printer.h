#ifndef VORNEK_TESTS_SUPPORT_STAND_IN_PRINTER_H_
#define VORNEK_TESTS_SUPPORT_STAND_IN_PRINTER_H_

#include <gtest/gtest.h>

#include "platform/platform.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vornek::testing {

#if defined(_WIN32)
// What a printer gives its waits: an event that is never signalled, or
// always. Idle, a printer that never answers unless a watch says
// otherwise; ready, one that is ready at once.
class StandInPrinter {
 public:
  explicit StandInPrinter(bool ready)
      : event_(CreateEventW(nullptr, TRUE, ready ? TRUE : FALSE, nullptr)) {
    EXPECT_NE(nullptr, event_);
  }
  ~StandInPrinter() { CloseHandle(event_); }
  StandInPrinter(const StandInPrinter&) = delete;
  StandInPrinter& operator=(const StandInPrinter&) = delete;
  Waitable waitable() const { return {event_}; }

 private:
  HANDLE event_;
};
#else
// What a printer gives its waits: a pipe's read end that never has
// anything to read, or its write end, ready to take. Idle, a printer that
// never answers unless a watch says otherwise; ready, one that is ready at
// once.
class StandInPrinter {
 public:
  explicit StandInPrinter(bool ready) : ready_(ready) {
    EXPECT_EQ(0, pipe(ends_));
  }
  ~StandInPrinter() {
    close(ends_[0]);
    close(ends_[1]);
  }
  StandInPrinter(const StandInPrinter&) = delete;
  StandInPrinter& operator=(const StandInPrinter&) = delete;
  Waitable waitable() const {
    return ready_ ? Waitable{ends_[1], Waitable::For::kWriting}
                  : Waitable{ends_[0], Waitable::For::kReading};
  }

 private:
  bool ready_;
  int ends_[2] = {-1, -1};
};
#endif

}  // namespace vornek::testing

#endif  // VORNEK_TESTS_SUPPORT_STAND_IN_PRINTER_H_
