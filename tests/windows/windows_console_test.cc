// The Windows platform with its standard handles on pipes, as a script or
// another program meets it.
#include "windows/windows_console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "console/run_ended.h"
#include "windows/break_watch.h"
#include "windows/system_clock.h"

namespace vornek {
namespace {

// One anonymous pipe; both ends closed with it.
struct Pipe {
  // Asks for a 65536-byte buffer because a test fills and drains a pipe on one thread: a write
  // that outgrew the buffer would block with nobody reading.
  Pipe() { EXPECT_NE(0, CreatePipe(&read, &write, nullptr, 1 << 16)); }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  // Nulling the handle lets a test close an end early, or twice, without the destructor closing it
  // again.
  void closeRead() {
    if (read != nullptr) CloseHandle(read);
    read = nullptr;
  }
  void closeWrite() {
    if (write != nullptr) CloseHandle(write);
    write = nullptr;
  }
  void put(const std::string& bytes) const {
    DWORD done = 0;
    ASSERT_NE(0, WriteFile(write, bytes.data(),
                           static_cast<DWORD>(bytes.size()), &done, nullptr));
  }
  // The write end must go first, since a read on an empty pipe waits as long as a writer is open.
  // Nothing can be written to the pipe afterwards.
  std::string takeAll() {
    closeWrite();
    std::string all;
    char chunk[4096];
    DWORD got = 0;
    // Once the pipe is drained and has no writer, ReadFile returns zero, which ends the loop.
    while (ReadFile(read, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0) {
      all.append(chunk, got);
    }
    return all;
  }
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// Standard input, output and error on pipes of the test for its length.
class OnPipes : public ::testing::Test {
 protected:
  OnPipes() {
    for (std::size_t i = 0; i < kWhich.size(); ++i) {
      saved_[i] = GetStdHandle(kWhich[i]);
    }
    SetStdHandle(STD_INPUT_HANDLE, in.read);
    SetStdHandle(STD_OUTPUT_HANDLE, out.write);
    SetStdHandle(STD_ERROR_HANDLE, err.write);
  }
  // This body runs before the pipe members are destroyed, so the process never keeps closed pipe
  // ends as its standard handles.
  ~OnPipes() override {
    for (std::size_t i = 0; i < kWhich.size(); ++i) {
      SetStdHandle(kWhich[i], saved_[i]);
    }
  }

  Pipe in;
  Pipe out;
  Pipe err;

 private:
  static constexpr std::array<DWORD, 3> kWhich = {
      STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  std::array<HANDLE, 3> saved_{};
};

// The item that stops the loop is dropped, whatever its kind, so a caller who cares must read once
// more.
std::vector<std::string> linesOf(WindowsKeyboard& keyboard) {
  std::vector<std::string> lines;
  for (;;) {
    const KeyboardLine line = keyboard.readLine();
    if (line.kind != KeyboardLine::Kind::kLine) return lines;
    lines.push_back(line.text);
  }
}

TEST_F(OnPipes, AKeyboardOnAPipeReadsLinesEndedEveryWay) {
  // "6\n\r1" holds two endings, not one: LF ends "6", then a lone CR ends an empty line. The CR LF
  // after the accented letter is split over two writes yet counts once.
  in.put("5\r\n6\n\r1\rn\xc3\xa9\r");
  in.put("\nlast");
  // Without this the keyboard would wait for more after "last", which has no ending of its own.
  in.closeWrite();
  WindowsScreen screen;
  WindowsKeyboard keyboard(screen);
  EXPECT_EQ(KeyboardMode::kLines, keyboard.mode());
  EXPECT_FALSE(screen.isTerminal());
  EXPECT_FALSE(screen.understandsAnsi());
  keyboard.holdTerminal();
  EXPECT_EQ((std::vector<std::string>{"5", "6", "", "1", "n\xc3\xa9", "last"}),
            linesOf(keyboard));
  EXPECT_EQ(KeyboardLine::Kind::kEnd, keyboard.readLine().kind);
  keyboard.releaseTerminal();
}

TEST_F(OnPipes, AScreenOnAPipeEndsItsLinesWithCrLf) {
  {
    WindowsScreen screen;
    screen.put("What level?\n? 5\n");
    screen.flush();
    screen.put("\n");
    screen.flush();
  }
  EXPECT_EQ("What level?\r\n? 5\r\n\r\n", out.takeAll());
}

TEST_F(OnPipes, AScreenWhoseReaderWentAwayEndsTheRunQuietly) {
  out.closeRead();
  WindowsScreen screen;
  screen.put("What level?\n");
  try {
    screen.flush();
    FAIL() << "the write went nowhere without a word";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(kExitError, ended.exitStatus);
  }
  EXPECT_EQ("", err.takeAll());
}

TEST_F(OnPipes, APrinterWaitThroughTheKeyboardSeesItsHandles) {
  WindowsScreen screen;
  WindowsKeyboard keyboard(screen);
  const HANDLE idle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Manual reset keeps this event signalled, so the first watch's wait doesn't use it up before
  // the second's.
  const HANDLE ready = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  const Waitable handles[] = {{idle}, {ready}};
  for (BreakWatch* watch :
       {static_cast<BreakWatch*>(&keyboard), &unwatched()}) {
    WaitOutcome outcome = watch->waitOrBreak(handles, 1000);
    EXPECT_EQ(WaitOutcome::Kind::kReady, outcome.kind);
    EXPECT_EQ(1u, outcome.index);
    // The span covers only the idle event, and a zero timeout polls without waiting.
    outcome = watch->waitOrBreak({handles, 1}, 0);
    EXPECT_EQ(WaitOutcome::Kind::kTimedOut, outcome.kind);
  }
  CloseHandle(idle);
  CloseHandle(ready);
}

TEST(SystemClock, ReadsTheTimeOfDayInHundredsOfNanoseconds) {
  SystemClock clock;
  // Whole seconds taken on both sides allow for a tick in between: with 99 before and 100 after,
  // either passes.
  const std::time_t before = std::time(nullptr);
  const TimeOfDay now = clock.now();
  const std::time_t after = std::time(nullptr);
  EXPECT_LE(before, now.seconds);
  EXPECT_GE(after, now.seconds);
  EXPECT_GE(now.nanoseconds, 0);
  EXPECT_LT(now.nanoseconds, 1'000'000'000);
  // 12,345 units of 100 ns give 1,234,500, which passes; 1,234,567 would not.
  EXPECT_EQ(0, now.nanoseconds % 100);
}

}  // namespace
}  // namespace vornek
