// The promises of a device printer (platform.h's devicePrinter), the same
// on every platform; what a device is differs: a FIFO on POSIX, a named
// pipe on Windows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>
#endif

namespace vornek {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

#if defined(_WIN32)
// A named pipe `name` of `folder`'s that nobody reads: without `room` it
// takes no copy at all, else a few lines. It goes away when closed.
class UnreadDevice {
 public:
  UnreadDevice(const fs::path& folder, const char* name, bool room)
      : path_("\\\\.\\pipe\\" + folder.filename().string() + "-" + name),
        handle_(CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_INBOUND,
                                 PIPE_TYPE_BYTE | PIPE_WAIT, 1, bufferOf(room),
                                 bufferOf(room), 0, nullptr)) {}
  ~UnreadDevice() { close(); }
  UnreadDevice(const UnreadDevice&) = delete;
  UnreadDevice& operator=(const UnreadDevice&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  const std::string& path() const { return path_; }
  /// What it was sent so far.
  std::string take() {
    DWORD waiting = 0;
    if (!PeekNamedPipe(handle_, nullptr, 0, nullptr, &waiting, nullptr)) {
      return {};
    }
    std::string got(waiting, '\0');
    DWORD read = 0;
    if (waiting == 0 ||
        !ReadFile(handle_, got.data(), waiting, &read, nullptr)) {
      return {};
    }
    got.resize(read);
    return got;
  }
  void close() {
    if (ok()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  static DWORD bufferOf(bool room) { return room ? 4096 : 1; }
  std::string path_;
  HANDLE handle_;
};

void ignoreBrokenPipes() {}
#else
// A FIFO `name` in `folder` that nobody reads but the test, which holds it
// open: without `room` it is full and takes nothing, else a pipeful. It
// goes away when closed.
class UnreadDevice {
 public:
  UnreadDevice(const fs::path& folder, const char* name, bool room)
      : path_((folder / name).string()) {
    if (mkfifo(path_.c_str(), 0600) != 0) return;
    reader_ = open(path_.c_str(), O_RDWR | O_NONBLOCK);
    while (!room && reader_ >= 0 && write(reader_, "#", 1) == 1) {
    }
  }
  ~UnreadDevice() { close(); }
  UnreadDevice(const UnreadDevice&) = delete;
  UnreadDevice& operator=(const UnreadDevice&) = delete;
  bool ok() const { return reader_ >= 0; }
  const std::string& path() const { return path_; }
  /// What it was sent so far.
  std::string take() const {
    std::string got(4096, '\0');
    const ssize_t n = read(reader_, got.data(), got.size());
    got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return got;
  }
  void close() {
    if (ok()) ::close(reader_);
    reader_ = -1;
  }

 private:
  std::string path_;
  int reader_ = -1;
};

// A write to a device whose reader went away fails instead.
void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }
#endif

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of the test's own for the printer's files.
class DevicePrinterTest : public ::testing::Test {
 protected:
  DevicePrinterTest()
      : folder(
            fs::temp_directory_path() /
            ("vornek-device-" + std::to_string(std::random_device{}()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(folder);
    ignoreBrokenPipes();
  }
  ~DevicePrinterTest() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::string path(const char* name) const { return (folder / name).string(); }

  const fs::path folder;
};

// A watch that breaks the run off at its first wait.
struct BreakingWatch final : BreakWatch {
  WaitOutcome waitOrBreak(std::span<const Waitable> what,
                          int /*waitMs*/) override {
    ++waits;
    watched.assign(what.begin(), what.end());
    return {WaitOutcome::Kind::kBreak, 0};
  }
  int waits = 0;
  std::vector<Waitable> watched;
};

TEST_F(DevicePrinterTest, AFileReceivesTheExactBytesAppended) {
  std::ofstream(path("lp"), std::ios::binary) << "before\r\n";
  {
    const auto printer = devicePrinter(path("lp"), unwatched(), {});
    EXPECT_EQ(PrinterFault::kNone, printer->send("Human\r\n"));
    EXPECT_EQ(PrinterFault::kNone, printer->send("Level: 5 \r\n"));
    EXPECT_EQ(PrinterFault::kNone, printer->finish());
  }
  EXPECT_EQ("before\r\nHuman\r\nLevel: 5 \r\n", readFile(path("lp")));
}

TEST_F(DevicePrinterTest, NothingIsOpenedOrCreatedBeforeTheFirstSend) {
  {
    const auto printer = devicePrinter(path("never"), unwatched(), {});
    EXPECT_EQ(PrinterFault::kNone, printer->finish());
  }
  EXPECT_FALSE(fs::exists(path("never")));
}

TEST_F(DevicePrinterTest, WhatCannotBeOpenedIsUnavailableAndNeverCreated) {
  const std::string devices[] = {path("missing"), folder.string(),
                                 (folder / "no-folder" / "lp").string(), ""};
  for (const std::string& device : devices) {
    SCOPED_TRACE(device);
    const auto printer = devicePrinter(device, unwatched(), {});
    EXPECT_EQ(PrinterFault::kUnavailable, printer->send("Human\r\n"));
  }
  EXPECT_FALSE(fs::exists(path("missing")));
}

TEST_F(DevicePrinterTest, ADeviceThatTakesNothingWaitsThroughItsWatch) {
  const UnreadDevice device(folder, "full", false);
  ASSERT_TRUE(device.ok());
  BreakingWatch watch;
  const auto printer = devicePrinter(device.path(), watch, {});
  EXPECT_EQ(PrinterFault::kBreak, printer->send(std::string(4096, 'x')));
  EXPECT_EQ(1, watch.waits);
  ASSERT_EQ(1u, watch.watched.size());
#if !defined(_WIN32)
  // A Windows handle is simply signalled; a descriptor is waited on to take.
  EXPECT_EQ(Waitable::For::kWriting, watch.watched[0].direction);
#endif
}

TEST_F(DevicePrinterTest, ADeviceThatTakesNothingForEitherPatienceTimesOut) {
  struct Case {
    const char* bound;
    PrinterPatience patience;
  };
  const Case cases[] = {
      {"quiet", {20ms}},
      {"whole", {5s, 20ms}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    const UnreadDevice device(folder, c.bound, false);
    ASSERT_TRUE(device.ok());
    const auto printer = devicePrinter(device.path(), unwatched(), c.patience);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PrinterFault::kTimeout, printer->send(std::string(4096, 'x')));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 20ms);
    EXPECT_LT(took, 2s);
  }
}

TEST_F(DevicePrinterTest, ADeviceGoneAwayIsAnIoError) {
  UnreadDevice device(folder, "gone", true);
  ASSERT_TRUE(device.ok());
  const auto printer = devicePrinter(device.path(), unwatched(), {});
  EXPECT_EQ(PrinterFault::kNone, printer->send("Human\r\n"));
  EXPECT_EQ("Human\r\n", device.take());
  device.close();
  EXPECT_EQ(PrinterFault::kIoError, printer->send("Fighter\r\n"));
}

#if !defined(_WIN32)
// What only POSIX devices do.

TEST_F(DevicePrinterTest, AFifoThatNobodyReadsIsUnavailableAtOnce) {
  ASSERT_EQ(0, mkfifo(path("fifo").c_str(), 0600));
  const auto printer = devicePrinter(path("fifo"), unwatched(), {});
  EXPECT_EQ(PrinterFault::kUnavailable, printer->send("x"));
}

TEST_F(DevicePrinterTest, AFullDeviceIsOutOfPaper) {
  const auto printer = devicePrinter("/dev/full", unwatched(), {});
  EXPECT_EQ(PrinterFault::kOutOfPaper, printer->send("Human\r\n"));
}

TEST_F(DevicePrinterTest, ASlowDeviceThatKeepsTakingGetsTheWholeLine) {
  // A line of many pipefuls, drained a page at a time: the whole takes
  // several times the patience, but no pause comes near it.
  const std::string fifo = path("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int page = static_cast<int>(sysconf(_SC_PAGESIZE));
  ASSERT_EQ(page, fcntl(reader, F_SETPIPE_SZ, page));
  const std::string line(std::size_t(page) * 60, 'x');
  std::string got;
  std::atomic<bool> sent{false};
  std::thread drain([&] {
    // Until all came, or nothing more comes once the printer gave up.
    while (got.size() < line.size()) {
      std::this_thread::sleep_for(5ms);
      std::vector<char> chunk(std::size_t(page), 0);
      const ssize_t n = read(reader, chunk.data(), chunk.size());
      if (n > 0) {
        got.append(chunk.data(), std::size_t(n));
      } else if (sent) {
        break;
      }
    }
  });
  {
    const auto printer = devicePrinter(fifo, unwatched(), {150ms});
    EXPECT_EQ(PrinterFault::kNone, printer->send(line));
    sent = true;
  }
  drain.join();
  EXPECT_EQ(line.size(), got.size());
  EXPECT_TRUE(got == line);
  close(reader);
}
#endif

}  // namespace
}  // namespace vornek
