// The web platform: the terminal widget of the page (or, for the tests, the
// standard streams of Node.js), the page's print view, the browser's clock.
#include "platform/platform.h"

#include <memory>

#include "web/print_system_printer.h"
#include "web/system_clock.h"
#include "web/terminal.h"

namespace vornek {

struct SystemDevices::Parts {
  WebScreen screen;
  WebKeyboard keyboard;
  SystemClock clock;
};

SystemDevices::SystemDevices() : parts_(std::make_unique<Parts>()) {}
SystemDevices::~SystemDevices() = default;
Screen& SystemDevices::screen() { return parts_->screen; }
Keyboard& SystemDevices::keyboard() { return parts_->keyboard; }
BreakWatch& SystemDevices::breakWatch() { return parts_->keyboard; }
Clock& SystemDevices::clock() { return parts_->clock; }

// The print system of a page is the browser's print dialog; it does not
// wait on anything.
std::unique_ptr<PrinterPort> printSystemPrinter(std::string_view /*helper*/,
                                                BreakWatch& /*watch*/,
                                                PrinterPatience /*patience*/) {
  return std::make_unique<PrintViewPrinter>();
}

// A page reaches no device: its copy goes to the print view all the same.
std::unique_ptr<PrinterPort> devicePrinter(std::string_view /*device*/,
                                           BreakWatch& /*watch*/,
                                           PrinterPatience /*patience*/) {
  return std::make_unique<PrintViewPrinter>();
}

}  // namespace vornek
