#ifndef VORNEK_POSIX_PLATFORM_H_
#define VORNEK_POSIX_PLATFORM_H_

#include <chrono>
#include <string>
#include <string_view>

#include "posix/break_watch.h"
#include "posix/device_printer.h"
#include "posix/posix_terminal.h"
#include "posix/print_system_printer.h"
#include "posix/system_clock.h"

namespace vornek {

// The devices of a POSIX system, under the names the program's entry point
// uses on every system.

using SystemScreen = PosixScreen;
using SystemKeyboard = PosixKeyboard;

/// The printer of the print system: its helper `helper`, relative to the
/// program's own folder, makes the job; `patience` without an answer.
inline PrintSystemPrinter printSystemPrinter(
    std::string_view helper, BreakWatch& watch,
    std::chrono::milliseconds patience) {
  return PrintSystemPrinter{
      std::string(helper), watch, {patience, kPrintSystemPatience.whole}};
}

/// The printer on the device or file `device`; `patience` without taking
/// a character.
inline DevicePrinter devicePrinter(std::string_view device, BreakWatch& watch,
                                   std::chrono::milliseconds patience) {
  return DevicePrinter{std::string(device), watch, {patience}};
}

}  // namespace vornek

#endif  // VORNEK_POSIX_PLATFORM_H_
