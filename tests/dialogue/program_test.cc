#include "dialogue/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace vornek {
namespace {

using Rows = std::vector<std::string>;
using testing::FakePlatform;
using testing::withConsole;

const Rows kRaceScreen = {"",
                          "Races:",
                          "1 - Half-elf",
                          "2 - Halfling",
                          "3 - Dwarf",
                          "4 - Elf",
                          "5 - Gnome",
                          "6 - Human",
                          "",
                          "What race is your character?"};

// The rows after the last screen clear of a terminal screen.
Rows lastScreen(const FakePlatform& fake) {
  const std::string bytes = fake.screenBytes();
  const std::size_t clear = bytes.rfind("\x1b[H\x1b[2J");
  testing::ScreenModel model;
  model.feed(bytes.substr(clear == std::string::npos ? 0 : clear));
  return model.rows();
}

// Plays a dialogue on a terminal screen (so clears are visible) with piped
// answers.
struct Dialogue {
  Dialogue() : fake(/*terminal=*/true) {
    fake.keyboard.keyboardMode = KeyboardMode::kLines;
  }
  FakePlatform fake;
  Character character;
};

// The character after one question answered once with `typed`.
template <typename Ask>
Character answeredOnce(Ask ask, const char* typed, float race = 0) {
  Dialogue d;
  d.character.race = race;
  d.fake.answer({typed});
  withConsole(d.fake, [&](Console& c) { ask(c, d.character); });
  return d.character;
}

TEST(Program, StartScreen) {
  Dialogue d;
  d.fake.answer({"5"});
  withConsole(d.fake, [&](Console& c) {
    c.screen().clearScreen();
    c.screen().writeText("AD&D 2nd Edition random charater generation.");
    c.screen().endLine();
    askLevel(c, d.character);
  });
  EXPECT_EQ((Rows{"AD&D 2nd Edition random charater generation.",
                  "What level is your character?", "? 5"}),
            lastScreen(d.fake));
  EXPECT_EQ(5.0f, d.character.level);
}

TEST(Program, LevelIsTakenAsTyped) {
  const std::pair<const char*, float> cases[] = {{"", 0},      {"-3", -3},
                                                 {"0", 0},     {"2.5", 2.5f},
                                                 {"100", 100}, {"1E30", 1e30f}};
  for (const auto& [typed, level] : cases) {
    EXPECT_EQ(level, answeredOnce(askLevel, typed).level) << typed;
  }
}

TEST(Program, RaceScreenRepeatsUntilTheRaceIsOneToSix) {
  Dialogue d;
  d.fake.answer({"", "0.9", "6.1", "-1", "7", "x", "2.5"});
  withConsole(d.fake, [&](Console& c) { askRace(c, d.character); });
  EXPECT_EQ(2.5f, d.character.race);
  // Five refusals by range, each a fresh screen; the unreadable answer
  // stays on the same screen.
  testing::ScreenModel model;
  model.feed(d.fake.screenBytes());
  EXPECT_EQ(6, model.clears());
  Rows expected = kRaceScreen;
  for (const char* row : {"? x", "", "Redo from start", "? 2.5"}) {
    expected.push_back(row);
  }
  EXPECT_EQ(expected, lastScreen(d.fake));
}

TEST(Program, RaceBoundsAreAccepted) {
  for (const char* typed : {"1", "6", "1.5", "5.99"}) {
    EXPECT_EQ(std::stof(typed), answeredOnce(askRace, typed).race);
  }
}

TEST(Program, ClassMenuFollowsTheRaceRoundedHalfToEven) {
  const std::pair<float, int> cases[] = {
      {1.0f, 1}, {1.4f, 1}, {1.5f, 2}, {2.5f, 2}, {3.0f, 3}, {3.5f, 4},
      {4.5f, 4}, {5.0f, 5}, {5.5f, 6}, {6.0f, 6}, {2.6f, 3},
  };
  for (const auto& [race, menu] : cases) {
    EXPECT_EQ(menu, classMenuNumber(race)) << race;
  }
}

TEST(Program, ClassScreenRepeatsUntilTheClassIsOneToThirtySix) {
  Dialogue d;
  d.character.race = 2.5f;  // Halfling menu
  d.fake.answer({"0.5", "36.5", "37", "", "2.5"});
  withConsole(d.fake, [&](Console& c) { askClass(c, d.character); });
  EXPECT_EQ(2.5f, d.character.characterClass);
  EXPECT_EQ(
      (Rows{"", "1 - Fighter", "5 - Cleric", "7 - Thief", "20 - Fighter/Thief",
            "", "What class is your character?", "? 2.5"}),
      lastScreen(d.fake));
}

TEST(Program, AnyClassFromOneToThirtySixIsAcceptedForAnyRace) {
  for (const char* typed : {"1", "36", "4", "33"}) {
    // Race 3, the Dwarf, has no Mage in its menu.
    EXPECT_EQ(std::stof(typed),
              answeredOnce(askClass, typed, /*race=*/3).characterClass);
  }
}

TEST(Program, PrintedCopyQuestionTakesTwoRows) {
  Dialogue d;
  d.fake.answer({"y"});
  withConsole(d.fake, [&](Console& c) { askPrintedCopy(c, d.character); });
  EXPECT_EQ((Rows{"Would you like the character information to be printed on "
                  "your printer as well",
                  "as on the screen?  (Y/N)", "? y"}),
            lastScreen(d.fake));
}

TEST(Program, PrintedCopyAnswerIsStoredExactly) {
  const std::pair<const char*, const char*> cases[] = {
      {"Y", "Y"}, {"y", "Y"},       {"  y ", "Y"},  {"N", "N"},
      {"n", "N"}, {"yes", "yes"},   {"YES", "YES"}, {"Yy", "Yy"},
      {"", ""},   {"\" y\"", " y"}, {"x", "x"},
  };
  for (const auto& [typed, stored] : cases) {
    EXPECT_EQ(stored, answeredOnce(askPrintedCopy, typed).printAnswer) << typed;
  }
}

TEST(Program, APipedRunIsATranscriptWithoutControlSequences) {
  FakePlatform fake;
  fake.answer({"5", "6", "1", "n"});
  EXPECT_EQ(kExitNormal, fake.play());
  const std::string bytes = fake.screenBytes();
  for (char c : bytes) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
  }
  const Rows rows = fake.rows();
  const Rows start = {"AD&D 2nd Edition random charater generation.",
                      "What level is your character?", "? 5"};
  EXPECT_EQ(start, Rows(rows.begin(), rows.begin() + 3));
  EXPECT_EQ(1, fake.random.seeds);
  EXPECT_EQ("", fake.printer.received);
}

// A printer that notes what the user could see when its first line came.
struct WatchingPrinter : PrinterPort {
  explicit WatchingPrinter(const testing::RecordingScreen& watched)
      : screen(watched) {}
  PrinterFault send(std::string_view bytes) override {
    if (received.empty()) {
      shownAtFirstLine = screen.written;
      unshownAtFirstLine = screen.pending;
    }
    received += bytes;
    return PrinterFault::kNone;
  }
  const testing::RecordingScreen& screen;
  std::string received;
  std::string shownAtFirstLine;
  std::string unshownAtFirstLine;
};

TEST(Program, TheSheetIsOnTheScreenBeforeTheCopyStarts) {
  FakePlatform fake;
  fake.answer({"5", "6", "1", "y"});
  WatchingPrinter printer(fake.screen);
  Platform platform{fake.screen, fake.keyboard, printer, fake.clock,
                    fake.random};
  EXPECT_EQ(kExitNormal, playRun(platform));
  ASSERT_EQ(0u, printer.received.find("Human\r\n"));
  EXPECT_EQ("", printer.unshownAtFirstLine);
  const std::string& shown = printer.shownAtFirstLine;
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ('\n', shown.back());
  const std::size_t lastLine = shown.rfind('\n', shown.size() - 2) + 1;
  EXPECT_EQ(lastLine, shown.find("Hitpoints: ", lastLine)) << shown;
}

}  // namespace
}  // namespace vornek
