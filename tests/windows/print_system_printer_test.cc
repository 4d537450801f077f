#include "windows/print_system_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/run_ended.h"

namespace vornek {
namespace {

using namespace std::chrono_literals;

// What a spooler double does, shared with the test once the printer owns
// the double: the answers it gives and a log of the document's calls.
struct SpoolerScript {
  std::optional<std::wstring> printer = L"Office";
  std::optional<PrinterState> state = PrinterState{};
  // Three lines to a page.
  std::optional<PageLayout> page = PageLayout{2000, 300, 100};
  std::string failing;   // the call that fails, by name
  int failingCall = 1;   // which of its calls fails: 1 the first
  std::string blocking;  // the call that waits until released
  Event released;        // lets a blocking call go on
  // Set once a blocking call has begun to wait.
  HANDLE blocked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~SpoolerScript() { CloseHandle(blocked); }
  // The job's status once the document is ended; none: gone on already.
  std::optional<DWORD> jobStatus;
  bool deleteRefused = false;
  std::mutex mutex;  // guards log and drawn
  std::vector<std::string> log;
  std::vector<std::wstring> drawn;  // the text of each line drawn

  std::vector<std::string> calls() {
    const std::lock_guard lock(mutex);
    return log;
  }
  // Waits, bounded, until the log holds `call`. Not only at its end: the
  // deletion of a job given up on runs on a thread of its own and may log
  // its call after the document's last.
  bool awaitCall(const std::string& call) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> now = calls();
      if (std::find(now.begin(), now.end(), call) != now.end()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
};

std::string narrow(const std::wstring& text) {
  std::string result;
  for (wchar_t c : text) {
    result += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return result;
}

class FakeSpooler final : public Spooler {
 public:
  explicit FakeSpooler(std::shared_ptr<SpoolerScript> script)
      : script_(std::move(script)) {}

  std::optional<std::wstring> defaultPrinter() override {
    return script_->printer;
  }
  std::optional<PrinterState> printerState(
      const std::wstring& printer) override {
    EXPECT_EQ(printer, script_->printer);
    return script_->state;
  }
  std::optional<PageLayout> openDevice(const std::wstring& printer) override {
    EXPECT_EQ(printer, script_->printer);
    return script_->page;
  }
  std::optional<DWORD> startDocument(const std::wstring& name) override {
    if (!call("startDocument", narrow(name))) return std::nullopt;
    return kJob;
  }
  bool startPage() override { return call("startPage"); }
  bool drawLine(int top, const std::wstring& text) override {
    {
      const std::lock_guard lock(script_->mutex);
      script_->drawn.push_back(text);
    }
    return call("drawLine", std::to_string(top) + " " + narrow(text));
  }
  bool endPage() override { return call("endPage"); }
  bool endDocument() override { return call("endDocument"); }
  void abortDocument() override { call("abortDocument"); }
  std::optional<DWORD> jobStatus(const std::wstring& printer,
                                 DWORD job) override {
    EXPECT_EQ(printer, script_->printer);
    call("jobStatus", std::to_string(job));
    return script_->jobStatus;
  }
  bool deleteJob(const std::wstring& printer, DWORD job) override {
    EXPECT_EQ(printer, script_->printer);
    return call("deleteJob", std::to_string(job)) && !script_->deleteRefused;
  }

  static constexpr DWORD kJob = 7;  ///< the id of every job

 private:
  bool call(const std::string& name, const std::string& detail = "") {
    if (name == script_->blocking) {
      SetEvent(script_->blocked);
      WaitForSingleObject(script_->released.handle(), INFINITE);
    }
    const std::lock_guard lock(script_->mutex);
    script_->log.push_back(detail.empty() ? name : name + " " + detail);
    return name != script_->failing || ++counts_[name] != script_->failingCall;
  }

  std::shared_ptr<SpoolerScript> script_;
  std::map<std::string, int> counts_;
};

// A watch on which the user has broken the run off.
struct BrokenWatch final : BreakWatch {
  WaitOutcome waitOrBreak(std::span<const Waitable> /*what*/,
                          int /*waitMs*/) override {
    return {WaitOutcome::Kind::kBreak};
  }
};

// A watch on which nothing happens until the spooler's blocking call has
// begun; then the user breaks the run off, or the patience runs out.
struct BlockedWatch final : BreakWatch {
  BlockedWatch(HANDLE blockedEvent, bool breaksOff)
      : blocked(blockedEvent), breaks(breaksOff) {}
  WaitOutcome waitOrBreak(std::span<const Waitable> what, int waitMs) override {
    WaitForSingleObject(blocked, 10000);
    if (breaks) return {WaitOutcome::Kind::kBreak};
    return unwatched().waitOrBreak(what, waitMs);
  }
  HANDLE blocked;
  bool breaks;
};

struct SpoolerPrinterTest : ::testing::Test {
  std::shared_ptr<SpoolerScript> script = std::make_shared<SpoolerScript>();
  std::unique_ptr<Spooler> spooler() {
    return std::make_unique<FakeSpooler>(script);
  }
  // Instead of ending the test's process: what a printer that went while
  // a call was still out gave as the run's exit status.
  std::function<void(int)> recordStuckEnd() {
    return [this](int status) { stuckEnds.push_back(status); };
  }
  std::vector<int> stuckEnds;
};

TEST_F(SpoolerPrinterTest, DrawsEachLineOfTheCopyDownOnePage) {
  SpoolerPrinter printer(spooler());
  // Lines come whole or in pieces, a line end split too.
  EXPECT_EQ(printer.send("Human\r\n"), PrinterFault::kNone);
  EXPECT_EQ(printer.send("Fight"), PrinterFault::kNone);
  EXPECT_EQ(printer.send("er\r"), PrinterFault::kNone);
  EXPECT_EQ(printer.send("\nLevel: 5 \r\n"), PrinterFault::kNone);
  EXPECT_EQ(printer.finish(), PrinterFault::kNone);
  EXPECT_EQ(script->calls(),
            (std::vector<std::string>{
                "startDocument vornek", "startPage", "drawLine 0 Human",
                "drawLine 100 Fighter", "drawLine 200 Level: 5 ", "endPage",
                "endDocument", "jobStatus 7"}));
}

TEST_F(SpoolerPrinterTest, StartsANewPageWhenThePageIsFull) {
  SpoolerPrinter printer(spooler());
  EXPECT_EQ(printer.send("1\r\n\r\n3\r\n4\r\n"), PrinterFault::kNone);
  EXPECT_EQ(printer.finish(), PrinterFault::kNone);
  // An empty line takes its place on the page with nothing drawn.
  EXPECT_EQ(script->calls(),
            (std::vector<std::string>{
                "startDocument vornek", "startPage", "drawLine 0 1",
                "drawLine 200 3", "endPage", "startPage", "drawLine 0 4",
                "endPage", "endDocument", "jobStatus 7"}));
}

TEST_F(SpoolerPrinterTest, APageTooShortForOneLineStillTakesOne) {
  script->page = PageLayout{2000, 50, 100};
  SpoolerPrinter printer(spooler());
  EXPECT_EQ(printer.send("1\r\n2\r\n"), PrinterFault::kNone);
  EXPECT_EQ(printer.finish(), PrinterFault::kNone);
  EXPECT_EQ(script->calls(),
            (std::vector<std::string>{"startDocument vornek", "startPage",
                                      "drawLine 0 1", "endPage", "startPage",
                                      "drawLine 0 2", "endPage", "endDocument",
                                      "jobStatus 7"}));
}

TEST_F(SpoolerPrinterTest, DrawsTheLinesAsUtf16) {
  SpoolerPrinter printer(spooler());
  EXPECT_EQ(printer.send("\xc3\x84 \xf0\x9d\x84\x9e \xff\r\n"),
            PrinterFault::kNone);
  EXPECT_EQ(printer.finish(), PrinterFault::kNone);
  EXPECT_EQ(script->drawn,
            std::vector<std::wstring>{L"\u00c4 \U0001d11e \ufffd"});
}

TEST_F(SpoolerPrinterTest, NothingSentTouchesNoPrinter) {
  script->printer.reset();
  SpoolerPrinter printer(spooler());
  EXPECT_EQ(printer.send(""), PrinterFault::kNone);
  EXPECT_EQ(printer.finish(), PrinterFault::kNone);
  EXPECT_TRUE(script->calls().empty());
}

TEST(PrinterStateTest, StatusBitsStopTheCopyWithTheirFault) {
  struct Case {
    DWORD status;
    DWORD attributes;
    PrinterFault fault;
  };
  const Case cases[] = {
      {0, 0, PrinterFault::kNone},
      {PRINTER_STATUS_BUSY | PRINTER_STATUS_PRINTING |
           PRINTER_STATUS_TONER_LOW | PRINTER_STATUS_WARMING_UP |
           PRINTER_STATUS_POWER_SAVE | PRINTER_STATUS_SERVER_UNKNOWN,
       0, PrinterFault::kNone},
      {PRINTER_STATUS_PAUSED, 0, PrinterFault::kTimeout},
      {PRINTER_STATUS_OFFLINE, 0, PrinterFault::kTimeout},
      {PRINTER_STATUS_NOT_AVAILABLE, 0, PrinterFault::kTimeout},
      {0, PRINTER_ATTRIBUTE_WORK_OFFLINE, PrinterFault::kTimeout},
      {PRINTER_STATUS_PAPER_OUT, 0, PrinterFault::kOutOfPaper},
      {PRINTER_STATUS_PAPER_PROBLEM, 0, PrinterFault::kOutOfPaper},
      {PRINTER_STATUS_PAPER_JAM, 0, PrinterFault::kFault},
      {PRINTER_STATUS_DOOR_OPEN, 0, PrinterFault::kFault},
      {PRINTER_STATUS_ERROR, 0, PrinterFault::kFault},
      {PRINTER_STATUS_NO_TONER, 0, PrinterFault::kFault},
      {PRINTER_STATUS_OUTPUT_BIN_FULL, 0, PrinterFault::kFault},
      {PRINTER_STATUS_USER_INTERVENTION, 0, PrinterFault::kFault},
      {PRINTER_STATUS_PENDING_DELETION, 0, PrinterFault::kUnavailable},
      // The particular fault wins over the bare error bit and over a
      // printer that is not ready.
      {PRINTER_STATUS_ERROR | PRINTER_STATUS_OFFLINE, 0,
       PrinterFault::kTimeout},
      {PRINTER_STATUS_ERROR | PRINTER_STATUS_PAPER_OUT, 0,
       PrinterFault::kOutOfPaper},
      {PRINTER_STATUS_PAUSED | PRINTER_STATUS_PAPER_JAM, 0,
       PrinterFault::kFault},
      {PRINTER_STATUS_PAPER_OUT, PRINTER_ATTRIBUTE_WORK_OFFLINE,
       PrinterFault::kOutOfPaper},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(faultOfPrinterState({c.status, c.attributes}), c.fault)
        << std::hex << c.status << " " << c.attributes;
  }
}

TEST_F(SpoolerPrinterTest, APrinterThatCannotTakeTheCopyGetsNoDocument) {
  struct Case {
    const char* what;
    void (*arrange)(SpoolerScript&);
    PrinterFault fault;
  };
  const Case cases[] = {
      {"no default printer", [](SpoolerScript& s) { s.printer.reset(); },
       PrinterFault::kUnavailable},
      {"printer not to be opened", [](SpoolerScript& s) { s.state.reset(); },
       PrinterFault::kUnavailable},
      {"no device context", [](SpoolerScript& s) { s.page.reset(); },
       PrinterFault::kUnavailable},
      {"paused",
       [](SpoolerScript& s) {
         s.state = {PRINTER_STATUS_PAUSED, 0};
       },
       PrinterFault::kTimeout},
      {"paper out",
       [](SpoolerScript& s) {
         s.state = {PRINTER_STATUS_PAPER_OUT, 0};
       },
       PrinterFault::kOutOfPaper},
      {"jammed",
       [](SpoolerScript& s) {
         s.state = {PRINTER_STATUS_PAPER_JAM, 0};
       },
       PrinterFault::kFault},
      {"set to work offline",
       [](SpoolerScript& s) {
         s.state = {0, PRINTER_ATTRIBUTE_WORK_OFFLINE};
       },
       PrinterFault::kTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script = std::make_shared<SpoolerScript>();
    c.arrange(*script);
    SpoolerPrinter printer(spooler());
    EXPECT_EQ(printer.send("Human\r\n"), c.fault);
    // The run ends on the fault; the printer keeps telling it.
    EXPECT_EQ(printer.send("Fighter\r\n"), c.fault);
    EXPECT_EQ(printer.finish(), c.fault);
    EXPECT_TRUE(script->calls().empty());
  }
}

TEST_F(SpoolerPrinterTest, ADocumentThatFailsIsAnIoErrorAndThrownAway) {
  struct Case {
    const char* failing;
    int failingCall;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"startDocument", 1, {"startDocument vornek"}},
      {"startPage", 1, {"startDocument vornek", "startPage", "abortDocument"}},
      {"drawLine",
       2,
       {"startDocument vornek", "startPage", "drawLine 0 1", "drawLine 100 2",
        "abortDocument"}},
      {"endPage",
       1,
       {"startDocument vornek", "startPage", "drawLine 0 1", "drawLine 100 2",
        "endPage", "abortDocument"}},
      {"endDocument",
       1,
       {"startDocument vornek", "startPage", "drawLine 0 1", "drawLine 100 2",
        "endPage", "endDocument"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    script = std::make_shared<SpoolerScript>();
    script->failing = c.failing;
    script->failingCall = c.failingCall;
    SpoolerPrinter printer(spooler());
    PrinterFault fault = printer.send("1\r\n");
    if (fault == PrinterFault::kNone) fault = printer.send("2\r\n");
    if (fault == PrinterFault::kNone) fault = printer.finish();
    EXPECT_EQ(fault, PrinterFault::kIoError);
    EXPECT_EQ(printer.finish(), PrinterFault::kIoError);
    EXPECT_EQ(script->calls(), c.calls);
  }
}

TEST_F(SpoolerPrinterTest, ASpoolerThatDoesNotAnswerInTimeIsATimeout) {
  // Either bound: the quiet patience, or the whole copy's.
  const PrinterPatience patiences[] = {{20ms}, {5s, 20ms}};
  for (const PrinterPatience& patience : patiences) {
    for (const char* blocking : {"startDocument", "drawLine", "endPage"}) {
      SCOPED_TRACE(std::string(blocking) + " within " +
                   std::to_string(patience.whole.count()));
      script = std::make_shared<SpoolerScript>();
      script->blocking = blocking;
      SpoolerPrinter printer(spooler(), unwatched(), patience,
                             recordStuckEnd());
      const auto start = std::chrono::steady_clock::now();
      PrinterFault fault = printer.send("Human\r\n");
      if (fault == PrinterFault::kNone) fault = printer.finish();
      EXPECT_EQ(fault, PrinterFault::kTimeout);
      EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
      EXPECT_EQ(printer.send("Fighter\r\n"), PrinterFault::kTimeout);
      EXPECT_EQ(printer.finish(), PrinterFault::kTimeout);
      // When the spooler comes back at last, the copy is thrown away.
      SetEvent(script->released.handle());
      EXPECT_TRUE(script->awaitCall("abortDocument"));
    }
  }
}

// A call still out when the run ends: the run's end does not wait for it,
// and the process is to end with the status of the run's end.
TEST_F(SpoolerPrinterTest, ACallStillOutDoesNotHoldUpTheEndOfTheRun) {
  struct Case {
    bool broken;
    int status;
  };
  for (const Case c : {Case{false, kExitError}, Case{true, kExitBreak}}) {
    SCOPED_TRACE(c.status);
    script = std::make_shared<SpoolerScript>();
    script->blocking = "startDocument";
    stuckEnds.clear();
    BrokenWatch broken;
    {
      SpoolerPrinter printer(spooler(), c.broken ? broken : unwatched(), {20ms},
                             recordStuckEnd());
      EXPECT_EQ(printer.send("Human\r\n"),
                c.broken ? PrinterFault::kBreak : PrinterFault::kTimeout);
    }
    EXPECT_EQ(stuckEnds, std::vector<int>{c.status});
    SetEvent(script->released.handle());
    EXPECT_TRUE(script->awaitCall("abortDocument"));
  }
}

TEST_F(SpoolerPrinterTest, CtrlCWhileTheSpoolerIsWaitedOnBreaksTheRunOff) {
  script->blocking = "startDocument";
  BrokenWatch watch;
  SpoolerPrinter printer(spooler(), watch, kPrinterPatience, recordStuckEnd());
  EXPECT_EQ(printer.send("Human\r\n"), PrinterFault::kBreak);
  EXPECT_EQ(printer.finish(), PrinterFault::kBreak);
  SetEvent(script->released.handle());
  EXPECT_TRUE(script->awaitCall("abortDocument"));
}

// Once the spooler holds the whole document, the state of its job says
// whether it will print, as the same state of a print queue does on other
// systems; a job that will not is deleted.
TEST_F(SpoolerPrinterTest, TheJobsStateOnceTakenIsTheReport) {
  struct Case {
    std::optional<DWORD> status;
    PrinterFault fault;
  };
  const Case cases[] = {
      {std::nullopt, PrinterFault::kNone},  // printed and gone already
      {0, PrinterFault::kNone},
      {JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING | JOB_STATUS_PRINTED |
           JOB_STATUS_COMPLETE | JOB_STATUS_RESTART,
       PrinterFault::kNone},
      {JOB_STATUS_PAUSED, PrinterFault::kTimeout},
      {JOB_STATUS_OFFLINE, PrinterFault::kTimeout},
      {JOB_STATUS_PAPEROUT, PrinterFault::kOutOfPaper},
      {JOB_STATUS_BLOCKED_DEVQ, PrinterFault::kFault},
      {JOB_STATUS_USER_INTERVENTION, PrinterFault::kFault},
      {JOB_STATUS_ERROR, PrinterFault::kFault},
      {JOB_STATUS_DELETING, PrinterFault::kIoError},
      {JOB_STATUS_DELETED | JOB_STATUS_ERROR, PrinterFault::kIoError},
      // The particular state wins over the bare error bit.
      {JOB_STATUS_ERROR | JOB_STATUS_OFFLINE, PrinterFault::kTimeout},
      {JOB_STATUS_ERROR | JOB_STATUS_PAPEROUT | JOB_STATUS_PRINTING,
       PrinterFault::kOutOfPaper},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status ? std::to_string(*c.status) : "gone");
    script = std::make_shared<SpoolerScript>();
    script->jobStatus = c.status;
    SpoolerPrinter printer(spooler());
    EXPECT_EQ(printer.send("1\r\n"), PrinterFault::kNone);
    EXPECT_EQ(printer.finish(), c.fault);
    std::vector<std::string> calls = {"startDocument vornek", "startPage",
                                      "drawLine 0 1",         "endPage",
                                      "endDocument",          "jobStatus 7"};
    if (c.fault != PrinterFault::kNone) calls.push_back("deleteJob 7");
    EXPECT_EQ(script->calls(), calls);
  }
}

// A copy given up on while a call is out (a timeout, Ctrl+C) has its job
// deleted at once, by the id it got when the document began, and is
// thrown away when the call comes back; also when the spooler refuses the
// deletion.
TEST_F(SpoolerPrinterTest, AJobGivenUpOnIsDeletedAtOnce) {
  struct Case {
    bool broken;
    bool deleteRefused;
  };
  for (const Case c :
       {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.broken ? "Ctrl+C" : c.deleteRefused ? "refused" : "timeout");
    script = std::make_shared<SpoolerScript>();
    script->blocking = "drawLine";
    script->deleteRefused = c.deleteRefused;
    BlockedWatch watch(script->blocked, c.broken);
    SpoolerPrinter printer(spooler(), watch, {20ms}, recordStuckEnd());
    EXPECT_EQ(printer.send("Human\r\n"),
              c.broken ? PrinterFault::kBreak : PrinterFault::kTimeout);
    // The drawing has not come back yet. The deletion's thread may still
    // be starting when the printer's short wait for it ends.
    ASSERT_TRUE(script->awaitCall("deleteJob 7"));
    EXPECT_EQ(script->calls(),
              (std::vector<std::string>{"startDocument vornek", "startPage",
                                        "deleteJob 7"}));
    SetEvent(script->released.handle());
    EXPECT_TRUE(script->awaitCall("abortDocument"));
  }
}

// A call given up on that comes back, its job's deletion answered: nothing
// is out when the printer goes, so the run ends as usual.
TEST_F(SpoolerPrinterTest, ADeletionAnsweredLeavesNothingOut) {
  script->blocking = "drawLine";
  BlockedWatch watch(script->blocked, /*breaksOff=*/true);
  {
    // The deletion is waited for a fifth of this patience, which no run
    // waits out here: the watch breaks the run off.
    SpoolerPrinter printer(spooler(), watch, {60s}, recordStuckEnd());
    EXPECT_EQ(printer.send("Human\r\n"), PrinterFault::kBreak);
    EXPECT_EQ(script->calls().back(), "deleteJob 7");
    SetEvent(script->released.handle());
    // Thrown away once the printer's thread has done with the call.
    ASSERT_TRUE(script->awaitCall("abortDocument"));
  }
  EXPECT_TRUE(stuckEnds.empty());
}

// A printer that asks for a file name (its port is FILE: or the PDF or XPS
// writer's) shows a dialog when the document begins: the user is waited
// for as long as it takes, and can still break the run off with Ctrl+C.
TEST_F(SpoolerPrinterTest, APrinterThatAsksForAFileNameWaitsForTheUser) {
  script->state = PrinterState{0, 0, true};
  script->blocking = "startDocument";
  {
    // A patience that the copy's thread, however loaded the machine,
    // reaches the dialog within; the user then takes three.
    SpoolerPrinter printer(spooler(), unwatched(), {200ms}, recordStuckEnd());
    std::thread user([&] {
      std::this_thread::sleep_for(600ms);
      SetEvent(script->released.handle());
    });
    EXPECT_EQ(printer.send("Human\r\n"), PrinterFault::kNone);
    user.join();
    EXPECT_EQ(printer.finish(), PrinterFault::kNone);
  }
  EXPECT_TRUE(stuckEnds.empty());
  script = std::make_shared<SpoolerScript>();
  script->state = PrinterState{0, 0, true};
  script->blocking = "startDocument";
  BrokenWatch broken;
  {
    SpoolerPrinter printer(spooler(), broken, {200ms}, recordStuckEnd());
    EXPECT_EQ(printer.send("Human\r\n"), PrinterFault::kBreak);
  }
  EXPECT_EQ(stuckEnds, std::vector<int>{kExitBreak});
  SetEvent(script->released.handle());
  EXPECT_TRUE(script->awaitCall("abortDocument"));
}

// The spooler taking the whole document is waited for as long as it takes:
// once it has it, it may have passed it on, so the copy is not given up
// on then.
TEST_F(SpoolerPrinterTest, TheSpoolerTakingTheDocumentIsWaitedFor) {
  script->blocking = "endDocument";
  // A patience that the copy's thread, however loaded the machine, reaches
  // the hand-over within; the spooler then takes three times as long.
  SpoolerPrinter printer(spooler(), unwatched(), {250ms}, recordStuckEnd());
  EXPECT_EQ(printer.send("Human\r\n"), PrinterFault::kNone);
  std::thread spooler([&] {
    if (script->awaitCall("endDocument")) std::this_thread::sleep_for(750ms);
    SetEvent(script->released.handle());
  });
  EXPECT_EQ(printer.finish(), PrinterFault::kNone);
  spooler.join();
  EXPECT_EQ(script->calls().back(), "jobStatus 7");
}

// What the spooler tells of a printer, as the copy reads it.
TEST(PrinterStateTest, IsReadFromThePrintersDescription) {
  std::wstring port = L"PORTPROMPT:";
  PRINTER_INFO_2W info{};
  info.Status = PRINTER_STATUS_PAPER_OUT;
  info.Attributes = PRINTER_ATTRIBUTE_WORK_OFFLINE;
  info.pPortName = port.data();
  PrinterState state = printerStateOf(info);
  EXPECT_EQ(faultOfPrinterState(state), PrinterFault::kOutOfPaper);
  EXPECT_TRUE(state.asksForFileName);
  info.Status = 0;
  info.pPortName = nullptr;
  state = printerStateOf(info);
  // Set to work off line by the user.
  EXPECT_EQ(faultOfPrinterState(state), PrinterFault::kTimeout);
  EXPECT_FALSE(state.asksForFileName);
}

TEST(PrinterPortTest, FileAndWriterPortsAskForAFileName) {
  struct Case {
    const wchar_t* ports;
    bool asks;
  };
  const Case cases[] = {
      {L"FILE:", true},      {L"PORTPROMPT:", true},  {L"XPSPort:", true},
      {L"file:", true},      {L"LPT1:, FILE:", true}, {L"USB001", false},
      {L"LPT1:", false},     {L"FILE", false},        {L"", false},
      {L"CUPS:desk", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(portsAskForFileName(c.ports), c.asks)
        << std::string(c.ports, c.ports + std::wcslen(c.ports));
  }
}

}  // namespace
}  // namespace vornek
