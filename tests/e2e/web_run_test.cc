// The web build beside the host's own build for the same input: under
// Node.js, through pipes, the transcripts and the printed copies are the
// host's byte for byte; on its page in chromium, typed key by key, the
// screens are the host's at every step, and the print view holds the
// host's copy. The builds, Node.js, the site, chromium and the npm
// packages are named by the environment, as the web build's tests set it
// (tests/web/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e/run_tables.h"
#include "e2e_paths.h"

namespace vornek::testing {
namespace {

// Node.js and a browser start slower than the host's program.
constexpr double kNodeSeconds = 20;
constexpr double kBrowserSeconds = 240;
constexpr const char* kNoWeb = "no web build named by the environment";
constexpr const char* kPrintView = "print-view";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// A script that runs a program of the web build under Node.js, as the
// harness runs a program: by its path alone. Its print view is the file
// "print-view" in the folder it runs in; without `printView` the print
// dialog cannot open.
class NodeProgram {
 public:
  explicit NodeProgram(const char* variable, bool printView = true) {
    const std::string node = environment("VORNEK_NODE");
    const std::string host = environment("VORNEK_WEB_HOST");
    const std::string program = environment(variable);
    if (node.empty() || host.empty() || program.empty()) return;
    path_ = scratch_.file("run");
    const std::string view =
        printView ? std::string("VORNEK_PRINT_VIEW=") + kPrintView + " " : "";
    writeScript(path_, view + "exec '" + node + "' --no-experimental-fetch '" +
                           host + "' '" + program + "'");
  }
  const std::string& path() const { return path_; }

 private:
  ScratchDirectory scratch_;
  std::string path_;
};

// A folder for a run, with the test build's printer in it when `printer`.
class RunFolder {
 public:
  explicit RunFolder(bool printer) {
    if (printer) std::ofstream(folder_.file(kTestPrinterDevice)).flush();
  }
  const std::string& path() const { return folder_.path(); }
  std::string copy(const std::string& printer = kTestPrinterDevice) const {
    return fileContents(folder_.file(printer));
  }

 private:
  ScratchDirectory folder_;
};

PipedResult runIn(const std::string& program, const std::string& input,
                  const RunFolder& folder, double seconds = 5) {
  PipedOptions options;
  options.directory = folder.path();
  return runPiped(program, input, options, seconds);
}

TEST(WebPiped, EveryTranscriptAndCopyIsTheHostsByteForByte) {
  const NodeProgram web("VORNEK_WEB_TEST_BUILD");
  if (web.path().empty()) GTEST_SKIP() << kNoWeb;
  for (const std::string& input : pipedAnswers()) {
    const RunFolder hostFolder(true);
    const RunFolder webFolder(false);
    const PipedResult host = runIn(kTestBuildBinary, input, hostFolder);
    const PipedResult r = runIn(web.path(), input, webFolder, kNodeSeconds);
    ASSERT_TRUE(r.ending.exited) << input;
    EXPECT_EQ(host.ending.code, r.ending.code) << input;
    EXPECT_EQ(host.err, r.err) << input;
    EXPECT_EQ(host.out, r.out) << input;
    EXPECT_EQ(hostFolder.copy(), webFolder.copy(kPrintView)) << input;
  }
}

// The host's test build without its printer reports it unreachable; the
// web build reports a print dialog that cannot open the same way.
TEST(WebPiped, ADialogThatCannotOpenIsReportedAsAPrinterOutOfReach) {
  const NodeProgram web("VORNEK_WEB_TEST_BUILD", false);
  if (web.path().empty()) GTEST_SKIP() << kNoWeb;
  const RunFolder hostFolder(false);
  const RunFolder webFolder(false);
  const std::string input = "5\n6\n1\ny\n";
  const PipedResult host = runIn(kTestBuildBinary, input, hostFolder);
  const PipedResult r = runIn(web.path(), input, webFolder, kNodeSeconds);
  expectReportAfterSheet(r, "Device unavailable");
  EXPECT_EQ(host.out, r.out);
  EXPECT_EQ("", webFolder.copy(kPrintView));
}

TEST(WebPiped, TheProgramItselfEndsWithASheet) {
  const NodeProgram web("VORNEK_WEB_PROGRAM");
  if (web.path().empty()) GTEST_SKIP() << kNoWeb;
  const PipedResult r = runPiped(web.path(), "5\n6\n1\nn\n", kNodeSeconds);
  EXPECT_EQ(0, r.ending.code);
  const Rows out = lines(r.out);
  ASSERT_GE(out.size(), 16u) << r.out;
  EXPECT_EQ("Human", out[out.size() - 16]);
  EXPECT_EQ(0u, out.back().rfind("Hitpoints: ", 0));
}

// A screen that cannot take the run ends it as it ends the host's: a
// reader that went away by SIGPIPE, quietly; a full disk with the C
// library's words for it and the error status.
TEST(WebPiped, AScreenThatFailsEndsTheRunAsTheHosts) {
  const NodeProgram web("VORNEK_WEB_PROGRAM");
  if (web.path().empty()) GTEST_SKIP() << kNoWeb;
  PipedOptions readerGone;
  readerGone.closeScreen = true;
  PipedOptions diskFull;
  diskFull.outputFile = "/dev/full";
  for (const PipedOptions& options : {readerGone, diskFull}) {
    const PipedResult host = runPiped(kVornekBinary, "5\n6\n1\nn\n", options);
    const PipedResult r =
        runPiped(web.path(), "5\n6\n1\nn\n", options, kNodeSeconds);
    EXPECT_EQ(host.ending.exited, r.ending.exited) << options.outputFile;
    EXPECT_EQ(host.ending.code, r.ending.code) << options.outputFile;
    EXPECT_EQ(host.ending.signal, r.ending.signal) << options.outputFile;
    EXPECT_EQ(host.err, r.err) << options.outputFile;
  }
}

// A run on the page: the table's steps, once or twice (`again`: the page's
// New run after the first, stray keys before it), with the print dialog
// as `dialog` says (see tests/web/browser_run.js), the print view made a
// PDF at `pdf` if given; its characters come as `input` says: "keys",
// "ime" (through an input method) or "insertText" (as text with no key).
struct PageCase {
  PageCase(TerminalCase c, bool twice = false, std::string how = "opens",
           std::string pdfFile = "", std::string by = "keys")
      : run(std::move(c)),
        again(twice),
        dialog(std::move(how)),
        pdf(std::move(pdfFile)),
        input(std::move(by)) {}
  TerminalCase run;
  bool again;
  std::string dialog;
  std::string pdf;
  std::string input;
};

// What the page showed: the screens of each run, and the print view at the
// dialog.
struct PageScreens {
  std::vector<Screens> runs;
  Rows view;
};

struct PageResult {
  std::vector<PageScreens> cases;
  int elsewhere = -1;  ///< requests to another address than the page's
};

std::string json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string json(const PageCase& c) {
  std::string steps;
  for (const Step& step : c.run.steps) {
    if (!steps.empty()) steps += ",";
    steps += "{\"text\":" + json(step.text) + ",\"keys\":" + json(step.keys) +
             ",\"compare\":" + (step.compare ? "true" : "false") +
             ",\"rows\":" + std::to_string(step.rows) +
             ",\"wholeRow\":" + (step.wholeRow ? "true" : "false") + "}";
  }
  return "{\"name\":" + json(c.run.name) + ",\"steps\":[" + steps +
         "],\"input\":" + json(c.input) +
         ",\"again\":" + (c.again ? "true" : "false") +
         ",\"dialog\":" + json(c.dialog) + ",\"pdf\":" + json(c.pdf) + "}";
}

// Reads what tests/web/browser_run.js wrote.
PageResult parsePage(const std::string& text) {
  PageResult result;
  std::istringstream in(text);
  std::string line;
  const auto readRows = [&in] {
    Rows rows;
    std::string row;
    while (std::getline(in, row) && row != "end") rows.push_back(row.substr(1));
    return rows;
  };
  Screens run;
  while (std::getline(in, line)) {
    if (line.rfind("case ", 0) == 0) {
      result.cases.emplace_back();
    } else if (line == "screen") {
      run.atSteps.push_back(readRows());
    } else if (line == "last") {
      run.last = readRows();
    } else if (line.rfind("code ", 0) == 0 && !result.cases.empty()) {
      run.code = std::atoi(line.c_str() + 5);
      result.cases.back().runs.push_back(run);
      run = {};
    } else if (line == "view" && !result.cases.empty()) {
      result.cases.back().view = readRows();
    } else if (line.rfind("elsewhere ", 0) == 0) {
      result.elsewhere = std::atoi(line.c_str() + 10);
    }
  }
  return result;
}

bool pageNamed() {
  for (const char* name :
       {"VORNEK_NODE", "VORNEK_WEB_SITE", "VORNEK_WEB_MODULES",
        "VORNEK_WEB_BROWSER_RUN", "VORNEK_WEB_SERVE", "VORNEK_CHROMIUM"}) {
    if (environment(name).empty()) return false;
  }
  return true;
}

constexpr const char* kNoPage =
    "no site, Node.js, chromium or npm packages named by the environment";

// Plays `cases` on the page in one chromium, served from a plain server.
PageResult playOnPage(const std::vector<PageCase>& cases) {
  const ScratchDirectory folder;
  std::string list;
  for (const PageCase& c : cases) list += (list.empty() ? "" : ",") + json(c);
  std::ofstream(folder.file("cases.json"))
      << "{\"modules\":" << json(environment("VORNEK_WEB_MODULES"))
      << ",\"chromium\":" << json(environment("VORNEK_CHROMIUM"))
      << ",\"serve\":" << json(environment("VORNEK_WEB_SERVE"))
      << ",\"site\":" << json(environment("VORNEK_WEB_SITE")) << ",\"cases\":["
      << list << "]}";
  const std::string script = folder.file("run");
  writeScript(script, "exec '" + environment("VORNEK_NODE") + "' '" +
                          environment("VORNEK_WEB_BROWSER_RUN") + "' '" +
                          folder.file("cases.json") + "' '" +
                          folder.file("screens.txt") + "'");
  const PipedResult r = runPiped(script, "", kBrowserSeconds);
  EXPECT_EQ(0, r.ending.code) << r.err;
  PageResult result = parsePage(fileContents(folder.file("screens.txt")));
  EXPECT_EQ(cases.size(), result.cases.size()) << r.err;
  EXPECT_EQ(0, result.elsewhere) << "the page reached other addresses";
  return result;
}

// Expects each run the page showed to be `host`'s.
void expectHostsScreens(const char* name, const Screens& host,
                        const std::vector<Screens>& runs, std::size_t count) {
  ASSERT_EQ(count, runs.size()) << name;
  for (const Screens& page : runs) {
    ASSERT_EQ(host.atSteps.size(), page.atSteps.size()) << name;
    for (std::size_t i = 0; i < host.atSteps.size(); ++i) {
      EXPECT_EQ(host.atSteps[i], page.atSteps[i])
          << name << ", step " << i << ":\n"
          << shown(page.atSteps[i]) << "host:\n"
          << shown(host.atSteps[i]);
    }
    EXPECT_EQ(host.last, page.last) << name << ", at the end:\n"
                                    << shown(page.last) << "host:\n"
                                    << shown(host.last);
    EXPECT_EQ(host.code, page.code) << name;
  }
}

// The copy's lines as a PDF's text gives them back: no line end, no blank
// at a line's end.
Rows copyLines(const std::string& copy) {
  Rows out;
  for (std::string line : lines(copy)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
      line.pop_back();
    }
    out.push_back(line);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// The print view's rows as the text they came from.
std::string joined(const Rows& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

TEST(WebPage, EveryScreenIsTheHosts) {
  if (!pageNamed()) GTEST_SKIP() << kNoPage;
  const std::string level = "What level";
  const std::string keyPrompt = "Hit any key to return to system";
  std::vector<PageCase> cases;
  for (const TerminalCase& c : terminalCases()) {
    if (c.columns == 80) cases.emplace_back(c);
  }
  // The page's own: a long answer that wraps, and a run after a run.
  cases.push_back(
      {{"90 characters typed at 80 columns",
        {{level, std::string(90, '7')},
         {std::string(12, '7'), "\x1b[H\x1b[3~\x1b[F8\x03", true, 0, true},
         {keyPrompt, "x"}}}});
  // Text that comes with no key, as an emoji picker gives it, and input
  // methods after editing keys.
  cases.push_back({{"text with no key",
                    {{level, "7\xc3\xa9"},
                     {"? 7\xc3\xa9", "\x03", true, 0, true},
                     {keyPrompt, "x"}}},
                   false,
                   "opens",
                   "",
                   "insertText"});
  cases.push_back({{"input methods after editing keys",
                    {{level,
                      "\xe6\xbc\xa2\x7f\xe5\xad\x97\x1b[D\xc3\xa9"
                      "ab\x1b[H\xc3\xbc"},
                     {"\xc3\xbc", "\x03", true},
                     {keyPrompt, "x"}}},
                   false,
                   "opens",
                   "",
                   "ime"});
  // Emoji take two columns, as in the program's own line editor: the
  // cursor's moves over them land where the host's do.
  const std::string emoji = "\xf0\x9f\x98\x80";
  std::string emojiRows;
  for (int i = 0; i < 45; ++i) emojiRows += emoji;
  cases.push_back({{"emoji take two columns",
                    {{level, emoji + "a\x1b[D\x1b[Db"},
                     {"b", "\x03", true},
                     {keyPrompt, "x"}}}});
  cases.push_back({{"rows of emoji",
                    {{level, emojiRows + "ab\x1b[Hx\x1b[Fy"},
                     {"ab", "\x03", true},
                     {keyPrompt, "x"}}}});
  cases.push_back({{"a run after a run",
                    {{level, "5\r"},
                     {"What race", "6\r"},
                     {"What class", "1\r"},
                     {"(Y/N)", "n\r"}}},
                   true});
  const PageResult page = playOnPage(cases);
  ASSERT_EQ(cases.size(), page.cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const RunFolder folder(true);
    const Screens host = hostScreens(cases[i].run, folder.path());
    expectHostsScreens(cases[i].run.name, host, page.cases[i].runs,
                       cases[i].again ? 2 : 1);
  }
}

// The table's whole run with a printed copy, and with `report` the key
// wait after the error report.
TerminalCase copyRun(const char* name, bool report = false) {
  TerminalCase run{name,
                   {{"What level", "5\r"},
                    {"What race", "6\r"},
                    {"What class", "1\r"},
                    {"(Y/N)", "y\r"}}};
  if (report) run.steps.push_back({"Hit any key to return to system", "x"});
  return run;
}

// The text of the PDF at `path` as pdftotext gives it, page by page.
std::string pdfText(const std::string& path) {
  const ScratchDirectory folder;
  const std::string toText = folder.file("to-text");
  writeScript(toText, "exec '" + std::string(kPdfToText) + "' -layout '" +
                          path + "' -");
  const PipedResult text = runPiped(toText, "");
  EXPECT_EQ(0, text.ending.code) << text.err;
  std::string pdf = text.out;
  if (!pdf.empty() && pdf.back() == '\f') pdf.pop_back();
  return pdf;
}

// Each way of the print dialog ends the run as the host's run ends with its
// printer there (a dialog that opens, at once or after print() returned)
// or not there (a page that may not print: print() opens nothing); the
// print view holds the copy alone, also in the PDF of the print media.
TEST(WebPage, EachPrintDialogEndsTheRunAsTheHostsPrinter) {
  if (!pageNamed()) GTEST_SKIP() << kNoPage;
  const ScratchDirectory folder;
  struct Dialog {
    const char* how;
    bool opens;
  };
  const Dialog dialogs[] = {
      {"opens", true}, {"later", true}, {"cannot", false}};
  std::vector<PageCase> cases;
  for (const Dialog& d : dialogs) {
    const std::string pdf =
        d.opens ? folder.file(std::string(d.how) + ".pdf") : std::string();
    cases.emplace_back(copyRun(d.how, !d.opens), false, d.how, pdf);
  }
  const PageResult page = playOnPage(cases);
  ASSERT_EQ(cases.size(), page.cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const RunFolder hostFolder(dialogs[i].opens);
    const Screens host = hostScreens(cases[i].run, hostFolder.path());
    expectHostsScreens(cases[i].run.name, host, page.cases[i].runs, 1);
    const Rows copy = copyLines(hostFolder.copy());
    EXPECT_EQ(copy, copyLines(joined(page.cases[i].view))) << dialogs[i].how;
    if (!dialogs[i].opens) {
      EXPECT_NE(std::string::npos, shown(host.last).find("Device unavailable"));
      continue;
    }
    EXPECT_EQ(kFixedLuckSheet.size() - 6, copy.size());  // no commentary
    if (*kPdfToText != '\0') {
      EXPECT_EQ(copy, copyLines(pdfText(cases[i].pdf))) << dialogs[i].how;
    }
  }
}

// Chromium's own dialog opens for the copy, with the copy in the print view
// then (a headless chromium keeps it open: the run stays there).
TEST(WebPage, ChromiumsOwnDialogOpensForTheCopy) {
  if (!pageNamed()) GTEST_SKIP() << kNoPage;
  const PageResult page =
      playOnPage({PageCase(copyRun("chromium's dialog"), false, "real")});
  ASSERT_EQ(1u, page.cases.size());
  const RunFolder hostFolder(true);
  const PipedResult host = runIn(kTestBuildBinary, "5\n6\n1\ny\n", hostFolder);
  EXPECT_EQ(0, host.ending.code);
  EXPECT_EQ(copyLines(hostFolder.copy()),
            copyLines(joined(page.cases[0].view)));
}

}  // namespace
}  // namespace vornek::testing
