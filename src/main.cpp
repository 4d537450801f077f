#include <chrono>

#include "build_config.h"
#include "console/program_random.h"
#include "dialogue/program.h"
#ifdef _WIN32
#include "windows/platform.h"
#else
#include "posix/platform.h"
#endif

int main() {
  vornek::prepareProcess();
  vornek::SystemScreen screen;
  vornek::SystemKeyboard keyboard(screen);
  vornek::SystemClock clock;
  vornek::RandomSource& random = vornek::programRandom();
  const auto play = [&](vornek::PrinterPort& printer) {
    vornek::Platform platform{screen, keyboard, printer, clock, random};
    return vornek::playRun(platform);
  };
  constexpr std::chrono::milliseconds kPatience{vornek::kPrinterPatienceMs};
  if constexpr (vornek::kPrinterDevice.empty()) {
    auto printer =
        vornek::printSystemPrinter(vornek::kPrintHelper, keyboard, kPatience);
    return play(printer);
  } else {
    auto printer =
        vornek::devicePrinter(vornek::kPrinterDevice, keyboard, kPatience);
    return play(printer);
  }
}
