// The program as a person at a terminal meets it: keys typed one by one on
// a pseudo-terminal, the screen read through an 80 x 25 model.
#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e_paths.h"

namespace vornek::testing {
namespace {

using Rows = std::vector<std::string>;

// Breaks off a run that is waiting for an answer and checks that the
// terminal got its own settings back.
void breakOffAndCheckTerminal(TerminalRun& run) {
  run.type("\x03");
  ASSERT_TRUE(run.waitForText("Hit any key to return to system"));
  // Keys typed before the program waits for one are thrown away.
  ASSERT_TRUE(run.waitForRawMode());
  run.type(" ");
  EXPECT_EQ(130, run.waitForEnd().code);
  EXPECT_TRUE(sameSettings(run.settingsBefore(), run.settings()));
}

// The fixed-luck sheet as the screen shows it, without trailing blanks.
Rows shownSheet() {
  Rows rows;
  for (std::string line : kFixedLuckSheet) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

bool hasRow(const ScreenModel& s, const std::string& text) {
  for (const std::string& row : s.rows()) {
    if (row == text) return true;
  }
  return false;
}

TEST(TerminalRun, AWholeRunToTheSheet) {
  TerminalRun run(kTestBuildBinary);
  ASSERT_TRUE(run.waitForText("What level is your character?"));
  EXPECT_EQ((Rows{"AD&D 2nd Edition random charater generation.",
                  "What level is your character?", "?"}),
            run.screen().rows());
  run.type("5\r");
  ASSERT_TRUE(run.waitForText("What race is your character?"));
  run.type("6\r");
  ASSERT_TRUE(run.waitForText("What class is your character?"));
  EXPECT_EQ("1 - Fighter                    12 - Enchanter",
            run.screen().rows()[1]);
  run.type("1\r");
  ASSERT_TRUE(run.waitForText("as on the screen?  (Y/N)"));
  EXPECT_EQ("as on the screen?  (Y/N)", run.screen().rows()[1]);
  run.type("n\r");
  ASSERT_TRUE(run.waitForText("Hitpoints:"));
  const Ending end = run.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(0, end.code);
  EXPECT_EQ(shownSheet(), run.screen().rows());
  EXPECT_TRUE(sameSettings(run.settingsBefore(), run.settings()));
}

TEST(TerminalRun, EachLineEndsOnceWhateverTheTerminalMakesOfALineFeed) {
  for (const tcflag_t off : {tcflag_t{0}, tcflag_t{ONLCR}}) {
    TerminalRun run(kTestBuildBinary, 80, "xterm", off);
    for (const auto& [question, answer] :
         {std::pair{"What level", "5\r"}, std::pair{"What race", "6\r"},
          std::pair{"What class", "1\r"}, std::pair{"(Y/N)", "n\r"}}) {
      ASSERT_TRUE(run.waitForText(question)) << off;
      ASSERT_TRUE(run.waitForRawMode()) << off;
      run.type(answer);
    }
    EXPECT_EQ(0, run.waitForEnd().code);
    EXPECT_EQ(shownSheet(), run.screen().rows()) << off;
    const std::string& out = run.output();
    EXPECT_EQ(std::string::npos, out.find("\r\r\n")) << off;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '\n') {
        ASSERT_TRUE(i > 0 && out[i - 1] == '\r') << off;
      }
    }
    EXPECT_TRUE(sameSettings(run.settingsBefore(), run.settings()));
  }
}

TEST(TerminalRun, RefusedRaceAndClassRedrawTheirScreens) {
  TerminalRun run(kVornekBinary);
  ASSERT_TRUE(run.waitForText("What level"));
  run.type("1\r");
  ASSERT_TRUE(run.waitForText("What race"));
  const int clears = run.screen().clears();
  run.type("9\r");
  ASSERT_TRUE(run.waitFor(
      [&](const ScreenModel& s) { return s.clears() == clears + 1; }));
  ASSERT_TRUE(run.waitForText("What race"));
  EXPECT_EQ(11u, run.screen().rows().size());
  EXPECT_EQ("Races:", run.screen().rows()[1]);
  run.type("2\r");
  ASSERT_TRUE(run.waitForText("What class"));
  run.type("37\r");
  ASSERT_TRUE(run.waitFor(
      [&](const ScreenModel& s) { return s.clears() == clears + 3; }));
  ASSERT_TRUE(run.waitForText("What class"));
  EXPECT_EQ(
      (Rows{"", "1 - Fighter", "5 - Cleric", "7 - Thief", "20 - Fighter/Thief",
            "", "What class is your character?", "?"}),
      run.screen().rows());
  breakOffAndCheckTerminal(run);
}

TEST(TerminalRun, AnUnreadableAnswerIsRedoneOnTheSameScreen) {
  TerminalRun run(kVornekBinary);
  ASSERT_TRUE(run.waitForText("What level"));
  run.type("abc\r");
  ASSERT_TRUE(run.waitForText("Redo from start"));
  ASSERT_TRUE(
      run.waitFor([](const ScreenModel& s) { return s.rows().size() == 6; }));
  EXPECT_EQ((Rows{"AD&D 2nd Edition random charater generation.",
                  "What level is your character?", "? abc", "",
                  "Redo from start", "?"}),
            run.screen().rows());
  breakOffAndCheckTerminal(run);
}

TEST(TerminalRun, TheAnswerStopsAt255CharactersWithABeep) {
  TerminalRun run(kVornekBinary, /*columns=*/120);
  ASSERT_TRUE(run.waitForText("What level"));
  run.type(std::string(256, '1'));
  ASSERT_TRUE(run.waitFor([](const ScreenModel& s) { return s.bells() == 1; }));
  const Rows rows = run.screen().rows();
  ASSERT_EQ(6u, rows.size());
  EXPECT_EQ("? " + std::string(78, '1'), rows[2]);
  EXPECT_EQ(std::string(80, '1'), rows[3]);
  EXPECT_EQ(std::string(80, '1'), rows[4]);
  EXPECT_EQ(std::string(17, '1'), rows[5]);
  breakOffAndCheckTerminal(run);
}

TEST(TerminalRun, Utf8CharactersAreTypedAndDeletedAsOne) {
  TerminalRun run(kVornekBinary);
  ASSERT_TRUE(run.waitForText("What level"));
  ASSERT_TRUE(run.waitForRawMode());
  // 日, 本 and é; Backspace takes é away again.
  run.type("\xe6\x97\xa5\xe6\x9c\xac\xc3\xa9\x7f");
  ASSERT_TRUE(run.waitFor([](const ScreenModel& s) {
    return s.rows().size() == 3 && s.cursorColumn() == 6;
  }));
  EXPECT_EQ("? \xe6\x97\xa5\xe6\x9c\xac", run.screen().rows()[2]);
  run.type("\r");
  ASSERT_TRUE(run.waitForText("Redo from start"));
  EXPECT_EQ(0, run.screen().bells());
  breakOffAndCheckTerminal(run);
}

TEST(TerminalRun, BackspaceAndArrowsEditTheAnswer) {
  TerminalRun run(kVornekBinary);
  ASSERT_TRUE(run.waitForText("What level"));
  run.type("4x\x7f\x1b[D1\x1b[C\r");  // 4, x, Backspace, Left, 1, Right
  ASSERT_TRUE(run.waitForText("What race"));
  run.type("6\r1\ryes\r");
  ASSERT_TRUE(run.waitForText("Hitpoints:"));
  EXPECT_TRUE(hasRow(run.screen(), "Level: 14"));
  EXPECT_EQ(0, run.waitForEnd().code);
  EXPECT_TRUE(sameSettings(run.settingsBefore(), run.settings()));
}

TEST(TerminalRun, CtrlCBreaksTheRunAndRestoresTheTerminal) {
  TerminalRun run(kVornekBinary);
  ASSERT_TRUE(run.waitForText("What level"));
  run.type("12\x03");
  ASSERT_TRUE(run.waitForText("Hit any key to return to system"));
  EXPECT_EQ((Rows{"AD&D 2nd Edition random charater generation.",
                  "What level is your character?", "? 12*Break*", "",
                  "Hit any key to return to system"}),
            run.screen().rows());
  ASSERT_TRUE(run.waitForRawMode());
  run.type("x");
  const Ending end = run.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(130, end.code);
  EXPECT_TRUE(sameSettings(run.settingsBefore(), run.settings()));
}

TEST(TerminalRun, AnErrorReportWaitsForAKey) {
  TerminalRun run(kVornekBinary);
  ASSERT_TRUE(run.waitForText("What level"));
  run.type("2E38\r6\r1\rn\r");  // hit points beyond the float range
  ASSERT_TRUE(run.waitForText("Hit any key to return to system"));
  EXPECT_TRUE(run.waitForText("Overflow in module VORNEK!  at address "));
  ASSERT_TRUE(run.waitForRawMode());
  run.type("\x1b[A");  // an arrow key: several bytes, one key
  const Ending end = run.waitForEnd();
  EXPECT_EQ(1, end.code);
  EXPECT_TRUE(sameSettings(run.settingsBefore(), run.settings()));
}

TEST(TerminalRun, SignalsWhileTypingRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    TerminalRun run(kVornekBinary);
    ASSERT_TRUE(run.waitForText("What level"));
    run.type("12");
    ASSERT_TRUE(run.waitForText("? 12"));
    run.signal(sig);
    const Ending end = run.waitForEnd();
    EXPECT_TRUE(end.exited) << sig;
    EXPECT_EQ(128 + sig, end.code);
    EXPECT_TRUE(sameSettings(run.settingsBefore(), run.settings())) << sig;
  }
}

TEST(TerminalRun, AStopWhileTypingGivesTheTerminalBackUntilContinued) {
  TerminalRun run(kVornekBinary);
  ASSERT_TRUE(run.waitForText("What level"));
  run.type("1");
  ASSERT_TRUE(run.waitForText("? 1"));
  run.signal(SIGTSTP);
  ASSERT_TRUE(run.waitForStop());
  EXPECT_TRUE(sameSettings(run.settingsBefore(), run.settings()));
  run.signal(SIGCONT);
  ASSERT_TRUE(run.waitForRawMode());
  run.type("2\r");
  ASSERT_TRUE(run.waitForText("What race"));
  breakOffAndCheckTerminal(run);
}

TEST(TerminalRun, ADumbTerminalGetsNoControlSequences) {
  TerminalRun run(kVornekBinary, 80, "dumb");
  ASSERT_TRUE(run.waitForText("What level"));
  run.type("5\r6\r1\rn\r");
  ASSERT_TRUE(run.waitForText("Hitpoints:"));
  EXPECT_EQ(0, run.screen().clears());
  EXPECT_EQ(0, run.waitForEnd().code);
  EXPECT_TRUE(sameSettings(run.settingsBefore(), run.settings()));
}

}  // namespace
}  // namespace vornek::testing
