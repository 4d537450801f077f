// The program as a person at a terminal meets it: keys typed one by one on
// a pseudo-terminal, the screen read through an 80 x 25 model.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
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
  EXPECT_TRUE(run.hasSettingsBefore());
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
  ASSERT_TRUE(run.answer("What race is your character?", "6\r"));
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
  EXPECT_TRUE(run.hasSettingsBefore());
}

TEST(TerminalRun, EachLineEndsOnceWhateverTheTerminalMakesOfALineFeed) {
  // Without OPOST the terminal passes a line feed on as it is, whatever
  // ONLCR says.
  for (const tcflag_t off : {tcflag_t{0}, tcflag_t{ONLCR}, tcflag_t{OPOST}}) {
    TerminalOptions options;
    options.outputFlagsOff = off;
    TerminalRun run(kTestBuildBinary, options);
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
    EXPECT_TRUE(run.hasSettingsBefore());
  }
}

TEST(TerminalRun, RefusedRaceAndClassRedrawTheirScreens) {
  TerminalRun run(kVornekBinary);
  ASSERT_TRUE(run.answer("What level", "1\r"));
  ASSERT_TRUE(run.waitForText("What race"));
  const int clears = run.screen().clears();
  run.type("9\r");
  ASSERT_TRUE(run.waitFor(
      [&](const ScreenModel& s) { return s.clears() == clears + 1; }));
  ASSERT_TRUE(run.waitForText("What race"));
  EXPECT_EQ(11u, run.screen().rows().size());
  EXPECT_EQ("Races:", run.screen().rows()[1]);
  run.type("2\r");
  ASSERT_TRUE(run.answer("What class", "37\r"));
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
  ASSERT_TRUE(run.answer("What level", "abc\r"));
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
  ASSERT_TRUE(run.answer("What level", std::string(256, '1')));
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

TEST(TerminalRun, ACharacterOfNoWidthTakesNoColumn) {
  for (const std::string mark : {"\xcc\x81", "\xe2\x80\x8b"}) {
    TerminalRun run(kVornekBinary);
    ASSERT_TRUE(run.waitForText("What level"));
    ASSERT_TRUE(run.waitForRawMode());
    // e, the mark (a combining acute, a zero-width space), x, Left, Right, z.
    run.type("e" + mark + "x\x1b[D\x1b[Cz");
    ASSERT_TRUE(run.waitFor([](const ScreenModel& s) {
      return s.rows().size() == 3 && s.rows()[2].back() == 'z';
    }));
    EXPECT_EQ("? e" + mark + "xz", run.screen().rows()[2]);
    EXPECT_EQ(5, run.screen().cursorColumn());
    run.type("\r");
    ASSERT_TRUE(run.waitForText("Redo from start"));
    // Backspace deletes the mark with the 4 before it.
    run.type("4" + mark + "\x7f" + "5\r");
    ASSERT_TRUE(run.answer("What race", "6\r1\rn\r"));
    ASSERT_TRUE(run.waitForText("Hitpoints:"));
    EXPECT_TRUE(hasRow(run.screen(), "Level: 5"));
    EXPECT_EQ(0, run.screen().bells());
    EXPECT_EQ(0, run.waitForEnd().code);
  }
}

TEST(TerminalRun, BackspaceAndArrowsEditTheAnswer) {
  TerminalRun run(kVornekBinary);
  ASSERT_TRUE(run.waitForText("What level"));
  run.type("4x\x7f\x1b[D1\x1b[C\r");  // 4, x, Backspace, Left, 1, Right
  ASSERT_TRUE(run.answer("What race", "6\r1\ryes\r"));
  ASSERT_TRUE(run.waitForText("Hitpoints:"));
  EXPECT_TRUE(hasRow(run.screen(), "Level: 14"));
  EXPECT_EQ(0, run.waitForEnd().code);
  EXPECT_TRUE(run.hasSettingsBefore());
}

TEST(TerminalRun, CtrlCBreaksTheRunAndRestoresTheTerminal) {
  TerminalRun run(kVornekBinary);
  ASSERT_TRUE(run.answer("What level", "12\x03"));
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
  EXPECT_TRUE(run.hasSettingsBefore());
}

// A key that sends several bytes (an arrow, F1, a character beyond ASCII) is
// one key; what is typed after it is left to the shell.
TEST(TerminalRun, AnErrorReportWaitsForOneKey) {
  for (const char* key : {"x", "\x1b[A", "\x1bOP", "\xc3\xa9", "\xe6\x97\xa5",
                          "\xf0\x9f\x98\x80"}) {
    TerminalRun run(kVornekBinary);
    // Hit points beyond the float range.
    ASSERT_TRUE(run.answer("What level", "2E38\r6\r1\rn\r"));
    ASSERT_TRUE(run.waitForText("Hit any key to return to system"));
    EXPECT_TRUE(run.waitForText("Overflow in module VORNEK!  at address "));
    ASSERT_TRUE(run.waitForRawMode());
    run.typeAtOnce(std::string(key) + "ls\r");
    const Ending end = run.waitForEnd();
    EXPECT_EQ(1, end.code);
    EXPECT_TRUE(run.hasSettingsBefore());
    EXPECT_EQ("ls\r", run.unreadInput()) << key;
  }
}

TEST(TerminalRun, KeysTheRunDoesNotReadAreLeftToTheShell) {
  for (const char* last : {"n\r", "n\r\xc3\xa9"}) {
    TerminalRun run(kTestBuildBinary);
    ASSERT_TRUE(run.answer("What level", "5\r6\r1\r"));
    ASSERT_TRUE(run.waitForText("(Y/N)"));
    run.typeAtOnce(std::string(last) + "echo hi\r");
    EXPECT_EQ(0, run.waitForEnd().code);
    EXPECT_TRUE(run.hasSettingsBefore());
    EXPECT_EQ(std::string(last).substr(2) + "echo hi\r", run.unreadInput());
  }
}

// Keys typed while the printer is waited on are not read either: Ctrl+C
// comes as a signal then.
TEST(TerminalRun, KeysTypedWhileThePrinterIsWaitedOnAreLeftToTheShell) {
  const ScratchDirectory dir;
  const std::string device = dir.file(kTestPrinterDevice);
  StalledPrinter printer(device);
  TerminalOptions options;
  options.directory = dir.path();
  TerminalRun run(kTestBuildBinary, options);
  ASSERT_TRUE(run.answer("What level", "5\r6\r1\ry\r"));
  ASSERT_TRUE(waitUntil([&] { return hasOpen(run.pid(), device); }));
  ASSERT_TRUE(waitForPoll(run.pid()));
  run.typeAtOnce("echo hi\r");
  // Through the terminal's input processing while raw mode holds, before
  // the run ends and gives the terminal its own settings back.
  ASSERT_TRUE(run.waitForKeysQueued(8));
  ASSERT_TRUE(waitForPoll(run.pid()));
  printer.release();
  EXPECT_EQ(0, run.waitForEnd().code);
  EXPECT_TRUE(run.hasSettingsBefore());
  EXPECT_EQ("echo hi\r", run.unreadInput());
  EXPECT_NE(std::string::npos, printer.received().find("Hitpoints: "));
}

// Each stop, not only the first, gives the terminal back.
TEST(TerminalRun, AStopWhileTypingGivesTheTerminalBackUntilContinued) {
  TerminalRun run(kVornekBinary);
  ASSERT_TRUE(run.answer("What level", "1"));
  ASSERT_TRUE(run.waitForText("? 1"));
  for (int stop = 1; stop <= 2; ++stop) {
    run.signal(SIGTSTP);
    ASSERT_TRUE(run.waitForStop()) << stop;
    EXPECT_TRUE(run.hasSettingsBefore()) << stop;
    run.signal(SIGCONT);
    ASSERT_TRUE(run.waitForRawMode()) << stop;
  }
  run.type("2\r");
  ASSERT_TRUE(run.waitForText("What race"));
  breakOffAndCheckTerminal(run);
}

// An Escape that nothing follows in time is a key of its own, ignored: the
// key after it is typed as it is, not taken for Alt with that key.
TEST(TerminalRun, ALoneEscapeIsForgottenWhenNothingFollowsInTime) {
  TerminalRun run(kTestBuildBinary);
  ASSERT_TRUE(run.waitForText("What level"));
  ASSERT_TRUE(waitForEndlessPoll(run.pid()));
  const long readsBefore = readCalls(run.pid());
  run.type("\x1b");
  // Read, waited on for what may follow and given up: the program waits
  // for the next key without a limit again. (The terminal may pass the key
  // on only a moment after it was typed, so an empty input queue alone
  // does not tell that it was read.)
  ASSERT_TRUE(waitUntil([&] { return readCalls(run.pid()) > readsBefore; }));
  ASSERT_TRUE(run.waitForKeysRead());
  ASSERT_TRUE(waitForEndlessPoll(run.pid()));
  run.type("5\r6\r1\rn\r");
  ASSERT_TRUE(run.waitForText("Hitpoints:"));
  EXPECT_TRUE(hasRow(run.screen(), "Level: 5"));
  EXPECT_EQ(0, run.waitForEnd().code);
}

TEST(TerminalRun, ADumbTerminalGetsNoControlSequences) {
  TerminalRun run(kVornekBinary, 80, "dumb");
  ASSERT_TRUE(run.answer("What level", "5\r6\r1\rn\r"));
  ASSERT_TRUE(run.waitForText("Hitpoints:"));
  EXPECT_EQ(0, run.screen().clears());
  EXPECT_EQ(0, run.waitForEnd().code);
  EXPECT_TRUE(run.hasSettingsBefore());
}

// The signals whose default action ends the program, other than SIGINT
// (Ctrl+C) and SIGKILL: each gives the terminal back first and then ends
// the program by itself, so the parent sees the real signal.
std::vector<int> endingSignals() {
  return {SIGHUP,    SIGQUIT,  SIGTERM,      SIGUSR1, SIGUSR2, SIGALRM,
          SIGVTALRM, SIGPROF,  SIGXCPU,      SIGIO,   SIGPWR,  SIGSTKFLT,
          SIGSYS,    SIGTRAP,  SIGSEGV,      SIGBUS,  SIGFPE,  SIGILL,
          SIGABRT,   SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
}

// Where in the dialogue something comes from outside.
enum class Moment { kWhileTyping, kRightAfterEnter };

// Brings the run to the moment: "12" typed at the level question, or the
// level answered and the signal sent at once.
void reach(TerminalRun& run, Moment moment) {
  ASSERT_TRUE(run.waitForText("What level"));
  if (moment == Moment::kWhileTyping) {
    run.type("12");
    ASSERT_TRUE(run.waitForText("? 12"));
  } else {
    run.type("5\r");
  }
}

class EndingSignal : public ::testing::TestWithParam<std::tuple<int, Moment>> {
};

TEST_P(EndingSignal, GivesTheTerminalBackAndEndsTheProgramByItself) {
  const auto [sig, moment] = GetParam();
  TerminalRun run(kVornekBinary);
  reach(run, moment);
  run.signal(sig);
  const Ending end = run.waitForEnd();
  EXPECT_FALSE(end.timedOut);
  EXPECT_EQ(sig, end.signal) << "exit " << end.code;
  EXPECT_TRUE(run.hasSettingsBefore());
}

std::string caseName(
    const ::testing::TestParamInfo<std::tuple<int, Moment>>& c) {
  const auto [sig, moment] = c.param;
  const std::string name = sig >= SIGRTMIN
                               ? "RT" + std::to_string(sig - SIGRTMIN)
                               : std::string(sigabbrev_np(sig));
  return name +
         (moment == Moment::kWhileTyping ? "WhileTyping" : "RightAfterEnter");
}

INSTANTIATE_TEST_SUITE_P(
    EverySignal, EndingSignal,
    ::testing::Combine(::testing::ValuesIn(endingSignals()),
                       ::testing::Values(Moment::kWhileTyping,
                                         Moment::kRightAfterEnter)),
    caseName);

// A signal the parent ignored stays ignored, as under nohup (SIGHUP) or for
// a job started with & by a shell without job control (SIGINT).
TEST(TerminalRun, ASignalIgnoredByTheParentLeavesTheRunGoing) {
  for (const int sig : {SIGHUP, SIGINT}) {
    TerminalOptions options;
    options.ignoredSignals = {sig};
    TerminalRun run(kTestBuildBinary, options);
    reach(run, Moment::kWhileTyping);
    run.signal(sig);
    ASSERT_TRUE(waitForDelivery(run.pid(), sig));
    run.type("\r6\r1\rn\r");
    ASSERT_TRUE(run.waitForText("Hitpoints:")) << sigabbrev_np(sig);
    EXPECT_TRUE(hasRow(run.screen(), "Level: 12"));
    const Ending end = run.waitForEnd();
    EXPECT_EQ(0, end.code) << "signal " << end.signal;
    EXPECT_TRUE(run.hasSettingsBefore());
  }
}

// Sent to the background, where a shell put the program when it gave the
// terminal to another job, the program still gives the terminal back.
TEST(TerminalRun, AnEndingSignalInTheBackgroundGivesTheTerminalBack) {
  TerminalOptions options;
  options.secondJob = true;
  TerminalRun run(kVornekBinary, options);
  reach(run, Moment::kWhileTyping);
  ASSERT_TRUE(run.foregroundSecondJob());
  run.signal(SIGTERM);
  const Ending end = run.waitForEnd();
  EXPECT_FALSE(end.timedOut);
  EXPECT_EQ(SIGTERM, end.signal) << "exit " << end.code;
  EXPECT_TRUE(run.hasSettingsBefore());
}

// A SIGINT while the sheet waits for output that was stopped is no answer's
// Ctrl+C: once the output goes on and the sheet is out, the run ends by it.
TEST(TerminalRun, SigintWhileTheSheetIsHeldUpEndsTheRunBySigint) {
  TerminalRun run(kTestBuildBinary);
  ASSERT_TRUE(run.answer("What level", "5\r6\r1\rn"));
  ASSERT_TRUE(run.waitForText("? n"));
  run.stopOutput(true);
  run.type("\r");
  ASSERT_TRUE(waitForBlockedWrite(run.pid()));
  run.signal(SIGINT);
  ASSERT_TRUE(waitForDelivery(run.pid(), SIGINT));
  ASSERT_TRUE(waitForBlockedWrite(run.pid()));  // taken note of, held up still
  run.stopOutput(false);
  const Ending end = run.waitForEnd();
  EXPECT_EQ(SIGINT, end.signal) << "exit " << end.code;
  EXPECT_EQ(shownSheet(), run.screen().rows());
  EXPECT_TRUE(run.hasSettingsBefore());
}

// With no descriptors left for the wake-up pipe of the signal handlers,
// the signals are caught all the same.
TEST(TerminalRun, WithFewFreeDescriptorsASignalGivesTheTerminalBack) {
  if (kProgramIsSanitized) GTEST_SKIP() << "the sanitizers need descriptors";
  for (const Moment moment : {Moment::kWhileTyping, Moment::kRightAfterEnter}) {
    TerminalOptions options;
    options.openFilesLimit = 4;
    TerminalRun run(kVornekBinary, options);
    reach(run, moment);
    ASSERT_TRUE(run.waitForRawMode());
    run.signal(SIGTERM);
    const Ending end = run.waitForEnd();
    EXPECT_EQ(SIGTERM, end.signal) << "exit " << end.code;
    EXPECT_TRUE(run.hasSettingsBefore());
  }
  TerminalOptions options;
  options.openFilesLimit = 4;
  TerminalRun run(kTestBuildBinary, options);
  ASSERT_TRUE(run.answer("What level", "5\r6\r1\rn\r"));
  ASSERT_TRUE(run.waitForText("Hitpoints:"));
  EXPECT_EQ(0, run.waitForEnd().code);
  EXPECT_EQ(shownSheet(), run.screen().rows());
  EXPECT_TRUE(run.hasSettingsBefore());
}

// A SIGINT is a Ctrl+C at the answer the program reads when it comes: right
// after an Enter that is the level answer if the Enter was not read yet,
// else the race answer.
TEST(TerminalRun, SigintIsCtrlCAtTheAnswerBeingTyped) {
  struct Case {
    Moment moment;
    std::vector<std::string> rows;  // one of them holds the break
  };
  const Case cases[] = {
      {Moment::kWhileTyping, {"? 12*Break*"}},
      {Moment::kRightAfterEnter, {"? 5*Break*", "? *Break*"}},
  };
  for (const Case& c : cases) {
    TerminalRun run(kVornekBinary);
    reach(run, c.moment);
    run.signal(SIGINT);
    ASSERT_TRUE(run.waitForText("Hit any key to return to system"));
    EXPECT_TRUE(hasRow(run.screen(), c.rows.front()) ||
                hasRow(run.screen(), c.rows.back()));
    run.type(" ");
    EXPECT_EQ(130, run.waitForEnd().code);
    EXPECT_TRUE(run.hasSettingsBefore());
  }
}

// The pauses between an Enter and the next key that the tests below try:
// every moment from "with the Enter" to "once the next question shows".
std::vector<std::chrono::microseconds> pausesAfterEnter() {
  std::vector<std::chrono::microseconds> pauses;
  for (int us = 0; us <= 400; us += 8) {
    pauses.push_back(std::chrono::microseconds(us));
  }
  return pauses;
}

// The terminal stays raw from the first question to the end: keys typed
// between two answers belong to the next one and are never echoed.
TEST(TerminalRun, CtrlCRightAfterEnterBreaksAtTheNextQuestion) {
  for (const auto pause : pausesAfterEnter()) {
    TerminalRun run(kVornekBinary);
    ASSERT_TRUE(run.answer("What level", "5"));
    ASSERT_TRUE(run.waitForText("? 5"));
    run.typeWithPause("\r", pause, "\x03");
    ASSERT_TRUE(run.waitForText("Hit any key to return to system"))
        << pause.count();
    EXPECT_TRUE(hasRow(run.screen(), "What race is your character?"));
    EXPECT_TRUE(hasRow(run.screen(), "? *Break*")) << pause.count();
    run.type(" ");
    const Ending end = run.waitForEnd();
    EXPECT_EQ(130, end.code) << "signal " << end.signal;
    EXPECT_TRUE(run.hasSettingsBefore());
  }
}

TEST(TerminalRun, KeysBetweenAnswersAreTypeAheadNeverEchoed) {
  for (const auto pause : pausesAfterEnter()) {
    TerminalRun run(kVornekBinary);
    ASSERT_TRUE(run.answer("What level", "5"));
    ASSERT_TRUE(run.waitForText("? 5"));
    // Ctrl+\ and an arrow right after Enter: ignored keys of the race
    // answer, not a SIGQUIT and not "^\^[[D" on the screen.
    run.typeWithPause("\r", pause, "\x1c\x1b[D");
    ASSERT_TRUE(run.answer("What race", "6"));
    ASSERT_TRUE(run.waitForText("? 6")) << pause.count();
    for (const std::string& row : run.screen().rows()) {
      EXPECT_EQ(std::string::npos, row.find('^')) << row << pause.count();
    }
    run.type("\r");
    ASSERT_TRUE(run.waitForText("12 - Enchanter")) << pause.count();
    breakOffAndCheckTerminal(run);
  }
}

// Whatever moment a stop comes, the terminal has its own settings while
// the program is stopped, and raw mode is back once it continues.
TEST(TerminalRun, AStopRightAfterAnAnswerEndsGivesTheTerminalBack) {
  const std::pair<const char*, int> cases[] = {{"5\r", 0}, {"5\r\x03", 130}};
  for (const auto& [keys, status] : cases) {
    for (int i = 0; i < 15; ++i) {
      TerminalRun run(kVornekBinary);
      ASSERT_TRUE(run.waitForText("What level"));
      run.typeAtOnce(keys);
      run.signal(SIGTSTP);
      ASSERT_TRUE(run.waitForStop());
      EXPECT_TRUE(run.hasSettingsBefore());
      run.signal(SIGCONT);
      ASSERT_TRUE(run.waitForRawMode());
      if (status == 0) {
        ASSERT_TRUE(run.answer("What race", "6\r1\rn\r"));
        ASSERT_TRUE(run.waitForText("Hitpoints:"));
      } else {
        ASSERT_TRUE(run.answer("Hit any key to return to system", " "));
      }
      EXPECT_EQ(status, run.waitForEnd().code) << keys << i;
      EXPECT_TRUE(run.hasSettingsBefore());
    }
  }
}

// While stopped the shell gets the terminal back, sets its own settings and
// writes its lines: on continuing, raw mode comes back and the answer is
// shown again, to be edited on.
TEST(TerminalRun, AContinuedAnswerIsShownAgainAndEditedOn) {
  for (int sig : {SIGSTOP, SIGTSTP}) {
    TerminalRun run(kVornekBinary);
    ASSERT_TRUE(run.waitForText("What level"));
    run.type("14\x1b[D");  // the cursor between 1 and 4
    ASSERT_TRUE(run.waitForText("? 14"));
    run.signal(sig);
    ASSERT_TRUE(run.waitForStop());
    run.setSettings(run.settingsBefore());
    run.writeFromOutside("\r\n[1]+  Stopped                 vornek\r\n");
    run.signal(SIGCONT);
    ASSERT_TRUE(run.waitForRawMode());
    ASSERT_TRUE(run.waitFor([](const ScreenModel& s) {
      return s.rows().back() == "? 14" && s.cursorColumn() == 3;
    })) << sig;
    run.type("2\r6\r1\rn\r");
    ASSERT_TRUE(run.waitForText("Hitpoints:"));
    EXPECT_TRUE(hasRow(run.screen(), "Level: 124")) << sig;
    EXPECT_EQ(0, run.waitForEnd().code);
    EXPECT_TRUE(run.hasSettingsBefore());
  }
}

// Raw mode turns the terminal's signal keys off, yet its suspend key stops
// the program at an answer where the terminal's own settings would: the
// terminal is given back while stopped, and on continuing the answer is
// shown again and edited on. Where the own settings would not stop it, the
// key is ignored as other control keys are.
TEST(TerminalRun, TheSuspendKeyStopsTheRunWhereTheTerminalWould) {
  struct Case {
    const char* what;
    TerminalOptions options;
    char key;
    bool stops;
  };
  const auto with = [](auto set) {
    TerminalOptions options;
    set(options);
    return options;
  };
  const Case cases[] = {
      {"Ctrl+Z", {}, '\x1a', true},
      {"stty susp ^Y", with([](auto& o) { o.suspendKey = 0x19; }), '\x19',
       true},
      {"Ctrl+Z after stty susp ^Y", with([](auto& o) { o.suspendKey = 0x19; }),
       '\x1a', false},
      {"stty susp undef", with([](auto& o) { o.suspendKey = _POSIX_VDISABLE; }),
       '\x1a', false},
      {"NUL after stty susp undef",
       with([](auto& o) { o.suspendKey = _POSIX_VDISABLE; }), '\0', false},
      {"stty -isig", with([](auto& o) { o.localFlagsOff = ISIG; }), '\x1a',
       false},
      {"a group that cannot stop", with([](auto& o) { o.ownSession = true; }),
       '\x1a', false},
      {"SIGTSTP ignored by the parent",
       with([](auto& o) { o.ignoredSignals = {SIGTSTP}; }), '\x1a', false},
  };
  for (const Case& c : cases) {
    TerminalRun run(kVornekBinary, c.options);
    ASSERT_TRUE(run.waitForText("What level")) << c.what;
    run.type("14");
    run.typeAtOnce("\x1b[D");  // the cursor between 1 and 4
    ASSERT_TRUE(run.waitFor([](const ScreenModel& s) {
      return s.rows().back() == "? 14" && s.cursorColumn() == 3;
    })) << c.what;
    run.type(std::string(1, c.key));
    if (c.stops) {
      ASSERT_TRUE(run.waitForStop()) << c.what;
      EXPECT_TRUE(run.hasSettingsBefore()) << c.what;
      run.writeFromOutside("\r\n[1]+  Stopped                 vornek\r\n");
      run.signal(SIGCONT);
      ASSERT_TRUE(run.waitForRawMode()) << c.what;
      ASSERT_TRUE(run.waitFor([](const ScreenModel& s) {
        return s.rows().back() == "? 14" && s.cursorColumn() == 3;
      })) << c.what;
    }
    run.type("2\r6\r1\rn\r");
    ASSERT_TRUE(run.waitForText("Hitpoints:")) << c.what;
    EXPECT_TRUE(hasRow(run.screen(), "Level: 124")) << c.what;
    EXPECT_EQ(0, run.waitForEnd().code) << c.what;
    EXPECT_TRUE(run.hasSettingsBefore()) << c.what;
  }
}

// Started without a job-control shell, the program's process group cannot
// stop: a stream of SIGTSTP, sent while the screen is read, must neither
// crash the program nor leave the terminal raw.
TEST(TerminalRun, AFloodOfStopsInAGroupThatCannotStop) {
  constexpr int kStops = 300000;
  for (int i = 0; i < 2; ++i) {
    TerminalOptions options;
    options.ownSession = true;
    TerminalRun run(kVornekBinary, options);
    ASSERT_TRUE(run.answer("What level", "1"));
    std::atomic<bool> sent{false};
    std::thread sender([&] {
      for (int n = 0; n < kStops; ++n) run.signal(SIGTSTP);
      sent = true;
    });
    const bool done =
        run.waitFor([&](const ScreenModel&) { return sent.load(); }, 60);
    sender.join();
    ASSERT_TRUE(done);
    ASSERT_TRUE(run.waitForRawMode());
    run.type("2\r6\r1\rn\r");
    ASSERT_TRUE(run.waitForText("Hitpoints:"));
    EXPECT_TRUE(hasRow(run.screen(), "Level: 12"));
    const Ending end = run.waitForEnd();
    EXPECT_EQ(0, end.code) << "signal " << end.signal;
    EXPECT_TRUE(run.hasSettingsBefore());
  }
}

// A parent may leave the terminal's file description non-blocking: "try
// again" is waited on, also at the key wait of the error report.
TEST(TerminalRun, ANonBlockingTerminalIsWaitedOn) {
  TerminalOptions options;
  options.nonBlocking = true;
  TerminalRun run(kVornekBinary, options);
  ASSERT_TRUE(run.waitForText("What level"));
  run.type("2E38\r6\r1\rn\r");  // hit points beyond the float range
  ASSERT_TRUE(run.waitForText("Hit any key to return to system"));
  ASSERT_TRUE(waitForPoll(run.pid()));
  run.type("x");
  EXPECT_EQ(1, run.waitForEnd().code);
  EXPECT_TRUE(run.hasSettingsBefore());
}

// While the run waits on a printer that takes nothing, the terminal stays
// raw and Ctrl+C breaks the run off: a key byte in raw mode, a SIGINT on a
// terminal that edits its own lines. That terminal echoes "^C" and, unless
// told noflsh, throws away output not yet shown, which would race with the
// report.
TEST(TerminalRun, CtrlCBreaksOffTheWaitForThePrinter) {
  for (const char* term : {"xterm", "dumb"}) {
    const ScratchDirectory dir;
    const std::string device = dir.file(kTestPrinterDevice);
    StalledPrinter printer(device);
    TerminalOptions options;
    options.term = term;
    options.directory = dir.path();
    options.localFlags = NOFLSH;
    TerminalRun run(kTestBuildBinary, options);
    ASSERT_TRUE(run.answer("What level", "5\r6\r1\ry\r"));
    ASSERT_TRUE(waitUntil([&] { return hasOpen(run.pid(), device); }));
    ASSERT_TRUE(waitForPoll(run.pid()));
    if (std::strcmp(term, "xterm") == 0) {
      EXPECT_EQ(0u, run.settings().c_lflag & (ICANON | ECHO));
      run.type("abc");
    }
    run.type("\x03");
    ASSERT_TRUE(run.waitForText("Hit any key to return to system")) << term;
    EXPECT_TRUE(run.waitForText("*Break*", 0)) << term;
    EXPECT_FALSE(run.waitForText("abc", 0));
    run.type(" ");
    EXPECT_EQ(130, run.waitForEnd().code) << term;
    EXPECT_TRUE(run.hasSettingsBefore());
    EXPECT_EQ("", printer.received());
  }
}

// `vornek | head` typed at a terminal, once head has ended: the run ends
// by SIGPIPE with nothing said on the terminal, which keeps its settings.
TEST(TerminalRun, AScreenWhoseReaderWentAwayEndsTheRunQuietly) {
  TerminalOptions options;
  options.screenReaderGone = true;
  TerminalRun run(kVornekBinary, options);
  run.type("5\r");
  const Ending ending = run.waitForEnd();
  EXPECT_FALSE(ending.exited) << "status " << ending.code;
  EXPECT_EQ(SIGPIPE, ending.signal);
  EXPECT_TRUE(run.hasSettingsBefore());
  EXPECT_EQ(std::string::npos, run.output().find("vornek:")) << run.output();
}

}  // namespace
}  // namespace vornek::testing
