/*
 * Keeps two budgets for one copy: count() charges each wait, renew() refills the quiet budget on
 * progress, and left() gives the smaller remainder, never below zero.
 */
#include "platform/printer_patience.h"

#include <algorithm>

namespace vornek {

void PrinterWaitTime::begin() {
  if (!start_) start_ = PrinterClock::now();
}

void PrinterWaitTime::renew() {
  begin();
  quiet_ = {};
  // Once the whole copy's bound is spent, progress gives no further look.
  if (left() > PrinterClock::duration{}) lookedLast_ = false;
}

// A wait that asked for 100 ms and took 3 s adds 100 ms to quiet_ and 2.9 s to excused_.
void PrinterWaitTime::count(PrinterClock::duration asked,
                            PrinterClock::duration took) {
  quiet_ += std::min(asked, took);
  if (took > asked) excused_ += took - asked;
}

PrinterClock::duration PrinterWaitTime::left() const {
  const PrinterClock::duration quiet = patience_.quiet - quiet_;
  return std::max(PrinterClock::duration{}, std::min(quiet, wholeLeft()));
}

PrinterClock::duration PrinterWaitTime::wholeLeft() const {
  // Tested before any arithmetic, as milliseconds::max() would overflow in a finer clock duration.
  if (patience_.whole == std::chrono::milliseconds::max()) {
    return PrinterClock::duration::max();
  }
  if (!start_) return patience_.whole;
  return std::max(PrinterClock::duration{},
                  patience_.whole - (PrinterClock::now() - *start_ - excused_));
}

}  // namespace vornek
