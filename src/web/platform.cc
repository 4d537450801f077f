// The web platform: the terminal widget of the page (or, for the tests, the
// standard streams of Node.js), the page's print view, the browser's clock.
#include "platform/platform.h"

#include <memory>

#include "web/print_view_printer.h"
#include "web/system_clock.h"
#include "web/web_terminal.h"

namespace vornek {

namespace {

struct PlainWait final : BreakWatch {
  WaitOutcome waitOrBreak(std::span<const Waitable> /*what*/,
                          int /*waitMs*/) override {
    return {};
  }
};

}  // namespace

// A page has no standard handles to mend and no signals.
void prepareProcess() {}

BreakWatch& unwatched() {
  static PlainWait watch;
  return watch;
}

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
