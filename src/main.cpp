#include "build_config.h"
#include "console/posix_printer.h"
#include "console/posix_terminal.h"
#include "console/system_clock.h"
#include "dialogue/program.h"
#include "program_random.h"

int main() {
  vornek::prepareProcess();
  vornek::PosixScreen screen;
  vornek::PosixKeyboard keyboard(screen);
  vornek::DevicePrinter printer{std::string(vornek::kPrinterDevice)};
  vornek::SystemClock clock;
  vornek::Platform platform{screen, keyboard, printer, clock,
                            vornek::programRandom()};
  return vornek::playRun(platform);
}
