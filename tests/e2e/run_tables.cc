/*
 * Holds the input tables for comparing builds and the driver that plays one terminal case against
 * the host's test build. A case is a list of steps, and hostScreens() takes them strictly in
 * order: wait until reached() accepts the screen, copy the screen if the step is compared, then
 * type the step's keys. The last screen and the exit code are taken once the program has ended.
 */
#include "e2e/run_tables.h"

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e_paths.h"

namespace vornek::testing {

// The entries differ in their line endings and in where the input stops, so the end of input falls
// at different questions.
std::vector<std::string> pipedAnswers() {
  std::string manyRaces = "5\n";
  for (int i = 0; i < 40; ++i) manyRaces += "9\n";
  manyRaces += "6\n1\nn\n";
  return {
      "5\n6\n1\nn\n",
      "5000000\n6\n1\nn\n",
      "9\n3\n\n40\n5\nx\n",
      "5\r\n4\r\n4\r\nN\r\n",
      "5\r6\r1\rn\r",
      "5\r6\n1\r\nn\r",
      "5\xc3\xa9\n5\n6\n1\ny\xc3\xa9\n",
      "\xf0\x9f\x98\x80\n&H10\n2.5\n1,2\n17\n \"n\" \n",
      "1E39\n-3\n1\n1\nn\n",
      "2E38\n6\n1\nn\n",
      "5\n6\n1\ny\n",
      "",
      "5\n",
      "5\n6\n",
      "5\n6\n1\n",
      "x\n",
      "5\n6\n1\nn",
      manyRaces,
  };
}

bool reached(const ScreenModel& s, const Step& step) {
  const Rows rows = s.rows();
  // The row count keeps a wait from ending too early. In the 255-character case a row of exactly
  // 17 ones first appears after 78 + 17 = 95 characters, with 4 rows on the screen; only at 78 +
  // 80 + 80 + 17 = 255 are there 6.
  if (step.rows != 0 && rows.size() != step.rows) return false;
  for (const std::string& row : rows) {
    if (step.wholeRow ? row == step.text
                      : row.find(step.text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A step whose text may still stand from the screen before has compare off, as its wait can end
// before the redraw. The editing keys case makes 4, then 14, then 4 by Home and Delete, then 42 by
// End and 2.
std::vector<TerminalCase> terminalCases() {
  const std::string level = "What level";
  const std::string keyPrompt = "Hit any key to return to system";
  return {
      {"a whole run",
       {{level, "5\r"},
        {"What race", "6\r"},
        {"What class", "1\r"},
        {"(Y/N)", "n\r"}}},
      {"refused race and class",
       {{level, "1\r"},
        {"What race", "9\r"},
        {"What race", "2\r", false},
        {"What class", "37\r"},
        {"?", "\x03", false, 0, true},  // the class screen shown again
        {keyPrompt, " "}}},
      {"an unreadable answer",
       {{level, "abc\r"}, {"Redo from start", "\x03"}, {keyPrompt, "x"}}},
      {"255 characters and a beep",
       {{level, std::string(256, '1')},
        {std::string(17, '1'), "\x03", true, 6, true},
        {keyPrompt, "x"}},
       120},
      {"characters beyond the basic plane are one",
       {{level, "5\xf0\x9f\x98\x80\x1b[D\x1b[3~\r"},
        {"What race", "\x03"},
        {keyPrompt, "x"}}},
      {"UTF-8 characters are typed and deleted as one",
       {{level, "5\xc3\xa9"},
        {"? 5\xc3\xa9", "\xc3\xa8\x7f\x1b[D\x1b[3~\r", true, 0, true},
        {"What race", "\x03"},
        {keyPrompt, "x"}}},
      {"editing keys",
       {{level, "4x\x7f\x1b[D1\x1b[C\x1b[H\x1b[3~\x1b[F2\r"},
        {"What race", "6\r"},
        {"What class", "1\r"},
        {"(Y/N)", "yes\r"}}},
      {"Ctrl+C at a question",
       {{level, "12"}, {"? 12", "\x03"}, {keyPrompt, "x"}}},
      {"an error report waits for a key",
       {{level, "2E38\r"},
        {"What race", "6\r"},
        {"What class", "1\r"},
        {"(Y/N)", "n\r"},
        {keyPrompt, "\x1b[A"}}},
      {"Ctrl+C at the key wait",
       {{level, "2E38\r6\r1\rn\r"}, {keyPrompt, "\x03"}}},
      {"the end of input", {{level, "\x04"}, {keyPrompt, "x"}}},
      {"type-ahead", {{level, "5\r6\r1\rn\r"}}},
      // A console narrower than the program's rows wraps them, as a
      // terminal does.
      {"a whole run at 60 columns",
       {{level, "5\r"},
        {"What race", "6\r"},
        {"What class", "1\r"},
        {"(Y/N)", "n\r"}},
       60},
      {"a whole run at 79 columns",
       {{level, "5\r"},
        {"What race", "6\r"},
        {"What class", "1\r"},
        {"(Y/N)", "n\r"}},
       79},
      {"70 characters typed at 60 columns",
       {{level, std::string(70, '7')},
        {std::string(12, '7'), "\x1b[H\x1b[3~\x1b[F8\x03", true, 0, true},
        {keyPrompt, "x"}},
       60},
  };
}

Screens hostScreens(const TerminalCase& c, const std::string& directory) {
  Screens screens;
  TerminalOptions options;
  options.columns = c.columns;
  options.directory = directory;
  TerminalRun run(kTestBuildBinary, options);
  for (const Step& step : c.steps) {
    // A failed wait is recorded but does not end the loop, so later keys are still typed and the
    // screens keep their positions.
    EXPECT_TRUE(run.waitFor([&](const ScreenModel& s) {
      return reached(s, step);
    })) << c.name
        << ": " << step.text;
    // Steps that are not compared add no entry: the refused race and class case has six steps but
    // four screens.
    if (step.compare) {
      run.settle();
      screens.atSteps.push_back(run.screen().rows());
    }
    run.type(step.keys);
  }
  const Ending end = run.waitForEnd();
  EXPECT_TRUE(end.exited) << c.name;
  screens.code = end.code;
  // Type-ahead has a single step, so what its answers lead to is seen only here.
  screens.last = run.screen().rows();
  return screens;
}

std::string shown(const Rows& rows) {
  std::string text;
  // The bar keeps an empty row visible: the rows "" and "a" give "|" and "|a".
  for (const std::string& row : rows) text += "|" + row + "\n";
  return text;
}

}  // namespace vornek::testing
