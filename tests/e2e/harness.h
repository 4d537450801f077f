#ifndef VORNEK_TESTS_E2E_HARNESS_H_
#define VORNEK_TESTS_E2E_HARNESS_H_

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/deadline.h"
#include "support/files.h"
#include "support/screen_model.h"

namespace vornek::testing {

/// How a child process ended: its exit code, or the signal that ended it.
struct Ending {
  bool exited = false;
  int code = -1;   ///< the exit status when exited
  int signal = 0;  ///< the signal when killed
  bool timedOut = false;
};

/// How the program is started on its pseudo-terminal.
struct TerminalOptions {
  int columns = 80;            ///< the terminal's width (25 rows)
  std::string term = "xterm";  ///< TERM
  /// The program leads a session of its own, as when started without a
  /// job-control shell: its process group cannot be stopped by SIGTSTP.
  bool ownSession = false;
  /// With ownSession: the terminal is not the session's controlling
  /// terminal (as `setsid vornek` from a shell), so its signal keys reach
  /// nobody.
  bool noControllingTerminal = false;
  /// The parent made the terminal's file description non-blocking.
  bool nonBlocking = false;
  /// Local mode bits the user set on the terminal before the program
  /// starts, as with stty.
  tcflag_t localFlags = 0;
  /// Local mode bits the user cleared (ISIG, say).
  tcflag_t localFlagsOff = 0;
  /// The suspend key as the user set it (stty susp); unset: the terminal's
  /// own, Ctrl+Z.
  std::optional<cc_t> suspendKey;
  /// The program's working directory (where the test printer build finds
  /// its device); empty: the test's own.
  std::string directory;
  /// Output mode bits the user cleared on the terminal (ONLCR, say).
  tcflag_t outputFlagsOff = 0;
  /// The standard output is a pipe whose reader went away, as in
  /// `vornek | head` once head has ended.
  bool screenReaderGone = false;
  /// The standard output goes to this file instead (`vornek > file`).
  std::string screenFile;
  /// Signals the program's parent ignores, so the program starts with them
  /// ignored (SIGHUP under nohup, say).
  std::vector<int> ignoredSignals;
  /// The shell also runs a second job, in a process group of its own, that
  /// can be given the terminal (foregroundSecondJob).
  bool secondJob = false;
  /// The program has only its standard descriptors and may open no more
  /// than this many in all (RLIMIT_NOFILE); 0: as the test has it.
  int openFilesLimit = 0;
};

/// The built program run on a pseudo-terminal of 80 x 25 (or wider), read
/// through a screen model. Every wait is bounded.
class TerminalRun {
 public:
  /// Starts `binary` with TERM set to `term` on a terminal `columns` wide,
  /// with the output processing flags `outputFlagsOff` switched off.
  explicit TerminalRun(const std::string& binary, int columns = 80,
                       const std::string& term = "xterm");
  /// Starts `binary` as `options` say.
  TerminalRun(const std::string& binary, const TerminalOptions& options);
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  /// Types the keys one byte at a time, as a person would.
  void type(const std::string& keys);
  /// Types the keys in one go, as a paste or a quick typist does.
  void typeAtOnce(const std::string& keys);
  /// Types `first` and `second` in one go each, `pause` apart.
  void typeWithPause(const std::string& first, std::chrono::microseconds pause,
                     const std::string& second);
  /// Reads the screen until `done` holds; false after `seconds` without it.
  bool waitFor(const std::function<bool(const ScreenModel&)>& done,
               double seconds = 5);
  /// Waits until the program waits for a key again, then reads all it
  /// wrote before: the screen is complete.
  void settle();
  /// Reads until a row holds `text`.
  bool waitForText(const std::string& text, double seconds = 5);
  /// Waits for a row that holds `question`, then types `keys`; false when
  /// the question does not come.
  bool answer(const std::string& question, const std::string& keys);
  /// Waits for the program to end, killing it after `seconds`.
  Ending waitForEnd(double seconds = 5);
  /// Waits until the program has stopped (SIGTSTP).
  bool waitForStop(double seconds = 5) const;
  /// Waits until the terminal is in raw mode (no line editing).
  bool waitForRawMode(double seconds = 5) const;
  /// Waits until the program has read every key typed so far.
  bool waitForKeysRead(double seconds = 5) const;
  /// Waits until at least `count` typed bytes wait in the terminal's input
  /// queue, past its input processing (a CR is turned into LF, or not, as
  /// the settings say when it is processed, not when it is typed).
  bool waitForKeysQueued(int count, double seconds = 5) const;
  /// Makes the second job's process group the terminal's foreground, so
  /// the program runs in the background; false when that did not happen.
  bool foregroundSecondJob() const;
  /// Stops the terminal's output (true), as flow control does, or starts it
  /// again (false).
  void stopOutput(bool stop) const;
  /// Sends a signal to the program.
  void signal(int number) const;
  /// Writes to the terminal from outside the program, as a shell does
  /// while the program is stopped.
  void writeFromOutside(const std::string& text);
  /// Sets the terminal's settings, as a shell does when it gets the
  /// terminal back.
  void setSettings(const struct termios& settings) const;
  /// The terminal's settings now.
  struct termios settings() const;
  /// What was typed on the terminal and never read, once the program ended:
  /// what the shell would read next.
  std::string unreadInput() const;
  /// The terminal's settings before the program started.
  const struct termios& settingsBefore() const { return before_; }
  /// Whether the terminal has the settings it had before the program
  /// started, naming the fields that differ when not.
  ::testing::AssertionResult hasSettingsBefore() const;
  /// The screen as the program left it so far.
  const ScreenModel& screen() const { return screen_; }
  /// Every byte the terminal showed so far, as it came.
  const std::string& output() const { return output_; }
  /// The program's process.
  pid_t pid() const { return job_; }

 private:
  void drain(int waitMs);

  pid_t pid_ = -1;  ///< the session leader that stands in for a shell
  pid_t job_ = -1;  ///< the program itself
  pid_t secondJob_ = -1;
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

/// Waits until `pid` sleeps in poll(2), as the program does wherever it
/// waits; false after `seconds`.
bool waitForPoll(pid_t pid, double seconds = 5);

/// Waits until `pid` sleeps in poll(2) without a time limit; false after
/// `seconds`.
bool waitForEndlessPoll(pid_t pid, double seconds = 5);

/// Waits until `pid` sleeps in write(2), as on output that cannot go on;
/// false after `seconds`.
bool waitForBlockedWrite(pid_t pid, double seconds = 5);

/// Waits until signal `sig` sent to `pid` has been delivered to it; false
/// after `seconds`.
bool waitForDelivery(pid_t pid, int sig, double seconds = 5);

/// How many reads `pid` has made so far (-1 once it is gone).
long readCalls(pid_t pid);

/// True when a descriptor of `pid` is open on `path`.
bool hasOpen(pid_t pid, const std::string& path);

/// The file that descriptor `fd` of `pid` is open on ("" when closed).
std::string openFile(pid_t pid, int fd);

/// What a piped run wrote and how it ended.
struct PipedResult {
  std::string out;
  std::string err;
  Ending ending;
};

/// How the program is started with its standard streams on pipes.
struct PipedOptions {
  /// In the input pipe before the program starts, so the program never
  /// waits for it (at most a pipe's worth).
  std::string input;
  /// Nobody reads the standard output: every write fails.
  bool closeScreen = false;
  /// This standard descriptor is closed when the program starts.
  int closedDescriptor = -1;
  /// The parent made the input pipe's file description non-blocking.
  bool nonBlockingInput = false;
  /// The parent made the output pipe's file description non-blocking.
  bool nonBlockingOutput = false;
  /// The output pipe holds only this many bytes (0: as the system has it).
  int outputPipeSize = 0;
  /// The standard output goes to this file instead of a pipe.
  std::string outputFile;
  /// The largest file the program may write (RLIMIT_FSIZE); 0: no limit.
  long fileSizeLimit = 0;
  /// The program's working directory; empty: the test's own.
  std::string directory;
  /// The parent had SIGPIPE ignored, as some parents leave it to their
  /// children; else it has its default action, as a shell gives it.
  bool brokenPipeIgnored = false;
};

/// The built program with its standard streams on pipes, fed and read by
/// the test. Every wait is bounded.
class PipedRun {
 public:
  /// Starts `binary` as `options` say.
  explicit PipedRun(const std::string& binary, const PipedOptions& options);
  ~PipedRun();
  PipedRun(const PipedRun&) = delete;
  PipedRun& operator=(const PipedRun&) = delete;

  /// Writes to the program's standard input.
  void write(const std::string& input) const;
  /// Reads the output until it holds `text`; false after `seconds`.
  bool waitForOutput(const std::string& text, double seconds = 5);
  /// Closes the input, reads everything and waits for the end.
  PipedResult finish(double seconds = 5);
  /// The flags of the input pipe's file description now.
  int inputFlags() const;
  /// Lets the program have at most `most` descriptors open from now on, as
  /// prlimit(1) does; 0: as many as its hard limit allows.
  void limitDescriptors(int most) const;
  /// The program's process.
  pid_t pid() const { return pid_; }

 private:
  void pump(int waitMs);

  pid_t pid_ = -1;
  int in_ = -1;      ///< the test's end of the input
  int inRead_ = -1;  ///< the program's end, kept to look at its flags
  int out_ = -1;
  int err_ = -1;
  PipedResult result_;
  bool ended_ = false;
};

/// Runs `binary` with `input` on a pipe (closed after it) and its output on
/// pipes; kills it after `seconds`. With `closeScreen` nobody reads the
/// standard output.
PipedResult runPiped(const std::string& binary, const std::string& input,
                     double seconds = 5, bool closeScreen = false);
/// The same, started as `options` say.
PipedResult runPiped(const std::string& binary, const std::string& input,
                     const PipedOptions& options, double seconds = 5);

/// A FIFO in the place of a printer that takes nothing until released:
/// the test holds it open and full.
class StalledPrinter {
 public:
  /// Makes the FIFO at `path` and fills it.
  explicit StalledPrinter(const std::string& path);
  ~StalledPrinter();
  StalledPrinter(const StalledPrinter&) = delete;
  StalledPrinter& operator=(const StalledPrinter&) = delete;

  /// Takes the filler out, so that the printer takes characters again.
  void release();
  /// What the program sent so far, without the filler.
  std::string received();

 private:
  std::string path_;
  int fd_ = -1;
  std::size_t filler_ = 0;
  std::string taken_;
};

/// Splits a transcript into its lines.
std::vector<std::string> lines(const std::string& text);

/// A Windows transcript with each CR LF made an LF, or what is wrong with
/// it (a CR without LF, an LF without CR).
::testing::AssertionResult withLineFeeds(const std::string& windows,
                                         std::string& unix);

/// Expects the run `r` to have ended after the complete sheet with the
/// error report for `message`: status 1, nothing on standard error, the
/// sheet's last line, an empty row and the report, lines ended by LF.
void expectReportAfterSheet(const PipedResult& r, const std::string& message);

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
