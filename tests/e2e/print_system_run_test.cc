// The built program printing through a real print system: a private cupsd
// of the test's own, reached through the standard CUPS_SERVER variable.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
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

// A print server that answers every request, but each answer only after
// `delay`: a proxy in front of the private cupsd's socket. (An answer
// that comes in pieces, such as "100 Continue" and then the rest, is late
// once.)
class SlowServer {
 public:
  SlowServer(const std::string& path, std::string target,
             std::chrono::milliseconds delay)
      : listener_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)),
        target_(std::move(target)),
        delay_(delay) {
    const sockaddr_un address = addressOf(path);
    listening_ = bind(listener_, reinterpret_cast<const sockaddr*>(&address),
                      sizeof address) == 0 &&
                 listen(listener_, 16) == 0;
    if (listening_) thread_ = std::thread([this] { serve(); });
  }
  ~SlowServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (const Link& link : links_) {
      if (link.client >= 0) close(link.client);
      if (link.server >= 0) close(link.server);
    }
    close(listener_);
  }
  SlowServer(const SlowServer&) = delete;
  SlowServer& operator=(const SlowServer&) = delete;
  bool listening() const { return listening_; }

 private:
  struct Link {
    int client;
    int server;
    bool asked;  ///< a request came since the last answer
  };

  static sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
  }

  // Passes requests on at once and answers after the delay, until the
  // test ends (every wait bounded by the poll below).
  void serve() {
    while (!stop_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const Link& link : links_) {
        fds.push_back({link.client, POLLIN, 0});
        fds.push_back({link.server, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      // Only the links that were polled; a new one joins the next round.
      const std::size_t polled = (fds.size() - 1) / 2;
      for (std::size_t i = 0; i < polled; ++i) {
        Link& link = links_[i];
        bool open = true;
        if (fds[1 + 2 * i].revents) {
          open = pass(link.client, link.server);
          link.asked = true;
        }
        if (open && fds[2 + 2 * i].revents) {
          // The first piece of each answer is late; the rest follows.
          if (std::exchange(link.asked, false)) {
            std::this_thread::sleep_for(delay_);
          }
          open = pass(link.server, link.client);
        }
        if (!open) {
          // One end hung up: so does the link (poll skips closed ones).
          close(link.client);
          close(link.server);
          link = {-1, -1, false};
        }
      }
      if (fds[0].revents & POLLIN) accept();
    }
  }
  void accept() {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(target_);
    if (client < 0 || server < 0 ||
        connect(server, reinterpret_cast<const sockaddr*>(&address),
                sizeof address) != 0) {
      close(client);
      close(server);
      return;
    }
    links_.push_back({client, server, false});
  }
  // Passes everything that is there now from one end to the other; false
  // when `from` hung up.
  static bool pass(int from, int to) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EINTR;
      (void)!send(to, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
    }
  }

  int listener_;
  std::string target_;
  std::chrono::milliseconds delay_;
  bool listening_ = false;
  std::atomic<bool> stop_{false};
  std::vector<Link> links_;
  std::thread thread_;
};

TEST_F(PrintSystemRun, ASlowPrintSystemThatAlwaysAnswersGetsTheCopy) {
  // Each answer takes 0.3 of the program's patience, so the job takes
  // longer than the patience to make, but no request goes that long
  // without an answer.
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const std::string path = cupsd.folder() + "/slow";
  const SlowServer slow(path, cupsd.socket(),
                        std::chrono::milliseconds(kQuickPatienceMs * 3 / 10));
  ASSERT_TRUE(slow.listening());
  setenv("CUPS_SERVER", path.c_str(), 1);
  const PipedResult r = runPiped(kQuickPrintBinary, kCopyAnswers, 40);
  ASSERT_FALSE(r.ending.timedOut);
  EXPECT_EQ(0, r.ending.code) << r.out;
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(1u, jobs.size());
  const std::optional<std::string> printed = cupsd.printed(jobs[0].id);
  ASSERT_TRUE(printed.has_value());
  EXPECT_EQ(copyOf(r.out), *printed);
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
