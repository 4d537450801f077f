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
#include "e2e_paths.h"

namespace vornek::testing {
namespace {

using Rows = std::vector<std::string>;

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
  std::string manyRaces = "5\n";
  for (int i = 0; i < 40; ++i) manyRaces += "9\n";
  manyRaces += "6\n1\nn\n";
  const std::string inputs[] = {
      "5\n6\n1\nn\n",
      "5000000\n6\n1\nn\n",
      "9\n3\n\n40\n5\nx\n",
      "5\r\n4\r\n4\r\nN\r\n",
      "5\r6\r1\rn\r",
      "5\r6\n1\r\nn\r",
      "5\xc3\xa9\n5\n6\n1\ny\xc3\xa9\n",
      "\xf0\x9f\x98\x80\n&H10\n2.5\n1,2\n17\n \"n\" \n",
      "1E39\n-3\n1\n1\nn\n",
      "2E38\n6\n1\nn\n",
      "5\n6\n1\ny\n",
      "",
      "5\n",
      "5\n6\n",
      "5\n6\n1\n",
      "x\n",
      "5\n6\n1\nn",
      manyRaces,
  };
  for (const std::string& input : inputs) {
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

// One step of a run at the terminal: once a row holds `text` (and the
// screen has `rows` rows, when given), `keys` are typed one by one. With
// `compare`, the screen is compared first: what is waited for must be new
// on the screen then, so that the host's screen is complete. Ctrl+C is
// typed once what was typed before it shows: wine's terminal sends it as a
// signal, and the terminal throws away what wine has not read yet.
struct Step {
  std::string text;
  std::string keys;
  bool compare = true;
  std::size_t rows = 0;
  bool wholeRow = false;  ///< `text` is a whole row, not a part of one
};

bool reached(const ScreenModel& s, const Step& step) {
  const Rows rows = s.rows();
  if (step.rows != 0 && rows.size() != step.rows) return false;
  for (const std::string& row : rows) {
    if (step.wholeRow ? row == step.text
                      : row.find(step.text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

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

struct TerminalCase {
  const char* name;
  std::vector<Step> steps;
  int columns = 80;
};

// The screens a run shows at its compared steps, its last screen and its
// exit status.
struct Screens {
  std::vector<Rows> atSteps;
  Rows last;
  int code = -1;
};

Screens hostScreens(const TerminalCase& c) {
  Screens screens;
  TerminalOptions options;
  options.columns = c.columns;
  TerminalRun run(kTestBuildBinary, options);
  for (const Step& step : c.steps) {
    EXPECT_TRUE(run.waitFor([&](const ScreenModel& s) {
      return reached(s, step);
    })) << c.name
        << ": " << step.text;
    if (step.compare) {
      run.settle();
      screens.atSteps.push_back(run.screen().rows());
    }
    run.type(step.keys);
  }
  const Ending end = run.waitForEnd();
  EXPECT_TRUE(end.exited) << c.name;
  screens.code = end.code;
  screens.last = run.screen().rows();
  return screens;
}

std::string shown(const Rows& rows) {
  std::string text;
  for (const std::string& row : rows) text += "|" + row + "\n";
  return text;
}

TEST(WineTerminal, EveryScreenIsTheHosts) {
  const WineProgram windows("VORNEK_WINDOWS_TEST_BUILD");
  if (windows.path().empty()) GTEST_SKIP() << kNoWine;
  const std::string level = "What level";
  const std::string keyPrompt = "Hit any key to return to system";
  const TerminalCase cases[] = {
      {"a whole run",
       {{level, "5\r"},
        {"What race", "6\r"},
        {"What class", "1\r"},
        {"(Y/N)", "n\r"}}},
      {"refused race and class",
       {{level, "1\r"},
        {"What race", "9\r"},
        {"What race", "2\r", false},
        {"What class", "37\r"},
        {"?", "\x03", false, 0, true},  // the class screen shown again
        {keyPrompt, " "}}},
      {"an unreadable answer",
       {{level, "abc\r"}, {"Redo from start", "\x03"}, {keyPrompt, "x"}}},
      {"255 characters and a beep",
       {{level, std::string(256, '1')},
        {std::string(17, '1'), "\x03", true, 6, true},
        {keyPrompt, "x"}},
       120},
      {"characters beyond the basic plane are one",
       {{level, "5\xf0\x9f\x98\x80\x1b[D\x1b[3~\r"},
        {"What race", "\x03"},
        {keyPrompt, "x"}}},
      {"UTF-8 characters are typed and deleted as one",
       {{level, "5\xc3\xa9"},
        {"? 5\xc3\xa9", "\xc3\xa8\x7f\x1b[D\x1b[3~\r", true, 0, true},
        {"What race", "\x03"},
        {keyPrompt, "x"}}},
      {"editing keys",
       {{level, "4x\x7f\x1b[D1\x1b[C\x1b[H\x1b[3~\x1b[F2\r"},
        {"What race", "6\r"},
        {"What class", "1\r"},
        {"(Y/N)", "yes\r"}}},
      {"Ctrl+C at a question",
       {{level, "12"}, {"? 12", "\x03"}, {keyPrompt, "x"}}},
      {"an error report waits for a key",
       {{level, "2E38\r"},
        {"What race", "6\r"},
        {"What class", "1\r"},
        {"(Y/N)", "n\r"},
        {keyPrompt, "\x1b[A"}}},
      {"Ctrl+C at the key wait",
       {{level, "2E38\r6\r1\rn\r"}, {keyPrompt, "\x03"}}},
      {"the end of input", {{level, "\x04"}, {keyPrompt, "x"}}},
      {"type-ahead", {{level, "5\r6\r1\rn\r"}}},
      // A console narrower than the program's rows wraps them, as a
      // terminal does.
      {"a whole run at 60 columns",
       {{level, "5\r"},
        {"What race", "6\r"},
        {"What class", "1\r"},
        {"(Y/N)", "n\r"}},
       60},
      {"a whole run at 79 columns",
       {{level, "5\r"},
        {"What race", "6\r"},
        {"What class", "1\r"},
        {"(Y/N)", "n\r"}},
       79},
      {"70 characters typed at 60 columns",
       {{level, std::string(70, '7')},
        {std::string(12, '7'), "\x1b[H\x1b[3~\x1b[F8\x03", true, 0, true},
        {keyPrompt, "x"}},
       60},
  };
  for (const TerminalCase& c : cases) {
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
