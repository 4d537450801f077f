#ifndef VORNEK_TESTS_E2E_RUN_TABLES_H_
#define VORNEK_TESTS_E2E_RUN_TABLES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "support/screen_model.h"

// The tables of runs that every build of the program is compared with the
// host's on: piped answers, and runs at a terminal step by step.
namespace vornek::testing {

using Rows = std::vector<std::string>;

/// The standard input of each piped run that another build's transcript is
/// compared on with the host's.
std::vector<std::string> pipedAnswers();

/// One step of a run at the terminal: once a row holds `text` (and the
/// screen has `rows` rows, when given), `keys` are typed one by one. With
/// `compare`, the screen is compared first: what is waited for must be new
/// on the screen then, so that the host's screen is complete.
struct Step {
  std::string text;
  std::string keys;
  bool compare = true;
  std::size_t rows = 0;
  bool wholeRow = false;  ///< `text` is a whole row, not a part of one
};

/// True when the screen `s` shows what `step` waits for.
bool reached(const ScreenModel& s, const Step& step);

struct TerminalCase {
  const char* name;
  std::vector<Step> steps;
  int columns = 80;
};

/// The runs at a terminal: answers, refusals, editing keys, characters
/// beyond the basic plane, the 255-character limit, Ctrl+C, the error
/// report and its key wait, at 80 columns and narrower.
std::vector<TerminalCase> terminalCases();

/// The screens a run shows at its compared steps, its last screen and its
/// exit status.
struct Screens {
  std::vector<Rows> atSteps;
  Rows last;
  int code = -1;
};

/// The screens of the host's test build, run at a terminal as `c` says, in
/// the folder `directory` (empty: the test's own).
Screens hostScreens(const TerminalCase& c, const std::string& directory = "");

/// The rows shown for a failure's message, each behind a bar.
std::string shown(const Rows& rows);

}  // namespace vornek::testing

#endif  // VORNEK_TESTS_E2E_RUN_TABLES_H_
