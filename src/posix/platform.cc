// The POSIX platform: the terminal on standard input and output, the print
// system through its helper or a device file, the real-time clock.
#include "platform/platform.h"

#include <unistd.h>

#include <memory>
#include <string>

#include "posix/device_printer.h"
#include "posix/print_system_printer.h"
#include "posix/system_clock.h"
#include "posix/terminal.h"

namespace vornek {

struct SystemDevices::Parts {
  PosixScreen screen{STDOUT_FILENO};
  PosixKeyboard keyboard{screen, STDIN_FILENO};
  SystemClock clock;
};

SystemDevices::SystemDevices() : parts_(std::make_unique<Parts>()) {}
SystemDevices::~SystemDevices() = default;
Screen& SystemDevices::screen() { return parts_->screen; }
Keyboard& SystemDevices::keyboard() { return parts_->keyboard; }
BreakWatch& SystemDevices::breakWatch() { return parts_->keyboard; }
Clock& SystemDevices::clock() { return parts_->clock; }

// The print system's own bound on the whole copy goes with the patience.
std::unique_ptr<PrinterPort> printSystemPrinter(std::string_view helper,
                                                BreakWatch& watch,
                                                PrinterPatience patience) {
  return std::make_unique<PrintSystemPrinter>(
      std::string(helper), watch,
      PrinterPatience{patience.quiet, wholeBoundOf(patience.quiet)});
}

std::unique_ptr<PrinterPort> devicePrinter(std::string_view device,
                                           BreakWatch& watch,
                                           PrinterPatience patience) {
  return std::make_unique<DevicePrinter>(std::string(device), watch, patience);
}

}  // namespace vornek
