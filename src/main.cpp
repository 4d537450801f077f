#include <string>

#include "build_config.h"
#include "console/program_random.h"
#include "dialogue/program.h"
#include "posix/device_printer.h"
#include "posix/posix_terminal.h"
#include "posix/print_system_printer.h"
#include "posix/system_clock.h"

int main() {
  vornek::prepareProcess();
  vornek::PosixScreen screen;
  vornek::PosixKeyboard keyboard(screen);
  vornek::SystemClock clock;
  vornek::RandomSource& random = vornek::programRandom();
  const auto play = [&](vornek::PrinterPort& printer) {
    vornek::Platform platform{screen, keyboard, printer, clock, random};
    return vornek::playRun(platform);
  };
  if constexpr (vornek::kPrinterDevice.empty()) {
    vornek::PrintSystemPrinter printer{std::string(vornek::kPrintHelper),
                                       keyboard};
    return play(printer);
  } else {
    vornek::DevicePrinter printer{std::string(vornek::kPrinterDevice),
                                  keyboard};
    return play(printer);
  }
}
