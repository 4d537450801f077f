/*
 * Runs the device printer against real files and named pipes that stand in for a printer, and
 * checks the fault that send and finish give back. The fixture gives its tests a folder each, and
 * a pipe whose server end never reads plays the device that stalls or goes away. The last two
 * tests open nothing: one hands writeWhole a scripted write function, the other passes Windows
 * error codes to faultOfWriteError.
 */
#include "windows/device_printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vornek {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Binary mode keeps each \r\n as it is on disk. A file that can't be opened reads as an empty
// string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of the test's own for the printer's files.
struct DevicePrinterTest : ::testing::Test {
  DevicePrinterTest() {
    folder = fs::temp_directory_path() /
             ("vornek-device-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run cut short may have left a folder under the same process id, and its files would be
    // found here.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~DevicePrinterTest() override {
    // The overload with an error code doesn't throw; an exception leaving the destructor would end
    // the whole test program.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::string path(const char* name) const { return (folder / name).string(); }

  fs::path folder;
};

// The server end of a pipe that takes `buffer` bytes and is never read.
struct UnreadPipe {
  // Inbound means the client can only write. If the pipe can't be created, handle is
  // INVALID_HANDLE_VALUE, which the tests assert against first.
  explicit UnreadPipe(const std::string& name, DWORD buffer = 1)
      : handle(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                PIPE_TYPE_BYTE | PIPE_WAIT, 1, buffer, buffer,
                                0, nullptr)) {}
  ~UnreadPipe() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  UnreadPipe(const UnreadPipe&) = delete;
  UnreadPipe& operator=(const UnreadPipe&) = delete;
  HANDLE handle;
};

std::string pipeName() {
  return "\\\\.\\pipe\\vornek-test-" + std::to_string(GetCurrentProcessId()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Reports the break at once, whatever the handles and the time allowed, so the outcome doesn't
// hang on timing.
struct BrokenWatch final : BreakWatch {
  WaitOutcome waitOrBreak(std::span<const HANDLE> /*handles*/,
                          int /*waitMs*/) override {
    return {WaitOutcome::Kind::kBreak};
  }
};

TEST_F(DevicePrinterTest, AppendsTheCopyToTheFileAsSent) {
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the printer opens it.
  std::ofstream(path("lpt"), std::ios::binary) << "before\r\n";
  {
    WindowsDevicePrinter printer(path("lpt"));
    EXPECT_EQ(printer.send("Human\r\n"), PrinterFault::kNone);
    EXPECT_EQ(printer.send("Fighter\r\n"), PrinterFault::kNone);
    EXPECT_EQ(printer.finish(), PrinterFault::kNone);
  }
  EXPECT_EQ(readFile(path("lpt")), "before\r\nHuman\r\nFighter\r\n");
}

TEST_F(DevicePrinterTest, WhatCannotBeOpenedIsUnavailableAndNeverCreated) {
  for (const std::string& device : {path("missing"), folder.string(),
                                    path("no-folder\\lpt"), std::string()}) {
    SCOPED_TRACE(device);
    WindowsDevicePrinter printer(device);
    EXPECT_EQ(printer.send("Human\r\n"), PrinterFault::kUnavailable);
  }
  EXPECT_FALSE(fs::exists(path("missing")));
}

TEST_F(DevicePrinterTest, NothingSentOpensNothing) {
  // Sending to this path gives kUnavailable, as the test above shows, so kNone means that finish
  // didn't try to open it.
  WindowsDevicePrinter printer(path("missing"));
  EXPECT_EQ(printer.finish(), PrinterFault::kNone);
}

TEST_F(DevicePrinterTest, ADeviceThatTakesNothingInTimeIsATimeout) {
  const UnreadPipe pipe(pipeName());
  ASSERT_NE(pipe.handle, INVALID_HANDLE_VALUE);
  // With 4096 bytes against a one-byte buffer and no reader, the write can't complete and the 20ms
  // run out.
  WindowsDevicePrinter printer(pipeName(), unwatched(), 20ms);
  EXPECT_EQ(printer.send(std::string(4096, 'x')), PrinterFault::kTimeout);
}

TEST_F(DevicePrinterTest, CtrlCWhileTheDeviceIsWaitedOnBreaksTheRunOff) {
  const UnreadPipe pipe(pipeName());
  ASSERT_NE(pipe.handle, INVALID_HANDLE_VALUE);
  BrokenWatch watch;
  WindowsDevicePrinter printer(pipeName(), watch);
  EXPECT_EQ(printer.send(std::string(4096, 'x')), PrinterFault::kBreak);
}

TEST_F(DevicePrinterTest, ADeviceGoneAwayIsAnIoError) {
  // The larger buffer holds the 7 bytes of the first send though nobody reads them. The pointer
  // lets the test close the server end between the sends.
  auto pipe = std::make_unique<UnreadPipe>(pipeName(), 4096);
  ASSERT_NE(pipe->handle, INVALID_HANDLE_VALUE);
  WindowsDevicePrinter printer(pipeName());
  EXPECT_EQ(printer.send("Human\r\n"), PrinterFault::kNone);
  pipe.reset();
  EXPECT_EQ(printer.send("Fighter\r\n"), PrinterFault::kIoError);
}

// A device's writes as a table: the bytes each takes (0: none at all), or
// its fault.
TEST(WriteWholeTest, ADeviceThatTakesNoByteIsAnIoError) {
  struct Case {
    const char* what;
    std::vector<DWORD> takes;  // after the last, a device fault
    PrinterFault fault;
    std::string taken;
  };
  const Case cases[] = {
      {"all at once", {7}, PrinterFault::kNone, "Human\r\n"},
      {"in parts", {2, 1, 4}, PrinterFault::kNone, "Human\r\n"},
      {"none at all", {0}, PrinterFault::kIoError, ""},
      {"some, then none", {3, 0}, PrinterFault::kIoError, "Hum"},
      {"some, then a fault", {3}, PrinterFault::kFault, "Hum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t call = 0;
    std::string taken;
    const PrinterFault fault =
        writeWhole("Human\r\n", [&](std::string_view bytes, DWORD& written) {
          // A call beyond the table is the device fault. It also catches a loop that goes on after
          // the last byte: with {7}, a second call would give kFault.
          if (call == c.takes.size()) return PrinterFault::kFault;
          written = c.takes[call++];
          // The bytes offered must be those still to go: {2, 1, 4} takes "Hu", "m" and "an\r\n".
          // Offering the whole text each time would give "HuHHuma".
          taken += bytes.substr(0, written);
          return PrinterFault::kNone;
        });
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(taken, c.taken);
  }
}

TEST(WriteErrorTest, ErrorsOfAWriteMeanTheirFault) {
  struct Case {
    DWORD error;
    PrinterFault fault;
  };
  const Case cases[] = {
      {ERROR_OUT_OF_PAPER, PrinterFault::kOutOfPaper},
      {ERROR_DISK_FULL, PrinterFault::kOutOfPaper},
      {ERROR_HANDLE_DISK_FULL, PrinterFault::kOutOfPaper},
      {ERROR_NOT_READY, PrinterFault::kTimeout},
      {ERROR_SEM_TIMEOUT, PrinterFault::kTimeout},
      {ERROR_WRITE_FAULT, PrinterFault::kFault},
      {ERROR_NO_DATA, PrinterFault::kIoError},
      {ERROR_BROKEN_PIPE, PrinterFault::kIoError},
      {ERROR_GEN_FAILURE, PrinterFault::kIoError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(faultOfWriteError(c.error), c.fault) << c.error;
  }
}

}  // namespace
}  // namespace vornek
