#ifndef VORNEK_WINDOWS_PRINTER_WAIT_H_
#define VORNEK_WINDOWS_PRINTER_WAIT_H_

#include <windows.h>

#include "console/printer_fault.h"
#include "platform/printer_patience.h"
#include "windows/break_watch.h"

namespace vornek {

/// Waits until `handle` is signalled, while `time` has patience left,
/// through `watch`: kNone when it was signalled, kTimeout when the patience
/// ran out first, kBreak when the user broke the run off meanwhile. Every
/// wait on a printer goes through here.
[[nodiscard]] PrinterFault waitForPrinter(HANDLE handle, PrinterWaitTime& time,
                                          BreakWatch& watch);

/// An event of the kernel, closed with its owner.
class Event {
 public:
  /// An auto-reset event, not signalled; check ok().
  Event();
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  bool ok() const { return handle_ != nullptr; }
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_PRINTER_WAIT_H_
