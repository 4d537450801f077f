#include "build_config.h"
#include "console/posix_printer.h"
#include "console/posix_terminal.h"
#include "console/system_random.h"
#include "dialogue/program.h"

int main() {
  vornek::prepareProcess();
  vornek::PosixScreen screen;
  vornek::PosixKeyboard keyboard(screen);
  vornek::DevicePrinter printer{std::string(vornek::kPrinterDevice), keyboard};
  vornek::SystemClock clock;
  vornek::PcgRandom random;
  vornek::Platform platform{screen, keyboard, printer, clock, random};
  return vornek::playRun(platform);
}
