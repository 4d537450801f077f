#ifndef VORNEK_CONSOLE_DEVICES_H_
#define VORNEK_CONSOLE_DEVICES_H_

#include <string>
#include <string_view>

#include "console/printer_fault.h"
#include "console/random_source.h"
#include "text/output_channel.h"

namespace vornek {

// The machine the program runs on, behind small interfaces so it can be
// mocked out for tests. Each is implemented for the real machine in the
// platform folders (posix/, windows/).

/// The text screen.
struct Screen : ByteSink {
  /// Sends everything put so far to the screen in one write.
  virtual void flush() = 0;
  /// True when the screen is a terminal (not a file or a pipe).
  virtual bool isTerminal() const = 0;
  /// True when the screen is a terminal that understands ANSI sequences.
  virtual bool understandsAnsi() const = 0;
  /// True when the terminal's own output processing turns a line feed into
  /// a carriage return and a line feed, so a line ends with LF alone.
  virtual bool turnsLineFeedIntoCrLf() const = 0;
};

/// How the keyboard delivers answers.
enum class KeyboardMode {
  kEditor,  ///< a terminal in raw mode; the program edits and echoes
  kCooked,  ///< a terminal that edits and echoes the line itself
  kLines,   ///< a pipe or a file, read line by line
};

/// One key byte, or why there is none.
struct Key {
  /// What came: a byte; none in time; the end of the keyboard; Ctrl+C sent
  /// as a signal; a continue after someone else had the terminal, so what
  /// the screen showed of the answer may be gone.
  enum class Kind {
    kByte,
    kTimedOut,
    kEnd,
    kBreak,
    kContinued
  } kind = Kind::kEnd;
  unsigned char byte = 0;  ///< the key byte, for kByte
};

/// One line read from the keyboard in a line mode.
struct KeyboardLine {
  enum class Kind { kLine, kEnd, kBreak } kind = Kind::kEnd;  ///< what came
  std::string text;  ///< without its line end
};

struct Keyboard {
  virtual ~Keyboard() = default;
  /// How answers are read from this keyboard.
  virtual KeyboardMode mode() const = 0;
  /// Holds the terminal for a whole dialogue: it stays in raw mode from
  /// before the first question until releaseTerminal, so keys typed
  /// between answers are type-ahead for the next one.
  virtual void holdTerminal() = 0;
  /// Ends the dialogue and gives the terminal its own settings back.
  virtual void releaseTerminal() = 0;
  /// In the editor mode: the next key byte; kTimedOut when `waitMs` passed
  /// without one (a negative wait waits for ever); kEnd when the keyboard is
  /// gone.
  virtual Key readKey(int waitMs) = 0;
  /// In a line mode: the next line, its end, or a Ctrl+C.
  virtual KeyboardLine readLine() = 0;
  /// Throws away keys typed ahead.
  virtual void discardTypeAhead() = 0;
  /// Waits for one key press.
  virtual void waitForKey() = 0;
};

/// The printer that receives the printed copy.
struct PrinterPort {
  virtual ~PrinterPort() = default;
  /// Sends bytes, opening the device the first time; kNone on success.
  [[nodiscard]] virtual PrinterFault send(std::string_view bytes) = 0;
  /// Called once when the run ends normally: completes what was sent, if
  /// anything; kNone when the printer took all of it.
  [[nodiscard]] virtual PrinterFault finish() = 0;
};

/// The time of day, read once to seed the random numbers.
struct Clock {
  virtual ~Clock() = default;
  virtual TimeOfDay now() = 0;
};

/// Everything the program reaches of the machine.
struct Platform {
  Screen& screen;
  Keyboard& keyboard;
  PrinterPort& printer;
  Clock& clock;
  RandomSource& random;
};

}  // namespace vornek

#endif  // VORNEK_CONSOLE_DEVICES_H_
