#include <string>

#include "build_config.h"
#include "console/posix_printer.h"
#include "console/posix_terminal.h"
#include "console/print_system_printer.h"
#include "console/system_clock.h"
#include "dialogue/program.h"
#include "program_random.h"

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
