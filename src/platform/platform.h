#ifndef VORNEK_PLATFORM_PLATFORM_H_
#define VORNEK_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "console/devices.h"
#include "platform/printer_patience.h"

namespace vornek {

// What every platform gives the program: its screen, keyboard and clock,
// the watch over a printer's waits, its printers and the preparation of
// the process. Each platform folder (src/posix/, src/windows/, src/web/)
// implements this header, each part in a file of the same name in every
// folder:
//   terminal                the screen and the keyboard, which is also the
//                           break watch of SystemDevices
//   break_watch             unwatched() and the waits on the system's handles
//   device_printer          devicePrinter's printer
//   print_system_printer    printSystemPrinter's printer
//   system_clock            the clock
//   process.cc              prepareProcess
//   platform.cc             SystemDevices and the printers' factories
// A part a platform lacks (a page's device printer) is told in its
// platform.cc. A folder holds more of its own beside them (signal_watch on
// POSIX, console_session on Windows, host on the web...). The wait of every
// printer and its patience (platform/printer_wait.h,
// platform/printer_patience.h) are the same everywhere and built into each
// platform's library. The program's entry point sees a platform only
// through this header.

/// Sets what the whole process needs before a run: a standard handle that
/// is missing is opened on the null device, so that nothing else takes its
/// place; on POSIX a closed pipe or a file-size limit is reported as a
/// failed write, not a silent death.
void prepareProcess();

/// The system's name for a thing that can be waited on: a descriptor on
/// POSIX, a HANDLE on Windows.
#if defined(_WIN32)
using NativeHandle = void*;
#else
using NativeHandle = int;
#endif

/// One thing a device waits on.
struct Waitable {
  NativeHandle handle;
  /// What a descriptor is to be ready for; a Windows handle is simply
  /// signalled.
  enum class For { kReading, kWriting } direction = For::kReading;
};

/// The outcome of one wait through a BreakWatch: one of the things waited
/// on is ready, none is in time, or the user broke the run off.
struct WaitOutcome {
  enum class Kind {
    kReady,     ///< what[index] is ready
    kTimedOut,  ///< none in time (it may also come back early so)
    kBreak,     ///< the user broke the run off: the device gives up at once
  } kind = Kind::kTimedOut;
  std::size_t index = 0;  ///< for kReady
};

/// The wait of a device that also watches the user. A printer waits through
/// it instead of waiting itself, so that Ctrl+C breaks the run off while the
/// printer is slow, and a stop or an ending signal is dealt with meanwhile.
struct BreakWatch {
  virtual ~BreakWatch() = default;
  /// Waits for at most `waitMs` milliseconds (negative: no limit) until one
  /// of `what` is ready (a hang-up or an error counts as ready: the next
  /// read or write tells). It may come back early with kTimedOut, so the
  /// device checks its own deadline.
  [[nodiscard]] virtual WaitOutcome waitOrBreak(std::span<const Waitable> what,
                                                int waitMs) = 0;
};

/// Returns a watch that only waits, for a device that nobody watches over.
BreakWatch& unwatched();

/// The devices of the machine for one run: the screen on standard output,
/// the keyboard on standard input, which also watches a printer's waits
/// for Ctrl+C, and the clock.
class SystemDevices {
 public:
  SystemDevices();
  ~SystemDevices();
  SystemDevices(const SystemDevices&) = delete;  ///< owns the terminal
  SystemDevices& operator=(const SystemDevices&) = delete;

  Screen& screen();
  Keyboard& keyboard();
  BreakWatch& breakWatch();
  Clock& clock();

 private:
  struct Parts;  ///< each platform's own
  std::unique_ptr<Parts> parts_;
};

/// The printer of the print system, the copy one job on the user's default
/// printer, its waits through `watch`: on POSIX the print helper `helper`
/// (relative to the folder of the program's executable unless absolute)
/// makes the job; on Windows the spooler does. Nothing starts before the
/// first character.
std::unique_ptr<PrinterPort> printSystemPrinter(std::string_view helper,
                                                BreakWatch& watch,
                                                PrinterPatience patience);

/// The printer on the device or file `device` (never created), its waits
/// through `watch`.
std::unique_ptr<PrinterPort> devicePrinter(std::string_view device,
                                           BreakWatch& watch,
                                           PrinterPatience patience);

}  // namespace vornek

#endif  // VORNEK_PLATFORM_PLATFORM_H_
