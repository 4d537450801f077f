#ifndef VORNEK_WINDOWS_PRINTER_WAIT_H_
#define VORNEK_WINDOWS_PRINTER_WAIT_H_

#include <windows.h>

#include "platform/printer_wait.h"

namespace vornek {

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
