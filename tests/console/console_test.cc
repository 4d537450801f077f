#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace vornek {
namespace {

using testing::FakePlatform;
using testing::withConsole;
using Rows = std::vector<std::string>;

TEST(ReadNumber, RefusedAnswersAreAskedAgainOnTheSameScreen) {
  FakePlatform fake;
  fake.answer({"abc", "1,2", "1E40", "7"});
  float value = 0;
  withConsole(fake, [&](Console& c) { value = c.readNumber(); });
  EXPECT_EQ(7.0f, value);
  EXPECT_EQ(
      (Rows{"? abc", "", "Redo from start", "? 1,2", "", "Redo from start",
            "? 1E40", "", "Overflow", "Redo from start", "? 7"}),
      fake.rows());
}

TEST(ReadText, ACommaRefusesTheAnswer) {
  FakePlatform fake;
  fake.answer({"y,n", "  y  "});
  std::string text;
  withConsole(fake, [&](Console& c) { text = c.readText(); });
  EXPECT_EQ("y", text);
  EXPECT_EQ((Rows{"? y,n", "", "Redo from start", "?   y"}), fake.rows());
}

TEST(ReadAnswer, PipedLinesKeepPrintableCharactersUpTo255) {
  FakePlatform fake;
  fake.answer({"\x1b[A5\t\r", std::string(300, '1'), "0"});
  std::vector<float> values;
  const int status =
      withConsole(fake, [&](Console& c) { values.push_back(c.readNumber()); });
  EXPECT_EQ(-1, status);
  // "[A5" is no number, then 255 ones overflow a float.
  EXPECT_EQ((std::vector<float>{0.0f}), values);
  const Rows rows = fake.rows();
  ASSERT_GE(rows.size(), 9u);
  EXPECT_EQ("? [A5", rows[0]);
  EXPECT_EQ("Redo from start", rows[2]);
  std::string echoed;
  for (std::size_t i = 3; i < rows.size() && rows[i] != ""; ++i) {
    echoed += rows[i];
  }
  EXPECT_EQ("? " + std::string(255, '1'), echoed);
  EXPECT_EQ("Overflow", rows[8]);
}

TEST(ReadAnswer, EndOfInputEndsTheRunWithAReport) {
  FakePlatform fake;
  const int status = withConsole(fake, [](Console& c) { c.readNumber(); });
  EXPECT_EQ(kExitError, status);
  EXPECT_EQ((Rows{"?", "Input past end of file in module VORNEK!  at address " +
                           failureAddress("Input past end of file")}),
            fake.rows());
  EXPECT_EQ(0, fake.keyboard.keyWaits);
}

TEST(AbortRun, WritesTheReportAndWaitsForAKeyOnATerminal) {
  FakePlatform fake(/*terminal=*/true);
  fake.keyboard.keyboardMode = KeyboardMode::kEditor;
  const int status = withConsole(fake, [](Console& c) {
    c.screen().writeText("Hitpoints:");
    c.screen().writeNumber(50);
    c.screen().endLine();
    c.abortRun("Device timeout");
  });
  EXPECT_EQ(kExitError, status);
  const std::string address = failureAddress("Device timeout");
  EXPECT_EQ(
      "Hitpoints: 50 \r\n\r\nDevice timeout in module VORNEK!  at address " +
          address + "\r\n\r\nHit any key to return to system\r\n",
      fake.screen.written);
  EXPECT_EQ(1, fake.keyboard.discards);
  EXPECT_EQ(1, fake.keyboard.keyWaits);
}

TEST(AbortRun, ThrowsTheTypeAheadAwayBeforeThePromptShows) {
  FakePlatform fake(/*terminal=*/true);
  fake.keyboard.keyboardMode = KeyboardMode::kEditor;
  withConsole(fake, [](Console& c) { c.abortRun("Overflow"); });
  ASSERT_EQ(1, fake.keyboard.discards);
  EXPECT_EQ(std::string::npos,
            fake.keyboard.shownAtDiscard.find("Hit any key"));
  EXPECT_NE(std::string::npos, fake.screen.written.find("Hit any key"));
}

TEST(AbortRun, LeavesOutTheKeyPromptWhenRedirected) {
  for (bool screenIsTerminal : {false, true}) {
    FakePlatform fake(screenIsTerminal);
    fake.keyboard.keyboardMode =
        screenIsTerminal ? KeyboardMode::kLines : KeyboardMode::kCooked;
    withConsole(fake, [](Console& c) { c.abortRun("Overflow"); });
    EXPECT_EQ(0, fake.keyboard.keyWaits);
    EXPECT_EQ(std::string::npos, fake.screen.written.find("Hit any key"));
  }
}

TEST(FailureAddress, IsStableAndShapedLikeSegmentAndOffset) {
  const std::string a = failureAddress("Overflow");
  EXPECT_EQ(a, failureAddress("Overflow"));
  EXPECT_NE(a, failureAddress("Out of paper"));
  ASSERT_EQ(9u, a.size());
  EXPECT_EQ(':', a[4]);
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u}) {
    EXPECT_NE(std::string::npos, std::string("0123456789ABCDEF").find(a[i]));
  }
}

class EditedAnswer : public ::testing::Test {
 protected:
  EditedAnswer() : fake(/*terminal=*/true) {
    fake.keyboard.keyboardMode = KeyboardMode::kEditor;
  }
  FakePlatform fake;
};

TEST_F(EditedAnswer, IsTypedInRawModeAndEndsTheLine) {
  fake.keyboard.keys =
      "1x\x7f"
      "2\r";
  float value = 0;
  withConsole(fake, [&](Console& c) {
    value = c.readNumber();
    c.screen().writeText("next");
    c.finishRun();
  });
  EXPECT_EQ(12.0f, value);
  EXPECT_EQ(0, fake.keyboard.editing);  // raw mode left again
  EXPECT_EQ((Rows{"? 12", "next"}), fake.rows());
}

TEST_F(EditedAnswer, TheKeyboardIsHeldFromTheFirstAnswerToTheEnd) {
  fake.keyboard.keys = "1\r2\r";
  withConsole(fake, [&](Console& c) {
    EXPECT_EQ(1, fake.keyboard.editing);
    c.readNumber();
    EXPECT_EQ(1, fake.keyboard.editing);  // raw between the answers too
    c.readNumber();
    EXPECT_EQ(1, fake.keyboard.editing);
  });
  EXPECT_EQ(0, fake.keyboard.editing);
}

TEST_F(EditedAnswer, AfterAContinueTheAnswerIsShownAgainAndEditedOn) {
  for (char c : std::string("14\x1b[D")) {
    fake.keyboard.events.push_back(
        {Key::Kind::kByte, static_cast<unsigned char>(c)});
  }
  fake.keyboard.events.push_back({Key::Kind::kContinued, 0});
  fake.keyboard.shellLines = "\r\n[1]+  Stopped\r\n$ fg\r\nvornek\r\n";
  fake.keyboard.keys = "2\r";
  float value = 0;
  withConsole(fake, [&](Console& c) { value = c.readNumber(); });
  EXPECT_EQ(124.0f, value);
  EXPECT_EQ((Rows{"? 14", "[1]+  Stopped", "$ fg", "vornek", "? 124"}),
            fake.rows());
}

TEST_F(EditedAnswer, CtrlCSentAsASignalBreaksTheRun) {
  fake.keyboard.events = {{Key::Kind::kByte, '1'}, {Key::Kind::kBreak, 0}};
  const int status = withConsole(fake, [](Console& c) { c.readNumber(); });
  EXPECT_EQ(kExitBreak, status);
  EXPECT_EQ((Rows{"? 1*Break*", "", "Hit any key to return to system"}),
            fake.rows());
}

TEST_F(EditedAnswer, CtrlCWhileThePrinterIsWaitedOnBreaksTheRun) {
  fake.printer.failOnSend = 2;
  fake.printer.fault = PrinterFault::kBreak;
  const int status = withConsole(fake, [](Console& c) {
    for (const char* line : {"Human", "Fighter"}) {
      c.screen().writeText(line);
      c.screen().endLine();
      c.printer().writeText(line);
      c.printer().endLine();
    }
  });
  EXPECT_EQ(kExitBreak, status);
  EXPECT_EQ("Human\r\n", fake.printer.received);
  EXPECT_EQ((Rows{"Human", "Fighter", "*Break*", "",
                  "Hit any key to return to system"}),
            fake.rows());
}

TEST_F(EditedAnswer, AnAnswerFillingTheRowGetsNoEmptyRowAfterIt) {
  fake.keyboard.keys = std::string(78, ' ') + "\r";
  withConsole(fake, [&](Console& c) {
    c.readNumber();
    c.screen().writeText("next");
    c.finishRun();
  });
  EXPECT_EQ((Rows{"?", "next"}), fake.rows());
}

TEST_F(EditedAnswer, CtrlCWritesBreakAfterTheTypedCharacters) {
  fake.keyboard.keys = "123\x1b[D\x1b[D\x03";
  const int status = withConsole(fake, [](Console& c) { c.readNumber(); });
  EXPECT_EQ(kExitBreak, status);
  EXPECT_EQ(0, fake.keyboard.editing);
  EXPECT_EQ((Rows{"? 123*Break*", "", "Hit any key to return to system"}),
            fake.rows());
  EXPECT_EQ(1, fake.keyboard.keyWaits);
}

TEST_F(EditedAnswer, CtrlDOnAnEmptyAnswerIsTheEndOfInput) {
  fake.keyboard.keys = "\x04";
  const int status = withConsole(fake, [](Console& c) { c.readText(); });
  EXPECT_EQ(kExitError, status);
  const Rows rows = fake.rows();
  ASSERT_EQ(4u, rows.size());
  EXPECT_EQ("?", rows[0]);
  EXPECT_EQ(0u, rows[1].find("Input past end of file in module VORNEK!  at"));
  EXPECT_EQ("Hit any key to return to system", rows[3]);
}

TEST(Output, EachScreenReachesTheDeviceInOneFlushPerAnswer) {
  FakePlatform fake;
  fake.answer({"5", "6"});
  withConsole(fake, [](Console& c) {
    c.screen().writeText("first");
    c.screen().endLine();
    c.readNumber();
    c.readNumber();
    c.finishRun();
  });
  EXPECT_EQ(3, fake.screen.flushes);
}

}  // namespace
}  // namespace vornek
