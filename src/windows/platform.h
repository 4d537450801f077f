#ifndef VORNEK_WINDOWS_PLATFORM_H_
#define VORNEK_WINDOWS_PLATFORM_H_

#include <string_view>

#include "console/devices.h"
#include "windows/break_watch.h"
#include "windows/system_clock.h"
#include "windows/windows_console.h"

namespace vornek {

// The devices of Windows, under the names the program's entry point uses
// on every system.

using SystemScreen = WindowsScreen;
using SystemKeyboard = WindowsKeyboard;

/// A printer that is not there: every copy is "Device unavailable". It
/// stands in for the spooler's printer and the printer device until they
/// are built for Windows.
struct MissingPrinter final : PrinterPort {
  PrinterFault send(std::string_view) override {
    return PrinterFault::kUnavailable;
  }
  PrinterFault finish() override { return PrinterFault::kNone; }
};

/// The printer of the print system (there is no helper program on Windows).
inline MissingPrinter printSystemPrinter(std::string_view, BreakWatch&) {
  return {};
}

/// The printer on the device or file `device`.
inline MissingPrinter devicePrinter(std::string_view, BreakWatch&) {
  return {};
}

}  // namespace vornek

#endif  // VORNEK_WINDOWS_PLATFORM_H_
