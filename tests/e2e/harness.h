#ifndef VORNEK_TESTS_E2E_HARNESS_H_
#define VORNEK_TESTS_E2E_HARNESS_H_

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

#include "support/screen_model.h"

namespace vornek::testing {

/// How a child process ended: its exit code, or the signal that ended it.
struct Ending {
  bool exited = false;
  int code = -1;   ///< the exit status when exited
  int signal = 0;  ///< the signal when killed
  bool timedOut = false;
};

/// The built program run on a pseudo-terminal of 80 x 25 (or wider), read
/// through a screen model. Every wait is bounded.
class TerminalRun {
 public:
  /// Starts `binary` with TERM set to `term` on a terminal `columns` wide,
  /// with the output processing flags `outputFlagsOff` switched off.
  explicit TerminalRun(const std::string& binary, int columns = 80,
                       const std::string& term = "xterm",
                       tcflag_t outputFlagsOff = 0);
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  /// Types the keys one byte at a time, as a person would.
  void type(const std::string& keys);
  /// Reads the screen until `done` holds; false after `seconds` without it.
  bool waitFor(const std::function<bool(const ScreenModel&)>& done,
               double seconds = 5);
  /// Reads until a row holds `text`.
  bool waitForText(const std::string& text, double seconds = 5);
  /// Waits for the program to end, killing it after `seconds`.
  Ending waitForEnd(double seconds = 5);
  /// Waits until the program has stopped (SIGTSTP).
  bool waitForStop(double seconds = 5);
  /// Waits until the terminal is in raw mode (no line editing).
  bool waitForRawMode(double seconds = 5);
  /// Sends a signal to the program.
  void signal(int number);
  /// The terminal's settings now.
  struct termios settings() const;
  /// The terminal's settings before the program started.
  const struct termios& settingsBefore() const { return before_; }
  /// The screen as the program left it so far.
  const ScreenModel& screen() const { return screen_; }
  /// Every byte the terminal showed so far, as it came.
  const std::string& output() const { return output_; }

 private:
  void drain(int waitMs);

  pid_t pid_ = -1;  ///< the session leader that stands in for a shell
  pid_t job_ = -1;  ///< the program itself
  int master_ = -1;
  int slave_ = -1;
  struct termios before_ {};
  ScreenModel screen_{25};
  std::string output_;
  bool ended_ = false;
};

/// True when two terminal settings are the same in every field that a
/// program can change.
bool sameSettings(const struct termios& a, const struct termios& b);

/// What a piped run wrote and how it ended.
struct PipedResult {
  std::string out;
  std::string err;
  Ending ending;
};

/// Runs `binary` with `input` on a pipe (closed after it) and its output on
/// pipes; kills it after `seconds`. With `closeScreen` nobody reads the
/// standard output.
PipedResult runPiped(const std::string& binary, const std::string& input,
                     double seconds = 5, bool closeScreen = false);

/// Splits a transcript into its lines.
std::vector<std::string> lines(const std::string& text);

/// The sheet of a level-5 Human Fighter in the test build, whose luck is
/// fixed: strength 22 is rolled again, then every first roll is taken.
inline const std::vector<std::string> kFixedLuckSheet = {
    "Human",
    "Fighter",
    "Level: 5 ",
    "Strength: 10 ",
    "(Hit: 0, Dmg: 0, Wgt: 40, Max: 115, op drs: 6, bb/lg: 2%)",
    "Dexterity: 16 ",
    "(rctn adj: +1, missile adj: +1, def adj: -2)",
    "Constitution: 13 ",
    "(HP: 0, sys shk: 85%, res sur: 90%, pois: 0, regen: nil)",
    "Intelligence: 12 ",
    "(#lang: 3, spl lvl: 6, learn: 50%, spl/lvl: 7, immun: -)",
    "Wisdom: 14 ",
    "(def adj: 0, bonus: (1,1), fail: 0%, immun: -)",
    "Charisma: 8 ",
    "(max henchmen: 3, loyalty base: -1, rctn adj: 0)",
    "Hitpoints: 50 ",
};

}  // namespace vornek::testing

#endif  // VORNEK_TESTS_E2E_HARNESS_H_
