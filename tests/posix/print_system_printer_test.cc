#include "posix/print_system_printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

#include "print_helper/print_protocol.h"
#include "support/deadline.h"
#include "support/files.h"

namespace vornek {
namespace {

// A patience short enough for tests that wait it out, long enough for a
// shell to start.
constexpr PrinterPatience kShortPatience{std::chrono::milliseconds(300)};

// True once process `pid` has ended (a zombie has too).
bool ended(pid_t pid) {
  return testing::waitUntil([&] {
    std::istringstream stat(
        testing::fileContents("/proc/" + std::to_string(pid) + "/stat"));
    std::string id, name, state;
    return !(stat >> id >> name >> state) || state == "Z";
  });
}

// Each test puts a stand-in for the print helper, a shell script, into a
// folder of its own.
class PrintSystemPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }

  // A helper that runs `body` in the test's folder.
  std::string helper(const std::string& body) const {
    const std::string path = dir + "/helper";
    return testing::writeScript(path, "cd '" + dir + "' || exit 1\n" + body)
               ? path
               : std::string();
  }
  std::string contents(const std::string& name) const {
    return testing::fileContents(scratch.file(name));
  }
  bool exists(const std::string& name) const {
    return std::filesystem::exists(scratch.file(name));
  }

  const testing::ScratchDirectory scratch;
  const std::string& dir = scratch.path();
};

TEST_F(PrintSystemPrinterTest, TheCopyGoesInRecordsAndCountsWhenAccepted) {
  PrintSystemPrinter printer(helper("printf J; cat > got; printf A"));
  EXPECT_EQ(PrinterFault::kNone, printer.send("Human\r\n"));
  EXPECT_EQ(PrinterFault::kNone, printer.send("Level: 5 \r\n"));
  EXPECT_EQ(PrinterFault::kNone, printer.finish());
  EXPECT_EQ("7\nHuman\r\n11\nLevel: 5 \r\n0\n", contents("got"));
}

TEST_F(PrintSystemPrinterTest, NothingIsStartedWithoutACopy) {
  {
    PrintSystemPrinter printer(helper("touch started; printf JA"));
    EXPECT_EQ(PrinterFault::kNone, printer.finish());
  }
  { PrintSystemPrinter printer(helper("touch started; printf JA")); }
  EXPECT_FALSE(exists("started"));
}

TEST_F(PrintSystemPrinterTest, AMissingHelperIsUnavailable) {
  for (const std::string& path : {dir + "/missing", std::string("missing")}) {
    PrintSystemPrinter printer(path);
    EXPECT_EQ(PrinterFault::kUnavailable, printer.send("Human\r\n")) << path;
    EXPECT_EQ(PrinterFault::kUnavailable, printer.finish()) << path;
  }
}

TEST_F(PrintSystemPrinterTest, EachFaultAnswerIsThatFault) {
  for (const FaultAnswer& answer : kFaultAnswers) {
    const std::string byte(1, answer.byte);
    {
      // Before the job: the first character fails.
      PrintSystemPrinter printer(helper("printf " + byte));
      EXPECT_EQ(answer.fault, printer.send("Human\r\n")) << byte;
      EXPECT_EQ(answer.fault, printer.finish()) << byte;
    }
    {
      // When the copy is complete.
      PrintSystemPrinter printer(
          helper("printf J; cat > /dev/null; printf " + byte));
      EXPECT_EQ(PrinterFault::kNone, printer.send("Human\r\n")) << byte;
      EXPECT_EQ(answer.fault, printer.finish()) << byte;
    }
  }
}

TEST_F(PrintSystemPrinterTest, AHelperThatFailsPartWayGivesItsFault) {
  // It takes the job, reads part of the copy, answers and ends: the next
  // record finds it gone, and its answer tells why.
  PrintSystemPrinter printer(helper(
      "echo $$ > pid.new; mv pid.new pid; printf J; head -c 9 > /dev/null; "
      "printf P"));
  ASSERT_EQ(PrinterFault::kNone, printer.send("Human\r\n"));
  ASSERT_TRUE(testing::waitUntil([&] { return exists("pid"); }));
  ASSERT_TRUE(ended(std::stoi(contents("pid"))));
  EXPECT_EQ(PrinterFault::kOutOfPaper, printer.send("Fighter\r\n"));
  EXPECT_EQ(PrinterFault::kOutOfPaper, printer.finish());
}

TEST_F(PrintSystemPrinterTest, AHelperThatEndsWithoutAWord) {
  {
    // Could not even start: the print system is out of reach.
    PrintSystemPrinter printer(helper("exit 0"));
    EXPECT_EQ(PrinterFault::kUnavailable, printer.send("Human\r\n"));
  }
  {
    // Went away with the job open: the job broke off. Whether the copy's
    // next record or its completion notices it depends on when it went.
    PrintSystemPrinter printer(helper("printf J; exit 0"));
    PrinterFault fault = printer.send("Human\r\n");
    if (fault == PrinterFault::kNone) fault = printer.finish();
    EXPECT_EQ(PrinterFault::kIoError, fault);
  }
  {
    // An answer that means nothing is no acceptance.
    PrintSystemPrinter printer(helper("printf J; cat > /dev/null; printf J"));
    EXPECT_EQ(PrinterFault::kNone, printer.send("Human\r\n"));
    EXPECT_EQ(PrinterFault::kIoError, printer.finish());
  }
}

TEST_F(PrintSystemPrinterTest, AHelperThatGivesNoAnswerTimesOutAndIsStopped) {
  // Told to stop, the helper gets the time to cancel what it made of the
  // job; then it is gone.
  PrintSystemPrinter printer(
      helper("trap 'kill $!; touch stopped; exit 1' TERM; echo $$ > pid; "
             "printf .; sleep 60 & wait"),
      unwatched(), kShortPatience);
  EXPECT_EQ(PrinterFault::kTimeout, printer.send("Human\r\n"));
  EXPECT_TRUE(exists("stopped"));
  const pid_t pid = std::stoi(contents("pid"));
  EXPECT_EQ(-1, kill(pid, 0));
  EXPECT_EQ(ESRCH, errno);
  EXPECT_EQ(PrinterFault::kTimeout, printer.finish());
}

TEST_F(PrintSystemPrinterTest, EachAnswerOfThePrintSystemRenewsThePatience) {
  // Six requests 0.1 s apart take longer than the patience, but none of
  // them goes that long without an answer.
  PrintSystemPrinter printer(
      helper("for i in 1 2 3 4 5 6; do sleep 0.1; printf .; done; printf J; "
             "cat > got; printf A"),
      unwatched(), kShortPatience);
  EXPECT_EQ(PrinterFault::kNone, printer.send("Human\r\n"));
  EXPECT_EQ(PrinterFault::kNone, printer.finish());
  EXPECT_EQ("7\nHuman\r\n0\n", contents("got"));
}

TEST_F(PrintSystemPrinterTest, TheHelperHasAMarginBeyondThePatience) {
  // It answers 1.2 of the patience after the print system's last answer,
  // as it may when it had to find out what became of its job.
  const PrinterPatience patience{std::chrono::milliseconds(500)};
  PrintSystemPrinter printer(
      helper("printf .; sleep 0.6; printf J; cat > /dev/null; printf A"),
      unwatched(), patience);
  EXPECT_EQ(PrinterFault::kNone, printer.send("Human\r\n"));
  EXPECT_EQ(PrinterFault::kNone, printer.finish());
}

// A user who breaks the run off once `file` is there, while the print
// system is waited on.
struct BreakingWatch : BreakWatch {
  explicit BreakingWatch(std::string awaited) : file(std::move(awaited)) {}
  WaitOutcome waitOrBreak(std::span<const Waitable> /*what*/, int) override {
    ++waits;
    testing::waitUntil([&] { return std::filesystem::exists(file); }, 5,
                       std::chrono::milliseconds(10));
    return {WaitOutcome::Kind::kBreak, 0};
  }
  std::string file;
  int waits = 0;
};

TEST_F(PrintSystemPrinterTest, CtrlCWhileTheHelperIsWaitedOnBreaksOffAtOnce) {
  // The helper is told to stop by SIGTERM, so that it can cancel its job.
  // The break does not wait for its end: a helper that says nothing of
  // its job is waited for at the printer's end, so that it can cancel.
  BreakingWatch watch(dir + "/pid");
  {
    PrintSystemPrinter printer(
        helper("trap 'echo TERM > seen; exit 1' TERM; "
               "echo $$ > pid.new; mv pid.new pid; sleep 60 & wait"),
        watch);
    EXPECT_EQ(PrinterFault::kBreak, printer.send("Human\r\n"));
  }
  EXPECT_EQ(1, watch.waits);
  const pid_t pid = std::stoi(contents("pid"));
  EXPECT_EQ(-1, kill(pid, 0));  // stopped, not left to print
  EXPECT_EQ(ESRCH, errno);
  EXPECT_EQ("TERM\n", contents("seen"));
}

TEST_F(PrintSystemPrinterTest, WhatTheHelperStartedStopsWithIt) {
  {
    // Its child keeps the answers open: the helper does not end by itself.
    PrintSystemPrinter printer(
        helper("sleep 60 & echo $! > child; printf J; cat > /dev/null; "
               "printf A"),
        unwatched(), kShortPatience);
    EXPECT_EQ(PrinterFault::kNone, printer.send("Human\r\n"));
    EXPECT_EQ(PrinterFault::kNone, printer.finish());
  }
  EXPECT_TRUE(ended(std::stoi(contents("child"))));
}

TEST_F(PrintSystemPrinterTest, AHelperThatNeverEndsItsWorkIsBoundedAsAWhole) {
  // Its progress renews the patience each time, but not the bound of the
  // whole copy.
  PrintSystemPrinter printer(
      helper("while :; do printf .; done"), unwatched(),
      {std::chrono::milliseconds(300), std::chrono::milliseconds(600)});
  EXPECT_EQ(PrinterFault::kTimeout, printer.send("Human\r\n"));
}

TEST_F(PrintSystemPrinterTest, ACopyBrokenOffLacksItsLastRecord) {
  {
    PrintSystemPrinter printer(helper("printf J; cat > got; touch ended"));
    EXPECT_EQ(PrinterFault::kNone, printer.send("Human\r\n"));
  }
  // The helper was let finish, so it could cancel its job.
  EXPECT_TRUE(exists("ended"));
  EXPECT_EQ("7\nHuman\r\n", contents("got"));
}

TEST_F(PrintSystemPrinterTest, TheHelperHasAProcessGroupOfItsOwnAndNoScreen) {
  PrintSystemPrinter printer(
      helper("echo $$ $(cut -d' ' -f5 /proc/$$/stat) $(readlink /proc/$$/fd/2) "
             "> seen; printf J; cat > /dev/null; printf A"));
  EXPECT_EQ(PrinterFault::kNone, printer.send("Human\r\n"));
  EXPECT_EQ(PrinterFault::kNone, printer.finish());
  std::istringstream seen(contents("seen"));
  std::string pid, group, errors;
  seen >> pid >> group >> errors;
  EXPECT_EQ(pid, group);
  EXPECT_NE(std::to_string(getpgrp()), group);
  EXPECT_EQ("/dev/null", errors);
}

}  // namespace
}  // namespace vornek
