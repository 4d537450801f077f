// The program as a script or a pipe meets it: answers on standard input,
// the transcript on standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e_paths.h"

namespace vornek::testing {
namespace {

using Lines = std::vector<std::string>;

// The sheet at the end of a transcript: from the race line to "Hitpoints:".
Lines sheetOf(const Lines& transcript, const std::string& firstLine) {
  for (std::size_t i = transcript.size(); i-- > 0;) {
    if (transcript[i] == firstLine) {
      Lines sheet(transcript.begin() + static_cast<std::ptrdiff_t>(i),
                  transcript.end());
      return sheet;
    }
  }
  return {};
}

TEST(PipedRun, AWholeRunEndsWithTheSheet) {
  const PipedResult r = runPiped(kTestBuildBinary, "5\n6\n1\nn\n");
  ASSERT_TRUE(r.ending.exited);
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ("", r.err);
  const Lines out = lines(r.out);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ("AD&D 2nd Edition random charater generation.", out[0]);
  EXPECT_EQ("What level is your character?", out[1]);
  EXPECT_EQ("? 5", out[2]);
  EXPECT_EQ(kFixedLuckSheet, sheetOf(out, "Human")) << r.out;
}

// The README shows a session as the shell line that pipes the answers in,
// then what the program writes: it must be what the program writes, to
// the byte, trailing blanks included.
TEST(PipedRun, TheReadmeShowsTheSessionAsThePipedRunWritesIt) {
  const std::string command = "$ printf '5\\n6\\n1\\nn\\n' | vornek";
  const std::string readme = fileContents(kReadme);
  const std::size_t start = readme.find("\n" + command + "\n");
  ASSERT_NE(std::string::npos, start)
      << "no line " << command << " in " << kReadme;
  const std::size_t from = start + command.size() + 2;
  const std::size_t end = readme.find("\n```\n", from);
  ASSERT_NE(std::string::npos, end);
  const std::string shown = readme.substr(from, end + 1 - from);
  const PipedResult r = runPiped(kTestBuildBinary, "5\n6\n1\nn\n");
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ(r.out, shown);
}

TEST(PipedRun, TheProgramItselfEndsWithASheet) {
  const PipedResult r = runPiped(kVornekBinary, "5\n6\n1\nn\n");
  EXPECT_EQ(0, r.ending.code);
  const Lines sheet = sheetOf(lines(r.out), "Human");
  ASSERT_EQ(16u, sheet.size()) << r.out;
  EXPECT_EQ("Level: 5 ", sheet[2]);
  EXPECT_EQ(0u, sheet[15].rfind("Hitpoints: ", 0));
}

TEST(PipedRun, HitPointsFromTenMillionOnKeepAllTheirDigits) {
  const PipedResult r = runPiped(kTestBuildBinary, "5000000\n6\n1\nn\n");
  EXPECT_EQ(0, r.ending.code);
  Lines expected = kFixedLuckSheet;
  expected[2] = "Level: 5000000 ";
  expected[15] = "Hitpoints: 15000063 ";  // 9 x 10 + 3 x (5000000 - 9)
  EXPECT_EQ(expected, sheetOf(lines(r.out), "Human")) << r.out;
}

TEST(PipedRun, TheTranscriptHoldsNoControlSequence) {
  const PipedResult r = runPiped(kVornekBinary, "9\n3\n\n40\n5\nx\n");
  EXPECT_EQ(0, r.ending.code);
  for (char c : r.out) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << static_cast<int>(c);
  }
}

TEST(PipedRun, AnswersWithCrLfLineEnds) {
  const PipedResult r = runPiped(kTestBuildBinary, "5\r\n4\r\n4\r\nN\r\n");
  EXPECT_EQ(0, r.ending.code);
  const Lines out = lines(r.out);
  EXPECT_EQ("? 5", out[2]);
  EXPECT_EQ(16u, sheetOf(out, "Elf").size()) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find('\r'));
}

TEST(PipedRun, ALoneCarriageReturnEndsAnAnswerToo) {
  for (const std::string input : {"5\r6\r1\rn\r", "5\r6\n1\r\nn\r"}) {
    const PipedResult r = runPiped(kTestBuildBinary, input);
    EXPECT_EQ(0, r.ending.code) << input;
    const Lines out = lines(r.out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ("? 5", out[2]) << input;
    EXPECT_EQ(kFixedLuckSheet, sheetOf(out, "Human")) << r.out;
  }
}

TEST(PipedRun, AnswersKeepTheirUtf8Characters) {
  const PipedResult r =
      runPiped(kTestBuildBinary, "5\xc3\xa9\n5\n6\n1\ny\xc3\xa9\n");
  EXPECT_EQ(0, r.ending.code);
  const Lines out = lines(r.out);
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ((Lines{"? 5\xc3\xa9", "", "Redo from start", "? 5"}),
            Lines(out.begin() + 2, out.begin() + 6));
  EXPECT_NE(out.end(), std::find(out.begin(), out.end(), "? y\xc3\xa9"));
  EXPECT_EQ(kFixedLuckSheet, sheetOf(out, "Human")) << r.out;
}

TEST(PipedRun, EndOfInputAtEachQuestionIsReported) {
  for (const std::string input : {"", "5\n", "5\n6\n", "5\n6\n1\n", "x\n"}) {
    const PipedResult r = runPiped(kVornekBinary, input);
    ASSERT_FALSE(r.ending.timedOut) << input;
    EXPECT_EQ(1, r.ending.code) << input;
    const Lines out = lines(r.out);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ("? ", out[out.size() - 2]) << input;
    EXPECT_EQ(0u, out.back().find("Input past end of file in module VORNEK!  "
                                  "at address "))
        << input;
  }
}

TEST(PipedRun, ALastAnswerWithoutLineEndCounts) {
  const PipedResult r = runPiped(kVornekBinary, "5\n6\n1\nn");
  EXPECT_EQ(0, r.ending.code);
}

// A pipeline's reader that went away (`vornek | head`) ends the run
// quietly: by SIGPIPE, as the standard tools end, or with status 1 for a
// parent that ignores the signal and so asks to see a failed write.
TEST(PipedRun, AScreenWhoseReaderWentAwayEndsTheRunQuietly) {
  PipedOptions options;
  options.closeScreen = true;
  const PipedResult byDefault =
      runPiped(kVornekBinary, "5\n6\n1\nn\n", options);
  EXPECT_FALSE(byDefault.ending.exited) << "status " << byDefault.ending.code;
  EXPECT_EQ(SIGPIPE, byDefault.ending.signal);
  EXPECT_EQ("", byDefault.err);

  options.brokenPipeIgnored = true;
  const PipedResult ignored = runPiped(kVornekBinary, "5\n6\n1\nn\n", options);
  ASSERT_TRUE(ignored.ending.exited) << "signal " << ignored.ending.signal;
  EXPECT_EQ(1, ignored.ending.code);
  EXPECT_EQ("", ignored.err);
}

// The printed copy that belongs to a transcript: its sheet lines without
// the commentary, each ended by CR LF.
std::string copyOf(const std::string& transcript, const std::string& race) {
  std::string copy;
  for (const std::string& line : sheetOf(lines(transcript), race)) {
    if (line.rfind("(", 0) != 0) copy += line + "\r\n";
  }
  return copy;
}

TEST(PipedRun, ThePrinterReceivesTheSheetWithoutCommentary) {
  namespace fs = std::filesystem;
  const ScratchDirectory dir;
  const std::string device = dir.file(kTestPrinterDevice);
  PipedOptions options;
  options.directory = dir.path();

  // A device that is there receives the copy's exact bytes.
  std::ofstream(device).close();
  PipedResult r = runPiped(kTestBuildBinary, "5\n6\n1\ny\n", options);
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ(copyOf(r.out, "Human"), fileContents(device));

  // Any other answer than Y or y sends nothing.
  fs::remove(device);
  std::ofstream(device).close();
  r = runPiped(kTestBuildBinary, "5\n6\n1\nyes\n", options);
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ("", fileContents(device));

  // A missing device: the report follows the complete sheet.
  fs::remove(device);
  r = runPiped(kTestBuildBinary, "5\n6\n1\nY\n", options);
  EXPECT_EQ(1, r.ending.code);
  Lines out = lines(r.out);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(0u, out[out.size() - 3].find("Hitpoints:"));
  EXPECT_EQ("", out[out.size() - 2]);
  EXPECT_EQ(0u, out.back().find("Device unavailable in module VORNEK!  at"));
  EXPECT_FALSE(fs::exists(device));

  // A device that is full: out of paper.
  fs::create_symlink("/dev/full", device);
  r = runPiped(kTestBuildBinary, "5\n6\n1\ny\n", options);
  EXPECT_EQ(1, r.ending.code);
  out = lines(r.out);
  EXPECT_EQ(0u, out.back().find("Out of paper in module VORNEK!  at"));
}

// A parent may share non-blocking descriptors with the program: "nothing
// yet" is waited on, never taken for the end of input or a failure, and the
// descriptors keep their flags.
TEST(PipedRun, NonBlockingInputIsWaitedOn) {
  PipedOptions options;
  options.nonBlockingInput = true;
  PipedRun run(kVornekBinary, options);
  const std::pair<const char*, const char*> steps[] = {
      {"What level", "5\n"},
      {"What race", "6\n"},
      {"What class", "1\n"},
      {"(Y/N)", "n\n"},
  };
  for (const auto& [question, answer] : steps) {
    ASSERT_TRUE(run.waitForOutput(question)) << question;
    // Waiting on an empty pipe: a read now would find nothing.
    ASSERT_TRUE(waitForPoll(run.pid())) << question;
    run.write(answer);
  }
  EXPECT_NE(0, run.inputFlags() & O_NONBLOCK);
  const PipedResult r = run.finish();
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(16u, sheetOf(lines(r.out), "Human").size()) << r.out;
}

// Another reader of the same non-blocking input may take what woke the
// program up, so that the read finds nothing: "try again" is no end there
// either. Here the read comes without a wait, after a wait the system
// refused (more descriptors to watch than the program may have open).
TEST(PipedRun, NothingToReadAtAReadOfNonBlockingInputIsNoEnd) {
  PipedOptions options;
  options.nonBlockingInput = true;
  PipedRun run(kTestBuildBinary, options);
  ASSERT_TRUE(run.waitForOutput("What level"));
  ASSERT_TRUE(waitForPoll(run.pid()));
  run.limitDescriptors(1);
  run.write("5\n");
  ASSERT_TRUE(run.waitForOutput("What race is your character?\n? "));
  const long before = readCalls(run.pid());
  ASSERT_TRUE(waitUntil([&] { return readCalls(run.pid()) > before + 1; }))
      << run.finish().out;
  run.limitDescriptors(0);
  run.write("6\n1\nn\n");
  const PipedResult r = run.finish();
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ(kFixedLuckSheet, sheetOf(lines(r.out), "Human")) << r.out;
}

TEST(PipedRun, NonBlockingOutputIsWaitedOn) {
  PipedOptions options;
  options.nonBlockingOutput = true;
  options.outputPipeSize = 4096;
  options.input = "5\n";
  for (int i = 0; i < 40; ++i) options.input += "9\n";  // a race screen each
  options.input += "6\n1\nn\n";
  PipedRun run(kVornekBinary, options);
  // All answers are there from the start, so a wait is for the full pipe:
  // the program has met "try again".
  ASSERT_TRUE(waitForPoll(run.pid()));
  const PipedResult r = run.finish();
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ("", r.err);
  const Lines out = lines(r.out);
  EXPECT_EQ(41,
            std::count(out.begin(), out.end(), "What race is your character?"));
  EXPECT_EQ(16u, sheetOf(out, "Human").size()) << r.out;
}

// Past a file-size limit a write fails (the signal is ignored): the screen
// and the printer report it instead of dying by SIGXFSZ.
TEST(PipedRun, AFileSizeLimitOnTheTranscriptIsAScreenFailure) {
  const ScratchDirectory dir;
  PipedOptions options;
  options.outputFile = dir.file("transcript");
  options.fileSizeLimit = 300;
  const PipedResult r = runPiped(kVornekBinary, "5\n6\n1\nn\n", options);
  ASSERT_TRUE(r.ending.exited) << "signal " << r.ending.signal;
  EXPECT_EQ(1, r.ending.code);
  EXPECT_EQ("vornek: cannot write to the screen: File too large\n", r.err);
  EXPECT_EQ(300u, fileContents(options.outputFile).size());
}

TEST(PipedRun, AFileSizeLimitOnThePrintedCopyIsOutOfPaper) {
  const ScratchDirectory dir;
  const std::string device = dir.file(kTestPrinterDevice);
  std::ofstream(device).close();
  PipedOptions options;
  options.directory = dir.path();
  options.fileSizeLimit = 100;
  const PipedResult r = runPiped(kTestBuildBinary, "5\n6\n1\ny\n", options);
  ASSERT_TRUE(r.ending.exited) << "signal " << r.ending.signal;
  EXPECT_EQ(1, r.ending.code);
  const Lines out = lines(r.out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(0u, out.back().find("Out of paper in module VORNEK!  at"));
  EXPECT_EQ(copyOf(r.out, "Human").substr(0, 100), fileContents(device));
}

// A closed standard descriptor is opened on /dev/null at the start, so the
// printer device cannot take its number and get what is meant for it.
TEST(PipedRun, AClosedStandardDescriptorIsNoPlaceForThePrinter) {
  for (int closed : {STDOUT_FILENO, STDERR_FILENO}) {
    const ScratchDirectory dir;
    const std::string device = dir.file(kTestPrinterDevice);
    StalledPrinter printer(device);
    PipedOptions options;
    options.directory = dir.path();
    options.closedDescriptor = closed;
    options.input = "5\n6\n1\ny\n";
    PipedRun run(kTestBuildBinary, options);
    // The printer is open and waited on.
    ASSERT_TRUE(waitUntil([&] { return hasOpen(run.pid(), device); }));
    ASSERT_TRUE(waitForPoll(run.pid())) << closed;
    EXPECT_EQ("/dev/null", openFile(run.pid(), closed));
    printer.release();
    const PipedResult r = run.finish();
    EXPECT_EQ(0, r.ending.code) << closed;
    EXPECT_EQ("", r.err);
    const std::string copy = printer.received();
    EXPECT_EQ(0u, copy.find("Human\r\nFighter\r\nLevel: 5 \r\n")) << copy;
    EXPECT_EQ(std::string::npos, copy.find("vornek")) << copy;
    if (closed == STDERR_FILENO) {
      EXPECT_EQ(copyOf(r.out, "Human"), copy);
    }
  }
}

TEST(PipedRun, WithoutItsPrintHelperACopyIsUnavailable) {
  if (kProgramPrintsToDevice) GTEST_SKIP() << "built for a printer device";
  // The program alone in a folder, its helper not beside it.
  const ScratchDirectory scratch;
  const std::string alone = scratch.file("vornek");
  std::filesystem::copy_file(kVornekBinary, alone);
  const PipedResult r = runPiped(alone, "5\n6\n1\ny\n");
  EXPECT_EQ(1, r.ending.code);
  const Lines out = lines(r.out);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(0u, out[out.size() - 3].find("Hitpoints:"));
  EXPECT_EQ("", out[out.size() - 2]);
  EXPECT_EQ(0u, out.back().find("Device unavailable in module VORNEK!  at"));
}

}  // namespace
}  // namespace vornek::testing
