/*
 * Builds the devices for one run, picks the printer by whether a device name is configured, and
 * gives the result of playRun as the exit status.
 */
#include <chrono>
#include <memory>

#include "build_config.h"
#include "console/program_random.h"
#include "dialogue/program.h"
#include "platform/platform.h"

int main() {
  vornek::prepareProcess();
  // Declared before the printer, which is handed its break watch, so it is destroyed after the
  // printer.
  vornek::SystemDevices system;
  const vornek::PrinterPatience patience{
      std::chrono::milliseconds(vornek::kPrinterPatienceMs)};
  const std::unique_ptr<vornek::PrinterPort> printer =
      vornek::kPrinterDevice.empty()
          ? vornek::printSystemPrinter(vornek::kPrintHelper,
                                       system.breakWatch(), patience)
          : vornek::devicePrinter(vornek::kPrinterDevice, system.breakWatch(),
                                  patience);
  vornek::Platform platform{system.screen(), system.keyboard(), *printer,
                            system.clock(), vornek::programRandom()};
  return vornek::playRun(platform);
}
