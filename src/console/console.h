#ifndef VORNEK_CONSOLE_CONSOLE_H_
#define VORNEK_CONSOLE_CONSOLE_H_

#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/random_source.h"
#include "console/run_ended.h"
#include "text/answer_parser.h"
#include "text/output_channel.h"

namespace vornek {

/// What the rest of the program uses of the machine: the screen and printer
/// channels, the answers, the random numbers and the error report.
class Console {
 public:
  /// A console on `platform`; nothing is written yet, the keyboard is taken
  /// for the dialogue.
  explicit Console(Platform& platform);
  /// Gives the keyboard back: the terminal gets its own settings again.
  ~Console();
  Console(const Console&) = delete;             ///< one console per run
  Console& operator=(const Console&) = delete;  ///< one console per run

  /// The screen channel.
  OutputChannel& screen() { return screen_; }
  /// The printer channel; the printer opens when its first character goes.
  OutputChannel& printer() { return printer_; }

  /// Writes "? " and reads one number, asking again until it is readable.
  float readNumber();
  /// Writes "? " and reads one text, asking again until it is readable.
  std::string readText();

  /// Seeds the random numbers from the time of day.
  void seedRandomFromClock();
  /// The random fractions, for whatever draws them.
  RandomSource& random() { return platform_.random; }

  /// Writes the error report for `message`, waits for a key when the
  /// keyboard and the screen are a terminal, and ends the run (status 1).
  [[noreturn]] void abortRun(std::string_view message);
  /// Ends a run normally: the printer completes the copy (a failure ends
  /// the run with its error report) and everything written reaches the
  /// screen.
  void finishRun();

 private:
  // The printer side of the printer channel: passes each line on to the
  // port and ends the run when the port fails.
  struct PrinterFeed : ByteSink {
    explicit PrinterFeed(Console& owner) : console(owner) {}
    void put(std::string_view bytes) override;
    void lineEnded() override;
    void send();
    Console& console;
    std::string pending;
  };

  std::string readAnswer();
  void refuseAnswer(AnswerVerdict verdict);
  std::string editAnswer();
  [[noreturn]] void breakRun();
  void endOnPrinterFault(PrinterFault fault);
  [[noreturn]] void endWithKeyPrompt(int exitStatus);
  bool isRedirected() const;

  Platform& platform_;
  bool lastAnswerEndedByCr_ = false;  // an LF first is the rest of its Enter
  PrinterFeed printerFeed_;
  OutputChannel screen_;
  OutputChannel printer_;
};

/// The characters of a typed line that an answer keeps: every printable
/// UTF-8 character, at most 255 of them; control characters and bytes that
/// form no character are dropped.
std::string acceptedCharacters(std::string_view line);

/// The place shown after " at address " for a failure: four hexadecimal
/// digits, a colon and four more, the same for the same message.
std::string failureAddress(std::string_view message);

}  // namespace vornek

#endif  // VORNEK_CONSOLE_CONSOLE_H_
