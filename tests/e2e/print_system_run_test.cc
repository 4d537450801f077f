// The built program printing through a real print system: a private cupsd
// of the test's own, reached through the standard CUPS_SERVER variable.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/private_cupsd.h"
#include "e2e_paths.h"

namespace vornek::testing {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kCopyAnswers = "5\n6\n1\ny\n";
constexpr double kRunSeconds = 15;

// The copy that a transcript's sheet asks for: its lines without the
// commentary, each ended by CR LF.
std::string copyOf(const std::string& transcript) {
  const Lines out = lines(transcript);
  std::size_t first = out.size();
  while (first > 0 && out[first - 1] != "Human") --first;
  std::string copy;
  for (std::size_t i = first - 1; i < out.size(); ++i) {
    if (out[i].rfind("(", 0) != 0) copy += out[i] + "\r\n";
  }
  return copy;
}

class PrintSystemRun : public ::testing::Test {
 protected:
  // A print system with `queues`; `defaultQueue` its default.
  PrivateCupsd& start(const std::vector<TestQueue>& queues,
                      const std::string& defaultQueue) {
    server.emplace(queues, defaultQueue);
    return *server;
  }

  // Runs the program with answers ending in a copy; expects it to end
  // after the complete sheet with the error report for `message`.
  static void expectReport(const std::string& message,
                           const std::string& input = kCopyAnswers) {
    const PipedResult r = runPiped(kVornekBinary, input, kRunSeconds);
    ASSERT_FALSE(r.ending.timedOut) << message;
    EXPECT_EQ(1, r.ending.code) << message;
    EXPECT_EQ("", r.err);
    const Lines out = lines(r.out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(0u, out[out.size() - 3].rfind("Hitpoints: ", 0)) << r.out;
    EXPECT_EQ("", out[out.size() - 2]);
    EXPECT_EQ(0u, out.back().rfind(message + " in module VORNEK!  at ", 0))
        << out.back();
  }

  std::optional<PrivateCupsd> server;
};

TEST_F(PrintSystemRun, TheCopyIsOneJobOfItsExactBytesTitledVornek) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const PipedResult r = runPiped(kVornekBinary, kCopyAnswers, kRunSeconds);
  ASSERT_FALSE(r.ending.timedOut);
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0u, lines(r.out).back().rfind("Hitpoints: ", 0));
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(1u, jobs.size());
  EXPECT_EQ("vornek", jobs[0].title);
  const std::optional<std::string> printed = cupsd.printed(jobs[0].id);
  ASSERT_TRUE(printed.has_value());
  EXPECT_EQ(copyOf(r.out), *printed);
  EXPECT_EQ(10u, lines(*printed).size());
}

TEST_F(PrintSystemRun, NoCopyAskedNoJob) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  for (const char* input : {"5\n6\n1\nn\n", "5\n6\n1\nyes\n"}) {
    const PipedResult r = runPiped(kVornekBinary, input, kRunSeconds);
    EXPECT_EQ(0, r.ending.code) << input;
  }
  EXPECT_TRUE(cupsd.jobs("desk").empty());
}

TEST_F(PrintSystemRun, TheQueueIsChosenAsByEveryPrintSystemClient) {
  PrivateCupsd& cupsd =
      start({{"desk", ""}, {"hall", ""}, {"attic", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  // What `lpoptions -d hall` writes for a user.
  std::filesystem::create_directories(cupsd.folder() + "/home/.cups");
  std::ofstream(cupsd.folder() + "/home/.cups/lpoptions") << "Default hall\n";
  PipedResult r = runPiped(kVornekBinary, kCopyAnswers, kRunSeconds);
  EXPECT_EQ(0, r.ending.code);
  // The variables come before the user's choice.
  setenv("PRINTER", "attic", 1);
  r = runPiped(kVornekBinary, kCopyAnswers, kRunSeconds);
  EXPECT_EQ(0, r.ending.code);
  setenv("LPDEST", "desk", 1);
  r = runPiped(kVornekBinary, kCopyAnswers, kRunSeconds);
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ(1u, cupsd.jobs("hall").size());
  EXPECT_EQ(1u, cupsd.jobs("attic").size());
  EXPECT_EQ(1u, cupsd.jobs("desk").size());
}

TEST_F(PrintSystemRun, NoDestinationIsUnavailable) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "");
  ASSERT_EQ("", cupsd.failure());
  // No default queue.
  expectReport("Device unavailable");
  // A queue that does not exist.
  setenv("PRINTER", "nosuch", 1);
  expectReport("Device unavailable");
  // No print system at all.
  unsetenv("PRINTER");
  setenv("CUPS_SERVER", (cupsd.folder() + "/no-socket").c_str(), 1);
  expectReport("Device unavailable");
  EXPECT_TRUE(cupsd.jobs("desk").empty());
}

TEST_F(PrintSystemRun, AQueueThatCannotPrintNowEndsTheRunWithItsFault) {
  const struct {
    TestQueue queue;
    std::string message;
  } cases[] = {
      {{"stopped", "State Stopped"}, "Device timeout"},
      {{"rejecting", "Accepting No"}, "Device timeout"},
      {{"offline", "Reason offline-report"}, "Device timeout"},
      {{"empty", "Reason media-empty-error"}, "Out of paper"},
      {{"needy", "Reason media-needed"}, "Out of paper"},
      {{"jammed", "Reason media-jam-error"}, "Device fault"},
      {{"open", "Reason door-open-error"}, "Device fault"},
      {{"refusing", "OpPolicy refuse"}, "Device I/O error"},
  };
  std::vector<TestQueue> queues;
  for (const auto& c : cases) queues.push_back(c.queue);
  PrivateCupsd& cupsd = start(queues, "");
  ASSERT_EQ("", cupsd.failure());
  for (const auto& c : cases) {
    setenv("PRINTER", c.queue.name.c_str(), 1);
    expectReport(c.message);
    EXPECT_TRUE(cupsd.jobs(c.queue.name).empty()) << c.queue.name;
  }
}

TEST_F(PrintSystemRun, AWarningDoesNotStopTheCopy) {
  PrivateCupsd& cupsd = start({{"low", "Reason toner-low-warning"}}, "low");
  ASSERT_EQ("", cupsd.failure());
  const PipedResult r = runPiped(kVornekBinary, kCopyAnswers, kRunSeconds);
  EXPECT_EQ(0, r.ending.code);
  EXPECT_EQ(1u, cupsd.jobs("low").size());
}

TEST_F(PrintSystemRun, APrinterThatRanOutOfPaperTakesNoFurtherCopy) {
  PrivateCupsd& cupsd = start({{"last", "", "media-empty-error"}}, "last");
  ASSERT_EQ("", cupsd.failure());
  const PipedResult r = runPiped(kVornekBinary, kCopyAnswers, kRunSeconds);
  EXPECT_EQ(0, r.ending.code);
  ASSERT_TRUE(cupsd.waitForReason("last", "media-empty-error"));
  expectReport("Out of paper");
  EXPECT_EQ(1u, cupsd.jobs("last").size());
}

// A print server that takes connections but never answers.
class SilentServer {
 public:
  explicit SilentServer(const std::string& path)
      : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    listening_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address),
                      sizeof address) == 0 &&
                 listen(fd_, 16) == 0;
  }
  ~SilentServer() { close(fd_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  bool listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

TEST_F(PrintSystemRun, APrintSystemThatDoesNotAnswerIsATimeout) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const std::string path = cupsd.folder() + "/silent";
  const SilentServer silent(path);
  ASSERT_TRUE(silent.listening());
  setenv("CUPS_SERVER", path.c_str(), 1);
  expectReport("Device timeout");
}

}  // namespace
}  // namespace vornek::testing
