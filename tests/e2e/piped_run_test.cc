// The program as a script or a pipe meets it: answers on standard input,
// the transcript on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

TEST(PipedRun, AClosedScreenIsReportedNotSilent) {
  const PipedResult r =
      runPiped(kVornekBinary, "5\n6\n1\nn\n", 5, /*closeScreen=*/true);
  ASSERT_TRUE(r.ending.exited) << "signal " << r.ending.signal;
  EXPECT_EQ(1, r.ending.code);
  EXPECT_EQ("vornek: cannot write to the screen: Broken pipe\n", r.err);
}

std::string fileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PipedRun, ThePrinterReceivesTheSheetWithoutCommentary) {
  namespace fs = std::filesystem;
  const std::string device = kTestPrinterDevice;
  fs::remove_all(device);

  // A device that is there receives the copy's exact bytes.
  std::ofstream(device).close();
  PipedResult r = runPiped(kTestBuildBinary, "5\n6\n1\ny\n");
  EXPECT_EQ(0, r.ending.code);
  std::string expected;
  for (const std::string& line : sheetOf(lines(r.out), "Human")) {
    if (line.rfind("(", 0) != 0) expected += line + "\r\n";
  }
  EXPECT_EQ(expected, fileContents(device));

  // Any other answer than Y or y sends nothing.
  fs::remove(device);
  std::ofstream(device).close();
  r = runPiped(kTestBuildBinary, "5\n6\n1\nyes\n");
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ("", fileContents(device));

  // A missing device: the report follows the complete sheet.
  fs::remove(device);
  r = runPiped(kTestBuildBinary, "5\n6\n1\nY\n");
  EXPECT_EQ(1, r.ending.code);
  Lines out = lines(r.out);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(0u, out[out.size() - 3].find("Hitpoints:"));
  EXPECT_EQ("", out[out.size() - 2]);
  EXPECT_EQ(0u, out.back().find("Device unavailable in module VORNEK!  at"));
  EXPECT_FALSE(fs::exists(device));

  // A device that is full: out of paper.
  fs::create_symlink("/dev/full", device);
  r = runPiped(kTestBuildBinary, "5\n6\n1\ny\n");
  EXPECT_EQ(1, r.ending.code);
  out = lines(r.out);
  EXPECT_EQ(0u, out.back().find("Out of paper in module VORNEK!  at"));
  fs::remove(device);
}

TEST(PipedRun, WithoutItsPrintHelperACopyIsUnavailable) {
  if (kProgramPrintsToDevice) GTEST_SKIP() << "built for a printer device";
  namespace fs = std::filesystem;
  // The program alone in a folder, its helper not beside it.
  char pattern[] = "/tmp/vornek-alone-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string alone = std::string(pattern) + "/vornek";
  fs::copy_file(kVornekBinary, alone);
  const PipedResult r = runPiped(alone, "5\n6\n1\ny\n");
  fs::remove_all(pattern);
  EXPECT_EQ(1, r.ending.code);
  const Lines out = lines(r.out);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(0u, out[out.size() - 3].find("Hitpoints:"));
  EXPECT_EQ("", out[out.size() - 2]);
  EXPECT_EQ(0u, out.back().find("Device unavailable in module VORNEK!  at"));
}

}  // namespace
}  // namespace vornek::testing
