// The Windows program printing through wine's print support: the Windows
// spooler of wine hands a GDI document to the CUPS default queue as one
// PostScript job. Wine reaches the private cupsd of the test through
// CUPS_SERVER, as any CUPS client does. The program and wine are named by
// the environment (VORNEK_WINE64, VORNEK_WINDOWS_PROGRAM, and WINEPREFIX),
// as the Windows build's tests set it.
#include <cups/ipp.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/ipp_relay.h"
#include "e2e/print_system_test.h"
#include "e2e/private_cupsd.h"
#include "e2e_paths.h"
#include "support/deadline.h"
#include "support/files.h"

namespace vornek::testing {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kCopyAnswers = "5\n6\n1\ny\n";
constexpr double kRunSeconds = 30;

// A line of a Windows transcript without its CR.
std::string withoutCr(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string withoutTrailingBlanks(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The lines of the copy that a transcript's sheet asks for, as text read
// back from paper has them: without the commentary or trailing blanks.
Lines copyLinesOf(const std::string& transcript) {
  const Lines out = lines(transcript);
  std::size_t first = out.size();
  while (first > 0 && withoutCr(out[first - 1]) != "Human") --first;
  Lines copy;
  for (std::size_t i = first - 1; i < out.size(); ++i) {
    const std::string line = withoutCr(out[i]);
    if (line.rfind("(", 0) != 0) copy.push_back(withoutTrailingBlanks(line));
  }
  return copy;
}

// The output of a shell command, none when it failed.
std::optional<std::string> commandOutput(const std::string& command) {
  struct Close {
    void operator()(FILE* f) const { pclose(f); }
  };
  const std::unique_ptr<FILE, Close> pipe(popen(command.c_str(), "r"));
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n = 0;
       (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    out.append(buffer, n);
  }
  return out;
}

// The text of a PostScript document, line by line, as printed: through
// ps2pdf and pdftotext, without the page's form feed and trailing blanks.
Lines textOf(const std::string& postScript) {
  const ScratchDirectory folder;
  std::ofstream(folder.file("job.ps"), std::ios::binary) << postScript;
  const std::string pdf = folder.file("job.pdf");
  const std::optional<std::string> text = commandOutput(
      std::string("timeout 60 ") + kPs2Pdf + " " + folder.file("job.ps") + " " +
      pdf + " && timeout 60 " + kPdfToText + " -layout " + pdf + " -");
  Lines read;
  if (!text) return read;
  for (std::string line : lines(*text)) {
    if (!line.empty() && line.front() == '\f') line.erase(0, 1);
    read.push_back(withoutTrailingBlanks(line));
  }
  while (!read.empty() && read.back().empty()) read.pop_back();
  return read;
}

// Wine's PostScript holds the copy's text only when it has a TrueType
// font to draw it with; without one it holds glyph codes that read back
// as no text. The folders fontconfig reads on Debian.
constexpr const char* kFontFolders[] = {"/usr/share/fonts",
                                        "/usr/local/share/fonts"};
constexpr const char* kNoTrueTypeFont =
    "no TrueType font (.ttf, .ttc) in /usr/share/fonts or "
    "/usr/local/share/fonts, so wine's copy holds glyph codes, not text: "
    "install fonts-dejavu-core";

/// Whether a TrueType font is in one of the font folders.
bool hasTrueTypeFont() {
  namespace fs = std::filesystem;
  for (const char* folder : kFontFolders) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end;
         !error && it != end; it.increment(error)) {
      std::string extension = it->path().extension().string();
      std::transform(
          extension.begin(), extension.end(), extension.begin(),
          [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (extension == ".ttf" || extension == ".ttc") return true;
    }
  }
  return false;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// Writes a script at `run` that runs the Windows program named by the
// environment's `variable` under wine, as the harness runs a program: by
// its path alone. False when the environment names none.
bool writeWineRun(const std::string& run, const char* variable) {
  const std::string wine = environment("VORNEK_WINE64");
  const std::string program = environment(variable);
  if (wine.empty() || program.empty() || environment("WINEPREFIX").empty()) {
    return false;
  }
  return writeScript(run, "exec '" + wine + "' '" + program + "'");
}

constexpr const char* kNoWine =
    "no Windows program under wine named by the environment";

// Runs the Windows program at `run` with answers ending in a copy; expects
// it to end after the complete sheet with the error report for `message`.
void expectReport(const std::string& run, const std::string& message) {
  const PipedResult windows = runPiped(run, kCopyAnswers, kRunSeconds);
  PipedResult r = windows;
  ASSERT_TRUE(withLineFeeds(windows.out, r.out)) << message;
  expectReportAfterSheet(r, message);
}

// A run of the Windows program that the environment's `variable` names,
// under wine; skipped where there is none.
class WineRun : public PrintSystemTest {
 protected:
  explicit WineRun(const char* variable) : variable_(variable) {}

  void SetUp() override {
    if (!writeWineRun(run, variable_)) GTEST_SKIP() << kNoWine;
  }

  const ScratchDirectory scratch;
  const std::string run = scratch.file("run");

 private:
  const char* variable_;
};

class WinePrintRun : public WineRun {
 protected:
  WinePrintRun() : WineRun("VORNEK_WINDOWS_PROGRAM") {}

  void expectReport(const std::string& message) const {
    testing::expectReport(run, message);
  }
};

/// The build with a print patience of one second.
class WineQuickPrint : public WineRun {
 protected:
  WineQuickPrint() : WineRun("VORNEK_WINDOWS_QUICK_PRINT_BUILD") {}
};

/// The program on wine's console, on a terminal.
class WineTerminalPrint : public WineRun {
 protected:
  WineTerminalPrint() : WineRun("VORNEK_WINDOWS_PROGRAM") {}
};

TEST_F(WinePrintRun, TheCopyIsOneJobOfItsLinesTitledVornek) {
  ASSERT_TRUE(hasTrueTypeFont()) << kNoTrueTypeFont;
  const PrivateCupsd cupsd({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const PipedResult r = runPiped(run, kCopyAnswers, kRunSeconds);
  ASSERT_FALSE(r.ending.timedOut);
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ("", r.err);
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(1u, jobs.size());
  EXPECT_EQ("vornek", jobs[0].title);
  const std::optional<std::string> printed = cupsd.printed(jobs[0].id);
  ASSERT_TRUE(printed.has_value());
  EXPECT_EQ(0u, printed->rfind("%!PS", 0));
  // One page, as its PostScript comments count them.
  EXPECT_NE(std::string::npos, printed->find("\n%%Pages: 1\n"));
  const Lines copy = copyLinesOf(r.out);
  EXPECT_EQ(10u, copy.size());
  EXPECT_EQ(copy, textOf(*printed));
}

TEST_F(WinePrintRun, WithNoQueueThereIsNoDefaultPrinter) {
  const PrivateCupsd cupsd({}, "");
  ASSERT_EQ("", cupsd.failure());
  expectReport("Device unavailable");
}

TEST_F(WinePrintRun, ADocumentTheQueueRefusesIsAnIoError) {
  for (const char* settings : {"Accepting No", "OpPolicy refuse"}) {
    SCOPED_TRACE(settings);
    const PrivateCupsd cupsd({{"desk", settings}}, "desk");
    ASSERT_EQ("", cupsd.failure());
    expectReport("Device I/O error");
    EXPECT_TRUE(cupsd.jobs("desk").empty());
  }
}

// A print server that takes the spooler's requests and never answers: the
// run gives up on the copy after its patience (a build with a short one)
// and ends with its report, though wine's spooler, which reads the print
// queues while its library is loaded, is still waiting for an answer.
TEST_F(WineQuickPrint, APrintServerThatNeverAnswersIsATimeout) {
  const PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  ASSERT_TRUE(relayBy({0, RelayAction::kWithhold}).listening());
  expectReport(run, "Device timeout");
  EXPECT_TRUE(cupsd.jobs("desk").empty());
}

// The print server stops with the Send-Document of wine's spooler, which
// hands the document on while it takes it: the run waits for the spooler
// past its patience (a copy taken may have been passed on, so a report
// could not be true), and once the server goes on the copy prints once and
// the run ends as usual.
TEST_F(WineQuickPrint, ACopyTheSpoolerIsTakingIsWaitedFor) {
  ASSERT_TRUE(hasTrueTypeFont()) << kNoTrueTypeFont;
  const PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  IppRelay& relay = relayBy({IPP_OP_SEND_DOCUMENT, RelayAction::kStop,
                             std::chrono::milliseconds(0), cupsd.pid()});
  ASSERT_TRUE(relay.listening());
  PipedOptions options;
  options.input = kCopyAnswers;
  PipedRun windows(run, options);
  ASSERT_TRUE(waitUntil([&] { return relay.sawOperation(); }, kRunSeconds));
  // Three times the build's patience of one second.
  EXPECT_FALSE(windows.waitForOutput("Device", 3));
  relay.continueServer();
  const PipedResult r = windows.finish(kRunSeconds);
  ASSERT_FALSE(r.ending.timedOut);
  EXPECT_EQ(0, r.ending.code) << r.out;
  std::vector<TestJob> jobs;
  waitUntil([&] { return !(jobs = cupsd.jobs("desk")).empty(); }, 5);
  ASSERT_EQ(1u, jobs.size()) << fileContents(cupsd.folder() + "/log/error_log");
  const std::optional<std::string> printed = cupsd.printed(jobs[0].id);
  ASSERT_TRUE(printed.has_value());
  EXPECT_EQ(copyLinesOf(r.out), textOf(*printed));
}

// How the answers reach the program at wine's console: typed, from a file
// (`vornek < answers.txt`) or from a pipe (`type answers.txt | vornek`).
enum class Answers { kTyped, kFile, kPipe };

constexpr Answers kEveryAnswers[] = {Answers::kTyped, Answers::kFile,
                                     Answers::kPipe};

const char* nameOf(Answers answers) {
  switch (answers) {
    case Answers::kTyped:
      return "typed";
    case Answers::kFile:
      return "from a file";
    case Answers::kPipe:
      return "from a pipe";
  }
  return "";
}

// A descriptor closed when it goes (none: -1).
struct ClosedAtEnd {
  int fd;
  ~ClosedAtEnd() {
    if (fd >= 0) close(fd);
  }
};

// Runs the program at wine's console with the answers for a copy, as
// `answers` says, and types Ctrl+C once `relay` saw its request; then
// `whileBroken`. The run is broken off: *Break*, the key prompt where the
// answers were typed, status 130.
void expectBreakAtTheRelay(const std::string& folder, Answers answers,
                           const IppRelay& relay,
                           const std::function<void()>& whileBroken) {
  const std::string program = "'" + environment("VORNEK_WINE64") + "' '" +
                              environment("VORNEK_WINDOWS_PROGRAM") + "'";
  const std::string file = folder + "/answers";
  std::ofstream(file, std::ios::binary) << kCopyAnswers;
  // The pipe is a FIFO that the test writes, so that the run's process
  // stands alone in front of the terminal, as on a console.
  const std::string fifo = folder + "/pipe";
  const std::string commands[] = {
      "exec " + program,
      "exec " + program + " < '" + file + "'",
      "exec " + program + " < '" + fifo + "'",
  };
  const std::string run = folder + "/run";
  ASSERT_TRUE(writeScript(run, commands[static_cast<int>(answers)]));
  int pipe = -1;
  if (answers == Answers::kPipe) {
    (void)unlink(fifo.c_str());
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    pipe = open(fifo.c_str(), O_RDWR);
    ASSERT_LE(0, pipe);
    ASSERT_EQ(static_cast<ssize_t>(std::strlen(kCopyAnswers)),
              ::write(pipe, kCopyAnswers, std::strlen(kCopyAnswers)));
  }
  // The writer goes with the run, as `type` does once it has written all.
  const ClosedAtEnd writer{pipe};
  TerminalRun wine(run);
  ASSERT_TRUE(wine.waitForText("What level", kRunSeconds)) << wine.output();
  if (answers == Answers::kTyped) {
    // Wine's console takes keys once it has the terminal in raw mode.
    ASSERT_TRUE(wine.waitForRawMode(kRunSeconds));
    for (const char* keys : {"5\r", "6\r", "1\r", "y\r"}) {
      wine.typeAtOnce(keys);
    }
  }
  ASSERT_TRUE(wine.waitForText("Hitpoints: ", kRunSeconds)) << wine.output();
  ASSERT_TRUE(waitUntil([&] { return relay.sawOperation(); }, kRunSeconds));
  // Read by wine's console, or a signal of the terminal's when the console
  // is not read: the console's Ctrl+C either way.
  wine.typeAtOnce("\x03");
  ASSERT_TRUE(wine.waitForText("*Break*", kRunSeconds)) << wine.output();
  whileBroken();
  if (answers == Answers::kTyped) {
    ASSERT_TRUE(
        wine.waitForText("Hit any key to return to system", kRunSeconds))
        << wine.output();
    wine.typeAtOnce("x");
  }
  const Ending end = wine.waitForEnd(kRunSeconds);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(130, end.code);
}

// Ctrl+C at wine's console while the spooler is waited on, its print
// server never answering the job, with every way the answers come: the
// run is broken off as at a question, and no job is left that will print.
// (The job, not the print queues: while wine reads those, it holds the
// loader's lock, and no thread can start, not even the one that tells the
// program of a Ctrl+C.)
TEST_F(WineTerminalPrint, CtrlCWhileTheSpoolerIsWaitedOnBreaksTheRunOff) {
  for (const Answers answers : kEveryAnswers) {
    SCOPED_TRACE(nameOf(answers));
    const PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
    ASSERT_EQ("", cupsd.failure());
    const IppRelay& relay =
        relayBy({IPP_OP_CREATE_JOB, RelayAction::kWithhold});
    ASSERT_TRUE(relay.listening());
    expectBreakAtTheRelay(scratch.path(), answers, relay, [] {});
    // What wine's spooler created and never heard of stays held, with no
    // document: it never prints (README.txt says so).
    for (const TestJob& job : cupsd.jobs("desk")) {
      EXPECT_EQ(IPP_JSTATE_HELD, job.state) << job.id;
    }
  }
}

// Ctrl+C while wine's spooler hands the document on, its print server
// stopped with the Send-Document, with every way the answers come: the run
// is broken off at once. The spooler has the whole document then and
// cannot call it back, so the copy may still print once the server goes on
// (README.txt says so); it never prints twice.
TEST_F(WineTerminalPrint, CtrlCWhileTheSpoolerHandsTheCopyOnBreaksTheRunOff) {
  for (const Answers answers : kEveryAnswers) {
    SCOPED_TRACE(nameOf(answers));
    const PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
    ASSERT_EQ("", cupsd.failure());
    IppRelay& relay = relayBy({IPP_OP_SEND_DOCUMENT, RelayAction::kStop,
                               std::chrono::milliseconds(0), cupsd.pid()});
    ASSERT_TRUE(relay.listening());
    expectBreakAtTheRelay(scratch.path(), answers, relay,
                          [&] { relay.continueServer(); });
    EXPECT_LE(cupsd.jobs("desk").size(), 1u);
  }
}

// The printer-device build on Windows: the test build prints to
// "test-printer" in the folder it runs in, as the host's test build does.
TEST(WineDevicePrint, TheDeviceGetsTheHostsCopyAtItsEnd) {
  const ScratchDirectory scratch;
  const std::string run = scratch.file("run");
  if (!writeWineRun(run, "VORNEK_WINDOWS_TEST_BUILD")) GTEST_SKIP() << kNoWine;
  std::string printed[2];
  const std::string programs[2] = {kTestBuildBinary, run};
  for (int i = 0; i < 2; ++i) {
    const ScratchDirectory folder;
    std::ofstream(folder.file(kTestPrinterDevice), std::ios::binary)
        << "before\r\n";
    PipedOptions options;
    options.directory = folder.path();
    const PipedResult r =
        runPiped(programs[i], kCopyAnswers, options, kRunSeconds);
    EXPECT_EQ(0, r.ending.code) << programs[i];
    printed[i] = fileContents(folder.file(kTestPrinterDevice));
  }
  EXPECT_EQ(printed[0], printed[1]);
  EXPECT_EQ(0u, printed[1].rfind("before\r\nHuman\r\nFighter\r\n", 0))
      << printed[1];
}

}  // namespace
}  // namespace vornek::testing
