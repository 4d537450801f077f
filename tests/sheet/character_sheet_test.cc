#include "sheet/character_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/commentary.h"
#include "support/fake_platform.h"

namespace vornek {
namespace {

using Rows = std::vector<std::string>;
using testing::FakePlatform;
using testing::withConsole;

Character humanFighter() {
  Character c;
  c.level = 5;
  c.race = 6;
  c.characterClass = 1;
  c.strength = 18;
  c.strengthPercentile = 57;
  c.dexterity = 10;
  c.constitution = 17;
  c.intelligence = 9;
  c.wisdom = 13;
  c.charisma = 11;
  c.hitPointAdjustment = 3;
  c.hitPoints = 50;
  return c;
}

Rows sheetRows(const Character& character) {
  FakePlatform fake;
  withConsole(fake, [&](Console& c) { showCharacterSheet(c, character); });
  return fake.rows();
}

TEST(CharacterSheet, AWholeSheet) {
  EXPECT_EQ(
      (Rows{
          "Human",
          "Fighter",
          "Level: 5",
          "Strength: 18 / 57",
          "(Hit: +2, Dmg: +3, Wgt: 160, Max: 305, op drs: 13, bb/lg: 25%)",
          "Dexterity: 10",
          "(rctn adj: 0, missile adj: 0, def adj: 0)",
          "Constitution: 17",
          "(HP: +2(+3), sys shk: 97%, res sur: 98%, pois: 0, regen: nil)",
          "Intelligence: 9",
          "(#lang: 2, spl lvl: 4, learn: 35%, spl/lvl: 6, immun: -)",
          "Wisdom: 13",
          "(def adj: 0, bonus: (1), fail: 0%, immun: -)",
          "Charisma: 11",
          "(max henchmen: 4, loyalty base: 0, rctn adj: 0)",
          "Hitpoints: 50",
      }),
      sheetRows(humanFighter()));
}

TEST(CharacterSheet, ItemsKeepTheirBlanks) {
  FakePlatform fake;
  withConsole(fake, [&](Console& c) { showCharacterSheet(c, humanFighter()); });
  const std::string bytes = fake.screenBytes();
  EXPECT_NE(std::string::npos, bytes.find("\nLevel: 5 \n"));
  EXPECT_NE(std::string::npos, bytes.find("\nStrength: 18 / 57 \n"));
  EXPECT_NE(std::string::npos, bytes.find("\nHitpoints: 50 \n"));
}

struct StrengthCase {
  float characterClass;
  float strength;
  float percentile;
  std::string strengthLine;
  std::string commentary;
};

TEST(CharacterSheet, StrengthLineAndItsCommentary) {
  const std::string row18 =
      "(Hit: +1, Dmg: +2, Wgt: 110, Max: 255, op drs: 11, bb/lg: 16%)";
  const StrengthCase cases[] = {
      {1, 18, 2, "Strength: 18 / 2",
       "(Hit: +1, Dmg: +3, Wgt: 135, Max: 280, op drs: 12, bb/lg: 20%)"},
      {1, 18, 100, "Strength: 18 / 00",
       "(Hit: +3, Dmg: +6, Wgt: 335, Max: 480, op drs: 16(6), bb/lg: 40%)"},
      {17.5f, 18, 91, "Strength: 18 / 91",
       "(Hit: +2, Dmg: +5, Wgt: 235, Max: 380, op drs: 15(3), bb/lg: 35%)"},
      {4, 18, 0, "Strength: 18", row18},
      {16, 18, 0, "Strength: 18", row18},
      {26, 18, 0, "Strength: 18", row18},
      {1, 17, 0, "Strength: 17",
       "(Hit: +1, Dmg: +1, Wgt: 85, Max: 220, op drs: 10, bb/lg: 13%)"},
      {4, 1, 0, "Strength: 1", "Dexterity: 10"},
      {4, 19, 0, "Strength: 19", "Dexterity: 10"},
  };
  for (const StrengthCase& c : cases) {
    Character character = humanFighter();
    character.characterClass = c.characterClass;
    character.strength = c.strength;
    character.strengthPercentile = c.percentile;
    const Rows rows = sheetRows(character);
    const auto line = std::find(rows.begin(), rows.end(), c.strengthLine);
    ASSERT_NE(rows.end(), line) << c.strengthLine;
    EXPECT_EQ(c.commentary, *(line + 1)) << c.strengthLine;
    EXPECT_EQ(1, std::count_if(rows.begin(), rows.end(), [](const auto& r) {
                return r.rfind("Strength:", 0) == 0;
              }));
  }
}

TEST(CharacterSheet, ValuesWithoutANameLeaveOutTheirLine) {
  Character character = humanFighter();
  character.race = 2.5f;
  Rows rows = sheetRows(character);
  EXPECT_EQ("Fighter", rows[0]);
  character.characterClass = 17.5f;  // no name, but exceptional strength
  rows = sheetRows(character);
  EXPECT_EQ("Level: 5", rows[0]);
  EXPECT_EQ("Strength: 18 / 57", rows[1]);
}

TEST(CharacterSheet, LevelsAreWrittenInTheNumberForm) {
  const std::pair<float, std::string> cases[] = {{-2, "Level:-2"},
                                                 {2.5f, "Level: 2.5"},
                                                 {0, "Level: 0"},
                                                 {1e30f, "Level: 1E+30"}};
  for (const auto& [level, line] : cases) {
    Character character = humanFighter();
    character.level = level;
    EXPECT_EQ(line, sheetRows(character)[2]);
  }
}

TEST(CharacterSheet, HitPointsAreWrittenWithAllTheirDigits) {
  const std::pair<float, std::string> cases[] = {
      {50, "Hitpoints: 50 "},
      {-15, "Hitpoints:-15 "},
      {9999999, "Hitpoints: 9999999 "},
      {15000007, "Hitpoints: 15000007 "},
      {-10000000, "Hitpoints:-10000000 "},
      {2147483520.0f, "Hitpoints: 2147483520 "},
  };
  for (const auto& [hitPoints, line] : cases) {
    Character character = humanFighter();
    character.hitPoints = hitPoints;
    FakePlatform fake;
    withConsole(fake, [&](Console& c) {
      showCharacterSheet(c, character);
      printCharacterCopy(c, character);
      c.finishRun();
    });
    const std::string screen = fake.screenBytes();
    EXPECT_EQ(line + "\n",
              screen.substr(screen.rfind('\n', screen.size() - 2) + 1));
    const std::string& copy = fake.printer.received;
    EXPECT_EQ(line + "\r\n",
              copy.substr(copy.rfind('\n', copy.size() - 2) + 1));
  }
}

TEST(CharacterSheet, HitPointsBeyondThirtyTwoBitsAbortBeforeTheirLine) {
  Character character = humanFighter();
  character.hitPoints = 3e9f;
  FakePlatform fake;
  const int status =
      withConsole(fake, [&](Console& c) { showCharacterSheet(c, character); });
  EXPECT_EQ(kExitError, status);
  const Rows rows = fake.rows();
  ASSERT_EQ(17u, rows.size());
  EXPECT_EQ("(max henchmen: 4, loyalty base: 0, rctn adj: 0)", rows[14]);
  EXPECT_EQ("", rows[15]);
  EXPECT_EQ(
      "Overflow in module VORNEK!  at address " + failureAddress("Overflow"),
      rows[16]);
}

TEST(Commentary, BoundariesOfTheTables) {
  struct Case {
    CommentaryTable table;
    float value;
    int lines;
    std::string first;
  };
  const Case cases[] = {
      {exceptionalStrengthCommentary, 50, 1, "(Hit: +1, Dmg: +3"},
      {exceptionalStrengthCommentary, 51, 1, "(Hit: +2, Dmg: +3"},
      {exceptionalStrengthCommentary, 75, 1, "(Hit: +2, Dmg: +3"},
      {exceptionalStrengthCommentary, 76, 1, "(Hit: +2, Dmg: +4"},
      {exceptionalStrengthCommentary, 90, 1, "(Hit: +2, Dmg: +4"},
      {exceptionalStrengthCommentary, 91, 1, "(Hit: +2, Dmg: +5"},
      {exceptionalStrengthCommentary, 99, 1, "(Hit: +2, Dmg: +5"},
      {exceptionalStrengthCommentary, 100, 1, "(Hit: +3, Dmg: +6"},
      {exceptionalStrengthCommentary, 50.5f, 2, "(Hit: +1, Dmg: +3"},
      {exceptionalStrengthCommentary, 0, 0, ""},
      {exceptionalStrengthCommentary, 101, 0, ""},
      {dexterityCommentary, 6, 1, "(rctn adj: 0, missile adj: 0, def adj: +1)"},
      {dexterityCommentary, 6.5f, 1,
       "(rctn adj: 0, missile adj: 0, def adj: 0)"},
      {dexterityCommentary, 7, 1, "(rctn adj: 0, missile adj: 0, def adj: 0)"},
      {dexterityCommentary, 14, 1, "(rctn adj: 0, missile adj: 0, def adj: 0)"},
      {dexterityCommentary, 15, 1,
       "(rctn adj: 0, missile adj: 0, def adj: -1)"},
      {dexterityCommentary, 20, 0, ""},
      {intelligenceCommentary, 0, 0, ""},
      {intelligenceCommentary, 8, 1, "(#lang: 1, spl lvl: -, learn: -"},
      {intelligenceCommentary, 9, 1, "(#lang: 2, spl lvl: 4"},
      {intelligenceCommentary, 20, 0, ""},
      {strengthCommentary, 4.5f, 0, ""},
      {constitutionCommentary, 20, 0, ""},
      {wisdomCommentary, 19, 0, ""},
      {charismaCommentary, 19, 0, ""},
      {charismaCommentary, 10, 1,
       "(max henchmen: 4, loyalty base: 0, rctn adj: 0)"},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    withConsole(fake, [&](Console& con) {
      writeCommentary(con.screen(), c.table, c.value);
    });
    const Rows rows = fake.rows();
    ASSERT_EQ(static_cast<std::size_t>(c.lines), rows.size()) << c.value;
    if (c.lines > 0) {
      EXPECT_EQ(0u, rows[0].find(c.first)) << c.value;
    }
  }
}

TEST(PrintedCopy, SheetLinesWithoutCommentaryEndedByCrLf) {
  FakePlatform fake;
  withConsole(fake, [&](Console& c) {
    printCharacterCopy(c, humanFighter());
    c.finishRun();
  });
  EXPECT_EQ(
      "Human\r\nFighter\r\nLevel: 5 \r\nStrength: 18 / 57 \r\n"
      "Dexterity: 10 \r\nConstitution: 17 \r\nIntelligence: 9 \r\n"
      "Wisdom: 13 \r\nCharisma: 11 \r\nHitpoints: 50 \r\n",
      fake.printer.received);
  EXPECT_EQ("", fake.screenBytes());
}

TEST(PrintedCopy, PlainStrengthAndMissingRace) {
  Character character = humanFighter();
  character.race = 2.5f;
  character.strength = 17;
  character.strengthPercentile = 0;
  character.hitPoints = 51.5f;
  FakePlatform fake;
  withConsole(fake, [&](Console& c) { printCharacterCopy(c, character); });
  EXPECT_EQ(
      "Fighter\r\nLevel: 5 \r\nStrength: 17 \r\n"
      "Dexterity: 10 \r\nConstitution: 17 \r\nIntelligence: 9 \r\n"
      "Wisdom: 13 \r\nCharisma: 11 \r\nHitpoints: 52 \r\n",
      fake.printer.received);
}

TEST(PrintedCopy, APrinterFailureEndsTheRunAfterWhatWasPrinted) {
  const std::pair<PrinterFault, std::string> cases[] = {
      {PrinterFault::kUnavailable, "Device unavailable"},
      {PrinterFault::kTimeout, "Device timeout"},
      {PrinterFault::kOutOfPaper, "Out of paper"},
      {PrinterFault::kFault, "Device fault"},
      {PrinterFault::kIoError, "Device I/O error"},
  };
  for (const auto& [fault, message] : cases) {
    FakePlatform fake;
    fake.printer.failOnSend = 3;
    fake.printer.fault = fault;
    const int status = withConsole(
        fake, [&](Console& c) { printCharacterCopy(c, humanFighter()); });
    EXPECT_EQ(kExitError, status);
    EXPECT_EQ("Human\r\nFighter\r\n", fake.printer.received);
    EXPECT_EQ((Rows{"", message + " in module VORNEK!  at address " +
                            failureAddress(message)}),
              fake.rows());
  }
}

}  // namespace
}  // namespace vornek
