#include "platform/printer_patience.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vornek {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLong{2000};  // a bound that is never reached here

TEST(PrinterWaitTime, TheQuietTimeCountsOnlyWhatEachWaitAskedFor) {
  PrinterWaitTime time({milliseconds(300), milliseconds::max()});
  time.begin();
  time.count(milliseconds(100), milliseconds(40));   // came back early
  time.count(milliseconds(100), milliseconds(900));  // stopped meanwhile
  EXPECT_EQ(milliseconds(160), time.left());
  time.renew();
  EXPECT_EQ(milliseconds(300), time.left());
}

TEST(PrinterWaitTime, TheWholeCopysTimeRunsLessWhatWaitsTookBeyondTheirAsk) {
  PrinterWaitTime time({kLong, milliseconds(1000)});
  time.begin();
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_LE(time.left(), milliseconds(970));
  // A wait that asked for nothing and took 900 ms: the program was stopped.
  time.count(milliseconds(0), milliseconds(900));
  EXPECT_GT(time.left(), milliseconds(1000));
  EXPECT_LE(time.left(), milliseconds(1870));
  // Progress renews the quiet time only.
  time.renew();
  EXPECT_LE(time.left(), milliseconds(1870));
}

TEST(PrinterWaitTime, OnceNothingIsLeftThereIsOneLastLook) {
  PrinterWaitTime time({kLong, milliseconds(10)});
  time.begin();
  std::this_thread::sleep_for(milliseconds(30));
  ASSERT_EQ(PrinterClock::duration{}, time.left());
  EXPECT_TRUE(time.lastLook());
  EXPECT_FALSE(time.lastLook());
  // Progress after the whole copy's time is spent gives no further look.
  time.renew();
  EXPECT_FALSE(time.lastLook());

  PrinterWaitTime quiet({milliseconds(10), milliseconds::max()});
  quiet.count(milliseconds(10), milliseconds(10));
  ASSERT_EQ(PrinterClock::duration{}, quiet.left());
  EXPECT_TRUE(quiet.lastLook());
  // Progress within the whole copy's time gives the look back.
  quiet.renew();
  EXPECT_TRUE(quiet.lastLook());
}

}  // namespace
}  // namespace vornek
