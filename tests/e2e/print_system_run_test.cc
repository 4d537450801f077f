// The built program printing through a real print system: a private cupsd
// of the test's own, reached through the standard CUPS_SERVER variable.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

#include "console/run_ended.h"
#include "e2e/harness.h"
#include "e2e/ipp_relay.h"
#include "e2e/print_system_test.h"
#include "e2e/private_cupsd.h"
#include "e2e_paths.h"
#include "print_helper/print_protocol.h"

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

class PrintSystemRun : public PrintSystemTest {
 protected:
  // Runs the program with answers ending in a copy; expects it to end
  // after the complete sheet with the error report for `message`.
  static void expectReport(const std::string& message,
                           const std::string& input = kCopyAnswers) {
    expectReportAfterSheet(runPiped(kVornekBinary, input, kRunSeconds),
                           message);
  }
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

TEST_F(PrintSystemRun, ASlowPrintSystemThatAlwaysAnswersGetsTheCopy) {
  // Each answer comes 0.3 of the program's patience late, so the job takes
  // longer than the patience to make, but no request goes that long
  // without an answer. (That a single answer may come more than half the
  // patience late, 2.6 s of 5 s, the helper's own test below shows: at the
  // short patience of this build libcups' fixed second for an early
  // answer would hide it.)
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const IppRelay& slow =
      relayBy({0, RelayAction::kDelay,
               std::chrono::milliseconds(kQuickPatienceMs * 3 / 10)});
  ASSERT_TRUE(slow.listening());
  setenv("PRINTER", "desk", 1);  // one request fewer: the test is slow enough
  const PipedResult r = runPiped(kQuickPrintBinary, kCopyAnswers, 40);
  ASSERT_FALSE(r.ending.timedOut);
  EXPECT_EQ(0, r.ending.code) << r.out;
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(1u, jobs.size());
  const std::optional<std::string> printed = cupsd.printed(jobs[0].id);
  ASSERT_TRUE(printed.has_value());
  EXPECT_EQ(copyOf(r.out), *printed);
}

// An answer is awaited for the whole patience: one that comes 0.8 of it
// late still gets the copy printed.
TEST_F(PrintSystemRun, AnAnswerLateByMostOfThePatienceIsStillAnAnswer) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const IppRelay& slow =
      relayBy({IPP_OP_CREATE_JOB, RelayAction::kDelay,
               std::chrono::milliseconds(kQuickPatienceMs * 4 / 5)});
  ASSERT_TRUE(slow.listening());
  const PipedResult r = runPiped(kQuickPrintBinary, kCopyAnswers, kRunSeconds);
  ASSERT_FALSE(r.ending.timedOut);
  EXPECT_EQ(0, r.ending.code) << r.out;
  EXPECT_TRUE(slow.sawOperation());
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(1u, jobs.size());
  const std::optional<std::string> printed = cupsd.printed(jobs[0].id);
  ASSERT_TRUE(printed.has_value());
  EXPECT_EQ(copyOf(r.out), *printed);
}

// Where the system does not show the program its own file (/proc hidden by
// an empty file system in a mount namespace of the run's own), the helper
// beside it is found all the same, the program started by a relative name.
TEST_F(PrintSystemRun, WithProcHiddenTheCopyPrints) {
  if (kProgramIsSanitized) GTEST_SKIP() << "the sanitizers need /proc";
  if (std::system("unshare -m true 2>/dev/null") != 0) {
    GTEST_SKIP() << "no mount namespace of its own for a test (needs root)";
  }
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const std::string script = cupsd.folder() + "/hidden-proc";
  ASSERT_TRUE(writeScript(
      script, std::string("exec unshare -m sh -c '") +
                  "mount -t tmpfs hidden /proc && [ ! -e /proc/self ] || "
                  "exit 97; cd \"${1%/*}\" && exec \"./${1##*/}\"' sh " +
                  kVornekBinary));
  const PipedResult r = runPiped(script, kCopyAnswers, kRunSeconds);
  ASSERT_FALSE(r.ending.timedOut);
  ASSERT_NE(97, r.ending.code) << "/proc not hidden";
  EXPECT_EQ(0, r.ending.code) << r.out;
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(1u, jobs.size());
  EXPECT_EQ(copyOf(r.out), cupsd.printed(jobs[0].id).value_or(""));
}

// The helper with the program's real patience of 5 s: an answer 2.6 s late
// is still an answer.
TEST_F(PrintSystemRun, TheHelperWaitsMoreThanHalfThePatienceForAnAnswer) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const IppRelay& slow = relayBy({IPP_OP_CREATE_JOB, RelayAction::kDelay,
                                  std::chrono::milliseconds(2600)});
  ASSERT_TRUE(slow.listening());
  const std::string script = cupsd.folder() + "/helper";
  ASSERT_TRUE(
      writeScript(script, std::string("exec ") + kPrintHelperBinary + " 5000"));
  const PipedResult r = runPiped(script, "7\nHuman\r\n0\n", kRunSeconds);
  ASSERT_FALSE(r.ending.timedOut);
  EXPECT_EQ(0, r.ending.code) << r.out;
  EXPECT_TRUE(slow.sawOperation());
  EXPECT_NE(std::string::npos, r.out.find(kJobCreated)) << r.out;
  EXPECT_EQ(kJobAccepted, r.out.back()) << r.out;
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(1u, jobs.size());
  EXPECT_EQ("Human\r\n", cupsd.printed(jobs[0].id).value_or(""));
}

// Ctrl+C while the answer to Create-Job or Send-Document is awaited: the
// job the print system made all the same is cancelled, not left on the
// queue, and nothing prints.
TEST_F(PrintSystemRun, CtrlCWhileTheJobIsMadeLeavesNoJob) {
  for (const int operation : {IPP_OP_CREATE_JOB, IPP_OP_SEND_DOCUMENT}) {
    PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
    ASSERT_EQ("", cupsd.failure());
    const IppRelay& relay = relayBy({operation, RelayAction::kWithhold});
    ASSERT_TRUE(relay.listening());
    TerminalRun run(kQuickPrintBinary);
    ASSERT_TRUE(run.answer("What level", "5\r6\r1\ry\r"));
    ASSERT_TRUE(waitUntil([&] {
      return relay.sawOperation() && cupsd.jobs("desk").size() == 1;
    }));
    run.type("\x03");
    ASSERT_TRUE(run.waitForText("Hit any key to return to system"));
    EXPECT_TRUE(run.waitForText("*Break*", 0));
    run.type(" ");
    EXPECT_EQ(130, run.waitForEnd().code);
    const std::vector<TestJob> jobs = cupsd.jobs("desk");
    ASSERT_EQ(1u, jobs.size()) << operation;
    EXPECT_EQ(IPP_JSTATE_CANCELED, jobs[0].state) << operation;
    EXPECT_FALSE(cupsd.printed(jobs[0].id, 0).has_value()) << operation;
  }
}

// Time in which the program was stopped is not the print system's silence:
// stopped for longer than its patience while a slow answer comes, the run
// takes the answer when it goes on.
TEST_F(PrintSystemRun, AStopOfTheProgramDuringASlowAnswerIsNoTimeout) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const IppRelay& slow =
      relayBy({IPP_OP_CREATE_JOB, RelayAction::kDelay,
               std::chrono::milliseconds(kQuickPatienceMs / 2)});
  ASSERT_TRUE(slow.listening());
  // At a terminal, where the program catches SIGCONT, so that the wait
  // comes back at once when it goes on.
  TerminalRun run(kQuickPrintBinary);
  ASSERT_TRUE(run.answer("What level", "5\r6\r1\ry\r"));
  ASSERT_TRUE(waitUntil([&] { return slow.sawOperation(); }, 10));
  ASSERT_EQ(0, kill(run.pid(), SIGSTOP));
  std::this_thread::sleep_for(
      std::chrono::milliseconds(kQuickPatienceMs * 5 / 4));
  ASSERT_EQ(0, kill(run.pid(), SIGCONT));
  const Ending end = run.waitForEnd(20);
  EXPECT_EQ(0, end.code) << run.output();
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(1u, jobs.size());
  const std::optional<std::string> printed = cupsd.printed(jobs[0].id);
  ASSERT_TRUE(printed.has_value());
  EXPECT_NE(std::string::npos, printed->find("Hitpoints: ")) << *printed;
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

// The options `lpoptions -p desk -o media=iso_a4_210x297mm` keeps for the
// user reach the job, as they do with `lp -d desk`.
TEST_F(PrintSystemRun, TheUsersSavedOptionsGoWithTheJobAsWithLp) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  std::filesystem::create_directories(cupsd.folder() + "/home/.cups");
  std::ofstream(cupsd.folder() + "/home/.cups/lpoptions")
      << "Dest desk media=iso_a4_210x297mm sides=two-sided-long-edge\n";
  const PipedResult r = runPiped(kVornekBinary, kCopyAnswers, kRunSeconds);
  ASSERT_EQ(0, r.ending.code) << r.out;
  const std::string copy = cupsd.folder() + "/copy";
  std::ofstream(copy) << copyOf(r.out);
  const PipedResult lp =
      runPiped("/bin/sh", "exec lp -d desk -t vornek " + copy, kRunSeconds);
  ASSERT_EQ(0, lp.ending.code) << lp.out << lp.err;
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(2u, jobs.size());
  std::vector<std::string> seen;
  for (const TestJob& job : jobs) {
    ASSERT_TRUE(cupsd.printed(job.id).has_value());
    seen.push_back(cupsd.options(job.id));
  }
  for (const std::string& options : seen) {
    EXPECT_NE(std::string::npos, options.find("media=iso_a4_210x297mm"))
        << options;
    EXPECT_NE(std::string::npos, options.find("sides=two-sided-long-edge"))
        << options;
  }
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

// With the program's real patience: the timeout comes when the patience
// has passed, not before, and the report within the helper's margin.
TEST_F(PrintSystemRun, APrintSystemThatDoesNotAnswerIsATimeout) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const std::string path = cupsd.folder() + "/silent";
  const SilentServer silent(path);
  ASSERT_TRUE(silent.listening());
  setenv("CUPS_SERVER", path.c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  expectReport("Device timeout");
  const auto took = std::chrono::steady_clock::now() - start;
  const std::chrono::milliseconds patience(kProgramPatienceMs);
  EXPECT_GE(took, patience);
  EXPECT_LE(took, patience + helperMargin(patience));
}

// One answer of the print system lost, late, cut in half or never given
// because the server stopped with the request (and was continued after
// the run).
struct LostAnswer {
  const char* name;
  int operation;  ///< its IPP operation
  RelayAction action;
  bool knowable = true;  ///< the helper can find out what became of it
};

class LostAnswerRun : public PrintSystemRun,
                      public ::testing::WithParamInterface<LostAnswer> {};

// The run's report and the queue agree: a copy counted as printed is one
// job with the whole copy; after a report nothing will print and no job
// waits for its document. Where the helper cannot find out what became of
// its request, it says "Device timeout" and no copy prints twice.
TEST_P(LostAnswerRun, TheReportAndTheQueueAgree) {
  const LostAnswer& lost = GetParam();
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  IppRelay& relay =
      relayBy({lost.operation, lost.action,
               std::chrono::milliseconds(kQuickPatienceMs), cupsd.pid()});
  ASSERT_TRUE(relay.listening());
  // The default destination comes with its attributes; a named one is
  // asked for by Get-Printer-Attributes.
  if (lost.operation == IPP_OP_GET_PRINTER_ATTRIBUTES) {
    setenv("PRINTER", "desk", 1);
  }
  const PipedResult r = runPiped(kQuickPrintBinary, kCopyAnswers, 30);
  relay.continueServer();
  ASSERT_FALSE(r.ending.timedOut);
  // The helper never sends Print-Job; every other one it does.
  EXPECT_EQ(lost.operation != IPP_OP_PRINT_JOB, relay.sawOperation());
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  if (r.ending.code == 0) {
    ASSERT_EQ(1u, jobs.size());
    const std::optional<std::string> printed = cupsd.printed(jobs[0].id);
    ASSERT_TRUE(printed.has_value());
    EXPECT_EQ(copyOf(r.out), *printed);
    return;
  }
  // Half an answer is no answer, or a broken one.
  const std::string report = lines(r.out).back();
  EXPECT_TRUE(report.rfind("Device timeout in module", 0) == 0 ||
              (lost.action == RelayAction::kHalve &&
               report.rfind("Device I/O error in module", 0) == 0))
      << r.out;
  EXPECT_LE(jobs.size(), 1u);
  if (!lost.knowable) return;
  // What the stopped server still had to do is done by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const TestJob& job : cupsd.jobs("desk")) {
    EXPECT_TRUE(
        job.state == IPP_JSTATE_CANCELED || job.state == IPP_JSTATE_ABORTED ||
        (lost.action == RelayAction::kStop && job.state == IPP_JSTATE_HELD))
        << "job " << job.id << " state " << job.state;
    EXPECT_FALSE(cupsd.printed(job.id, 0).has_value()) << job.id;
  }
}

constexpr int kGetDefault = 0x4001;

INSTANTIATE_TEST_SUITE_P(
    EachRequest, LostAnswerRun,
    ::testing::Values(
        LostAnswer{"WithheldGetDefault", kGetDefault, RelayAction::kWithhold},
        LostAnswer{"WithheldGetPrinterAttributes",
                   IPP_OP_GET_PRINTER_ATTRIBUTES, RelayAction::kWithhold},
        LostAnswer{"WithheldCreateJob", IPP_OP_CREATE_JOB,
                   RelayAction::kWithhold},
        LostAnswer{"WithheldSendDocument", IPP_OP_SEND_DOCUMENT,
                   RelayAction::kWithhold},
        LostAnswer{"WithheldReleaseJob", IPP_OP_RELEASE_JOB,
                   RelayAction::kWithhold},
        LostAnswer{"WithheldPrintJob", IPP_OP_PRINT_JOB,
                   RelayAction::kWithhold},
        LostAnswer{"LateCreateJob", IPP_OP_CREATE_JOB, RelayAction::kDelay},
        LostAnswer{"LateSendDocument", IPP_OP_SEND_DOCUMENT,
                   RelayAction::kDelay},
        LostAnswer{"LateReleaseJob", IPP_OP_RELEASE_JOB, RelayAction::kDelay},
        LostAnswer{"HalfAnswerToCreateJob", IPP_OP_CREATE_JOB,
                   RelayAction::kHalve},
        LostAnswer{"HalfAnswerToSendDocument", IPP_OP_SEND_DOCUMENT,
                   RelayAction::kHalve},
        LostAnswer{"HalfAnswerToReleaseJob", IPP_OP_RELEASE_JOB,
                   RelayAction::kHalve},
        LostAnswer{"StoppedAtGetDefault", kGetDefault, RelayAction::kStop},
        LostAnswer{"StoppedAtGetPrinterAttributes",
                   IPP_OP_GET_PRINTER_ATTRIBUTES, RelayAction::kStop},
        LostAnswer{"StoppedAtCreateJob", IPP_OP_CREATE_JOB, RelayAction::kStop},
        LostAnswer{"StoppedAtSendDocument", IPP_OP_SEND_DOCUMENT,
                   RelayAction::kStop},
        LostAnswer{"StoppedAtReleaseJob", IPP_OP_RELEASE_JOB,
                   RelayAction::kStop, false}),
    [](const ::testing::TestParamInfo<LostAnswer>& param) {
      return std::string(param.param.name);
    });

// The report and the queue agree: exit 0 is one job with the whole copy;
// a report is no copy, every job of the run cancelled (none held, none
// printed).
void expectReportAndQueueAgree(const PrivateCupsd& cupsd, const PipedResult& r,
                               const std::string& report) {
  ASSERT_FALSE(r.ending.timedOut);
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  if (report.empty()) {
    ASSERT_EQ(0, r.ending.code) << r.out;
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ(copyOf(r.out), cupsd.printed(jobs[0].id).value_or(""));
    return;
  }
  EXPECT_EQ(0u, lines(r.out).back().rfind(report + " in module", 0)) << r.out;
  for (const TestJob& job : jobs) {
    EXPECT_EQ(IPP_JSTATE_CANCELED, job.state) << "job " << job.id;
    EXPECT_FALSE(cupsd.printed(job.id, 0).has_value()) << job.id;
  }
}

// A print server that is slow, or loses one answer, or one request.
struct ServerFault {
  const char* name;
  RelayRule rule;
  const char* report;  ///< "" when the copy prints
  int unseen = 0;      ///< an operation that must never be sent
};

class ServerFaultRun : public PrintSystemRun,
                       public ::testing::WithParamInterface<ServerFault> {};

TEST_P(ServerFaultRun, TheReportAndTheQueueAgree) {
  const ServerFault& fault = GetParam();
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const IppRelay& relay = relayBy(fault.rule);
  ASSERT_TRUE(relay.listening());
  setenv("PRINTER", "desk", 1);  // one request fewer: the test is slow enough
  const PipedResult r = runPiped(kQuickPrintBinary, kCopyAnswers, 40);
  expectReportAndQueueAgree(cupsd, r, fault.report);
  EXPECT_TRUE(fault.rule.operation == 0 || relay.sawOperation());
  EXPECT_TRUE(fault.unseen == 0 || !relay.saw(fault.unseen));
  if (*fault.report != '\0' || fault.rule.operation != 0) return;
  // Where the program prints through a slow server, so does lp.
  const std::string file = cupsd.folder() + "/copy";
  std::ofstream(file) << copyOf(r.out);
  const PipedResult lp = runPiped("/bin/sh", "exec lp -d desk " + file, 40);
  EXPECT_EQ(0, lp.ending.code) << lp.out << lp.err;
  EXPECT_EQ(2u, cupsd.jobs("desk").size());
}

using std::chrono::milliseconds;
constexpr milliseconds kQuick(kQuickPatienceMs);

INSTANTIATE_TEST_SUITE_P(
    SlowOrLossy, ServerFaultRun,
    ::testing::Values(
        // Each piece of every answer a while after the one before: lp
        // prints through that, and so does the program.
        ServerFault{"EveryAnswerInPiecesApart",
                    {0, RelayAction::kDelay, milliseconds(0), -1,
                     milliseconds(0), 256, milliseconds(150)},
                    ""},
        ServerFault{"EveryAnswerInPiecesFarApart",
                    {0, RelayAction::kDelay, milliseconds(0), -1,
                     milliseconds(0), 4096, kQuick * 3 / 5},
                    ""},
        ServerFault{"EveryAnswerLateByMostOfThePatience",
                    {0, RelayAction::kDelay, kQuick * 4 / 5},
                    ""},
        // One answer lost on a server that is slow all the while: what the
        // helper then asks is as slow (longer than libcups' second of
        // waiting for an early reply and a fifth of the patience), and still
        // answered.
        ServerFault{"SlowServerLosesCreateJob",
                    {IPP_OP_CREATE_JOB, RelayAction::kWithhold, milliseconds(0),
                     -1, kQuick * 4 / 5},
                    "Device timeout"},
        ServerFault{"SlowServerLosesSendDocument",
                    {IPP_OP_SEND_DOCUMENT, RelayAction::kWithhold,
                     milliseconds(0), -1, kQuick * 4 / 5},
                    "Device timeout"},
        ServerFault{"SlowServerLosesReleaseJob",
                    {IPP_OP_RELEASE_JOB, RelayAction::kWithhold,
                     milliseconds(0), -1, kQuick * 4 / 5},
                    ""},
        // A refusal that still names a job: the job is cancelled and gets
        // no document.
        ServerFault{"CreateJobRefusedWithAJobId",
                    {IPP_OP_CREATE_JOB, RelayAction::kRefuse},
                    "Device I/O error",
                    IPP_OP_SEND_DOCUMENT},
        // The release never reaches the print system: the job is still
        // held, so it is cancelled and the run says so.
        ServerFault{"ReleaseJobNeverArrives",
                    {IPP_OP_RELEASE_JOB, RelayAction::kSwallow},
                    "Device timeout"}),
    [](const ::testing::TestParamInfo<ServerFault>& param) {
      return std::string(param.param.name);
    });

// Held jobs that are not this run's own, another run's of the same user
// titled alike and another user's, survive a lost Create-Job answer.
TEST_F(PrintSystemRun, ALostCreateJobCancelsOnlyThisRunsJob) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const std::string file = cupsd.folder() + "/other";
  std::ofstream(file) << "another copy\n";
  for (const char* user : {"", "-U someone "}) {
    const PipedResult lp = runPiped(
        "/bin/sh",
        std::string("exec lp -d desk -H indefinite -t vornek ") + user + file,
        kRunSeconds);
    ASSERT_EQ(0, lp.ending.code) << lp.out << lp.err;
  }
  const IppRelay& relay = relayBy({IPP_OP_CREATE_JOB, RelayAction::kWithhold});
  ASSERT_TRUE(relay.listening());
  const PipedResult r = runPiped(kQuickPrintBinary, kCopyAnswers, 30);
  EXPECT_EQ(0u, lines(r.out).back().rfind("Device timeout in module", 0))
      << r.out;
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(3u, jobs.size());
  EXPECT_EQ(IPP_JSTATE_HELD, jobs[0].state);
  EXPECT_EQ(IPP_JSTATE_HELD, jobs[1].state);
  EXPECT_EQ(IPP_JSTATE_CANCELED, jobs[2].state);
}

// Two runs of one user at once, one of which loses its Create-Job answer
// while the other's job is held for its document: each run's report holds.
TEST_F(PrintSystemRun, TwoRunsAtOnceOneWithALostAnswer) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const IppRelay lossy(cupsd.folder() + "/lossy", cupsd.socket(),
                       {IPP_OP_CREATE_JOB, RelayAction::kWithhold});
  // The other run's job waits, held and empty, while the first looks for
  // its own.
  const IppRelay slow(cupsd.folder() + "/slow", cupsd.socket(),
                      {IPP_OP_CREATE_JOB, RelayAction::kDelay, kQuick * 3 / 4});
  ASSERT_TRUE(lossy.listening() && slow.listening());
  setenv("PRINTER", "desk", 1);
  // Each run its own server by a script, as the environment is shared.
  const auto through = [&](const std::string& relay) {
    const std::string script = cupsd.folder() + "/run-" + relay;
    const bool written =
        writeScript(script, "CUPS_SERVER=" + cupsd.folder() + "/" + relay +
                                " exec " + kQuickPrintBinary);
    return written ? script : std::string();
  };
  const std::string lossyRun = through("lossy");
  const std::string slowRun = through("slow");
  PipedResult lost;
  std::thread first([&] { lost = runPiped(lossyRun, kCopyAnswers, 30); });
  std::this_thread::sleep_for(kQuick * 3 / 4);
  const PipedResult printed = runPiped(slowRun, kCopyAnswers, 30);
  first.join();
  EXPECT_EQ(0, printed.ending.code) << printed.out;
  EXPECT_EQ(0u, lines(lost.out).back().rfind("Device timeout in module", 0))
      << lost.out;
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(2u, jobs.size());
  int done = 0;
  for (const TestJob& job : jobs) {
    if (job.state == IPP_JSTATE_CANCELED) continue;
    ++done;
    EXPECT_EQ(copyOf(printed.out), cupsd.printed(job.id).value_or(""));
  }
  EXPECT_EQ(1, done);
}

// The Create-Job answer lost and every other answer somewhat late, so that
// a helper that outlived the program would not have cancelled yet when the
// program is gone.
const RelayRule kCreateJobLostAndAllLate{
    IPP_OP_CREATE_JOB, RelayAction::kWithhold, milliseconds(0), -1, kQuick / 4};

// Each end of the program while the print system is waited on: the helper
// stops with it and cancels its job before the program is gone (so the
// queue holds no held job the moment the run has ended). `how` ends it.
struct ProgramEnd {
  const char* name;
  int signal;        ///< sent from outside; 0 for the keys
  const char* keys;  ///< typed at the terminal
  bool controllingTerminal = true;
};

class ProgramEndRun : public PrintSystemRun,
                      public ::testing::WithParamInterface<ProgramEnd> {};

TEST_P(ProgramEndRun, TheHelperCancelsItsJobBeforeTheProgramIsGone) {
  const ProgramEnd& end = GetParam();
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  ASSERT_TRUE(relayBy(kCreateJobLostAndAllLate).listening());
  setenv("PRINTER", "desk", 1);
  TerminalOptions options;
  options.ownSession = !end.controllingTerminal;
  options.noControllingTerminal = !end.controllingTerminal;
  TerminalRun run(kQuickPrintBinary, options);
  ASSERT_TRUE(run.answer("What level", "5\r6\r1\ry\r"));
  ASSERT_TRUE(waitUntil([&] { return cupsd.jobs("desk").size() == 1; }, 10));
  if (end.signal != 0) {
    ASSERT_EQ(0, kill(run.pid(), end.signal));
  } else {
    run.type(end.keys);
  }
  if (end.signal == 0 && end.keys[0] == '\x03') {
    // Ctrl+C breaks the run off where it waits.
    ASSERT_TRUE(run.waitForText("*Break*")) << run.output();
    run.type(" ");
    EXPECT_EQ(130, run.waitForEnd().code);
  } else {
    const Ending ending = run.waitForEnd();
    EXPECT_EQ(end.signal != 0 ? end.signal : SIGQUIT, ending.signal);
  }
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(1u, jobs.size());
  EXPECT_EQ(IPP_JSTATE_CANCELED, jobs[0].state);
}

INSTANTIATE_TEST_SUITE_P(
    EachEnd, ProgramEndRun,
    ::testing::Values(
        ProgramEnd{"Sigterm", SIGTERM, ""}, ProgramEnd{"Sighup", SIGHUP, ""},
        ProgramEnd{"Sigquit", SIGQUIT, ""}, ProgramEnd{"Sigusr1", SIGUSR1, ""},
        ProgramEnd{"QuitKey", 0, "\x1c"}, ProgramEnd{"CtrlC", 0, "\x03"},
        // The terminal's signal keys reach nobody here: the
        // program reads Ctrl+C as a key.
        ProgramEnd{"CtrlCWithoutControllingTerminal", 0, "\x03", false}),
    [](const ::testing::TestParamInfo<ProgramEnd>& param) {
      return std::string(param.param.name);
    });

// Each ending signal of a piped run while the print system is waited on:
// the program ends by it, as it would by the signal's default action, but
// only once the helper has cancelled its job and ended, so that the queue
// holds no held job the moment the run has ended.
class PipedEndRun : public PrintSystemRun,
                    public ::testing::WithParamInterface<int> {
 protected:
  // A piped run through a relay by `rule`, sent `signals` when its job is
  // there (each after the one before is taken): it ends by one of them, its
  // job cancelled by then.
  void expectCancelledBeforeTheEnd(const RelayRule& rule,
                                   std::vector<int> signals) {
    PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
    ASSERT_EQ("", cupsd.failure());
    const IppRelay& relay = relayBy(rule);
    ASSERT_TRUE(relay.listening());
    PipedOptions options;
    options.input = kCopyAnswers;
    PipedRun run(kQuickPrintBinary, options);
    ASSERT_TRUE(waitUntil([&] { return cupsd.jobs("desk").size() == 1; }, 10));
    for (const int signal : signals) {
      if (signal != signals.front()) std::this_thread::sleep_for(kQuick / 20);
      ASSERT_EQ(0, kill(run.pid(), signal));
    }
    // The queue the moment the program is gone (a helper left behind may
    // hold its output open longer).
    const std::string stat = "/proc/" + std::to_string(run.pid()) + "/stat";
    ASSERT_TRUE(waitUntil(
        [&] {
          const std::string line = fileContents(stat);
          const std::size_t name = line.rfind(')');
          return name != std::string::npos && line.size() > name + 2 &&
                 line[name + 2] == 'Z';
        },
        30));
    const std::vector<TestJob> jobs = cupsd.jobs("desk");
    const PipedResult r = run.finish(30);
    EXPECT_NE(signals.end(),
              std::find(signals.begin(), signals.end(), r.ending.signal))
        << r.ending.signal;
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ(IPP_JSTATE_CANCELED, jobs[0].state);
    // The helper was let live to hear that its cancel took.
    EXPECT_TRUE(relay.delivered(IPP_OP_CANCEL_JOB));
  }
};

TEST_P(PipedEndRun, TheHelperCancelsItsJobBeforeTheProgramIsGone) {
  expectCancelledBeforeTheEnd(kCreateJobLostAndAllLate, {GetParam()});
}

// While the program waits for its helper after an ending signal, every
// word of the helper renews the wait: on a server that answers each
// request after most of the patience, the look for the job and its cancel
// take longer than the patience, and still come.
TEST_F(PipedEndRun, AfterASignalTheHelpersAnswersRenewTheWait) {
  expectCancelledBeforeTheEnd({0, RelayAction::kDelay, kQuick * 9 / 10},
                              {SIGTERM});
}

// A second ending signal while the program waits for its helper after
// the first waits itself: the cancel still comes before the end.
TEST_F(PipedEndRun, ASecondSignalWaitsForTheHelpersCancel) {
  expectCancelledBeforeTheEnd(kCreateJobLostAndAllLate, {SIGTERM, SIGHUP});
}

INSTANTIATE_TEST_SUITE_P(EachSignal, PipedEndRun,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                           SIGUSR1),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

// Ctrl+C once the release went out and the job has printed: too late to
// take the copy back, so the run ends as printed.
TEST_F(PrintSystemRun, CtrlCAfterTheJobPrintedCountsTheCopy) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const IppRelay& relay = relayBy({IPP_OP_RELEASE_JOB, RelayAction::kWithhold});
  ASSERT_TRUE(relay.listening());
  TerminalRun run(kQuickPrintBinary);
  ASSERT_TRUE(run.answer("What level", "5\r6\r1\ry\r"));
  ASSERT_TRUE(waitUntil([&] {
    const std::vector<TestJob> jobs = cupsd.jobs("desk");
    return jobs.size() == 1 && jobs[0].state == IPP_JSTATE_COMPLETED;
  }));
  run.type("\x03");
  EXPECT_EQ(0, run.waitForEnd().code);
  EXPECT_FALSE(run.waitForText("*Break*", 0)) << run.output();
  EXPECT_TRUE(cupsd.printed(cupsd.jobs("desk").at(0).id).has_value());
}

// A helper told to stop before its first request makes no job at all.
TEST_F(PrintSystemRun, AStopBeforeARequestCreatesNoJob) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  setenv("CUPS_SERVER", cupsd.socket().c_str(), 1);
  // SIGTERM waits, blocked, until the helper takes it: then it has made no
  // request yet.
  sigset_t term, old;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &term, &old));
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &term);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  std::string helper = kPrintHelperBinary;
  std::string patience = std::to_string(kQuickPatienceMs);
  char* argv[] = {helper.data(), patience.data(), nullptr};
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, helper.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned == 0) kill(pid, SIGTERM);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_EQ(0, spawned);
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(cupsd.jobs("desk").empty());
}

#if defined(__linux__)
// In a network namespace of the test's own, where nothing outside sees
// its rules: the loopback interface up, and every fourth packet with data
// that the print server sends dropped, so TCP sends it again later. The
// counter makes the losses the same every time.
bool loseSomeServerPackets(int port) {
  if (unshare(CLONE_NEWNET) != 0) return false;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq loopback{};
  std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
  loopback.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
  const bool up = fd >= 0 && ioctl(fd, SIOCSIFFLAGS, &loopback) == 0;
  if (fd >= 0) close(fd);
  if (!up) return false;
  const std::string rules =
      "nft add table inet loss && nft add chain inet loss out '{ type filter "
      "hook output priority 0; }' && nft add rule inet loss out tcp sport " +
      std::to_string(port) +
      " 'tcp flags & psh == psh' numgen inc mod 4 == 0 drop";
  return std::system(rules.c_str()) == 0;
}

// Through a lossy network, lp prints every time, and so does the program.
TEST_F(PrintSystemRun, LostPacketsPrintAsWithLp) {
  constexpr int kPort = 631;
  if (!loseSomeServerPackets(kPort)) {
    GTEST_SKIP() << "no network namespace of the test's own (not root?)";
  }
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk", kPort);
  ASSERT_EQ("", cupsd.failure());
  setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(kPort)).c_str(), 1);
  const std::string file = cupsd.folder() + "/copy";
  std::ofstream(file) << "Human\r\n";
  constexpr int kRuns = 4;
  std::vector<std::string> copies;
  for (int i = 0; i < kRuns; ++i) {
    const PipedResult lp =
        runPiped("/bin/sh", "exec lp -d desk " + file, kRunSeconds);
    EXPECT_EQ(0, lp.ending.code) << lp.out << lp.err;
    const PipedResult r = runPiped(kQuickPrintBinary, kCopyAnswers, 30);
    EXPECT_EQ(0, r.ending.code) << r.out;
    copies.push_back(copyOf(r.out));
  }
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(2u * kRuns, jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_EQ(i % 2 == 0 ? "Human\r\n" : copies[i / 2],
              cupsd.printed(jobs[i].id).value_or(""));
  }
}
#endif

// The print server stopped with a request in hand and started again: the
// request under way fails, and what the run then reports, the queue shows.
TEST_F(PrintSystemRun, APrintServerRestartedAtEachStep) {
  for (const int operation : {IPP_OP_GET_PRINTER_ATTRIBUTES, IPP_OP_CREATE_JOB,
                              IPP_OP_SEND_DOCUMENT, IPP_OP_RELEASE_JOB}) {
    PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
    ASSERT_EQ("", cupsd.failure());
    IppRelay& relay =
        relayBy({operation, RelayAction::kStop, milliseconds(0), cupsd.pid()});
    ASSERT_TRUE(relay.listening());
    setenv("PRINTER", "desk", 1);
    PipedResult r;
    std::thread run([&] { r = runPiped(kQuickPrintBinary, kCopyAnswers, 30); });
    const bool seen = waitUntil([&] { return relay.sawOperation(); }, 10);
    relay.serverGone();
    const bool restarted = cupsd.restart();
    run.join();
    ASSERT_TRUE(seen && restarted) << operation;
    const std::string last = lines(r.out).back();
    const std::size_t module = last.find(" in module");
    SCOPED_TRACE(operation);
    expectReportAndQueueAgree(cupsd, r,
                              r.ending.code == 0 || module == std::string::npos
                                  ? ""
                                  : last.substr(0, module));
  }
}

// The print helpers that run and reach the print server `server`.
std::vector<pid_t> helperProcesses(const std::string& server) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string dir = entry.path().string();
    const std::string command = fileContents(dir + "/cmdline");
    if (command.rfind(std::string(kPrintHelperBinary) + '\0', 0) != 0) {
      continue;
    }
    const std::string environment = fileContents(dir + "/environ");
    if (environment.find("CUPS_SERVER=" + server + '\0') != std::string::npos) {
      found.push_back(std::stoi(entry.path().filename().string()));
    }
  }
  return found;
}

int helpersOf(const std::string& server) {
  return static_cast<int>(helperProcesses(server).size());
}

// No job of `cupsd`'s desk is held or prints.
void expectNoJobLeft(const PrivateCupsd& cupsd) {
  for (const TestJob& job : cupsd.jobs("desk")) {
    EXPECT_EQ(IPP_JSTATE_CANCELED, job.state) << "job " << job.id;
    EXPECT_FALSE(cupsd.printed(job.id, 0).has_value()) << job.id;
  }
}

constexpr milliseconds kWholeQuick = wholeBoundOf(kQuick);

// Every answer a byte at a time from one request on, far slower than any
// copy can wait: the run ends within the whole copy's bound and the
// program's margin, and what it reports, the queue shows. (From Create-Job
// on, no answer can tell the job's number: that job stays held, as a
// cancel that never arrives leaves it.)
struct Trickle {
  const char* name;
  int operation;       ///< the first request whose answer trickles
  const char* report;  ///< "" when the copy prints
};

class TrickleRun : public PrintSystemRun,
                   public ::testing::WithParamInterface<Trickle> {};

TEST_P(TrickleRun, TheRunKeepsTheWholeBoundAndTheQueueAgrees) {
  const Trickle& trickle = GetParam();
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const IppRelay& relay =
      relayBy({trickle.operation, RelayAction::kTrickle, milliseconds(0), -1,
               milliseconds(0), 1, kQuick / 2});
  ASSERT_TRUE(relay.listening());
  if (trickle.operation == IPP_OP_GET_PRINTER_ATTRIBUTES) {
    setenv("PRINTER", "desk", 1);
  }
  const auto start = std::chrono::steady_clock::now();
  const PipedResult r = runPiped(kQuickPrintBinary, kCopyAnswers, 60);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LE(took, kWholeQuick + helperMargin(kQuick) + kQuick / 4);
  EXPECT_TRUE(relay.sawOperation());
  EXPECT_EQ(0, helpersOf(relay.path()));
  if (trickle.operation != IPP_OP_CREATE_JOB) {
    expectReportAndQueueAgree(cupsd, r, trickle.report);
    return;
  }
  EXPECT_EQ(0u, lines(r.out).back().rfind("Device timeout in module", 0))
      << r.out;
  for (const TestJob& job : cupsd.jobs("desk")) {
    EXPECT_FALSE(cupsd.printed(job.id, 0).has_value()) << job.id;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FromEachRequestOn, TrickleRun,
    ::testing::Values(Trickle{"GetDefault", kGetDefault, "Device timeout"},
                      Trickle{"GetPrinterAttributes",
                              IPP_OP_GET_PRINTER_ATTRIBUTES, "Device timeout"},
                      Trickle{"CreateJob", IPP_OP_CREATE_JOB, "Device timeout"},
                      Trickle{"SendDocument", IPP_OP_SEND_DOCUMENT,
                              "Device timeout"},
                      Trickle{"ReleaseJob", IPP_OP_RELEASE_JOB, ""}),
    [](const ::testing::TestParamInfo<Trickle>& param) {
      return std::string(param.param.name);
    });

// Ctrl+C while an answer trickles, from one request on. Until the helper
// has sent its release, nothing of the run can print: "*Break*" shows
// within a fifth of the patience, and the run ends once the helper has
// settled, within its time of settling. Once the release went out whole
// and neither the cancel nor the job's state is answered, nothing tells
// whether the job prints (the print server took the release at once
// here): the report is the uncertain one, "Device timeout".
struct TrickleBreak {
  const char* name;
  int operation;       ///< the first request whose answer trickles
  const char* report;  ///< "*Break*", or the printer's report
};

class CtrlCDuringATrickleRun
    : public PrintSystemRun,
      public ::testing::WithParamInterface<TrickleBreak> {};

TEST_P(CtrlCDuringATrickleRun, TheReportAgreesWithTheQueue) {
  const TrickleBreak& trickle = GetParam();
  const bool broken = std::string(trickle.report) == "*Break*";
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const IppRelay& relay =
      relayBy({trickle.operation, RelayAction::kTrickle, milliseconds(0), -1,
               milliseconds(0), 1, kQuick / 2});
  ASSERT_TRUE(relay.listening());
  TerminalRun run(kQuickPrintBinary);
  ASSERT_TRUE(run.answer("What level", "5\r6\r1\ry\r"));
  ASSERT_TRUE(waitUntil([&] { return relay.sawOperation(); }, 10));
  std::this_thread::sleep_for(kQuick);
  const auto typed = std::chrono::steady_clock::now();
  run.type("\x03");
  const double settle =
      std::chrono::duration<double>(settleTimeOf(kQuick) + kQuick).count();
  EXPECT_TRUE(run.waitForText(
      trickle.report,
      broken ? std::chrono::duration<double>(kQuick / 5).count() : settle))
      << run.output();
  if (broken) {
    EXPECT_LT(std::chrono::steady_clock::now() - typed, kQuick / 5);
  }
  ASSERT_TRUE(run.waitForText("Hit any key to return to system", settle));
  run.type(" ");
  EXPECT_EQ(broken ? kExitBreak : kExitError, run.waitForEnd(settle).code);
  EXPECT_EQ(0, helpersOf(relay.path()));
  if (!broken) return;  // the job may print
  for (const TestJob& job : cupsd.jobs("desk")) {
    EXPECT_FALSE(cupsd.printed(job.id, 0).has_value()) << job.id;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FromEachRequestOn, CtrlCDuringATrickleRun,
    ::testing::Values(
        TrickleBreak{"CreateJob", IPP_OP_CREATE_JOB, "*Break*"},
        TrickleBreak{"SendDocument", IPP_OP_SEND_DOCUMENT, "*Break*"},
        TrickleBreak{"ReleaseJob", IPP_OP_RELEASE_JOB, "Device timeout"}),
    [](const ::testing::TestParamInfo<TrickleBreak>& param) {
      return std::string(param.param.name);
    });

// The program killed from outside while a request of each step waits for
// its answer (held back for most of the patience, and then given): its
// helper sees it gone, cancels what it made and ends within its time of
// settling; no job is left held or printed (but one printed before the
// kill). With SIGKILL the helper alone can see it; at Send-Document the
// whole copy has been sent by then, so only the program's end tells.
struct Kill {
  const char* name;
  int signal;
  int operation;
};

class KilledProgramRun : public PrintSystemRun,
                         public ::testing::WithParamInterface<Kill> {};

TEST_P(KilledProgramRun, NoHelperOutlivesItAndNoJobIsLeft) {
  const Kill& kill = GetParam();
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const IppRelay& relay =
      relayBy({kill.operation, RelayAction::kDelay, kQuick * 4 / 5, -1,
               milliseconds(0), 0, milliseconds(0), /*interimAtOnce=*/true});
  ASSERT_TRUE(relay.listening());
  setenv("PRINTER", "desk", 1);
  PipedOptions options;
  options.input = kCopyAnswers;
  PipedRun run(kQuickPrintBinary, options);
  ASSERT_TRUE(waitUntil([&] { return relay.sawOperation(); }, 10));
  // The document is open at once, and the copy sent.
  std::this_thread::sleep_for(kQuick / 5);
  ASSERT_EQ(0, ::kill(run.pid(), kill.signal));
  const PipedResult r = run.finish(30);
  EXPECT_EQ(kill.signal, r.ending.signal);
  EXPECT_TRUE(waitUntil(
      [&] { return helpersOf(relay.path()) == 0; },
      std::chrono::duration<double>(settleTimeOf(kQuick) + helperMargin(kQuick))
          .count()));
  const std::vector<TestJob> jobs = cupsd.jobs("desk");
  ASSERT_EQ(1u, jobs.size());
  if (kill.operation == IPP_OP_RELEASE_JOB &&
      jobs[0].state == IPP_JSTATE_COMPLETED) {
    return;  // printed before the helper could take it back
  }
  expectNoJobLeft(cupsd);
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, KilledProgramRun,
    ::testing::Values(
        Kill{"SigkillAtCreateJob", SIGKILL, IPP_OP_CREATE_JOB},
        Kill{"SigkillAtSendDocument", SIGKILL, IPP_OP_SEND_DOCUMENT},
        Kill{"SigkillAtReleaseJob", SIGKILL, IPP_OP_RELEASE_JOB},
        Kill{"SigtermAtCreateJob", SIGTERM, IPP_OP_CREATE_JOB},
        Kill{"SigtermAtSendDocument", SIGTERM, IPP_OP_SEND_DOCUMENT},
        Kill{"SigtermAtReleaseJob", SIGTERM, IPP_OP_RELEASE_JOB}),
    [](const ::testing::TestParamInfo<Kill>& param) {
      return std::string(param.param.name);
    });

// The Create-Job request held back on its way to the print server until
// after the helper gave up on it, by each way of giving up: the job the
// server then makes is found by its mark and cancelled.
struct GiveUp {
  const char* name;
  int signal;          ///< sent to a piped run; 0: none
  bool ctrlC = false;  ///< typed at a terminal
};

class HeldBackCreateJobRun : public PrintSystemRun,
                             public ::testing::WithParamInterface<GiveUp> {};

TEST_P(HeldBackCreateJobRun, TheLateJobIsFoundAndCancelled) {
  const GiveUp& giveUp = GetParam();
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  // Past its own give-up (the patience, after libcups' second for an
  // early answer); half the patience after a stop.
  const bool stopped = giveUp.signal != 0 || giveUp.ctrlC;
  const IppRelay& relay = relayBy({IPP_OP_CREATE_JOB, RelayAction::kHoldBack,
                                   stopped ? kQuick / 2 : kQuick * 9 / 4});
  ASSERT_TRUE(relay.listening());
  setenv("PRINTER", "desk", 1);
  if (giveUp.ctrlC) {
    TerminalRun run(kQuickPrintBinary);
    ASSERT_TRUE(run.answer("What level", "5\r6\r1\ry\r"));
    ASSERT_TRUE(waitUntil([&] { return relay.sawOperation(); }, 10));
    run.type("\x03");
    ASSERT_TRUE(run.waitForText("*Break*", 20)) << run.output();
    run.type(" ");
    EXPECT_EQ(130, run.waitForEnd(20).code);
  } else {
    PipedOptions options;
    options.input = kCopyAnswers;
    PipedRun run(kQuickPrintBinary, options);
    if (stopped) {
      ASSERT_TRUE(waitUntil([&] { return relay.sawOperation(); }, 10));
      ASSERT_EQ(0, kill(run.pid(), giveUp.signal));
    }
    const PipedResult r = run.finish(30);
    if (!stopped) {
      EXPECT_EQ(0u, lines(r.out).back().rfind("Device timeout in module", 0))
          << r.out;
    }
  }
  EXPECT_TRUE(waitUntil(
      [&] { return helpersOf(relay.path()) == 0; },
      std::chrono::duration<double>(settleTimeOf(kQuick) + helperMargin(kQuick))
          .count()));
  // The request held back reaches the server in the end, if it has not.
  ASSERT_TRUE(waitUntil([&] { return cupsd.jobs("desk").size() == 1; }, 10));
  expectNoJobLeft(cupsd);
}

INSTANTIATE_TEST_SUITE_P(EachWayOfGivingUp, HeldBackCreateJobRun,
                         ::testing::Values(GiveUp{"ItsOwnTimeout", 0},
                                           GiveUp{"Sigterm", SIGTERM},
                                           GiveUp{"Sigkill", SIGKILL},
                                           GiveUp{"CtrlC", 0, /*ctrlC=*/true}),
                         [](const ::testing::TestParamInfo<GiveUp>& param) {
                           return std::string(param.param.name);
                         });

// A hold that the user saved, or the queue's default, is kept as `lp`
// keeps it: the whole copy is queued and left held, and the run is a
// success; released by hand, it prints whole.
TEST_F(PrintSystemRun, ASavedHoldIsKeptAsWithLp) {
  const struct {
    const char* lpoptions;  ///< the user's saved options, if any
    const char* lpadmin;    ///< the queue's default, if any
  } cases[] = {
      {"Dest desk job-hold-until=indefinite\n", nullptr},
      {"Dest desk job-hold-until=weekend\n", nullptr},
      {nullptr, "job-hold-until-default=indefinite"},
  };
  for (const auto& c : cases) {
    PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
    ASSERT_EQ("", cupsd.failure());
    if (c.lpoptions != nullptr) {
      std::filesystem::create_directories(cupsd.folder() + "/home/.cups");
      std::ofstream(cupsd.folder() + "/home/.cups/lpoptions") << c.lpoptions;
    }
    if (c.lpadmin != nullptr) {
      const PipedResult admin = runPiped(
          "/bin/sh", std::string("exec lpadmin -p desk -o ") + c.lpadmin, 10);
      ASSERT_EQ(0, admin.ending.code) << admin.err;
    }
    SCOPED_TRACE(c.lpoptions != nullptr ? c.lpoptions : c.lpadmin);
    const PipedResult r = runPiped(kVornekBinary, kCopyAnswers, kRunSeconds);
    ASSERT_EQ(0, r.ending.code) << r.out;
    const std::string copy = cupsd.folder() + "/copy";
    std::ofstream(copy) << copyOf(r.out);
    const PipedResult lp = runPiped("/bin/sh", "exec lp " + copy, kRunSeconds);
    ASSERT_EQ(0, lp.ending.code) << lp.err;
    // Side by side, once neither is on its way any more.
    std::vector<TestJob> jobs;
    ASSERT_TRUE(waitUntil([&] {
      jobs = cupsd.jobs("desk");
      return jobs.size() == 2 && jobs[0].state != IPP_JSTATE_PENDING &&
             jobs[0].state != IPP_JSTATE_PROCESSING &&
             jobs[1].state != IPP_JSTATE_PENDING &&
             jobs[1].state != IPP_JSTATE_PROCESSING;
    }));
    EXPECT_EQ(jobs[1].state, jobs[0].state);
    if (std::string(c.lpoptions != nullptr ? c.lpoptions : "")
                .find("indefinite") != std::string::npos ||
        c.lpadmin != nullptr) {
      EXPECT_EQ(IPP_JSTATE_HELD, jobs[0].state);
    }
    if (jobs[0].state == IPP_JSTATE_HELD) {
      const PipedResult resume = runPiped(
          "/bin/sh", "exec lp -i " + std::to_string(jobs[0].id) + " -H resume",
          kRunSeconds);
      ASSERT_EQ(0, resume.ending.code) << resume.err;
    }
    EXPECT_EQ(copyOf(r.out), cupsd.printed(jobs[0].id).value_or(""));
  }
}

// The helper's beat comes at a fifth of the patience it was given: with
// 200 ms, a progress byte at least every 40 ms while a print server says
// nothing.
TEST_F(PrintSystemRun, TheHelpersBeatIsAFifthOfItsPatience) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const std::string path = cupsd.folder() + "/silent";
  const SilentServer silent(path);
  ASSERT_TRUE(silent.listening());
  setenv("CUPS_SERVER", path.c_str(), 1);
  const std::string script = cupsd.folder() + "/helper";
  // Its program's end of the pipe stays open a second.
  ASSERT_TRUE(writeScript(
      script, std::string("sleep 1 | ") + kPrintHelperBinary + " 200 3 3<&0"));
  const PipedResult r = runPiped(script, "", 10);
  // The patience and more, at 40 ms a beat; one progress byte is the
  // request's own (at the default patience's fifth, a second, that would
  // be all).
  EXPECT_GE(std::count(r.out.begin(), r.out.end(), kProgress), 5) << r.out;
}

// A print server whose connections never complete: its queue of
// connections is full, so the system drops each further one's first
// packet, and a connect waits until it gives up.
class UnreachableServer {
 public:
  UnreachableServer() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        listen(fd_, 0) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // Connections until one no longer completes.
    for (int i = 0; i < 8 && full_ == false; ++i) {
      const int c =
          ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      fillers_.push_back(c);
      if (connect(c, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
        continue;
      }
      pollfd p{c, POLLOUT, 0};
      full_ = errno == EINPROGRESS && poll(&p, 1, 200) == 0;
    }
  }
  ~UnreachableServer() {
    for (const int c : fillers_) close(c);
    close(fd_);
  }
  UnreachableServer(const UnreachableServer&) = delete;
  UnreachableServer& operator=(const UnreachableServer&) = delete;
  /// Whether a connect to it now waits; then port() is where.
  bool full() const { return full_; }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
  bool full_ = false;
  std::vector<int> fillers_;
};

// A stop while the helper connects breaks the connect off at once, with
// the program's real patience of 5 s, which the connect would wait out.
TEST_F(PrintSystemRun, AStopWhileConnectingEndsTheHelperAtOnce) {
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const UnreachableServer unreachable;
  ASSERT_TRUE(unreachable.full());
  setenv("CUPS_SERVER",
         ("127.0.0.1:" + std::to_string(unreachable.port())).c_str(), 1);
  const std::string pidFile = cupsd.folder() + "/pid";
  const std::string script = cupsd.folder() + "/helper";
  ASSERT_TRUE(writeScript(script, "echo $$ > " + pidFile + "\nexec " +
                                      kPrintHelperBinary + " 5000"));
  PipedRun run(script, PipedOptions{});
  ASSERT_TRUE(waitUntil([&] { return !fileContents(pidFile).empty(); }));
  // Well into the connect.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto stopped = std::chrono::steady_clock::now();
  ASSERT_EQ(0, kill(std::stoi(fileContents(pidFile)), SIGTERM));
  const PipedResult r = run.finish(10);
  EXPECT_EQ(1, r.ending.code);
  EXPECT_LT(std::chrono::steady_clock::now() - stopped,
            std::chrono::milliseconds(kProgramPatienceMs / 2));
}

// The helper killed while a request of each step waits for its answer:
// the program learns from the queue what became of the run's job (a held
// one cancelled, a released one printed) and its report agrees. Killed as
// soon as its Create-Job is on its way, held back by the relay: the job
// that the request makes once it arrives is found and cancelled.
struct HelperKill {
  const char* name;
  int operation;
  const char* report;  ///< "" when the copy prints
  /// How long the request is held back on its way, the helper killed as
  /// soon as it is; 0: its answer is late, the helper killed meanwhile.
  milliseconds heldBack{0};
};

class KilledHelperRun : public PrintSystemRun,
                        public ::testing::WithParamInterface<HelperKill> {};

TEST_P(KilledHelperRun, TheReportAgreesWithTheQueue) {
  const HelperKill& kill = GetParam();
  PrivateCupsd& cupsd = start({{"desk", ""}}, "desk");
  ASSERT_EQ("", cupsd.failure());
  const bool heldBack = kill.heldBack > milliseconds(0);
  const IppRelay& relay =
      heldBack
          ? relayBy({kill.operation, RelayAction::kHoldBack, kill.heldBack})
          : relayBy({kill.operation, RelayAction::kDelay, kQuick * 4 / 5, -1,
                     milliseconds(0), 0, milliseconds(0),
                     /*interimAtOnce=*/true});
  ASSERT_TRUE(relay.listening());
  setenv("PRINTER", "desk", 1);
  PipedOptions options;
  options.input = kCopyAnswers;
  PipedRun run(kQuickPrintBinary, options);
  ASSERT_TRUE(waitUntil([&] { return relay.sawOperation(); }, 10));
  if (!heldBack) std::this_thread::sleep_for(kQuick / 5);
  const std::vector<pid_t> helpers = helperProcesses(relay.path());
  ASSERT_EQ(1u, helpers.size());
  ASSERT_EQ(0, ::kill(helpers[0], SIGKILL));
  const PipedResult r = run.finish(30);
  // The request held back reaches the server in the end, if it has not.
  ASSERT_TRUE(waitUntil([&] { return cupsd.jobs("desk").size() == 1; }, 10));
  expectReportAndQueueAgree(cupsd, r, kill.report);
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, KilledHelperRun,
    ::testing::Values(
        HelperKill{"AtCreateJob", IPP_OP_CREATE_JOB, "Device unavailable"},
        HelperKill{"AtSendDocument", IPP_OP_SEND_DOCUMENT, "Device I/O error"},
        HelperKill{"AtReleaseJob", IPP_OP_RELEASE_JOB, ""},
        HelperKill{"WhileItsCreateJobIsOnItsWay", IPP_OP_CREATE_JOB,
                   "Device unavailable", kQuick / 10},
        HelperKill{"WhileItsCreateJobIsLongOnItsWay", IPP_OP_CREATE_JOB,
                   "Device unavailable", kQuick * 2 / 5}),
    [](const ::testing::TestParamInfo<HelperKill>& param) {
      return std::string(param.param.name);
    });
}  // namespace
}  // namespace vornek::testing
