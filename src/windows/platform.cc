// The Windows platform: the console (or the pipes and files) of the
// standard handles, the spooler or a device file, the system's clock.
#include "platform/platform.h"

#include <memory>
#include <string>

#include "windows/device_printer.h"
#include "windows/print_system_printer.h"
#include "windows/system_clock.h"
#include "windows/terminal.h"
#include "windows/windows_spooler.h"

namespace vornek {

struct SystemDevices::Parts {
  WindowsScreen screen;
  WindowsKeyboard keyboard{screen};
  SystemClock clock;
};

SystemDevices::SystemDevices() : parts_(std::make_unique<Parts>()) {}
SystemDevices::~SystemDevices() = default;
Screen& SystemDevices::screen() { return parts_->screen; }
Keyboard& SystemDevices::keyboard() { return parts_->keyboard; }
BreakWatch& SystemDevices::breakWatch() { return parts_->keyboard; }
Clock& SystemDevices::clock() { return parts_->clock; }

// There is no helper program on Windows: the spooler, each of its calls
// bounded by the patience.
std::unique_ptr<PrinterPort> printSystemPrinter(std::string_view /*helper*/,
                                                BreakWatch& watch,
                                                PrinterPatience patience) {
  return std::make_unique<SpoolerPrinter>(std::make_unique<WindowsSpooler>(),
                                          watch, patience);
}

std::unique_ptr<PrinterPort> devicePrinter(std::string_view device,
                                           BreakWatch& watch,
                                           PrinterPatience patience) {
  return std::make_unique<DevicePrinter>(std::string(device), watch, patience);
}

}  // namespace vornek
