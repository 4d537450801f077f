#ifndef VORNEK_CONSOLE_DEVICES_H_
#define VORNEK_CONSOLE_DEVICES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "console/output_channel.h"

namespace vornek {

// The machine the program runs on, behind small interfaces so it can be
// mocked out for tests. Each has one real implementation in this folder.

/// The text screen.
struct Screen : ByteSink {
  /// Sends everything put so far to the screen in one write.
  virtual void flush() = 0;
  /// True when the screen is a terminal (not a file or a pipe).
  virtual bool isTerminal() const = 0;
  /// True when the screen is a terminal that understands ANSI sequences.
  virtual bool understandsAnsi() const = 0;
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
  enum class Kind { kByte, kNone, kEnd, kBreak, kContinued } kind = Kind::kEnd;
  unsigned char byte = 0;  ///< the key byte, for kByte
};

/// One line read from the keyboard in a line mode.
struct KeyboardLine {
  enum class Kind { kLine, kEnd, kBreak } kind = Kind::kEnd;  ///< what came
  std::string text;  ///< without its line end
};

/// The keyboard.
struct Keyboard {
  virtual ~Keyboard() = default;  ///< used through this interface
  /// How answers are read from this keyboard.
  virtual KeyboardMode mode() const = 0;
  /// Takes the keyboard for a whole dialogue: a terminal stays in raw mode
  /// from before the first question until endEditing, so keys typed
  /// between answers are type-ahead for the next one.
  virtual void beginEditing() = 0;
  /// Ends the dialogue and gives the terminal its own settings back.
  virtual void endEditing() = 0;
  /// While editing: the next key byte; kNone when `waitMs` passed without
  /// one (a negative wait waits for ever); kEnd when the keyboard is gone.
  virtual Key readKey(int waitMs) = 0;
  /// In a line mode: the next line, its end, or a Ctrl+C.
  virtual KeyboardLine readLine() = 0;
  /// Throws away keys typed ahead.
  virtual void discardTypeAhead() = 0;
  /// Waits for one key press.
  virtual void waitForKey() = 0;
};

/// What went wrong on the printer.
enum class PrinterFault {
  kNone,
  kUnavailable,
  kTimeout,
  kOutOfPaper,
  kFault,
  kIoError,
  kBreak,  ///< not the printer's: Ctrl+C while the printer was waited on
};

/// The first parallel printer.
struct PrinterPort {
  virtual ~PrinterPort() = default;  ///< used through this interface
  /// Sends bytes, opening the device the first time; kNone on success.
  virtual PrinterFault send(std::string_view bytes) = 0;
};

/// The time of day at the clock's full resolution.
struct TimeOfDay {
  std::int64_t seconds = 0;      ///< since the epoch
  std::int64_t nanoseconds = 0;  ///< within the second
};

/// The clock.
struct Clock {
  virtual ~Clock() = default;  ///< used through this interface
  /// The time now.
  virtual TimeOfDay now() = 0;
};

/// A uniform sequence of fractions.
struct RandomSource {
  virtual ~RandomSource() = default;  ///< used through this interface
  /// Starts the sequence from a time of day.
  virtual void seed(TimeOfDay time) = 0;
  /// The next fraction r, 0 <= r < 1.
  virtual float next() = 0;
};

/// Everything the program reaches of the machine.
struct Platform {
  Screen& screen;        ///< the text screen
  Keyboard& keyboard;    ///< the keyboard
  PrinterPort& printer;  ///< the first parallel printer
  Clock& clock;          ///< the time of day
  RandomSource& random;  ///< the random fractions
};

}  // namespace vornek

#endif  // VORNEK_CONSOLE_DEVICES_H_
