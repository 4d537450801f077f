// The Windows program under wine, beside the host's own build for the same
// input: through pipes the transcripts are the same line for line (CR LF on
// Windows, LF here), and on a pseudo-terminal, through wine's console, the
// screens are the same. Wine draws its console with sequences of its own,
// so screens are compared, not bytes. The Windows builds and wine are named
// by the environment (VORNEK_WINE64, VORNEK_WINDOWS_PROGRAM,
// VORNEK_WINDOWS_TEST_BUILD, and WINEPREFIX), as the Windows build's tests
// set it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/run_tables.h"
#include "e2e_paths.h"

namespace vornek::testing {
namespace {

// Wine starts a program slower than the host does.
constexpr double kWineSeconds = 20;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// A file's path as a Windows program names it: on wine's drive Z:.
std::string windowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

// A script that runs a Windows program under wine, as the harness runs a
// program: by its path alone. The program is named by the environment
// variable `variable`, and so is the program it is given to run, if any;
// `redirect` is shell text after the command (" < file", say).
class WineProgram {
 public:
  explicit WineProgram(const char* variable, const char* argument = nullptr,
                       const char* flag = nullptr,
                       const std::string& redirect = "") {
    const std::string wine = environment("VORNEK_WINE64");
    const std::string program = environment(variable);
    if (wine.empty() || program.empty()) return;
    std::string arguments;
    if (argument != nullptr) {
      if (environment(argument).empty()) return;
      arguments = " '" + windowsPath(environment(argument)) + "'";
    }
    if (flag != nullptr) arguments = std::string(" ") + flag + arguments;
    path_ = scratch_.file("run");
    // Wine reads the terminal's keys in the locale's character set; a
    // terminal that sends UTF-8 has a UTF-8 locale.
    writeScript(path_, "LC_ALL=C.UTF-8 exec '" + wine + "' '" + program + "'" +
                           arguments + redirect);
  }
  const std::string& path() const { return path_; }

 private:
  ScratchDirectory scratch_;
  std::string path_;
};

constexpr const char* kNoWine =
    "no Windows build under wine named by the environment";

// Wine now and then, when many programs start at once, starts one whose
// standard handles are broken from the start: its first write fails as if
// the reader had gone, so it ends at once with status 1 and shows
// nothing. Every run here shows at least the title first, so such a start
// is told apart and made again, once.
bool brokenStart(const PipedResult& r) {
  return r.ending.exited && r.ending.code == 1 && r.out.empty() &&
         r.err.empty();
}

PipedResult runUnderWine(const std::string& path, const std::string& input) {
  PipedResult r = runPiped(path, input, kWineSeconds);
  if (brokenStart(r)) r = runPiped(path, input, kWineSeconds);
  return r;
}

// True once the process has ended, reaped or not.
bool hasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string number, name, state;
  if (!(stat >> number >> name >> state)) return true;
  return state == "Z" || state == "X";
}

// The same at a terminal: a run that ends before it showed anything.
std::unique_ptr<TerminalRun> startUnderWine(const std::string& path,
                                            const TerminalOptions& options) {
  auto run = std::make_unique<TerminalRun>(path, options);
  const auto shownOrEnded = [&](const ScreenModel& s) {
    return !s.rows().empty() || hasEnded(run->pid());
  };
  if (run->waitFor(shownOrEnded, kWineSeconds) &&
      run->screen().rows().empty()) {
    run = std::make_unique<TerminalRun>(path, options);
  }
  return run;
}

TEST(WinePiped, EveryTranscriptIsTheHostsLineForLine) {
  const WineProgram windows("VORNEK_WINDOWS_TEST_BUILD");
  if (windows.path().empty()) GTEST_SKIP() << kNoWine;
  for (const std::string& input : pipedAnswers()) {
    const PipedResult host = runPiped(kTestBuildBinary, input);
    const PipedResult wine = runUnderWine(windows.path(), input);
    ASSERT_TRUE(wine.ending.exited) << input;
    EXPECT_EQ(host.ending.code, wine.ending.code) << input;
    EXPECT_EQ(host.err, wine.err) << input;
    std::string transcript;
    EXPECT_TRUE(withLineFeeds(wine.out, transcript)) << input;
    EXPECT_EQ(lines(host.out), lines(transcript)) << input;
  }
}

TEST(WinePiped, TheProgramItselfEndsWithASheet) {
  const WineProgram windows("VORNEK_WINDOWS_PROGRAM");
  if (windows.path().empty()) GTEST_SKIP() << kNoWine;
  const PipedResult r = runUnderWine(windows.path(), "5\n6\n1\nn\n");
  EXPECT_EQ(0, r.ending.code);
  std::string transcript;
  EXPECT_TRUE(withLineFeeds(r.out, transcript));
  const Rows out = lines(transcript);
  ASSERT_GE(out.size(), 16u) << r.out;
  EXPECT_EQ("Human", out[out.size() - 16]);
  EXPECT_EQ(0u, out.back().rfind("Hitpoints: ", 0));
}

TEST(WinePiped, AScreenWhoseReaderWentAwayEndsTheRunQuietly) {
  const WineProgram windows("VORNEK_WINDOWS_PROGRAM");
  if (windows.path().empty()) GTEST_SKIP() << kNoWine;
  PipedOptions options;
  options.closeScreen = true;
  const PipedResult r =
      runPiped(windows.path(), "5\n6\n1\nn\n", options, kWineSeconds);
  ASSERT_TRUE(r.ending.exited);
  EXPECT_EQ(1, r.ending.code);
  EXPECT_EQ("", r.err);
}

// The steps of the table's runs (e2e/run_tables.h): Ctrl+C is typed once
// what was typed before it shows, as wine's terminal sends it as a signal,
// and the terminal throws away what wine has not read yet.
//
// Types `keys` key by key, as a terminal sends them: the bytes of a cursor
// key's sequence or of a UTF-8 character in one go. Wine takes an escape
// sequence that comes byte by byte for separate keys.
void typeKeys(TerminalRun& run, const std::string& keys) {
  std::size_t at = 0;
  while (at < keys.size()) {
    std::size_t end = at + 1;
    const auto byte = static_cast<unsigned char>(keys[at]);
    if (byte == 0x1b && end < keys.size() && keys[end] == '[') {
      ++end;
      while (end < keys.size() && (keys[end] < 0x40 || keys[end] > 0x7e)) {
        ++end;
      }
      ++end;
    } else if (byte >= 0xc0) {
      while (end < keys.size() &&
             (static_cast<unsigned char>(keys[end]) & 0xc0) == 0x80) {
        ++end;
      }
    }
    end = std::min(end, keys.size());
    run.typeAtOnce(keys.substr(at, end - at));
    at = end;
  }
}

TEST(WineTerminal, EveryScreenIsTheHosts) {
  const WineProgram windows("VORNEK_WINDOWS_TEST_BUILD");
  if (windows.path().empty()) GTEST_SKIP() << kNoWine;
  for (const TerminalCase& c : terminalCases()) {
    const Screens host = hostScreens(c);
    TerminalOptions options;
    options.columns = c.columns;
    const std::unique_ptr<TerminalRun> started =
        startUnderWine(windows.path(), options);
    TerminalRun& run = *started;
    std::size_t compared = 0;
    for (const Step& step : c.steps) {
      if (step.compare) {
        const Rows& wanted = host.atSteps[compared++];
        EXPECT_TRUE(run.waitFor(
            [&](const ScreenModel& s) { return s.rows() == wanted; },
            kWineSeconds))
            << c.name << ", at " << step.text << ":\n"
            << shown(run.screen().rows()) << "host:\n"
            << shown(wanted);
      } else {
        EXPECT_TRUE(
            run.waitFor([&](const ScreenModel& s) { return reached(s, step); },
                        kWineSeconds))
            << c.name << ": " << step.text;
      }
      // Wine puts the terminal in raw mode only once its console runs;
      // keys typed before would be echoed by the terminal itself.
      EXPECT_TRUE(run.waitForRawMode(kWineSeconds)) << c.name;
      typeKeys(run, step.keys);
    }
    EXPECT_TRUE(
        run.waitFor([&](const ScreenModel& s) { return s.rows() == host.last; },
                    kWineSeconds))
        << c.name << ", at the end:\n"
        << shown(run.screen().rows()) << "host:\n"
        << shown(host.last);
    const Ending end = run.waitForEnd(kWineSeconds);
    EXPECT_TRUE(end.exited) << c.name;
    EXPECT_EQ(host.code, end.code) << c.name;
  }
}

// With the screen in a file, the console edits the answers itself and the
// file gets the transcript: the host's line for line, also when Ctrl+C
// breaks the run off at a question.
TEST(WineConsole, AScreenInAFileGetsTheTranscript) {
  const WineProgram windows("VORNEK_WINDOWS_TEST_BUILD");
  if (windows.path().empty()) GTEST_SKIP() << kNoWine;
  struct Answer {
    std::string question;  // in the transcript before the keys are typed
    std::string keys;
  };
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    int code;
  };
  const Case cases[] = {
      {"a whole run",
       {{"What level", "5\r"},
        {"What race", "6\r"},
        {"What class", "1\r"},
        {"(Y/N)", "n\r"}},
       0},
      {"Ctrl+C", {{"What level", "5\r"}, {"What race", "\x03"}}, 130},
  };
  for (const Case& c : cases) {
    std::string transcripts[2];
    for (int wine = 0; wine < 2; ++wine) {
      const ScratchDirectory folder;
      TerminalOptions options;
      options.screenFile = folder.file("transcript");
      const std::unique_ptr<TerminalRun> started =
          wine == 1 ? std::make_unique<TerminalRun>(windows.path(), options)
                    : std::make_unique<TerminalRun>(kTestBuildBinary, options);
      TerminalRun& run = *started;
      for (const Answer& answer : c.answers) {
        ASSERT_TRUE(waitUntil(
            [&] {
              return fileContents(options.screenFile).find(answer.question) !=
                     std::string::npos;
            },
            kWineSeconds))
            << c.name << ": " << answer.question;
        // Wine edits the line itself, in raw mode once it reads; keys
        // typed before reach it too, as a line of the terminal's.
        if (wine == 1) (void)run.waitForRawMode(kWineSeconds);
        typeKeys(run, answer.keys);
      }
      const Ending end = run.waitForEnd(kWineSeconds);
      EXPECT_TRUE(end.exited) << c.name;
      EXPECT_EQ(c.code, end.code) << c.name << (wine == 1 ? " (wine)" : "");
      transcripts[wine] = fileContents(options.screenFile);
    }
    std::string transcript;
    EXPECT_TRUE(withLineFeeds(transcripts[1], transcript)) << c.name;
    EXPECT_EQ(lines(transcripts[0]), lines(transcript)) << c.name;
  }
}

// The console gets its modes and code pages back on every end that wine
// can bring about: a run to its sheet, an error report and its key, Ctrl+C
// at a question and at the key wait. A probe runs the program on its
// console and compares the console before and after.
TEST(WineConsole, ModesAndCodePagesAreGivenBackOnEveryEnd) {
  const WineProgram probe("VORNEK_WINDOWS_PROBE", "VORNEK_WINDOWS_TEST_BUILD");
  if (probe.path().empty()) GTEST_SKIP() << kNoWine;
  const std::string level = "What level";
  const std::string keyPrompt = "Hit any key to return to system";
  struct End {
    const char* name;
    std::vector<Step> steps;
    const char* status;  // as the probe shows it, in hexadecimal
  };
  const End ends[] = {
      {"the sheet", {{level, "5\r6\r1\rn\r"}}, "status 0"},
      {"an error report", {{level, "\x04"}, {keyPrompt, "x"}}, "status 1"},
      {"Ctrl+C",
       {{level, "12"}, {"? 12", "\x03"}, {keyPrompt, "x"}},
       "status 82"},
      {"Ctrl+C at the key wait",
       {{level, "2E38\r6\r1\rn\r"}, {keyPrompt, "\x03"}},
       "status 1"},
  };
  for (const End& end : ends) {
    const std::unique_ptr<TerminalRun> started =
        startUnderWine(probe.path(), TerminalOptions{});
    TerminalRun& run = *started;
    for (const Step& step : end.steps) {
      ASSERT_TRUE(run.waitFor(
          [&](const ScreenModel& s) { return reached(s, step); }, kWineSeconds))
          << end.name << ": " << step.text << "\n"
          << shown(run.screen().rows());
      ASSERT_TRUE(run.waitForRawMode(kWineSeconds)) << end.name;
      typeKeys(run, step.keys);
    }
    EXPECT_TRUE(run.waitForText(end.status, kWineSeconds))
        << end.name << "\n"
        << shown(run.screen().rows());
    EXPECT_TRUE(run.waitForText("console kept", kWineSeconds))
        << end.name << "\n"
        << shown(run.screen().rows());
    EXPECT_EQ(0, run.waitForEnd(kWineSeconds).code) << end.name;
  }
}

// Ctrl+C at the console breaks the run off when the answers come from a
// pipe (`type answers.txt | vornek`), as they do from the keyboard, also
// while the pipe keeps the program waiting at a question: *Break* after
// the question's prompt, no key prompt, status 130. (Answers from a file
// never keep a question waiting; the print tests break off their waits
// with them.)
TEST(WineConsole, CtrlCBreaksTheRunOffWithTheAnswersFromAPipe) {
  const ScratchDirectory folder;
  const std::string fifo = folder.file("answers");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const WineProgram windows("VORNEK_WINDOWS_TEST_BUILD", nullptr, nullptr,
                            " < '" + fifo + "'");
  if (windows.path().empty()) GTEST_SKIP() << kNoWine;
  // Held open by the test, the pipe never ends.
  const int writer = open(fifo.c_str(), O_RDWR);
  ASSERT_LE(0, writer);
  ASSERT_EQ(2, ::write(writer, "5\n", 2));
  const std::unique_ptr<TerminalRun> run =
      startUnderWine(windows.path(), TerminalOptions{});
  EXPECT_TRUE(run->waitForText("What race", kWineSeconds))
      << shown(run->screen().rows());
  // Wine leaves the terminal as it is when its console's input is not
  // read: the terminal sends Ctrl+C as a signal, which wine makes the
  // console's Ctrl+C.
  run->typeAtOnce("\x03");
  const Ending end = run->waitForEnd(kWineSeconds);
  close(writer);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(130, end.code);
  const Rows rows = run->screen().rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(0u, rows.back().rfind("? ", 0)) << shown(rows);
  EXPECT_TRUE(rows.back().ends_with("*Break*")) << shown(rows);
}

// Ended from outside (taskkill /F, Task Manager), the program can give
// nothing back: it leaves the console's output mode and code pages as they
// were (its screen is written as UTF-16 and wraps as the console does),
// and its input mode but for Ctrl+C, read as a key at a question: the
// console still echoes and edits the lines typed for the shell.
TEST(WineConsole, AKillFromOutsideLeavesTheOutputAsItWas) {
  const WineProgram probe("VORNEK_WINDOWS_PROBE", "VORNEK_WINDOWS_TEST_BUILD",
                          "--kill");
  if (probe.path().empty()) GTEST_SKIP() << kNoWine;
  const std::unique_ptr<TerminalRun> started =
      startUnderWine(probe.path(), TerminalOptions{});
  TerminalRun& run = *started;
  EXPECT_TRUE(run.waitForText("status 9", kWineSeconds))
      << shown(run.screen().rows());
  EXPECT_TRUE(run.waitForText("output kept", kWineSeconds))
      << shown(run.screen().rows());
  EXPECT_TRUE(run.waitForText("line input kept", 0))
      << shown(run.screen().rows());
  EXPECT_EQ(0, run.waitForEnd(kWineSeconds).code);
}

}  // namespace
}  // namespace vornek::testing
