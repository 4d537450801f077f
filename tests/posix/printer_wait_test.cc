#include "posix/printer_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace vornek {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLong{2000};  // a bound that is never reached here

// A pipe whose read end never has anything to read: a printer that never
// answers, unless a watch says otherwise.
struct SilentPipe {
  SilentPipe() { EXPECT_EQ(0, pipe(ends)); }
  ~SilentPipe() {
    close(ends[0]);
    close(ends[1]);
  }
  int ends[2] = {-1, -1};
};

// A watch that plays its waits from a script: each wait takes as long as it
// asked for, or the time the script gives (the program stopped meanwhile),
// and the printer answers at the wait the script names.
struct ScriptedWatch : BreakWatch {
  bool waitOrBreak(std::span<pollfd> fds, int waitMs) override {
    const std::size_t wait = asked.size();
    asked.push_back(waitMs);
    std::this_thread::sleep_for(wait < took.size() ? took[wait]
                                                   : milliseconds(waitMs));
    for (pollfd& p : fds) p.revents = wait == answerAt ? p.events : short{0};
    return false;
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
    SilentPipe printer;
    ScriptedWatch watch;
    watch.took = {milliseconds(320)};
    watch.answerAt = 1;
    PrinterWaitTime time(c.patience);
    EXPECT_EQ(PrinterFault::kNone,
              waitForPrinter(printer.ends[0], POLLIN, time, watch))
        << c.bound;
    EXPECT_EQ(2u, watch.asked.size()) << c.bound;
  }
}

TEST(PrinterWait, TheWholeCopyIsBoundedByTheTimeTheWaitsAskedFor) {
  // A wait stopped for 400 ms that asked for 100 counts 100: the bound of
  // 300 is reached after 200 more, neither at once nor 100 late.
  SilentPipe printer;
  ScriptedWatch watch;
  watch.took = {milliseconds(400)};
  PrinterWaitTime time({kLong, milliseconds(300)});
  EXPECT_EQ(PrinterFault::kTimeout,
            waitForPrinter(printer.ends[0], POLLIN, time, watch));
  ASSERT_FALSE(watch.asked.empty());
  EXPECT_EQ(100, watch.asked.front());
  // What the program itself spent between the waits counts too.
  EXPECT_GE(watch.askedInAll(), 200);
  EXPECT_LE(watch.askedInAll(), 300);
}

TEST(PrinterWait, OnceTheWholeCopysTimeIsSpentAReadyPrinterGetsOneLastWrite) {
  int ends[2] = {-1, -1};
  ASSERT_EQ(0, pipe(ends));
  const int writable = ends[1];
  PrinterWaitTime time({kLong, milliseconds(20)});
  time.begin();
  std::this_thread::sleep_for(milliseconds(40));
  ASSERT_EQ(PrinterClock::duration{}, time.left());
  // Ready when the time ran out: the write it waited for goes.
  EXPECT_EQ(PrinterFault::kNone,
            waitForPrinter(writable, POLLOUT, time, unwatched()));
  // The write took bytes, which gives no further look once the whole
  // copy's time is spent; the printer is still ready.
  time.renew();
  EXPECT_EQ(PrinterFault::kTimeout,
            waitForPrinter(writable, POLLOUT, time, unwatched()));
  EXPECT_EQ(PrinterFault::kTimeout,
            waitForPrinter(writable, POLLOUT, time, unwatched()));
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace vornek
