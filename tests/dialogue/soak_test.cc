// Thousands of whole runs with random answers and random luck: each must
// end with a sheet or an error report, with every row within 80 columns.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dialogue/program.h"
#include "support/fake_platform.h"
#include "text/utf8.h"

namespace vornek {
namespace {

using testing::FakePlatform;

// Real pseudo-random fractions, with the extremes now and then.
struct SoakRandom : RandomSource {
  explicit SoakRandom(std::uint32_t seed) : engine(seed) {}
  // Ignores the clock, so the luck of a run depends only on the number given to the constructor.
  void seed(TimeOfDay) override {}
  float nextRandom() override {
    // Two picks in 64 give the ends of the range, which plain draws would hardly ever hit.
    const std::uint32_t pick = engine() % 64;
    if (pick == 0) return 0.0f;
    if (pick == 1) return testing::kLargestBelowOne;
    // The top 24 bits fit a float exactly, so the result cannot round up to 1.
    return static_cast<float>(engine() >> 8) * 0x1p-24f;
  }
  std::mt19937 engine;
};

std::string randomAnswer(std::mt19937& g) {
  switch (g() % 8) {
    case 0: {  // random bytes
      std::string s(g() % 40, ' ');
      for (char& c : s) c = static_cast<char>(g() % 256);
      return s;
    }
    case 1:
      return std::to_string(static_cast<int>(g() % 80) - 20);
    case 2:
      // From -2.00 to 37.99, on both sides of the race and class limits.
      return std::to_string(static_cast<float>(g() % 4000) / 100.0f - 2.0f);
    case 3:
      // Exponents run from -45 to 44, past both ends of what a float can hold.
      return std::to_string(static_cast<int>(g() % 7)) + "E" +
             std::to_string(static_cast<int>(g() % 90) - 45);
    case 4:
      return std::string(1, "yYnN,\" "[g() % 7]);
    case 5:
      return std::to_string(static_cast<int>(g() % 36) + 1);
    case 6:
      return "&H" + std::to_string(g() % 100);
    default:
      // 1 to 6 is valid for each numeric question, which helps runs to reach the sheet.
      return std::to_string(static_cast<int>(g() % 6) + 1);
  }
}

bool isErrorReport(const std::string& row) {
  for (const char* message :
       {"Overflow", "Input past end of file", "Device unavailable",
        "Device timeout", "Out of paper", "Device fault", "Device I/O error"}) {
    // Tests the start of the row only, since the address after it varies.
    if (row.rfind(std::string(message) + " in module VORNEK!  at address ",
                  0) == 0) {
      return true;
    }
  }
  return false;
}

TEST(Soak, EveryRunEndsWithASheetOrAnErrorReport) {
  // A fixed seed makes the test repeat exactly. The answers of a run depend on the draws of the
  // runs before it, so a run number alone does not reproduce them.
  std::mt19937 g(20261222);
  int sheets = 0, reports = 0;
  for (int run = 0; run < 3000; ++run) {
    FakePlatform fake;
    SoakRandom random(static_cast<std::uint32_t>(run));
    Platform platform{fake.screen, fake.keyboard, fake.printer, fake.clock,
                      random};
    // Zero to 13 answers: with fewer than the four questions need, the input runs out.
    const int answers = static_cast<int>(g() % 14);
    for (int i = 0; i < answers; ++i) {
      fake.keyboard.lines.push_back(
          {KeyboardLine::Kind::kLine, randomAnswer(g)});
    }
    // About one run in four gets a printer that fails at one of its first twelve sends.
    if (g() % 4 == 0) {
      fake.printer.failOnSend = static_cast<int>(g() % 12) + 1;
      fake.printer.fault = static_cast<PrinterFault>(g() % 5 + 1);
    }
    const int status = playRun(platform);
    const std::vector<std::string> rows = fake.rows();
    ASSERT_FALSE(rows.empty());
    // Width is measured in columns because echoed random answers may hold bytes that are not one
    // column each.
    for (const std::string& row : rows) ASSERT_LE(columnsOf(row), 80);
    if (status == kExitNormal) {
      ++sheets;
      ASSERT_EQ(0u, rows.back().rfind("Hitpoints:", 0)) << "run " << run;
    } else {
      ++reports;
      ASSERT_EQ(kExitError, status) << "run " << run;
      ASSERT_TRUE(isErrorReport(rows.back())) << rows.back();
    }
  }
  // Both endings must be common, or the loop would prove little about one of them.
  EXPECT_GT(sheets, 100);
  EXPECT_GT(reports, 100);
}

}  // namespace
}  // namespace vornek
