/*
 * Tests how the console asks for answers, echoes them, and ends a run. Each test scripts the input
 * of a FakePlatform as whole lines, key bytes or single key events, and runs a body through
 * withConsole(). It then checks the values read, the exit status, and what reached the screen,
 * either as raw bytes or as rows. Lines stand for piped or terminal-edited input, while keys and
 * events drive the console's own line editor, which the EditedAnswer fixture sets up.
 */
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
  // One answer for each reason to refuse: no number, a comma, and a value above the largest float,
  // about 3.4E38. Only the last one adds "Overflow" before the request to start again.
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
  // The spaces around the answer are dropped from the text but still echoed: the prompt's own
  // space and the two typed ones precede the y. Expected rows carry no trailing spaces.
  EXPECT_EQ((Rows{"? y,n", "", "Redo from start", "?   y"}), fake.rows());
}

TEST(ReadAnswer, PipedLinesKeepPrintableCharactersUpTo255) {
  FakePlatform fake;
  // Escape, tab and carriage return are dropped, which leaves "[A5"; of the 300 ones, 255 remain.
  fake.answer({"\x1b[A5\t\r", std::string(300, '1'), "0"});
  std::vector<float> values;
  const int status =
      withConsole(fake, [&](Console& c) { values.push_back(c.readNumber()); });
  // The body returned after reading the 0 without ending the run, which gives -1.
  EXPECT_EQ(-1, status);
  // "[A5" is no number, then 255 ones overflow a float.
  EXPECT_EQ((std::vector<float>{0.0f}), values);
  const Rows rows = fake.rows();
  // An assertion, because the rows up to index 8 are read below.
  ASSERT_GE(rows.size(), 9u);
  EXPECT_EQ("? [A5", rows[0]);
  EXPECT_EQ("Redo from start", rows[2]);
  std::string echoed;
  // The prompt and 255 ones take 257 columns, so they fill rows 3 to 5 and put 17 characters in
  // row 6. Row 7 is the empty one before "Overflow" in row 8.
  for (std::size_t i = 3; i < rows.size() && rows[i] != ""; ++i) {
    echoed += rows[i];
  }
  EXPECT_EQ("? " + std::string(255, '1'), echoed);
  EXPECT_EQ("Overflow", rows[8]);
}

TEST(ReadAnswer, PipedLinesKeepEveryPrintableUtf8Character) {
  // Some literals are split because a hex escape takes in every hex digit that follows: without
  // the split, the letter b after \xff would become part of the escape.
  const std::pair<std::string, std::string> cases[] = {
      {"5\xc3\xa9", "5\xc3\xa9"},
      {"\xc3\xa9", "\xc3\xa9"},
      {"y\xc3\xa9", "y\xc3\xa9"},
      {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!"},
      {"a\x01\tb\x7f", "ab"},  // C0 and DEL
      {"a\xc2\x85\xc2\x9f"
       "b",
       "ab"},  // C1
      {"a\xff"
       "b\xc3",
       "ab"},  // bytes that form no character
      {"a\xed\xa0\x80"
       "b",
       "ab"},  // a surrogate
      {"\xef\xbb\xbf"
       "5",
       "5"},  // the byte order mark of a file
  };
  for (const auto& [line, kept] : cases) {
    EXPECT_EQ(kept, acceptedCharacters(line)) << line;
  }
  std::string e255;
  for (int i = 0; i < 255; ++i) e255 += "\xc3\xa9";
  // The limit counts characters, not bytes: the 255 kept here take 510 bytes, and the 256th and
  // the x are cut off.
  EXPECT_EQ(e255, acceptedCharacters(e255 + "\xc3\xa9x"));
}

TEST(ReadAnswer, APipedNumberHoldingOtherCharactersIsRedone) {
  FakePlatform fake;
  // The leading 5 must not be taken as the number with the rest ignored; the whole answer is
  // refused.
  fake.answer({"5\xc3\xa9", "\xc3\xa9", "7"});
  float value = 0;
  withConsole(fake, [&](Console& c) { value = c.readNumber(); });
  EXPECT_EQ(7.0f, value);
  EXPECT_EQ((Rows{"? 5\xc3\xa9", "", "Redo from start", "? \xc3\xa9", "",
                  "Redo from start", "? 7"}),
            fake.rows());
}

TEST(ReadAnswer, APipedTextKeepsItsCharacters) {
  // Outer spaces go from an unquoted answer, while quotes keep both the comma and the space inside
  // them and are removed themselves.
  const std::pair<std::string, std::string> cases[] = {
      {"y\xc3\xa9", "y\xc3\xa9"},
      {"  \xc3\xa9  ", "\xc3\xa9"},
      {"\"a,\xc3\xa9 \"", "a,\xc3\xa9 "},
  };
  for (const auto& [line, text] : cases) {
    FakePlatform fake;
    fake.answer({line});
    std::string got;
    withConsole(fake, [&](Console& c) { got = c.readText(); });
    EXPECT_EQ(text, got) << line;
  }
}

TEST(ReadAnswer, APipedTranscriptCountsColumnsNotBytes) {
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "\xe6\x97\xa5";  // 200 columns
  FakePlatform fake;
  fake.answer({wide});
  withConsole(fake, [&](Console& c) {
    c.readText();
    c.screen().writeText("next");
    c.finishRun();
  });
  const std::string row = "\xe6\x97\xa5";
  auto times = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += row;
    return s;
  };
  // Each character takes 3 bytes but 2 columns. The prompt and 39 characters fill 80 columns, the
  // next row holds 40, and 21 are left of the 100. Counting bytes would break the first row after
  // 26.
  EXPECT_EQ((Rows{"? " + times(39), times(40), times(21), "next"}),
            fake.rows());
}

TEST(ReadAnswer, AnAnswerNobodySawTypedIsWrittenToTheScreen) {
  // Only a terminal that echoed the typing shows the answer already; a
  // file behind a typing terminal holds each answer all the same.
  struct Case {
    KeyboardMode keyboard;
    bool screenIsTerminal;
    bool written;
  };
  const Case cases[] = {
      {KeyboardMode::kLines, false, true},
      {KeyboardMode::kLines, true, true},
      {KeyboardMode::kCooked, false, true},
      {KeyboardMode::kCooked, true, false},
  };
  for (const Case& c : cases) {
    FakePlatform fake(c.screenIsTerminal);
    fake.keyboard.keyboardMode = c.keyboard;
    // The first answer is refused for its comma, so the rule is checked both for a first answer
    // and for one given after a refusal.
    fake.answer({"1,2", "7"});
    float value = 0;
    withConsole(fake, [&](Console& console) { value = console.readNumber(); });
    EXPECT_EQ(7.0f, value);
    const std::string shown = fake.screenBytes();
    for (const char* answer : {"? 1,2", "? 7"}) {
      EXPECT_EQ(c.written, shown.find(answer) != std::string::npos)
          << answer << " screen is terminal: " << c.screenIsTerminal;
    }
  }
}

TEST(ReadAnswer, EndOfInputEndsTheRunWithAReport) {
  FakePlatform fake;
  // With no answer scripted, the read meets the end of input at once: the prompt is already out,
  // and the report follows on the next row.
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
  // Compares raw bytes, since the rows would hide the line ends and the space that follows a
  // number. The space before 50 comes from writeNumber() too.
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
  // shownAtDiscard is what the screen had been given when the type-ahead was thrown away. A key
  // typed before the prompt must not answer it, and discarding later could swallow the reply to
  // it.
  ASSERT_EQ(1, fake.keyboard.discards);
  EXPECT_EQ(std::string::npos,
            fake.keyboard.shownAtDiscard.find("Hit any key"));
  EXPECT_NE(std::string::npos, fake.screen.written.find("Hit any key"));
}

TEST(AbortRun, LeavesOutTheKeyPromptWhenRedirected) {
  // Covers both halves of the condition: a terminal screen with piped input, and typed input with
  // a redirected screen. The prompt needs a terminal on both sides.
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
  // The form is four upper-case hex digits, a colon and four more. The length is asserted first
  // because the indexes below go up to 8.
  ASSERT_EQ(9u, a.size());
  EXPECT_EQ(':', a[4]);
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u}) {
    EXPECT_NE(std::string::npos, std::string("0123456789ABCDEF").find(a[i]));
  }
}

// A terminal whose keyboard is read key by key. Tests script the keys or events before they call
// withConsole(), which then hands them to the line editor.
class EditedAnswer : public ::testing::Test {
 protected:
  EditedAnswer() : fake(/*terminal=*/true) {
    fake.keyboard.keyboardMode = KeyboardMode::kEditor;
  }
  FakePlatform fake;
};

TEST_F(EditedAnswer, IsTypedInRawModeAndEndsTheLine) {
  // The DEL removes the x, so 12 remains. The literal is split to keep the 2 out of the hex
  // escape.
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
  EXPECT_EQ(0, fake.keyboard.holds);  // raw mode left again
  EXPECT_EQ((Rows{"? 12", "next"}), fake.rows());
}

TEST(EditedAnswers, LinesEndOnceInTheFormTheTerminalNeeds) {
  // A terminal that makes CR LF of an LF itself gets LF alone; one that
  // does not gets CR LF.
  for (const bool lineFeedReturns : {true, false}) {
    FakePlatform terminal(/*terminal=*/true);
    terminal.keyboard.keyboardMode = KeyboardMode::kEditor;
    terminal.screen.lineFeedReturns = lineFeedReturns;
    // With the prompt, 78 ones fill the row of 80 columns and 7 go to the next. The expected bytes
    // hold a single line end at the full row and a single one after the answer.
    terminal.keyboard.keys = std::string(85, '1') + "\r";
    withConsole(terminal, [&](Console& c) {
      c.screen().writeText("first");
      c.screen().endLine();
      c.readText();
      c.screen().writeText("next");
      c.finishRun();
    });
    const std::string lineEnd = lineFeedReturns ? "\n" : "\r\n";
    EXPECT_EQ("first" + lineEnd + "? " + std::string(78, '1') + lineEnd +
                  std::string(7, '1') + lineEnd + "next",
              terminal.screen.written);
    EXPECT_EQ((Rows{"first", "? " + std::string(78, '1'), std::string(7, '1'),
                    "next"}),
              terminal.rows());
  }
}

TEST(EditedAnswers, ACrLfEnterIsOneEnter) {
  // An LF belongs to the Enter before it only directly after a CR. In the last case the first LF
  // ends the 5, and the CR LF after it is an Enter of its own, so an empty answer is read as 0.
  const std::pair<std::string, std::vector<float>> cases[] = {
      {"5\r\n6\r\n7\r\n", {5, 6, 7}},
      {"5\r6\r7\r", {5, 6, 7}},
      {"5\n6\n7\n", {5, 6, 7}},
      {"5\r\n\n7\r", {5, 0, 7}},  // an LF of its own is an empty answer
      {"5\n\r\n7\n", {5, 0, 7}},
  };
  for (const auto& [keys, expected] : cases) {
    FakePlatform fake(/*terminal=*/true);
    fake.keyboard.keyboardMode = KeyboardMode::kEditor;
    fake.keyboard.keys = keys;
    std::vector<float> values;
    withConsole(fake, [&](Console& c) {
      for (int i = 0; i < 3; ++i) values.push_back(c.readNumber());
    });
    EXPECT_EQ(expected, values) << keys;
  }
}

TEST_F(EditedAnswer, ANumberHoldingOtherCharactersIsRedone) {
  // The editor accepts and shows the character; the answer is refused only once Enter ends it.
  fake.keyboard.keys =
      "5\xc3\xa9\r"
      "7\r";
  float value = 0;
  withConsole(fake, [&](Console& c) {
    value = c.readNumber();
    c.finishRun();
  });
  EXPECT_EQ(7.0f, value);
  EXPECT_EQ((Rows{"? 5\xc3\xa9", "", "Redo from start", "? 7"}), fake.rows());
}

TEST_F(EditedAnswer, ATextAnswerKeepsItsUtf8Characters) {
  fake.keyboard.keys = "y\xc3\xa9\r";
  std::string text;
  withConsole(fake, [&](Console& c) { text = c.readText(); });
  EXPECT_EQ("y\xc3\xa9", text);
}

TEST_F(EditedAnswer, TheKeyboardIsHeldFromTheFirstAnswerToTheEnd) {
  fake.keyboard.keys = "1\r2\r";
  withConsole(fake, [&](Console& c) {
    // The hold is in place before anything is read. The count must stay at 1 across both reads: 0
    // would mean the terminal was given back between answers, 2 that a read took it again.
    EXPECT_EQ(1, fake.keyboard.holds);
    c.readNumber();
    EXPECT_EQ(1, fake.keyboard.holds);  // raw between the answers too
    c.readNumber();
    EXPECT_EQ(1, fake.keyboard.holds);
  });
  EXPECT_EQ(0, fake.keyboard.holds);
}

TEST_F(EditedAnswer, AfterAContinueTheAnswerIsShownAgainAndEditedOn) {
  // Types 14 and then a left arrow, which puts the cursor between the two digits.
  for (char c : std::string("14\x1b[D")) {
    fake.keyboard.events.push_back(
        {Key::Kind::kByte, static_cast<unsigned char>(c)});
  }
  fake.keyboard.events.push_back({Key::Kind::kContinued, 0});
  // Output of the shell while the program is stopped. Afterwards the prompt and answer are drawn
  // again on a new row with the cursor where it was, so the 2 goes in between and gives 124, not
  // 142.
  fake.keyboard.shellLines = "\r\n[1]+  Stopped\r\n$ fg\r\nvornek\r\n";
  fake.keyboard.keys = "2\r";
  float value = 0;
  withConsole(fake, [&](Console& c) { value = c.readNumber(); });
  EXPECT_EQ(124.0f, value);
  EXPECT_EQ((Rows{"? 14", "[1]+  Stopped", "$ fg", "vornek", "? 124"}),
            fake.rows());
}

TEST_F(EditedAnswer, ALoneEscapeIsForgottenWhenNothingFollowsInTime) {
  // Escape, a pause, then 5: not Alt with 5, which would be ignored.
  fake.keyboard.events = {{Key::Kind::kByte, 0x1b}, {Key::Kind::kTimedOut, 0}};
  // Were the 5 taken together with the Escape, the answer would stay empty and read as 0, so the
  // expected 5 tells the two apart.
  fake.keyboard.keys = "5\r";
  float value = 0;
  withConsole(fake, [&](Console& c) { value = c.readNumber(); });
  EXPECT_EQ(5.0f, value);
}

TEST_F(EditedAnswer, CtrlCSentAsASignalBreaksTheRun) {
  // The break comes as an event of its own here, not as the byte 0x03, and must end the run in the
  // same way.
  fake.keyboard.events = {{Key::Kind::kByte, '1'}, {Key::Kind::kBreak, 0}};
  const int status = withConsole(fake, [](Console& c) { c.readNumber(); });
  EXPECT_EQ(kExitBreak, status);
  EXPECT_EQ((Rows{"? 1*Break*", "", "Hit any key to return to system"}),
            fake.rows());
}

TEST_F(EditedAnswer, CtrlCWhileThePrinterIsWaitedOnBreaksTheRun) {
  // The first send, "Human", goes through and the second breaks. "Fighter" is on the screen all
  // the same, because the body writes each line there before it prints it.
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

TEST_F(EditedAnswer, CtrlCWhileTheCopyIsCompletedBreaksTheRun) {
  // The fault comes only when finishRun() completes the copy, after all lines were sent, and must
  // still turn the exit status into a break.
  fake.printer.finishFault = PrinterFault::kBreak;
  const int status = withConsole(fake, [](Console& c) {
    c.screen().writeText("Human");
    c.screen().endLine();
    c.printer().writeText("Human");
    c.printer().endLine();
    c.finishRun();
  });
  EXPECT_EQ(kExitBreak, status);
  EXPECT_EQ((Rows{"Human", "*Break*", "", "Hit any key to return to system"}),
            fake.rows());
}

TEST_F(EditedAnswer, AnAnswerFillingTheRowGetsNoEmptyRowAfterIt) {
  // The prompt's 2 columns and 78 spaces fill the row exactly. Enter must not end the line a
  // second time, or an empty row would stand before "next".
  fake.keyboard.keys = std::string(78, ' ') + "\r";
  withConsole(fake, [&](Console& c) {
    c.readNumber();
    c.screen().writeText("next");
    c.finishRun();
  });
  EXPECT_EQ((Rows{"?", "next"}), fake.rows());
}

TEST_F(EditedAnswer, CtrlCWritesBreakAfterTheTypedCharacters) {
  // Two left arrows leave the cursor after the 1. The break message must still go behind the 3, or
  // it would overwrite the 2 and 3.
  fake.keyboard.keys = "123\x1b[D\x1b[D\x03";
  const int status = withConsole(fake, [](Console& c) { c.readNumber(); });
  EXPECT_EQ(kExitBreak, status);
  EXPECT_EQ(0, fake.keyboard.holds);
  EXPECT_EQ((Rows{"? 123*Break*", "", "Hit any key to return to system"}),
            fake.rows());
  EXPECT_EQ(1, fake.keyboard.keyWaits);
}

TEST_F(EditedAnswer, CtrlDOnAnEmptyAnswerIsTheEndOfInput) {
  // The byte 0x04 is Ctrl+D. The report is the one for piped input that runs out, but on a
  // terminal the key prompt follows it.
  fake.keyboard.keys = "\x04";
  const int status = withConsole(fake, [](Console& c) { c.readText(); });
  EXPECT_EQ(kExitError, status);
  const Rows rows = fake.rows();
  ASSERT_EQ(4u, rows.size());
  EXPECT_EQ("?", rows[0]);
  // Finding the text at position 0 means that the row starts with it; the address behind it is
  // left unchecked.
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
  // One flush for each of the two reads and one for the end of the run: "first" and the prompt
  // after it go out together.
  EXPECT_EQ(3, fake.screen.flushes);
}

}  // namespace
}  // namespace vornek
