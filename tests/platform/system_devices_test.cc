// The promises of the system's devices (platform.h's SystemDevices) with
// the standard handles on pipes, as a script or another program meets the
// program, the same on every platform: its keyboard reads lines, its
// screen writes them, its break watch waits on what a printer gives it,
// and its clock reads the time of day.
#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "console/run_ended.h"
#include "platform/platform.h"
#include "support/stand_in_printer.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>

#include <csignal>
#endif

namespace vornek {
namespace {

#if defined(_WIN32)
using Native = HANDLE;
constexpr Native kNone = nullptr;

bool openPipe(std::array<Native, 2>& ends) {
  // The tests put their whole input before anything reads it, so it has to fit the pipe's buffer:
  // 1 << 16 asks for 65536 bytes.
  return CreatePipe(&ends[0], &ends[1], nullptr, 1 << 16) != 0;
}
void closeEnd(Native end) { CloseHandle(end); }
bool writeAll(Native end, const std::string& bytes) {
  DWORD done = 0;
  // A write that succeeds but takes fewer bytes than given counts as a failure too.
  return WriteFile(end, bytes.data(), static_cast<DWORD>(bytes.size()), &done,
                   nullptr) != 0 &&
         done == bytes.size();
}
std::string readToTheEnd(Native end) {
  std::string all;
  char chunk[4096];
  DWORD got = 0;
  // Once the write end is closed and the pipe is empty, ReadFile fails, and that is the normal end
  // of this loop.
  while (ReadFile(end, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0) {
    all.append(chunk, got);
  }
  return all;
}

// The standard handles on the test's pipes, for as long as it lives.
class StandardHandles {
 public:
  // SetStdHandle only records the handle and duplicates nothing, so the pipes still own their ends
  // and must outlive this object.
  explicit StandardHandles(const std::array<Native, 3>& handles) {
    for (std::size_t i = 0; i < kWhich.size(); ++i) {
      saved_[i] = GetStdHandle(kWhich[i]);
      SetStdHandle(kWhich[i], handles[i]);
    }
  }
  ~StandardHandles() {
    for (std::size_t i = 0; i < kWhich.size(); ++i) {
      SetStdHandle(kWhich[i], saved_[i]);
    }
  }
  StandardHandles(const StandardHandles&) = delete;
  StandardHandles& operator=(const StandardHandles&) = delete;

 private:
  static constexpr std::array<DWORD, 3> kWhich = {
      STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  std::array<HANDLE, 3> saved_{};
};

// The screen ends its lines as the system does.
constexpr const char* kLineEnd = "\r\n";
#else
using Native = int;
// Zero cannot stand for "no descriptor" here, as it is standard input's number.
constexpr Native kNone = -1;

bool openPipe(std::array<Native, 2>& ends) { return pipe(ends.data()) == 0; }
void closeEnd(Native end) { close(end); }
bool writeAll(Native end, const std::string& bytes) {
  return write(end, bytes.data(), bytes.size()) ==
         static_cast<ssize_t>(bytes.size());
}
// Returns only when every descriptor of the write end is closed, the copies made by dup2 included;
// until then read blocks.
std::string readToTheEnd(Native end) {
  std::string all;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(end, chunk, sizeof chunk);
    if (got <= 0) return all;
    all.append(chunk, static_cast<std::size_t>(got));
  }
}

// The standard descriptors on the test's pipes, for as long as it lives.
class StandardHandles {
 public:
  explicit StandardHandles(const std::array<Native, 3>& handles) {
    for (int fd = 0; fd < 3; ++fd) {
      // dup2 closes what fd held, so the original is first kept under another number. From then on
      // fd is a second descriptor of the pipe's end: closing the Pipe's own end does not end the
      // pipe while this object lives.
      saved_[static_cast<std::size_t>(fd)] = dup(fd);
      EXPECT_EQ(fd, dup2(handles[static_cast<std::size_t>(fd)], fd));
    }
  }
  ~StandardHandles() {
    for (int fd = 0; fd < 3; ++fd) {
      // Putting the original back also closes the copy of the pipe's end at fd; the saved
      // duplicate is then no longer needed and would leak.
      dup2(saved_[static_cast<std::size_t>(fd)], fd);
      close(saved_[static_cast<std::size_t>(fd)]);
    }
  }
  // A copy would restore the descriptors and close the saved ones a second time.
  StandardHandles(const StandardHandles&) = delete;
  StandardHandles& operator=(const StandardHandles&) = delete;

 private:
  std::array<int, 3> saved_{};
};

constexpr const char* kLineEnd = "\n";
#endif

// One pipe; both ends closed with it.
struct Pipe {
  Pipe() { EXPECT_TRUE(openPipe(ends)); }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  Native read() const { return ends[0]; }
  Native write() const { return ends[1]; }
  // The exchange leaves kNone behind, so the destructor, which closes both ends again, cannot hit
  // a descriptor that has since been given to something else.
  void closeRead() { closeEnd(std::exchange(ends[0], kNone)); }
  void closeWrite() { closeEnd(std::exchange(ends[1], kNone)); }
  void put(const std::string& bytes) const {
    EXPECT_TRUE(writeAll(write(), bytes));
  }
  // Any StandardHandles on this pipe must be gone first: on POSIX its copy of the write end would
  // keep the read from ending.
  std::string takeAll() {
    closeWrite();
    return readToTheEnd(read());
  }
  std::array<Native, 2> ends{kNone, kNone};
};

// Standard input, output and error on pipes of the test; the standard
// handles are its while a system's devices are made and used.
class OnPipes : public ::testing::Test {
 protected:
  // The test writes to this one and the devices read it; with the other two it is the reverse. As
  // members of the fixture they outlive the StandardHandles in each test's body.
  Pipe in;
  Pipe out;
  Pipe err;
};

// Stops at the first answer that is not a line and drops its kind, so a caller that cares for the
// end has to ask for it separately.
std::vector<std::string> linesOf(Keyboard& keyboard) {
  std::vector<std::string> lines;
  for (;;) {
    const KeyboardLine line = keyboard.readLine();
    if (line.kind != KeyboardLine::Kind::kLine) return lines;
    lines.push_back(line.text);
  }
}

TEST(OnPipesKeyboard, ReadsLinesEndedEveryWay) {
  // Each case has the parts written to the pipe, then the lines expected. In "5\n\r\n6" the LF
  // ends "5", the CR LF ends an empty line, and the end of the input ends "6". In the last case
  // the CR closing one part and the LF opening the next are one line end, so no empty line comes
  // before "last".
  const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] =
      {
          {{"5\n6\n"}, {"5", "6"}},
          {{"5\r\n6\r\n"}, {"5", "6"}},
          {{"5\r6\r"}, {"5", "6"}},
          {{"5\r6\n"}, {"5", "6"}},
          {{"5\r\r6"}, {"5", "", "6"}},
          {{"5\n\r\n6"}, {"5", "", "6"}},
          {{"5\r\n\n6\n"}, {"5", "", "6"}},
          {{"\r\n"}, {""}},
          {{"5\r\n6\n\r1\rn\xc3\xa9\r", "\nlast"},
           {"5", "6", "", "1", "n\xc3\xa9", "last"}},
      };
  for (const auto& [parts, expected] : cases) {
    SCOPED_TRACE(parts.front());
    Pipe in;
    Pipe out;
    Pipe err;
    for (const std::string& part : parts) in.put(part);
    // Without this the last readLine would wait for ever, as the pipe would have no end.
    in.closeWrite();
    const StandardHandles standard({in.read(), out.write(), err.write()});
    SystemDevices system;
    EXPECT_EQ(KeyboardMode::kLines, system.keyboard().mode());
    EXPECT_FALSE(system.screen().isTerminal());
    EXPECT_FALSE(system.screen().understandsAnsi());
    system.keyboard().holdTerminal();
    EXPECT_EQ(expected, linesOf(system.keyboard()));
    EXPECT_EQ(KeyboardLine::Kind::kEnd, system.keyboard().readLine().kind);
    system.keyboard().releaseTerminal();
  }
}

TEST_F(OnPipes, ACrEndsItsLineAtOnceAndItsLfMayComeLater) {
  const StandardHandles standard({in.read(), out.write(), err.write()});
  SystemDevices system;
  in.put("5\r");
  KeyboardLine line = system.keyboard().readLine();  // must not wait for more
  EXPECT_EQ(KeyboardLine::Kind::kLine, line.kind);
  EXPECT_EQ("5", line.text);
  // This LF belongs to the CR already answered. Taken as a line end of its own, it would make the
  // next line "" instead of "6".
  in.put("\n6\n");
  line = system.keyboard().readLine();
  EXPECT_EQ("6", line.text);
  in.closeWrite();
  EXPECT_EQ(KeyboardLine::Kind::kEnd, system.keyboard().readLine().kind);
}

TEST_F(OnPipes, AScreenOnAPipeEndsItsLinesAsTheSystemDoes) {
  {
    // The inner scope ends the devices first and then restores the standard handles, so that
    // takeAll finds the end of the pipe.
    const StandardHandles standard({in.read(), out.write(), err.write()});
    SystemDevices system;
    system.screen().put("What level?\n? 5\n");
    system.screen().flush();
    system.screen().put("\n");
    system.screen().flush();
  }
  const std::string end = kLineEnd;
  // Three LFs went in, so three line ends come out, the one flushed alone included.
  EXPECT_EQ("What level?" + end + "? 5" + end + end, out.takeAll());
}

TEST_F(OnPipes, AScreenWhoseReaderWentAwayEndsTheRunQuietly) {
#if !defined(_WIN32)
  // As for a parent that ignores SIGPIPE; else the signal ends the run.
  std::signal(SIGPIPE, SIG_IGN);
  prepareProcess();
#endif
  // This is the pipe's only read end, so with it closed a write to the pipe fails.
  out.closeRead();
  {
    const StandardHandles standard({in.read(), out.write(), err.write()});
    SystemDevices system;
    // Outside the try: the run is to end at the flush, not here.
    system.screen().put("What level?\n");
    try {
      system.screen().flush();
      ADD_FAILURE() << "the write went nowhere without a word";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(kExitError, ended.exitStatus);
    }
  }
  // Quietly means that nothing was written to standard error either.
  EXPECT_EQ("", err.takeAll());
}

TEST_F(OnPipes, APrinterWaitThroughTheKeyboardSeesItsHandles) {
  const StandardHandles standard({in.read(), out.write(), err.write()});
  SystemDevices system;
  const testing::StandInPrinter idle(false);
  const testing::StandInPrinter ready(true);
  // The ready printer stands second, so the outcome's index has to tell it from the idle one.
  const Waitable handles[] = {idle.waitable(), ready.waitable()};
  for (BreakWatch* watch : {&system.breakWatch(), &unwatched()}) {
    WaitOutcome outcome = watch->waitOrBreak(handles, 1000);
    EXPECT_EQ(WaitOutcome::Kind::kReady, outcome.kind);
    EXPECT_EQ(1u, outcome.index);
    // The idle printer alone, with a limit of 0 ms: a single look that finds nothing ready.
    outcome = watch->waitOrBreak({handles, 1}, 0);
    EXPECT_EQ(WaitOutcome::Kind::kTimedOut, outcome.kind);
  }
}

TEST_F(OnPipes, TheClockReadsTheTimeOfDay) {
  const StandardHandles standard({in.read(), out.write(), err.write()});
  SystemDevices system;
  // Read on both sides of the clock, so a second that turns over during the test does no harm:
  // 1000, 1000 and 1001 pass, as do 1000, 1001 and 1001.
  const std::time_t before = std::time(nullptr);
  const TimeOfDay now = system.clock().now();
  const std::time_t after = std::time(nullptr);
  EXPECT_LE(before, now.seconds);
  EXPECT_GE(after, now.seconds);
  EXPECT_GE(now.nanoseconds, 0);
  EXPECT_LT(now.nanoseconds, 1'000'000'000);
#if defined(_WIN32)
  EXPECT_EQ(0, now.nanoseconds % 100);  // the system's clock ticks by 100 ns
#endif
}

}  // namespace
}  // namespace vornek
