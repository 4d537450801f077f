#ifndef VORNEK_WINDOWS_PLATFORM_H_
#define VORNEK_WINDOWS_PLATFORM_H_

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "windows/break_watch.h"
#include "windows/device_printer.h"
#include "windows/spooler_printer.h"
#include "windows/system_clock.h"
#include "windows/windows_console.h"
#include "windows/windows_spooler.h"

namespace vornek {

// The devices of Windows, under the names the program's entry point uses
// on every system.

using SystemScreen = WindowsScreen;
using SystemKeyboard = WindowsKeyboard;

/// The printer of the print system: the Windows spooler (there is no helper
/// program on Windows); `patience` for each call.
inline SpoolerPrinter printSystemPrinter(std::string_view /*helper*/,
                                         BreakWatch& watch,
                                         std::chrono::milliseconds patience) {
  return SpoolerPrinter{std::make_unique<WindowsSpooler>(), watch, patience};
}

/// The printer on the device or file `device`; `patience` without taking
/// a character.
inline WindowsDevicePrinter devicePrinter(std::string_view device,
                                          BreakWatch& watch,
                                          std::chrono::milliseconds patience) {
  return WindowsDevicePrinter{std::string(device), watch, patience};
}

}  // namespace vornek

#endif  // VORNEK_WINDOWS_PLATFORM_H_
