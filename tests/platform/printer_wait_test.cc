// The promises of the wait of every printer (platform/printer_wait.h), the
// same on every platform.
#include "platform/printer_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "support/stand_in_printer.h"

namespace vornek {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLong{2000};  // a bound that is never reached here

using testing::StandInPrinter;

// A watch that plays its waits from a script: each wait takes as long as it
// asked for, or the time the script gives (the program stopped meanwhile),
// and the printer answers at the wait the script names.
struct ScriptedWatch : BreakWatch {
  WaitOutcome waitOrBreak(std::span<const Waitable> /*what*/,
                          int waitMs) override {
    const std::size_t wait = asked.size();
    asked.push_back(waitMs);
    std::this_thread::sleep_for(wait < took.size() ? took[wait]
                                                   : milliseconds(waitMs));
    if (wait == answerAt) return {WaitOutcome::Kind::kReady, 0};
    return {};
  }
  int askedInAll() const {
    int sum = 0;
    for (int ms : asked) sum += ms;
    return sum;
  }
  std::vector<milliseconds> took;  ///< by wait; unlisted ones as asked
  std::size_t answerAt = SIZE_MAX;
  std::vector<int> asked;  ///< each wait's limit, in ms
};

TEST(PrinterWait, AStopOfTheProgramIsNoTimeout) {
  // The program stopped for one and a half of a bound (and more) in its
  // first wait; the printer answers at the next. Neither bound counts the
  // stop beyond what the wait asked for.
  struct Case {
    const char* bound;
    PrinterPatience patience;
  };
  const Case cases[] = {
      {"quiet", {milliseconds(200), milliseconds::max()}},
      {"whole copy", {kLong, milliseconds(200)}},
  };
  for (const Case& c : cases) {
    const StandInPrinter printer(false);
    ScriptedWatch watch;
    watch.took = {milliseconds(320)};
    watch.answerAt = 1;
    PrinterWaitTime time(c.patience);
    EXPECT_EQ(PrinterFault::kNone,
              waitForPrinter(printer.waitable(), time, watch))
        << c.bound;
    EXPECT_EQ(2u, watch.asked.size()) << c.bound;
  }
}

TEST(PrinterWait, TheWholeCopyIsBoundedByTheTimeTheWaitsAskedFor) {
  // A wait stopped for 400 ms that asked for 100 counts 100: the bound of
  // 300 is reached after 200 more, neither at once nor 100 late.
  const StandInPrinter printer(false);
  ScriptedWatch watch;
  watch.took = {milliseconds(400)};
  PrinterWaitTime time({kLong, milliseconds(300)});
  EXPECT_EQ(PrinterFault::kTimeout,
            waitForPrinter(printer.waitable(), time, watch));
  ASSERT_FALSE(watch.asked.empty());
  EXPECT_EQ(100, watch.asked.front());
  // What the program itself spent between the waits counts too.
  EXPECT_GE(watch.askedInAll(), 200);
  EXPECT_LE(watch.askedInAll(), 300);
}

TEST(PrinterWait, OnceTheWholeCopysTimeIsSpentAReadyPrinterGetsOneLastLook) {
  const StandInPrinter printer(true);
  PrinterWaitTime time({kLong, milliseconds(20)});
  time.begin();
  std::this_thread::sleep_for(milliseconds(40));
  ASSERT_EQ(PrinterClock::duration{}, time.left());
  // Ready when the time ran out: what it waited for goes.
  EXPECT_EQ(PrinterFault::kNone,
            waitForPrinter(printer.waitable(), time, unwatched()));
  // Progress gives no further look once the whole copy's time is spent;
  // the printer is still ready.
  time.renew();
  EXPECT_EQ(PrinterFault::kTimeout,
            waitForPrinter(printer.waitable(), time, unwatched()));
  EXPECT_EQ(PrinterFault::kTimeout,
            waitForPrinter(printer.waitable(), time, unwatched()));
}

}  // namespace
}  // namespace vornek
