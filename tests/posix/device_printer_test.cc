/*
 * Drives a DevicePrinter against real files, FIFOs and /dev/full, and checks which PrinterFault
 * each send gives back. Most cases follow one path: the fixture's scratch directory gets a file or
 * FIFO, a printer is made on its path, and send is called while the test holds or drains the other
 * end. A FIFO stands for a device that is absent, stuck, slow or gone, depending on who has its
 * read end open. The last test needs no device and maps port status bits to faults directly.
 */
#include "posix/device_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"

namespace vornek {
namespace {

class DevicePrinterTest : public ::testing::Test {
 protected:
  // With SIGPIPE ignored, a write to a FIFO whose reader has gone fails with EPIPE instead of
  // ending the test process.
  void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }
  std::string path(const std::string& name) const { return scratch.file(name); }
  // A FIFO at `name` held open and full, so a printer on it takes nothing;
  // the descriptor that holds it, or -1.
  int fullFifo(const std::string& name) const {
    if (mkfifo(path(name).c_str(), 0600) != 0) return -1;
    // O_RDWR makes this descriptor a reader too, so a printer can open the FIFO for writing.
    // O_NONBLOCK ends the filling loop with an error once the pipe is full, where a blocking write
    // would hang.
    const int reader = open(path(name).c_str(), O_RDWR | O_NONBLOCK);
    while (reader >= 0 && write(reader, "#", 1) == 1) {
    }
    return reader;
  }

  const testing::ScratchDirectory scratch;
  // Refers into scratch, so it must stay declared after it.
  const std::string& dir = scratch.path();
};

TEST_F(DevicePrinterTest, APlainFileReceivesTheExactBytesAppended) {
  const std::string file = path("lp");
  // The temporary stream closes at the end of the statement, so the old text is in the file before
  // the printer appends.
  std::ofstream(file) << "before\r\n";
  {
    DevicePrinter printer(file);
    EXPECT_EQ(PrinterFault::kNone, printer.send("Human\r\n"));
    EXPECT_EQ(PrinterFault::kNone, printer.send("Level: 5 \r\n"));
  }
  EXPECT_EQ("before\r\nHuman\r\nLevel: 5 \r\n", testing::fileContents(file));
}

TEST_F(DevicePrinterTest, NothingIsOpenedOrCreatedBeforeTheFirstSend) {
  const std::string file = path("never");
  { DevicePrinter printer(file); }
  EXPECT_NE(0, access(file.c_str(), F_OK));
}

TEST_F(DevicePrinterTest, AMissingDeviceIsUnavailableAndNotCreated) {
  const std::string file = path("missing");
  DevicePrinter printer(file);
  EXPECT_EQ(PrinterFault::kUnavailable, printer.send("x"));
  EXPECT_NE(0, access(file.c_str(), F_OK));
}

TEST_F(DevicePrinterTest, ADirectoryIsUnavailable) {
  DevicePrinter printer(dir);
  EXPECT_EQ(PrinterFault::kUnavailable, printer.send("x"));
}

TEST_F(DevicePrinterTest, AFifoThatNobodyReadsIsUnavailableAtOnce) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  DevicePrinter printer(fifo);
  // A blocking open for writing would wait here for a reader that never comes.
  EXPECT_EQ(PrinterFault::kUnavailable, printer.send("x"));
}

TEST_F(DevicePrinterTest, AFullDeviceIsOutOfPaper) {
  // On Linux every write to /dev/full fails with ENOSPC.
  DevicePrinter printer("/dev/full");
  EXPECT_EQ(PrinterFault::kOutOfPaper, printer.send("Human\r\n"));
}

// A watch that breaks the run off at its first wait.
struct BreakingWatch : BreakWatch {
  bool waitOrBreak(std::span<pollfd> fds, int) override {
    ++waits;
    // Copied, because the span only points at the caller's descriptors.
    watched.assign(fds.begin(), fds.end());
    return true;
  }
  int waits = 0;
  std::vector<pollfd> watched;
};

TEST_F(DevicePrinterTest, APrinterThatTakesNothingWaitsThroughItsWatch) {
  const std::string fifo = path("fifo");
  const int reader = fullFifo("fifo");
  ASSERT_GE(reader, 0);
  BreakingWatch watch;
  DevicePrinter printer(fifo, watch);
  EXPECT_EQ(PrinterFault::kBreak, printer.send("Human\r\n"));
  EXPECT_EQ(1, watch.waits);
  ASSERT_EQ(1u, watch.watched.size());
  EXPECT_EQ(POLLOUT, watch.watched[0].events);
  close(reader);
}

TEST_F(DevicePrinterTest, APrinterThatTakesNothingForItsPatienceTimesOut) {
  const std::string fifo = path("fifo");
  const int reader = fullFifo("fifo");
  ASSERT_GE(reader, 0);
  DevicePrinter printer(fifo, unwatched(), {std::chrono::milliseconds(20)});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PrinterFault::kTimeout, printer.send("Human\r\n"));
  // Only the lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(20));
  close(reader);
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
  // Sixty pages through a one-page pipe, with at least 5 ms before each read, take about 300 ms,
  // twice the patience of 150 ms.
  const std::string line(std::size_t(page) * 60, 'x');
  std::string got;
  std::atomic<bool> sent{false};
  std::thread drain([&] {
    // Until all came, or nothing more comes once the printer gave up.
    while (got.size() < line.size()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
    DevicePrinter printer(fifo, unwatched(), {std::chrono::milliseconds(150)});
    EXPECT_EQ(PrinterFault::kNone, printer.send(line));
    // Set even when the send failed, since EXPECT_EQ does not return; otherwise the join could
    // wait for ever.
    sent = true;
  }
  drain.join();
  EXPECT_EQ(line.size(), got.size());
  EXPECT_TRUE(got == line);
  close(reader);
}

TEST_F(DevicePrinterTest, AReaderThatWentAwayIsAnIoError) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  DevicePrinter printer(fifo);
  EXPECT_EQ(PrinterFault::kNone, printer.send("Human\r\n"));
  char got[16] = {};
  EXPECT_EQ(7, read(reader, got, sizeof got));
  // This was the only read end, so the next write meets a broken pipe, although the FIFO opened
  // well.
  close(reader);
  EXPECT_EQ(PrinterFault::kIoError, printer.send("Fighter\r\n"));
}

// The rows fix an order: paper out wins, then off line, then a low error line, and what is left is
// an I/O error. Status 0 has the error line low as well, yet gives kTimeout because the printer is
// not selected.
TEST(PortStatus, TellsTheFailureByItsBits) {
  // LP_PERRORP is the error line, active low: set means no error.
  const std::pair<int, PrinterFault> cases[] = {
      {LP_PSELECD | LP_PERRORP, PrinterFault::kIoError},
      {LP_PSELECD | LP_PERRORP | LP_PBUSY | LP_PACK, PrinterFault::kIoError},
      {LP_POUTPA | LP_PSELECD | LP_PERRORP, PrinterFault::kOutOfPaper},
      {LP_POUTPA, PrinterFault::kOutOfPaper},  // paper out tells most
      {LP_POUTPA | LP_PSELECD, PrinterFault::kOutOfPaper},
      {LP_PERRORP, PrinterFault::kTimeout},  // off line
      {0, PrinterFault::kTimeout},
      {LP_PSELECD, PrinterFault::kFault},  // on line, error line low
      {LP_PSELECD | LP_PBUSY, PrinterFault::kFault},
  };
  for (const auto& [status, fault] : cases) {
    EXPECT_EQ(fault, faultOfPortStatus(status)) << std::hex << status;
  }
}

}  // namespace
}  // namespace vornek
